/*
 * Tests the path from body bytes to stream elements: the line reader, the UTF-8 check and the
 * event reader with the OpenAI flavour. Scripted sources play back pieces, pending polls and
 * failures in a fixed order, and the results are flattened into strings so that a whole run
 * compares as one list. Line tests run each script through both a copying and a lending source,
 * except those that drive a reader by hand to look at single polls, the limit or the state after
 * the end.
 */
#include "ai/provider/xresponse/response_stream.h"

#include <gtest/gtest.h>

#include "ai/provider/open_ai/language_model/response.h"
#include "ai/provider/xresponse/test_support.h"

namespace ai {
namespace {

using testing::drain;
using testing::LogCapture;
using testing::pieces;
using testing::ScriptedSource;
using Step = ScriptedSource::Step;

// Polls until the end and writes down each result, with pending polls and errors in angle brackets
// so that their place among the lines is checked too.
std::vector<std::string> lines_through(std::vector<Step> steps, bool lend) {
  LineReader reader(std::make_unique<ScriptedSource>(std::move(steps), lend));
  std::vector<std::string> out;
  zazi::Waker waker;
  // The bound makes a reader that never reports its end fail the comparison instead of hanging the
  // test.
  for (int guard = 0; guard < 10000; ++guard) {
    LinePoll p = reader.next_response_line(waker);
    if (p.state == LinePoll::State::End) break;
    if (p.state == LinePoll::State::Pending) {
      out.push_back("<pending>");
    } else if (p.state == LinePoll::State::Error) {
      out.push_back("<error " + p.text + ">");
    } else {
      out.push_back(p.text);
    }
  }
  return out;
}

// The lines of a source that copies its pieces out, checked to be those of one that lends them.
std::vector<std::string> lines_of(const std::vector<Step>& steps) {
  std::vector<std::string> copied = lines_through(steps, false);
  // A non-fatal check, so the caller still compares the copied lines with its own expectation.
  EXPECT_EQ(lines_through(steps, true), copied) << "a lending source gives other lines";
  return copied;
}

// Small pieces put "\r" and "\n" into different reads, so the "\r" has to be removed from the
// joined line, not from the current view. At size 64 the whole 25-byte body fits in one piece.
TEST(LineReader, SplitsLinesWhateverThePieces) {
  const std::string body = "first\nsecond line\r\n\nthird";
  const std::vector<std::string> expected{"first", "second line", "", "third"};
  for (std::size_t size : {1, 2, 3, 5, 8, 64}) {
    EXPECT_EQ(lines_of(pieces(body, size)), expected) << "piece size " << size;
  }
}

// The empty body and the single newline differ: the first has no line at all, the second has one
// empty line.
TEST(LineReader, LineEndsTable) {
  struct Case {
    std::string body;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"\n", {""}},
      {"a\r\n", {"a"}},
      {"a\r\r\n", {"a\r"}},      // only one "\r" goes
      {"a\rb\n", {"a\rb"}},      // a lone "\r" is no line end
      {"a\r", {"a\r"}},          // the last line keeps a "\r" without "\n"
      {"a\n\nb\n", {"a", "", "b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(lines_of({ScriptedSource::bytes(c.body)}), c.lines) << c.body;
}

// A pending poll returns without touching the partial line, so "dat" is still there when "a\n"
// arrives.
TEST(LineReader, PendingKeepsThePartialLine) {
  EXPECT_EQ(lines_of({ScriptedSource::bytes("dat"), ScriptedSource::pending(), ScriptedSource::bytes("a\nx\n")}),
            (std::vector<std::string>{"<pending>", "data", "x"}));
}

TEST(LineReader, InvalidUtf8DropsOnlyThatLine) {
  // The byte 0xff matches no lead pattern, so the line fails the check. Its newline was already
  // consumed, which lets "next" start cleanly.
  EXPECT_EQ(lines_of({ScriptedSource::bytes("ok\nbad\xff\xfe\nnext\n")}),
            (std::vector<std::string>{"ok", "<error stream did not contain valid UTF-8>", "next"}));
  // A character split across two reads is not broken.
  EXPECT_EQ(lines_of({ScriptedSource::bytes("\xc3"), ScriptedSource::bytes("\xa9\n")}),
            (std::vector<std::string>{"\xc3\xa9"}));
}

// The failure throws away "par"; if it stayed, the next line would read "parafter". An error from
// the body does not mark the reader as ended, so later bytes are still read.
TEST(LineReader, BodyFailureIsReportedAndReadingGoesOn) {
  EXPECT_EQ(lines_of({ScriptedSource::bytes("par"), ScriptedSource::error("connection reset"),
                      ScriptedSource::bytes("after\n")}),
            (std::vector<std::string>{"<error connection reset>", "after"}));
}

TEST(LineReader, LongLinesGrowPastTheBuffer) {
  // The line has 24593 bytes. Read through a buffer of 8192, it has to be joined from at least
  // four views.
  std::string big(3 * LineReader::kBufferSize + 17, 'x');
  EXPECT_EQ(lines_of({ScriptedSource::bytes(big + "\nend")}), (std::vector<std::string>{big, "end"}));
}

// A server that sends "data: {" and then bytes forever, never a newline.
class EndlessLine final : public ByteSource {
 public:
  // The counter is shared with the test because the reader owns the source and destroys it before
  // the test looks at the count.
  explicit EndlessLine(std::shared_ptr<std::size_t> total) : total_(std::move(total)) {}
  ReadPoll poll_read(const zazi::Waker&, std::span<char> buffer) override {
    std::size_t n = buffer.size();
    // sent_ + i is the offset in the whole body, so the head fills its first 10 bytes and each
    // later one is 'x'.
    for (std::size_t i = 0; i < n; ++i) buffer[i] = sent_ + i < kHead.size() ? kHead[sent_ + i] : 'x';
    sent_ += n;
    *total_ = sent_;
    if (first_line_pending_) {
      first_line_pending_ = false;
      buffer[0] = 'o';
      buffer[1] = 'k';
      buffer[2] = '\n';
    }
    return ReadPoll::bytes(n);
  }
 private:
  std::shared_ptr<std::size_t> total_;
  static constexpr std::string_view kHead = "ok\ndata: {";
  std::size_t sent_ = 0;
  bool first_line_pending_ = true;
};

TEST(LineReader, EndlessLineEndsTheBodyWithAnErrorAfterTheLimit) {
  auto sent = std::make_shared<std::size_t>(0);
  auto source = std::make_unique<EndlessLine>(sent);
  // Far below the default of 16 MiB, so few reads are enough to reach it.
  constexpr std::size_t kLimit = 64 * 1024;
  LineReader reader(std::move(source), kLimit);
  zazi::Waker waker;
  LinePoll first = reader.next_response_line(waker);
  EXPECT_EQ(first.state, LinePoll::State::Line);
  EXPECT_EQ(first.text, "ok");
  // "ok\n" uses 3 bytes of the first 8192, which leaves 8189 for this line. Seven more chunks
  // bring it to 65533, and the eighth would pass 65536, so the error comes after 73728 bytes sent.
  LinePoll second = reader.next_response_line(waker);
  EXPECT_EQ(second.state, LinePoll::State::Error);
  EXPECT_EQ(second.text, "stream line longer than 65536 bytes");
  // Reading stopped at the limit: the body was dropped, not read on.
  EXPECT_LE(*sent, kLimit + 2 * LineReader::kBufferSize);
  // The test holds the last reference, which shows that the source itself was destroyed, not
  // merely left unread.
  EXPECT_EQ(sent.use_count(), 1);
  // Asked twice because the body is gone by now: the ended flag has to answer before the body
  // pointer is used.
  EXPECT_EQ(reader.next_response_line(waker).state, LinePoll::State::End);
  EXPECT_EQ(reader.next_response_line(waker).state, LinePoll::State::End);
}

// The limit is inclusive: 100 bytes pass at a limit of 100, while 101 fail. The line "next" never
// comes out, because the error ends the body.
TEST(LineReader, LineOfExactlyTheLimitIsALine) {
  std::string line(100, 'a');
  LineReader reader(std::make_unique<MemoryByteSource>(line + "\n" + line + "b\nnext\n"), 100);
  zazi::Waker waker;
  EXPECT_EQ(reader.next_response_line(waker).text, line);
  LinePoll over = reader.next_response_line(waker);
  EXPECT_EQ(over.state, LinePoll::State::Error);
  EXPECT_EQ(reader.next_response_line(waker).state, LinePoll::State::End);

  // The same from a lending source, the long line split across two views.
  LineReader lent(std::make_unique<ScriptedSource>(
                      std::vector<Step>{ScriptedSource::bytes(line + "\n" + line.substr(0, 60)), ScriptedSource::bytes(line.substr(60) + "b\nnext\n")},
                      true),
                  100);
  EXPECT_EQ(lent.next_response_line(waker).text, line);
  // 60 bytes are already in the partial line when the second view brings 41 more before its
  // newline. Neither view holds more than 100 bytes of this line, so the check has to add the two.
  EXPECT_EQ(lent.next_response_line(waker).state, LinePoll::State::Error);
  EXPECT_EQ(lent.next_response_line(waker).state, LinePoll::State::End);
}

// The 43-byte ASCII row covers five chunks of eight and three single bytes. The last row puts a
// lone continuation byte right after a full chunk, where the fast loop has stopped and the
// byte-wise path must reject it.
TEST(Utf8, Table) {
  struct Case {
    std::string_view bytes;
    bool valid;
  } cases[] = {
      {"", true},
      {"plain ascii that is longer than eight bytes", true},
      {"\xe2\x82\xac", true},
      {"\xf0\x9f\x98\x80", true},
      {"\xc0\xaf", false},          // overlong
      {"\xed\xa0\x80", false},      // surrogate
      {"\xf4\x90\x80\x80", false},  // beyond U+10FFFF
      {"\xe2\x82", false},          // cut short
      {"abcdefgh\x80", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << c.bytes;
}

// Goes through the boxed stream, so these tests also cover how it drops its source at the end.
ResponseStream open_ai_stream(std::vector<Step> steps) {
  return box_response_stream<open_ai::StreamFlavour>(std::make_unique<ScriptedSource>(std::move(steps)));
}

// The error item of a body that ends before its end mark.
const std::string kCut = "error:" + std::string(kReplyCutShort);

// "[DONE]" marks the reply as complete but does not stop reading, so a chunk after it still gives
// its text. The mark must match exactly: with a trailing blank it goes to the decoder, fails
// there, and the body then also counts as cut short. "data:" alone is under six bytes and is
// skipped, whereas "data: " has an empty payload and gives a format error.
TEST(SseReader, LineRulesTable) {
  const std::string chunk_hi = R"({"created":1,"model":"m","choices":[{"index":0,"delta":{"content":"Hi"}}]})";
  const std::string done = "data: [DONE]\n";
  struct Case {
    std::string name;
    std::string body;
    std::vector<std::string> elements;
  } cases[] = {
      {"data line", "data: " + chunk_hi + "\n" + done, {"text:Hi"}},
      {"crlf like lf", "data: " + chunk_hi + "\r\n\r\ndata: " + chunk_hi + "\r\ndata: [DONE]\r\n", {"text:Hi", "text:Hi"}},
      {"last line without end", done + "data: " + chunk_hi, {"text:Hi"}},
      {"done is skipped and reading goes on", done + "data: " + chunk_hi + "\n", {"text:Hi"}},
      {"done with trailing blank is a payload", "data: [DONE] \n", {"error:Unexpected error: Invalid response format", kCut}},
      {"no blank after the colon", "data:" + chunk_hi + "\n" + done, {}},
      {"empty payload", "data: \n" + done, {"error:Unexpected error: Invalid response format"}},
      {"comments and events only", ": keep-alive\nevent: message\nid: 4\nretry: 10\n\n" + done, {}},
      {"upper-case prefix", "DATA: " + chunk_hi + "\n" + done, {}},
      {"short line", "data:\n" + done, {}},
      {"done only", done, {}},
      // Without the end mark what arrived stays, and the cut is the last item.
      {"cut after a text", "data: " + chunk_hi + "\n", {"text:Hi", kCut}},
      {"cut in a line", "data: " + chunk_hi + "\ndata: {\"created\":1,", {"text:Hi", "error:Unexpected error: Invalid response format", kCut}},
      {"empty body", "", {kCut}},
  };
  // Each body arrives as one piece; how pieces are joined is left to the line tests.
  for (const Case& c : cases) {
    ResponseStream s = open_ai_stream({ScriptedSource::bytes(c.body)});
    EXPECT_EQ(drain(s), c.elements) << c.name;
  }
}

// The element carries a fixed message and the log record the cause. The line with 0xff never
// reaches the decoder: the line reader rejects it, so it is reported as a server error and not as
// a bad format.
TEST(SseReader, ErrorsAreLoggedAndTheStreamGoesOn) {
  LogCapture log("error");
  ResponseStream s = open_ai_stream({ScriptedSource::bytes("data: {nope}\n"), ScriptedSource::error("reset by peer"),
                                     ScriptedSource::bytes("data: bad\xff\n"),
                                     ScriptedSource::bytes(R"(data: {"created":1,"model":"m","choices":[{"index":0,"delta":{"content":"ok"}}]})")});
  EXPECT_EQ(drain(s), (std::vector<std::string>{"error:Unexpected error: Invalid response format",
                                                "error:Unexpected error from server",
                                                "error:Unexpected error from server", "text:ok", kCut}));
  auto errors = log.messages("ERROR");
  // Four error elements but three records here, because the missing end mark is logged as a
  // warning.
  ASSERT_EQ(errors.size(), 3u);
  // Searching backwards from position 0 is a prefix test; the decoder's own wording after it is
  // left open.
  EXPECT_EQ(errors[0].rfind("Invalid response format, error=", 0), 0u) << errors[0];
  EXPECT_NE(errors[0].find(", string={nope}"), std::string::npos) << errors[0];
  EXPECT_EQ(errors[1], "Error from server, error=reset by peer");
  EXPECT_EQ(errors[2], "Error from server, error=stream did not contain valid UTF-8");
}

TEST(SseReader, ElementOnlyOnceTheWholeLineArrived) {
  const std::string line = R"(data: {"created":1,"model":"m","choices":[{"index":0,"delta":{"content":"Hi"}}]})";
  // The first 20 bytes stop inside the JSON and hold no newline, so the only result before the
  // rest arrives is a pending poll.
  ResponseStream s = open_ai_stream({ScriptedSource::bytes(line.substr(0, 20)), ScriptedSource::pending(),
                                     ScriptedSource::bytes(line.substr(20) + "\ndata: [DONE]\n")});
  EXPECT_EQ(drain(s, true), (std::vector<std::string>{"pending", "text:Hi"}));
}

TEST(SseReader, EndIsReportedAgainAfterTheEnd) {
  // With no steps the body is empty, so the first poll reports the missing end mark.
  ResponseStream s = open_ai_stream({});
  zazi::Waker waker;
  EXPECT_EQ(s.poll_next(waker).state, StreamPoll::State::Element);  // the cut
  EXPECT_EQ(s.poll_next(waker).state, StreamPoll::State::End);
  // The poll before this one made the boxed stream drop its source, so this answer comes from the
  // empty box and not from the reader.
  EXPECT_EQ(s.poll_next(waker).state, StreamPoll::State::End);
}

}  // namespace
}  // namespace ai
