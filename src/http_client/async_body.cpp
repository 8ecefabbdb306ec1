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

zazi::Future<tl::expected<std::size_t, Error>> read_some(AsyncBody& body, std::span<char> buffer) {
  AsyncBody* target = &body;
  std::span<char> into = buffer;
  // A named leaf: temporaries with destructors inside co_await expressions are not safe with this
  // compiler.
  auto leaf = zazi::poll_fn([target, into](const zazi::Waker& waker) -> ReadPoll { return target->poll_read(waker, into); });
  tl::expected<std::size_t, Error> result = co_await leaf;
  co_return result;
}

zazi::Future<tl::expected<std::string, Error>> read_to_end(AsyncBody body, std::size_t chunk) {
  std::string out;
  std::vector<char> buffer(chunk == 0 ? 8192 : chunk);
  for (;;) {
    auto n = co_await read_some(body, std::span<char>(buffer.data(), buffer.size()));
    if (!n) co_return tl::unexpected(std::move(n.error()));
    if (*n == 0) co_return out;
    out.append(buffer.data(), *n);
  }
}

zazi::Future<tl::expected<std::optional<std::string>, Error>> BodyLineReader::next_line() {
  for (;;) {
    std::size_t newline = pending_.find('\n');
    if (newline != std::string::npos) {
      std::string line = pending_.substr(0, newline);
      pending_.erase(0, newline + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      co_return std::optional<std::string>(std::move(line));
    }
    if (ended_) {
      if (pending_.empty()) co_return std::optional<std::string>();
      std::string line = std::move(pending_);
      pending_.clear();
      if (!line.empty() && line.back() == '\r') line.pop_back();
      co_return std::optional<std::string>(std::move(line));
    }
    char buffer[4096];
    auto n = co_await read_some(body_, std::span<char>(buffer, sizeof buffer));
    if (!n) co_return tl::unexpected(std::move(n.error()));
    if (*n == 0) {
      ended_ = true;
    } else {
      pending_.append(buffer, *n);
    }
  }
}

}  // namespace http_client
