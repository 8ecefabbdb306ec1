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

// Holds a reply back until opened (to make two exchanges finish in a chosen order).
class Gate {
 public:
  void open() {
    zazi::Waker waker;
    {
      std::lock_guard lock(mutex_);
      open_ = true;
      waker = std::move(waker_);
    }
    waker.wake();
  }
  bool poll(const zazi::Waker& waker) {
    std::lock_guard lock(mutex_);
    if (!open_) waker_ = waker;
    return open_;
  }

 private:
  std::mutex mutex_;
  bool open_ = false;
  zazi::Waker waker_;
};

struct CannedReply {
  std::uint16_t status = 200;
  std::string body;
  std::optional<std::string> failure;  // the send fails with this text
  std::shared_ptr<Gate> gate;          // the reply waits until it is opened
};

class FakeHttpClient final : public http_client::HttpClient {
 public:
  std::string_view type_name() const override { return "ai::testing::FakeHttpClient"; }

  void reply(std::uint16_t status, std::string body, std::shared_ptr<Gate> gate = nullptr) {
    std::lock_guard lock(mutex_);
    replies_.push_back({status, std::move(body), std::nullopt, std::move(gate)});
  }
  void fail(std::string text) {
    std::lock_guard lock(mutex_);
    replies_.push_back({0, {}, std::move(text), nullptr});
  }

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
        canned = {404, "no reply queued", std::nullopt, nullptr};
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
    if (canned.gate) {
      std::shared_ptr<Gate> gate = canned.gate;
      auto waiting = zazi::poll_fn([gate](const zazi::Waker& waker) { return gate->poll(waker); });
      co_await waiting;
    }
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
