/*
 * Checks how failed replies become messages and log records, and how read_body respects its limit.
 * The table tests call the text functions directly, while the reading tests drive futures by hand
 * over sources that answer at once, so one poll must finish them. Log records are caught by a
 * LogCapture that lives for the scope of a test or case.
 */
#include "ai/provider/xresponse/response_error.h"

#include <gtest/gtest.h>

#include <limits>

#include "ai/provider/xresponse/test_support.h"

namespace ai {
namespace {

// Pairs each body with the form the caller expects. A body in that form gives the bare message,
// even an empty one; the rest fall back to the status, with the server's message added when the
// other form or a looser reading finds one.
TEST(ResponseError, MessageTable) {
  using F = ErrorBodyForm;
  struct Case {
    std::uint16_t status;
    std::string body;
    F form;
    std::string message;
  } cases[] = {
      {400, R"({"error":{"message":"M","code":"c"}})", F::ResponseError, "M"},
      {400, R"( {"error":{"message":""}} )", F::ResponseError, ""},
      {401, R"({"error":{"message":null}})", F::ResponseError, "401 Unauthorized"},
      // A body in the other form: the status, then the server's message, bounded to a line.
      {401, R"({"error":"text"})", F::ResponseError, "401 Unauthorized: text"},
      {500, R"j({"error":{"message":"Model crashed while loading (out of memory)"}})j", F::ResponseStringError,
       "500 Internal Server Error: Model crashed while loading (out of memory)"},
      {500, "{\"error\":\"  Traceback:\\n  line 1\\n\"}", F::ResponseError, "500 Internal Server Error: Traceback:"},
      {500, R"({"error":{"message":"\n\n"}})", F::ResponseStringError, "500 Internal Server Error"},
      {429, "<html>slow down</html>", F::ResponseError, "429 Too Many Requests"},
      {500, "", F::ResponseError, "500 Internal Server Error"},
      {400, R"({"error":"M"})", F::ResponseStringError, "M"},
      {400, R"({"error":"M"}x)", F::ResponseStringError, "400 Bad Request"},
      {400, R"(["M"])", F::ResponseStringError, "M"},
      {400, R"(["M","N"])", F::ResponseStringError, "400 Bad Request"},
      {400, R"({"error":{"message":"M"}})", F::ResponseStringError, "400 Bad Request: M"},
      {599, "not json", F::ResponseError, "599 <unknown status code>"},
      {404, "404 Not Found", F::ResponseStringError, "404 Not Found"},
  };
  for (const Case& c : cases) {
    // Each call writes an error record, so logging is turned off around it.
    testing::LogCapture quiet("off");
    EXPECT_EQ(response_error_message(c.status, BodyText{c.body, std::nullopt}, c.form), c.message) << c.body;
  }
}

// A server's message is bounded to a line: its first line, at most 300 bytes (whole characters).
TEST(ResponseError, ServerMessagesAreBoundedToALine) {
  // The accented letter takes bytes 300 and 301, so a cut at 300 bytes would split it. The
  // expected text therefore keeps 299 letters and then the ellipsis.
  const std::string long_text = std::string(299, 'a') + "\u00e9tail";
  struct Case {
    std::string body;
    std::optional<std::string> message;
  } cases[] = {
      {R"({"error":{"message":"first\r\nsecond"}})", "first"},
      {R"({"error":"  padded  "})", "padded"},
      {"{\"error\":\"" + long_text + "\"}", std::string(299, 'a') + "\u2026"},
      {R"({"error":{"code":1}})", std::nullopt},
      {R"({"message":"top level"})", std::nullopt},
      {R"(["error"])", std::nullopt},
      {"not json", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(server_error_message(c.body), c.message) << c.body;
  // These go through status_failure_text, which also accepts plain text. The first row shows a
  // cause dropped because it equals the reason phrase, with the top-level "message" ignored; the
  // two-line row shows that longer text is not quoted.
  struct Failure {
    std::uint16_t status;
    std::string body;
    std::string text;
  } failures[] = {
      {404, R"({"error":"Not Found","message":"Route GET:/api/v0/models not found"})", "404 Not Found"},
      {404, R"({"error":"model gone"})", "404 Not Found: model gone"},
      {404, "<html><body>Not Found</body></html>", "404 Not Found"},
      {404, "  plain reason \n", "404 Not Found: plain reason"},
      {404, "line one\nline two", "404 Not Found"},
      {502, "", "502 Bad Gateway"},
      {500, "{\"ok\":false}", "500 Internal Server Error"},
  };
  for (const Failure& f : failures) EXPECT_EQ(status_failure_text(f.status, f.body), f.text) << f.body;
}

TEST(ResponseError, RecordShowsDebugFormAndBody) {
  // Captures only this target at error level. The three calls cover a quoted message that needs
  // escaping, a fallback to the status, and bytes that are not UTF-8, whose body is logged as
  // empty.
  testing::LogCapture log("ai::provider::xresponse::response_error::response_error_from_http_response=error");
  response_error_message(400, BodyText{R"({"error":{"message":"say \"hi\""}})", std::nullopt}, ErrorBodyForm::ResponseError);
  response_error_message(404, BodyText{"nope", std::nullopt}, ErrorBodyForm::ResponseStringError);
  response_error_message(500, BodyText{"bad\xff", std::nullopt}, ErrorBodyForm::ResponseError);
  EXPECT_EQ(log.messages("ERROR"),
            (std::vector<std::string>{
                R"(response_error=ResponseError { error: Error { message: "say \"hi\"" } }, body={"error":{"message":"say \"hi\""}})",
                R"(response_error=ResponseStringError { error: "404 Not Found" }, body=nope)",
                R"(response_error=ResponseError { error: Error { message: "500 Internal Server Error" } }, body=)"}));
}

