#include "http_client/async_body.h"

#include <algorithm>
#include <cstring>

namespace http_client {

AsyncBody AsyncBody::from_bytes(std::string bytes) {
  return from_shared(std::make_shared<const std::string>(std::move(bytes)));
}

AsyncBody AsyncBody::from_bytes(std::vector<std::uint8_t> bytes) {
  return from_bytes(std::string(bytes.begin(), bytes.end()));
}

AsyncBody AsyncBody::from_shared(std::shared_ptr<const std::string> bytes) {
  AsyncBody body;
  body.kind_ = Kind::Bytes;
  body.bytes_ = bytes ? std::move(bytes) : std::make_shared<const std::string>();
  return body;
}

AsyncBody AsyncBody::from_reader(std::unique_ptr<AsyncRead> reader) {
  AsyncBody body;
  if (!reader) return body;
  body.kind_ = Kind::Reader;
  body.reader_ = std::move(reader);
  return body;
}

std::unique_ptr<AsyncRead> AsyncBody::take_reader() {
  if (kind_ != Kind::Reader) return nullptr;
  kind_ = Kind::Empty;
  return std::move(reader_);
}

ReadPoll AsyncBody::poll_read(const zazi::Waker& waker, std::span<char> buffer) {
  switch (kind_) {
    case Kind::Empty:
      return std::size_t{0};
    case Kind::Bytes: {
      std::uint64_t length = bytes_->size();
      std::uint64_t start = std::min(position_, length);
      std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(length - start, buffer.size()));
      if (n > 0) std::memcpy(buffer.data(), bytes_->data() + start, n);
      position_ += n;
      return n;
    }
    case Kind::Reader:
      return reader_->poll_read(waker, buffer);
  }
  return std::size_t{0};
}

namespace {

// A read as a leaf: awaited in place, it costs no coroutine frame, and a read that is ready at once
// continues the awaiting loop without nesting (a loop over awaited sub-coroutines that complete at
// once grows the stack per read).
auto read_leaf(AsyncBody& body, std::span<char> buffer) {
  AsyncBody* target = &body;
  return zazi::poll_fn([target, buffer](const zazi::Waker& waker) -> ReadPoll { return target->poll_read(waker, buffer); });
}

}  // namespace

zazi::Future<tl::expected<std::size_t, Error>> read_some(AsyncBody& body, std::span<char> buffer) {
  // A named leaf: temporaries with destructors inside co_await expressions are not safe with this
  // compiler.
  auto leaf = read_leaf(body, buffer);
  tl::expected<std::size_t, Error> result = co_await leaf;
  co_return result;
}

zazi::Future<tl::expected<std::string, Error>> read_to_end(AsyncBody body, std::size_t chunk) {
  std::string out;
  if (chunk == 0) chunk = 8192;
  for (;;) {
    // Read straight into the result's spare room: one copy per byte.
    std::size_t used = out.size();
    out.resize(used + chunk);
    auto leaf = read_leaf(body, std::span<char>(out.data() + used, chunk));
    tl::expected<std::size_t, Error> n = co_await leaf;
    if (!n) co_return tl::unexpected(std::move(n.error()));
    out.resize(used + *n);
    if (*n == 0) co_return out;
  }
}

zazi::Future<tl::expected<std::optional<std::string>, Error>> BodyLineReader::next_line() {
  constexpr std::size_t kRead = 4096;
  for (;;) {
    // pending_[start_, end) is unread; lines are cut out of it without moving the rest.
    std::size_t newline = pending_.find('\n', scanned_);
    if (newline != std::string::npos) {
      std::size_t end = newline > start_ && pending_[newline - 1] == '\r' ? newline - 1 : newline;
      std::string line(pending_, start_, end - start_);
      start_ = scanned_ = newline + 1;
      co_return std::optional<std::string>(std::move(line));
    }
    scanned_ = pending_.size();
    if (ended_) {
      if (start_ == pending_.size()) co_return std::optional<std::string>();
      std::string line(pending_, start_);
      pending_.clear();
      start_ = scanned_ = 0;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      co_return std::optional<std::string>(std::move(line));
    }
    if (start_ > 0) {
      pending_.erase(0, start_);
      scanned_ -= start_;
      start_ = 0;
    }
    std::size_t used = pending_.size();
    pending_.resize(used + kRead);
    auto leaf = read_leaf(body_, std::span<char>(pending_.data() + used, kRead));
    tl::expected<std::size_t, Error> n = co_await leaf;
    pending_.resize(used + (n ? *n : 0));
    if (!n) co_return tl::unexpected(std::move(n.error()));
    if (*n == 0) ended_ = true;
  }
}

}  // namespace http_client
