/*
 * Serves a body's bytes by polling and wraps the polls for the coroutines at the end. The copying
 * and the borrowing read advance the same state: position_ for a bytes body, the carry's start for
 * a reader that does not lend, and the reader itself for one that does. That is why the two can be
 * mixed without losing or repeating bytes. A borrow advances nothing by itself, so each one has to
 * be followed by consume before the next shows new bytes.
 */
#include "http_client/async_body.h"

#include <algorithm>
#include <cstring>

namespace http_client {

BorrowPoll AsyncRead::poll_borrow(const zazi::Waker&) {
  // Fails at once rather than pending, as nothing here would wake the caller. AsyncBody asks
  // lends() before it calls this on a reader.
  return tl::expected<std::span<const char>, Error>(tl::unexpect, Error("the body's reader lends no bytes"));
}

AsyncBody AsyncBody::from_bytes(std::string bytes) {
  return from_shared(std::make_shared<const std::string>(std::move(bytes)));
}

AsyncBody AsyncBody::from_bytes(std::vector<std::uint8_t> bytes) {
  // This overload copies the bytes, as a vector cannot give its storage to a string.
  return from_bytes(std::string(bytes.begin(), bytes.end()));
}

AsyncBody AsyncBody::from_shared(std::shared_ptr<const std::string> bytes) {
  AsyncBody body;
  body.kind_ = Kind::Bytes;
  // A null pointer becomes an empty buffer, so the reads can dereference bytes_ without a check.
  body.bytes_ = bytes ? std::move(bytes) : std::make_shared<const std::string>();
  return body;
}

AsyncBody AsyncBody::from_reader(std::unique_ptr<AsyncRead> reader) {
  AsyncBody body;
  // A null reader gives an empty body. The Reader kind therefore implies a reader that is set,
  // which lends() and the polls rely on.
  if (!reader) return body;
  body.kind_ = Kind::Reader;
  body.reader_ = std::move(reader);
  return body;
}

std::unique_ptr<AsyncRead> AsyncBody::take_reader() {
  if (kind_ != Kind::Reader) return nullptr;
  // The kind changes along with the move, so that no later call follows the reader_ that has been
  // given away.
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
      // With 10 bytes, position 8 and room for 4, this copies 2; the next read copies 0, which
      // marks the end.
      std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(length - start, buffer.size()));
      if (n > 0) std::memcpy(buffer.data(), bytes_->data() + start, n);
      position_ += n;
      return n;
    }
    case Kind::Reader:
      // Bytes that an earlier borrow took from the reader come first. Polling the reader before
      // they are used up would deliver later bytes ahead of them.
      if (carry_ && carry_->start < carry_->end) {
        std::size_t n = std::min(buffer.size(), carry_->end - carry_->start);
        std::memcpy(buffer.data(), carry_->bytes.data() + carry_->start, n);
        carry_->start += n;
        return n;
      }
      return reader_->poll_read(waker, buffer);
  }
  return std::size_t{0};
}

BorrowPoll AsyncBody::poll_borrow(const zazi::Waker& waker) {
  using View = tl::expected<std::span<const char>, Error>;
  switch (kind_) {
    case Kind::Empty:
      return View(std::span<const char>());
    case Kind::Bytes: {
      std::uint64_t length = bytes_->size();
      std::uint64_t start = std::min(position_, length);
      return View(std::span<const char>(bytes_->data() + start, static_cast<std::size_t>(length - start)));
    }
    case Kind::Reader:
      break;
  }
  if (reader_->lends()) return reader_->poll_borrow(waker);
  if (!carry_) {
    carry_ = std::make_unique<Carry>();
    carry_->bytes.resize(kBorrowChunk);
  }
  Carry& c = *carry_;
  // Refills only once everything is consumed, so borrowing twice without consuming gives the same
  // view and leaves the reader alone. A new carry starts with both at 0 and so is filled here.
  if (c.start == c.end) {
    ReadPoll read = reader_->poll_read(waker, std::span<char>(c.bytes.data(), c.bytes.size()));
    // Pending or failing leaves start equal to end, so the next borrow polls the reader again.
    if (!read) return std::nullopt;
    if (!*read) return View(tl::unexpect, std::move(read->error()));
    c.start = 0;
    // A read of 0 bytes leaves the range empty, and the empty view returned below is the sign of
    // the end.
    c.end = **read;
  }
  return View(std::span<const char>(c.bytes.data() + c.start, c.end - c.start));
}