TEST(ResponseError, ReadFailureKeepsWhatWasRead) {
  testing::LogCapture quiet("off");
  // Two pieces arrive before the failure and are joined. The source is declared before the future,
  // which keeps a reference to it.
  testing::ScriptedSource body({testing::ScriptedSource::bytes(R"({"error":)"), testing::ScriptedSource::bytes(R"("cut")"),
                                testing::ScriptedSource::error("reset")});
  auto f = response_error_from_body(502, body, ErrorBodyForm::ResponseStringError);
  zazi::Waker waker;
  // A scripted source has its answers ready, so a future still pending after one poll is a
  // failure.
  ASSERT_TRUE(f.poll(waker));
  EXPECT_EQ(f.take(), "502 Bad Gateway");  // `{"error":"cut"` does not read
}

// Hands out `total` bytes of `fill` in pieces and counts what it handed out.
class EndlessSource final : public ByteSource {
 public:
  EndlessSource(std::size_t total, char fill) : left_(total), fill_(fill) {}
  ReadPoll poll_read(const zazi::Waker&, std::span<char> buffer) override {
    // Once `left_` is 0 this hands out 0 bytes, which the reader takes as the end of the body.
    std::size_t n = std::min(buffer.size(), left_);
    std::fill_n(buffer.data(), n, fill_);
    left_ -= n;
    handed += n;
    return ReadPoll::bytes(n);
  }
  // Public so that a test can tell how much the reader really asked for, which the kept text alone
  // does not show.
  std::size_t handed = 0;

 private:
  std::size_t left_;
  char fill_;
};

template <class T>
T ready(zazi::Future<T> f) {
  zazi::Waker waker;
  // A fatal ASSERT cannot be used in a function that returns a value, so a pending future is
  // recorded with EXPECT.
  EXPECT_TRUE(f.poll(waker));
  return f.take();
}

