#pragma once
// AsyncBody: the body of a request or response, moved and never copied. One of
//   empty   - no bytes;
//   bytes   - a shared, immutable buffer with a read position (reads never pend);
//   reader  - an owned asynchronous reader (a network response body, a streamed upload).
// `poll_read` is the one read primitive; read_some / read_to_end / BodyLineReader build on it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <tl/expected.hpp>

#include "zazi/future/error.h"
#include "zazi/future/future.h"
#include "zazi/future/waker.h"

namespace http_client {

using Error = zazi::Error;

// A poll of a read: nullopt while pending (the waker will be woken), else the count of bytes
// written (0 at the end) or an I/O error.
using ReadPoll = std::optional<tl::expected<std::size_t, Error>>;

class AsyncRead {
 public:
  virtual ~AsyncRead() = default;
  virtual ReadPoll poll_read(const zazi::Waker& waker, std::span<char> buffer) = 0;
};

class AsyncBody {
 public:
  enum class Kind : std::uint8_t { Empty = 0, Bytes = 1, Reader = 2 };

  AsyncBody() = default;
  static AsyncBody empty() { return AsyncBody(); }
  // Takes the string's storage without copying.
  static AsyncBody from_bytes(std::string bytes);
  static AsyncBody from_bytes(std::vector<std::uint8_t> bytes);
  static AsyncBody from_shared(std::shared_ptr<const std::string> bytes);
  static AsyncBody from_reader(std::unique_ptr<AsyncRead> reader);

  AsyncBody(AsyncBody&&) noexcept = default;
  AsyncBody& operator=(AsyncBody&&) noexcept = default;
  AsyncBody(const AsyncBody&) = delete;
  AsyncBody& operator=(const AsyncBody&) = delete;

  Kind kind() const noexcept { return kind_; }
  // The whole buffer of a bytes body (whatever the read position), else null.
  const std::shared_ptr<const std::string>& bytes() const noexcept { return bytes_; }
  std::uint64_t position() const noexcept { return position_; }
  // Moves the reader out of a reader body (the body becomes empty); null for other kinds.
  std::unique_ptr<AsyncRead> take_reader();

  ReadPoll poll_read(const zazi::Waker& waker, std::span<char> buffer);

 private:
  Kind kind_ = Kind::Empty;
  std::shared_ptr<const std::string> bytes_;
  std::uint64_t position_ = 0;
  std::unique_ptr<AsyncRead> reader_;
};

// `async_body_poll_read`
inline ReadPoll async_body_poll_read(AsyncBody& body, const zazi::Waker& waker, std::span<char> buffer) {
  return body.poll_read(waker, buffer);
}
inline AsyncBody async_body_from_bytes(std::vector<std::uint8_t> bytes) { return AsyncBody::from_bytes(std::move(bytes)); }

// One read into `buffer`; the body must outlive the await.
zazi::Future<tl::expected<std::size_t, Error>> read_some(AsyncBody& body, std::span<char> buffer);
// Reads the body to its end in chunks of `chunk` bytes.
zazi::Future<tl::expected<std::string, Error>> read_to_end(AsyncBody body, std::size_t chunk = 8192);

// Splits a body into lines ("\n", a preceding "\r" removed); the last line may lack its "\n".
class BodyLineReader {
 public:
  explicit BodyLineReader(AsyncBody body) : body_(std::move(body)) {}
  // The next line, nullopt at the end, or the read error. Not to be called concurrently.
  zazi::Future<tl::expected<std::optional<std::string>, Error>> next_line();

 private:
  AsyncBody body_;
  std::string pending_;     // [start_, size) not yet returned
  std::size_t start_ = 0;
  std::size_t scanned_ = 0;  // no newline in [start_, scanned_)
  bool ended_ = false;
};

}  // namespace http_client
