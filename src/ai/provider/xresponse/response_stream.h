#pragma once
// Streamed chat replies: the items a reply yields, the boxed stream the dispatch hands out, the byte
// source a reply body is read from, the line reader over it and the server-sent-event reader that
// each vendor's flavour plugs its payload decoder into.
//
//   ai::ResponseStream stream = ...;               // from stream_language_request
//   while (auto element = co_await ai::next_stream_element(stream)) {
//     if (*element) append((*element)->text()); else show((*element).error());
//   }
//
// A reply ends when its body ends; an error element does not end it.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <tl/expected.hpp>

#include "xlog/log.h"
#include "zazi/future/error.h"
#include "zazi/future/future.h"
#include "zazi/future/waker.h"

namespace ai {

using AppError = zazi::Error;

enum class FinishReason : std::uint8_t { MaxTokens };

class ResponseStreamItem {
 public:
  static ResponseStreamItem text(std::string text) { return ResponseStreamItem(std::move(text)); }
  static ResponseStreamItem finish(FinishReason reason) { return ResponseStreamItem(reason); }

  bool is_text() const noexcept { return value_.index() == 0; }
  // Precondition: is_text().
  const std::string& text() const { return std::get<0>(value_); }
  std::string& text() { return std::get<0>(value_); }
  std::optional<FinishReason> finish_reason() const {
    if (const auto* r = std::get_if<1>(&value_)) return *r;
    return std::nullopt;
  }
  friend bool operator==(const ResponseStreamItem&, const ResponseStreamItem&) = default;

 private:
  explicit ResponseStreamItem(std::string text) : value_(std::in_place_index<0>, std::move(text)) {}
  explicit ResponseStreamItem(FinishReason reason) : value_(std::in_place_index<1>, reason) {}
  std::variant<std::string, FinishReason> value_;
};

using StreamElement = tl::expected<ResponseStreamItem, AppError>;

// One poll of a stream: pending, one element, or the end.
struct StreamPoll {
  enum class State : std::uint8_t { Pending, Element, End };
  State state = State::Pending;
  std::optional<StreamElement> element;

  static StreamPoll pending() { return {}; }
  static StreamPoll end() { return {State::End, std::nullopt}; }
  static StreamPoll of(StreamElement element) { return {State::Element, std::move(element)}; }
};

class ResponseStreamSource {
 public:
  virtual ~ResponseStreamSource() = default;
  // Pending registers `waker`, which is woken once the stream can go on.
  virtual StreamPoll poll_next(const zazi::Waker& waker) = 0;
};

// The boxed stream of a chat reply; dropping it drops the reply body and with it the connection.
class ResponseStream {
 public:
  ResponseStream() = default;
  explicit ResponseStream(std::unique_ptr<ResponseStreamSource> source) : source_(std::move(source)) {}

  // An empty stream (a default-constructed one) is at its end.
  StreamPoll poll_next(const zazi::Waker& waker) {
    if (!source_) return StreamPoll::end();
    StreamPoll p = source_->poll_next(waker);
    if (p.state == StreamPoll::State::End) source_.reset();
    return p;
  }

 private:
  std::unique_ptr<ResponseStreamSource> source_;
};

// The next element, or none at the end. The stream must outlive the await.
zazi::Future<std::optional<StreamElement>> next_stream_element(ResponseStream& stream);

// ---------------------------------------------------------------------------------------------------
// Byte sources

struct ReadPoll {
  enum class State : std::uint8_t { Pending, Bytes, Error };
  State state = State::Pending;
  std::size_t count = 0;  // bytes written into the buffer; 0 at the end of the body
  std::string error;      // the transfer's failure

  static ReadPoll pending() { return {}; }
  static ReadPoll bytes(std::size_t n) { return {State::Bytes, n, {}}; }
  static ReadPoll failed(std::string error) { return {State::Error, 0, std::move(error)}; }
};

// A poll of a borrowing read: pending, a view of the next bytes (empty at the end), or the failure.
struct BorrowPoll {
  enum class State : std::uint8_t { Pending, Bytes, Error };
  State state = State::Pending;
  std::span<const char> bytes;
  std::string error;