// The rows 16 of 16 and 17 of 16 differ only in `truncated`. To tell them apart the reader has to
// look one byte beyond the limit.
TEST(ReadBody, ReadsUpToTheLimitAndNeverPastIt) {
  struct Case {
    std::size_t total;
    std::size_t limit;
    std::size_t kept;
    bool truncated;
  } cases[] = {
      {0, 16, 0, false},          {16, 16, 16, false},       {17, 16, 16, true},
      {1 << 20, 100, 100, true},  {1 << 20, 8192, 8192, true}, {5, std::numeric_limits<std::size_t>::max(), 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.total);
    EndlessSource source(c.total, 'x');
    BodyText text = ready(read_body(source, c.limit));
    EXPECT_EQ(text.bytes.size(), c.kept);
    EXPECT_EQ(text.truncated, c.truncated);
    EXPECT_FALSE(text.error);
    // Allows that one extra byte. With the largest limit, limit + 1 would wrap to 0, so the total
    // is the bound instead.
    EXPECT_LE(source.handed, c.limit == std::numeric_limits<std::size_t>::max() ? c.total : c.limit + 1);
  }
  // A cut inside a character keeps the characters before it whole.
  testing::ScriptedSource accents({testing::ScriptedSource::bytes(std::string(5, 'a') + "\xC3\xA9\xC3\xA9")});
  // Six bytes are five letters and the first half of a two-byte character. The half is dropped,
  // leaving five bytes, and the text still counts as truncated.
  BodyText cut = ready(read_body(accents, 6));
  EXPECT_EQ(cut.bytes, "aaaaa");
  EXPECT_TRUE(cut.truncated);
}

// A vendor may answer a failure with any amount of text: a bounded part is read, decoded and logged.
TEST(ResponseError, AHugeFailedBodyIsReadToTheLimitAndLoggedAsAPrefix) {
  testing::LogCapture log("ai::provider::xresponse::response_error::response_error_from_http_response=error");
  // The 512 MiB are never held in memory, because the source fills the reader's buffer piece by
  // piece and `handed` shows where reading stopped.
  EndlessSource body(512 << 20, 'x');
  EXPECT_EQ(ready(response_error_from_body(500, body, ErrorBodyForm::ResponseError)), "500 Internal Server Error");
  EXPECT_LE(body.handed, kErrorBodyLimit + 1);
  auto records = log.messages("ERROR");
  ASSERT_EQ(records.size(), 1u);
  const std::string head = R"(response_error=ResponseError { error: Error { message: "500 Internal Server Error" } }, body=)";
  // The log prefix is followed by the bytes kept after the read limit, 65536, and not by the size
  // of the source.
  EXPECT_EQ(records[0], head + std::string(kErrorBodyLogLimit, 'x') + "\u2026 (65536 bytes read)");

  // What was read is still decoded: a message before the padding reaches the limit is found.
  testing::ScriptedSource padded({testing::ScriptedSource::bytes(R"({"error":{"message":"M"}})" + std::string(60000, ' '))});
  // The JSON takes 25 bytes, so with 60000 spaces the body is 60025 bytes and stays under the
  // 65536 limit. Trailing blanks do not stop it from parsing.
  EXPECT_EQ(ready(response_error_from_body(400, padded, ErrorBodyForm::ResponseError)), "M");
}

TEST(StatusText, Table) {
  EXPECT_EQ(status_display_text(404), "404 Not Found");
  EXPECT_EQ(status_display_text(429), "429 Too Many Requests");
  // 599 has no listed phrase, so the placeholder is shown after the number.
  EXPECT_EQ(status_display_text(599), "599 <unknown status code>");
  EXPECT_TRUE(is_success_status(200));
  EXPECT_TRUE(is_success_status(204));
  EXPECT_TRUE(is_success_status(299));
  EXPECT_FALSE(is_success_status(199));
  EXPECT_FALSE(is_success_status(300));
  // A redirect is not a success, so a 302 reply takes the error path.
  EXPECT_FALSE(is_success_status(302));
}

}  // namespace
}  // namespace ai
