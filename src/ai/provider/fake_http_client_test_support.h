#pragma once
// Test helper: an HttpClient that records every request it is sent (method, URI, headers in order,
// body bytes) and answers from a queue of canned replies (status and body, or a send failure).
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "http_client/http_client.h"
#include "xruntime/test_support.h"

namespace ai::testing {

struct SentRequest {
  std::string method;
  std::string uri;
  http_client::Headers headers;
  std::string body;
  http_client::AsyncBody::Kind body_kind = http_client::AsyncBody::Kind::Empty;
};

struct CannedReply {
  std::uint16_t status = 200;
  std::string body;
  std::optional<std::string> failure;  // the send fails with this text
};

class FakeHttpClient final : public http_client::HttpClient {
 public:
  std::string_view type_name() const override { return "ai::testing::FakeHttpClient"; }

  void reply(std::uint16_t status, std::string body) { replies_.push_back({status, std::move(body), std::nullopt}); }
  void fail(std::string text) { replies_.push_back({0, {}, std::move(text)}); }

  http_client::ResponseFuture send(http_client::Request request) const override {
    SentRequest sent{request.method, request.uri, request.headers, {}, request.body.kind()};
    if (request.body.bytes()) sent.body = *request.body.bytes();
    CannedReply canned;
    {
      std::lock_guard lock(mutex_);
      sent_.push_back(std::move(sent));
      if (!replies_.empty()) {
        canned = std::move(replies_.front());
        replies_.pop_front();
      } else {
        canned = {404, "no reply queued", std::nullopt};
      }
    }
    return answer(std::move(canned));
  }

  std::vector<SentRequest> sent() const {
    std::lock_guard lock(mutex_);
    return sent_;
  }

 private:
  static http_client::ResponseFuture answer(CannedReply canned) {
    if (canned.failure) co_return tl::unexpected(http_client::Error(std::move(*canned.failure)));
    http_client::Response response;
    response.status = canned.status;
    response.body = http_client::AsyncBody::from_bytes(std::move(canned.body));
    co_return response;
  }

  mutable std::mutex mutex_;
  mutable std::deque<CannedReply> replies_;
  mutable std::vector<SentRequest> sent_;
};

template <class T>
T run(zazi::Future<T> future) {
  return xruntime::testing::block_on(std::move(future));
}

// The whole of a body.
inline std::string drain(http_client::AsyncBody& body) {
  auto r = run(http_client::read_to_end(std::move(body)));
  return r ? *r : "<read error: " + r.error().message() + ">";
}

}  // namespace ai::testing
