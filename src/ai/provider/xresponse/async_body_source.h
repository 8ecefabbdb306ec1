#pragma once
// A reply body of the HTTP client as the readers' byte source.
#include <memory>

#include "ai/provider/xresponse/response_stream.h"
#include "http_client/async_body.h"

namespace ai {

class AsyncBodySource final : public ByteSource {
 public:
  explicit AsyncBodySource(http_client::AsyncBody body) : body_(std::move(body)) {}
  ReadPoll poll_read(const zazi::Waker& waker, std::span<char> buffer) override {
    http_client::ReadPoll r = body_.poll_read(waker, buffer);
    if (!r) return ReadPoll::pending();
    if (!*r) return ReadPoll::failed(r->error().message());
    return ReadPoll::bytes(**r);
  }

 private:
  http_client::AsyncBody body_;
};

inline std::unique_ptr<ByteSource> body_source(http_client::AsyncBody body) {
  return std::make_unique<AsyncBodySource>(std::move(body));
}

}  // namespace ai