  static BorrowPoll pending() { return {}; }
  static BorrowPoll of(std::span<const char> bytes) { return {State::Bytes, bytes, {}}; }
  static BorrowPoll failed(std::string error) { return {State::Error, {}, std::move(error)}; }
};

// A reply body as the readers see it. Two reads: poll_read copies into the caller's buffer;
// poll_borrow lends a view of the next bytes, valid until consume() or the next poll, and consume(n)
// lets its first n bytes go. A source that holds its bytes lends them; by default the view is of a
// buffer the source fills through poll_read. A reader uses one of the two reads, not both.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual ReadPoll poll_read(const zazi::Waker& waker, std::span<char> buffer) = 0;
  virtual BorrowPoll poll_borrow(const zazi::Waker& waker);
  virtual void consume(std::size_t n);

  static constexpr std::size_t kBorrowChunk = 8192;

 private:
  // What the default borrowing read took through poll_read: [carry_start_, carry_end_) not consumed.
  std::vector<char> carry_;
  std::size_t carry_start_ = 0;
  std::size_t carry_end_ = 0;
};

// Bytes held in memory, handed out from the first.
class MemoryByteSource final : public ByteSource {
 public:
  explicit MemoryByteSource(std::string bytes) : bytes_(std::move(bytes)) {}
  ReadPoll poll_read(const zazi::Waker& waker, std::span<char> buffer) override;

 private:
  std::string bytes_;
  std::size_t pos_ = 0;
};

// What a reader keeps of a body that is not a stream: at most this much of a failed reply's body (the
// rest is never read), this much of it in a log record, and at most this much of a model list.
inline constexpr std::size_t kErrorBodyLimit = 64 * 1024;
inline constexpr std::size_t kErrorBodyLogLimit = 2 * 1024;
inline constexpr std::size_t kModelListLimit = 8 * 1024 * 1024;

// Reads a body up to `limit` bytes: every byte until the end, or the bytes read before a failure
// together with it. A longer body is cut at the limit, before a character the cut would split, and
// marked truncated; the rest is not read.
struct BodyText {
  std::string bytes;
  std::optional<std::string> error;
  bool truncated = false;
};
zazi::Future<BodyText> read_body(ByteSource& source, std::size_t limit);
// "the model list is larger than 8388608 bytes"
std::string model_list_too_large_error();

// ---------------------------------------------------------------------------------------------------
// Lines

struct LinePoll {
  enum class State : std::uint8_t { Pending, Line, Error, End };
  State state = State::Pending;
  std::string text;  // the line without its end, or the error's text
};

// Splits a body into lines, cut out of the views its borrowing read gives. A line ends at "\n"; one
// "\r" before it is dropped too. A last line without "\n" is still a line. A line that is not UTF-8 is dropped and
// reported as the error "stream did not contain valid UTF-8"; a failing body reports its own error.
// A line longer than the limit is reported as the error "stream line longer than <n> bytes" and ends
// the body: a server that never ends its line must not fill the memory while bytes keep coming.
std::string line_too_long_error(std::size_t max_line_bytes);

class LineReader {
 public:
  static constexpr std::size_t kBufferSize = ByteSource::kBorrowChunk;
  static constexpr std::size_t kMaxLineBytes = std::size_t{16} << 20;
  explicit LineReader(std::unique_ptr<ByteSource> body, std::size_t max_line_bytes = kMaxLineBytes)
      : body_(std::move(body)), max_line_bytes_(max_line_bytes) {}

  LinePoll next_response_line(const zazi::Waker& waker);

 private:
  std::unique_ptr<ByteSource> body_;
  std::string line_;
  std::size_t max_line_bytes_;
  bool ended_ = false;
};

bool is_valid_utf8(std::string_view bytes) noexcept;

// ---------------------------------------------------------------------------------------------------
// Server-sent-event readers