void AsyncBody::consume(std::size_t n) {
  switch (kind_) {
    case Kind::Empty:
      return;
    case Kind::Bytes:
      position_ = std::min<std::uint64_t>(position_ + n, bytes_->size());
      return;
    case Kind::Reader:
      // Has to choose between reader and carry as poll_borrow does, so that the bytes let go are
      // those that were lent.
      if (reader_->lends()) {
        reader_->consume(n);
      } else if (carry_) {
        carry_->start += std::min(n, carry_->end - carry_->start);
      }
      return;
  }
}

namespace {

// A read as a leaf: awaited in place, it costs no coroutine frame, and a read that is ready at once
// continues the awaiting loop without nesting (a loop over awaited sub-coroutines that complete at
// once grows the stack per read).
auto read_leaf(AsyncBody& body, std::span<char> buffer) {
  // The leaf keeps a pointer and a span, so the body and the buffer must stay in place until it
  // completes.
  AsyncBody* target = &body;
  return zazi::poll_fn([target, buffer](const zazi::Waker& waker) -> ReadPoll { return target->poll_read(waker, buffer); });
}

auto borrow_leaf(AsyncBody& body) {
  AsyncBody* target = &body;
  return zazi::poll_fn([target](const zazi::Waker& waker) -> BorrowPoll { return target->poll_borrow(waker); });
}

}  // namespace

zazi::Future<tl::expected<std::size_t, Error>> read_some(AsyncBody& body, std::span<char> buffer) {
  // A named leaf: temporaries with destructors inside co_await expressions are not safe with this
  // compiler.
  auto leaf = read_leaf(body, buffer);
  tl::expected<std::size_t, Error> result = co_await leaf;
  co_return result;
}

// The body is taken by value, so the coroutine's frame owns it across suspensions and the leaves
// can point at it.
zazi::Future<tl::expected<std::string, Error>> read_to_end(AsyncBody body, std::size_t chunk) {
  std::string out;
  if (body.lends()) {
    for (;;) {
      auto leaf = borrow_leaf(body);
      tl::expected<std::span<const char>, Error> view = co_await leaf;
      if (!view) co_return tl::unexpected(std::move(view.error()));
      if (view->empty()) co_return out;
      out.append(view->data(), view->size());
      // Consumed only after the append, because consuming ends the view's validity.
      body.consume(view->size());
    }
  }
  // A chunk of 0 would poll with an empty buffer, and the 0 bytes read would pass for the end of
  // the body.
  if (chunk == 0) chunk = 8192;
  for (;;) {
    // Read straight into the result's spare room: one copy per byte.
    std::size_t used = out.size();
    out.resize(used + chunk);
    auto leaf = read_leaf(body, std::span<char>(out.data() + used, chunk));
    tl::expected<std::size_t, Error> n = co_await leaf;
    if (!n) co_return tl::unexpected(std::move(n.error()));
    // Cuts off the room that was not filled: with 8192 bytes used and 100 read, the size goes from
    // 16384 to 8292. At the end it falls back to what was used.
    out.resize(used + *n);
    if (*n == 0) co_return out;
  }
}

zazi::Future<tl::expected<std::optional<std::string>, Error>> BodyLineReader::next_line() {
  for (;;) {
    if (ended_) {
      // Nothing pending means that the body ended in a newline or was empty, so no extra empty
      // line is reported.
      if (pending_.empty()) co_return std::optional<std::string>();
      std::string line = std::move(pending_);
      // A moved-from string has unspecified contents; clearing it makes the next call report the
      // end.
      pending_.clear();
      if (line.back() == '\r') line.pop_back();
      co_return std::optional<std::string>(std::move(line));
    }
    // Lines are cut straight out of the body's view; only a line split across views is gathered.
    auto leaf = borrow_leaf(body_);
    tl::expected<std::span<const char>, Error> view = co_await leaf;
    if (!view) co_return tl::unexpected(std::move(view.error()));
    if (view->empty()) {
      ended_ = true;
      continue;
    }
    const char* start = view->data();
    const void* newline = std::memchr(start, '\n', view->size());
    if (newline == nullptr) {
      pending_.append(start, view->size());
      body_.consume(view->size());
      continue;
    }
    std::size_t length = static_cast<std::size_t>(static_cast<const char*>(newline) - start);
    std::string line;
    if (pending_.empty()) {
      line.assign(start, length);
    } else {
      line = std::move(pending_);
      pending_.clear();
      line.append(start, length);
    }
    // The line has been copied by now, so its bytes and the newline can go. For "ab\ncd" the
    // length is 2 and 3 bytes are consumed, leaving "cd" for the next call.
    body_.consume(length + 1);
    // Checked on the assembled line, so a "\r" that arrived in an earlier view than its "\n" is
    // removed too.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    co_return std::optional<std::string>(std::move(line));
  }
}

}  // namespace http_client
