#pragma once
// AsyncBody: the body of a request or response, moved and never copied. One of
//   empty   - no bytes;
//   bytes   - a shared, immutable buffer with a read position (reads never pend);
//   reader  - an owned asynchronous reader (a network response body, a streamed upload).
// Two reads: `poll_read` copies into the caller's buffer; `poll_borrow` lends a view of bytes the body
// already holds and `consume` lets them go (no copy where the body has them in memory). Bytes reach
// the caller once and in order, whichever read it uses. read_some builds on the first, read_to_end
// and BodyLineReader on the second.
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
// A poll of a borrowing read: nullopt while pending (the waker will be woken), else a view of the
// next bytes (empty at the end) or an I/O error.
using BorrowPoll = std::optional<tl::expected<std::span<const char>, Error>>;

class AsyncRead {
 public:
  virtual ~AsyncRead() = default;
  virtual ReadPoll poll_read(const zazi::Waker& waker, std::span<char> buffer) = 0;
  // A reader that keeps what it receives in memory of its own may lend it (lends() true):
  // poll_borrow's view holds the bytes not yet consumed and stays valid and unchanged until
  // consume() or the next poll of either kind; consume(n) lets the view's first n bytes go.
  // Readers that do not lend are read through a buffer of the body's (AsyncBody::poll_borrow).
  virtual bool lends() const noexcept { return false; }
  virtual BorrowPoll poll_borrow(const zazi::Waker& waker);
  virtual void consume(std::size_t n) { (void)n; }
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
  // The borrowing read (see AsyncRead): lent without a copy from a bytes body and from a reader
  // that lends; any other reader is read through a buffer of the body's own, kBorrowChunk bytes.
  BorrowPoll poll_borrow(const zazi::Waker& waker);
  // Lets the first `n` bytes of the last view go (at most its size).
  void consume(std::size_t n);
  // Whether poll_borrow lends the body's own bytes (no buffer in between).
  bool lends() const noexcept { return kind_ != Kind::Reader || reader_->lends(); }

  static constexpr std::size_t kBorrowChunk = 16384;

 private:
  // What a borrowing read took from a reader that does not lend: [start, end) not yet consumed.
  struct Carry {
    std::vector<char> bytes;
    std::size_t start = 0;
    std::size_t end = 0;
  };

  Kind kind_ = Kind::Empty;
  std::shared_ptr<const std::string> bytes_;
  std::uint64_t position_ = 0;
  std::unique_ptr<AsyncRead> reader_;
  std::unique_ptr<Carry> carry_;
};

// `async_body_poll_read`
inline ReadPoll async_body_poll_read(AsyncBody& body, const zazi::Waker& waker, std::span<char> buffer) {
  return body.poll_read(waker, buffer);
}
inline AsyncBody async_body_from_bytes(std::vector<std::uint8_t> bytes) { return AsyncBody::from_bytes(std::move(bytes)); }

// One read into `buffer`; the body must outlive the await.
zazi::Future<tl::expected<std::size_t, Error>> read_some(AsyncBody& body, std::span<char> buffer);
// Reads the body to its end: a body that lends is copied once, view by view, into the result; any
// other is read into the result in reads of `chunk` bytes.
zazi::Future<tl::expected<std::string, Error>> read_to_end(AsyncBody body, std::size_t chunk = 8192);

// Splits a body into lines ("\n", a preceding "\r" removed); the last line may lack its "\n".
class BodyLineReader {
 public:
  explicit BodyLineReader(AsyncBody body) : body_(std::move(body)) {}
  // The next line, nullopt at the end, or the read error. Not to be called concurrently.
  zazi::Future<tl::expected<std::optional<std::string>, Error>> next_line();

 private:
  AsyncBody body_;
  std::string pending_;  // the start of a line whose end has not come yet
  bool ended_ = false;
};

}  // namespace http_client
