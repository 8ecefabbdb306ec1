/*
 * Turns a reply body that arrives in arbitrary pieces into lines, and offers coroutines that await
 * one stream element or a whole bounded body. Bytes go from poll_read into the carry buffer behind
 * poll_borrow, then into the reader's partial line, and come out as one line checked for UTF-8.
 * consume() moves the carry forward between polls. A pending poll returns midway, and the next one
 * goes on from the stored position and partial line.
 */
#include "ai/provider/xresponse/response_stream.h"

#include <algorithm>
#include <cstring>

#include "xstd/utf8.h"

namespace ai {

zazi::Future<std::optional<StreamElement>> next_stream_element(ResponseStream& stream) {
  StreamPoll p = co_await zazi::poll_fn([&stream](const zazi::Waker& waker) -> std::optional<StreamPoll> {
    StreamPoll p = stream.poll_next(waker);
    // An empty optional keeps poll_fn waiting, so the await finishes with an element or the end,
    // not with Pending.
    if (p.state == StreamPoll::State::Pending) return std::nullopt;
    return p;
  });
  // The end gives an empty optional, while an error is a filled one whose expected holds no item;
  // callers must test both levels.
  if (p.state == StreamPoll::State::End) co_return std::nullopt;
  co_return std::move(p.element);
}

ReadPoll MemoryByteSource::poll_read(const zazi::Waker&, std::span<char> buffer) {
  // Once all bytes are handed out n is 0, which the readers take as the end of the body.
  std::size_t n = std::min(buffer.size(), bytes_.size() - pos_);
  std::memcpy(buffer.data(), bytes_.data() + pos_, n);
  pos_ += n;
  return ReadPoll::bytes(n);
}

zazi::Future<BodyText> read_body(ByteSource& source, std::size_t limit) {
  BodyText out;
  std::vector<char> buffer(8192);
  for (;;) {
    // One byte past the limit tells a body that ends there from a longer one.
    const std::size_t left = limit - out.bytes.size();
    // With limit 10 the first read asks for 11 bytes. A body of 10 then leaves room for 1, reads 0
    // and is complete; a body of 12 gives 11 bytes and is cut.
    const std::size_t room = left >= buffer.size() ? buffer.size() : left + 1;
    ReadPoll r = co_await zazi::poll_fn([&](const zazi::Waker& waker) -> std::optional<ReadPoll> {
      ReadPoll r = source.poll_read(waker, std::span<char>(buffer.data(), room));
      if (r.state == ReadPoll::State::Pending) return std::nullopt;
      return r;
    });
    if (r.state == ReadPoll::State::Error) {
      out.error = std::move(r.error);
      co_return out;
    }
    if (r.count == 0) co_return out;
    out.bytes.append(buffer.data(), r.count);
    if (out.bytes.size() > limit) {
      out.bytes.resize(xstd::utf8_whole_length(std::string_view(out.bytes).substr(0, limit)));
      out.truncated = true;
      co_return out;
    }
  }
}

std::string model_list_too_large_error() {
  return "the model list is larger than " + std::to_string(kModelListLimit) + " bytes";
}

bool is_valid_utf8(std::string_view bytes) noexcept {
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    // ASCII runs eight bytes at a time.
    while (i + 8 <= n) {
      std::uint64_t chunk;
      std::memcpy(&chunk, s + i, 8);
      // The mask tests the top bit of each of the eight bytes, so byte order does not matter; the
      // code below then finds the exact byte.
      if (chunk & 0x8080808080808080ULL) break;
      i += 8;
    }
    if (i >= n) break;
    unsigned char c = s[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t len;
    std::uint32_t min;
    std::uint32_t cp;
    if ((c & 0xE0) == 0xC0) {
      len = 2, min = 0x80, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3, min = 0x800, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4, min = 0x10000, cp = c & 0x07;
    } else {
      return false;
    }
    // Must come before the loop, which reads up to s[i + len - 1].
    if (i + len > n) return false;
    for (std::size_t k = 1; k < len; ++k) {
      unsigned char cc = s[i + k];
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // The minimum rejects overlong forms: C0 AF decodes to 0x2F, below 0x80. ED A0 80 gives
    // 0xD800, a surrogate, and F4 90 80 80 gives 0x110000, past the last code point.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

BorrowPoll ByteSource::poll_borrow(const zazi::Waker& waker) {
  // Bytes not yet consumed are lent again without a read; a new read would overwrite them.
  if (carry_start_ == carry_end_) {
    if (carry_.empty()) carry_.resize(kBorrowChunk);
    ReadPoll r = poll_read(waker, carry_);
    switch (r.state) {
      case ReadPoll::State::Pending: return BorrowPoll::pending();
      case ReadPoll::State::Error: return BorrowPoll::failed(std::move(r.error));
      case ReadPoll::State::Bytes: break;
    }
    carry_start_ = 0;
    carry_end_ = r.count;
  }
  return BorrowPoll::of(std::span<const char>(carry_.data() + carry_start_, carry_end_ - carry_start_));
}

// Clamped so that the start never passes the end; when the two meet, the next poll_borrow refills
// the buffer.
void ByteSource::consume(std::size_t n) { carry_start_ += std::min(n, carry_end_ - carry_start_); }

std::string line_too_long_error(std::size_t max_line_bytes) {
  return "stream line longer than " + std::to_string(max_line_bytes) + " bytes";
}

LinePoll LineReader::next_response_line(const zazi::Waker& waker) {
  for (;;) {
    if (ended_) {
      if (line_.empty()) return {LinePoll::State::End, {}};
      break;
    }
    if (!body_) return {LinePoll::State::End, {}};
    BorrowPoll r = body_->poll_borrow(waker);
    switch (r.state) {
      case BorrowPoll::State::Pending: return {LinePoll::State::Pending, {}};
      case BorrowPoll::State::Error:
        // The part of the line read before the failure is dropped with it.
        line_.clear();
        return {LinePoll::State::Error, std::move(r.error)};
      case BorrowPoll::State::Bytes:
        break;
    }
    if (r.bytes.empty()) {
      // Goes round once more so that a partial line left in line_ is still delivered, with any
      // "\r" kept.
      ended_ = true;
      continue;
    }
    const char* start = r.bytes.data();
    const void* nl = std::memchr(start, '\n', r.bytes.size());
    std::size_t take = nl == nullptr ? r.bytes.size() : static_cast<std::size_t>(static_cast<const char*>(nl) - start);
    // Checked before the append, so line_ never grows past the limit. The newline is not counted,
    // but a "\r" before it is.
    if (line_.size() + take > max_line_bytes_) {
      // Dropping the body closes the connection; what came before this line stays delivered.
      body_.reset();
      ended_ = true;
      line_.clear();
      line_.shrink_to_fit();
      return {LinePoll::State::Error, line_too_long_error(max_line_bytes_)};
    }
    line_.append(start, take);
    // Must follow the append, since consuming ends the view. For "first\nsec" it takes 5 bytes and
    // consumes 6, so the next poll starts at "sec".
    body_->consume(nl == nullptr ? take : take + 1);
    if (nl != nullptr) {
      if (!line_.empty() && line_.back() == '\r') line_.pop_back();
      break;
    }
  }
  std::string line = std::move(line_);
  // A moved-from string has no promised content, and both the next line and the end check need
  // line_ empty. It is cleared before the UTF-8 check, so a bad line leaves nothing behind.
  line_.clear();
  if (!is_valid_utf8(line)) return {LinePoll::State::Error, "stream did not contain valid UTF-8"};
  return {LinePoll::State::Line, std::move(line)};
}

}  // namespace ai
