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
  // A reply body lends what it holds, and reads any other reader through a buffer of its own.
  BorrowPoll poll_borrow(const zazi::Waker& waker) override {
    http_client::BorrowPoll r = body_.poll_borrow(waker);
    if (!r) return BorrowPoll::pending();
    if (!*r) return BorrowPoll::failed(r->error().message());
    return BorrowPoll::of(**r);
  }
  void consume(std::size_t n) override { body_.consume(n); }

 private:
  http_client::AsyncBody body_;
};

inline std::unique_ptr<ByteSource> body_source(http_client::AsyncBody body) {
  return std::make_unique<AsyncBodySource>(std::move(body));
}

}  // namespace ai