inline constexpr std::string_view kStreamLogTarget = "ai::provider::xresponse::response_stream";
inline constexpr std::string_view kUnexpectedServerError = "Unexpected error from server";
inline constexpr std::string_view kInvalidResponseFormat = "Unexpected error: Invalid response format";
// The error item after what arrived when a body ends without the end mark its vendor sends (the
// connection was cut, or the server stopped early): the text so far is not the whole reply.
inline constexpr std::string_view kReplyCutShort = "the reply ended before the server finished it";

namespace detail {
inline const std::string& error_text(const std::string& error) { return error; }
template <class E>
  requires requires(const E& e) {
    { e.to_string() } -> std::convertible_to<std::string>;
  }
std::string error_text(const E& error) {
  return error.to_string();
}
}  // namespace detail

// The element of a chat-completions chunk: the text of its last choice's delta, none when the
// chunk has no choice or that delta no content.
template <class Choices>
std::optional<StreamElement> last_choice_text(Choices& choices) {
  if (choices.empty()) return std::nullopt;
  auto& content = choices.back().delta.content;
  if (!content) return std::nullopt;
  return StreamElement(ResponseStreamItem::text(std::move(*content)));
}

// A flavour supplies:
//   using Record = ...;
//   static constexpr std::string_view kTarget;   // where the error records go
//   static constexpr bool kSkipDone;              // whether "[DONE]" is skipped
//   static constexpr bool kDoneEnds;              // whether "[DONE]" is the end mark
//   decode(std::string_view payload) -> tl::expected<Record, E>, E a text or an error with to_string()
//   static bool ends(const Record& record);       // whether the record is the end mark
//   static std::optional<StreamElement> element(Record&& record);   // none: the line yields nothing
// A body that ends before its end mark came yields the error kReplyCutShort, then the end.
template <class Flavour>
class SseReader final : public ResponseStreamSource {
 public:
  explicit SseReader(std::unique_ptr<ByteSource> body) : lines_(std::move(body)) {}

  StreamPoll poll_next(const zazi::Waker& waker) override {
    for (;;) {
      LinePoll line = lines_.next_response_line(waker);
      switch (line.state) {
        case LinePoll::State::Pending: return StreamPoll::pending();
        case LinePoll::State::End:
          if (finished_) return StreamPoll::end();
          finished_ = true;
          XLOG_WARN(Flavour::kTarget, "Reply ended without its end mark");
          return StreamPoll::of(tl::unexpected(AppError(std::string(kReplyCutShort))));
        case LinePoll::State::Error:
          XLOG_ERROR(Flavour::kTarget, "Error from server, error=" + line.text);
          return StreamPoll::of(tl::unexpected(AppError(std::string(kUnexpectedServerError))));
        case LinePoll::State::Line: break;
      }
      std::string_view text = line.text;
      if (text.size() < 6 || text.substr(0, 6) != "data: ") continue;
      std::string_view payload = text.substr(6);
      if (payload == "[DONE]") {
        if (Flavour::kDoneEnds) finished_ = true;
        if (Flavour::kSkipDone) continue;
      }
      auto record = Flavour::decode(payload);
      if (!record) {
        XLOG_ERROR(Flavour::kTarget,
                   "Invalid response format, error=" + detail::error_text(record.error()) +
                       ", string=" + std::string(payload));
        return StreamPoll::of(tl::unexpected(AppError(std::string(kInvalidResponseFormat))));
      }
      if (Flavour::ends(*record)) finished_ = true;
      if (auto element = Flavour::element(std::move(*record))) return StreamPoll::of(std::move(*element));
    }
  }

 private:
  LineReader lines_;
  bool finished_ = false;  // the end mark came (or the cut was reported)
};

template <class Flavour>
ResponseStream box_response_stream(std::unique_ptr<ByteSource> body) {
  return ResponseStream(std::make_unique<SseReader<Flavour>>(std::move(body)));
}

}  // namespace ai
