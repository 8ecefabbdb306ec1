/*
 * Pins the exact JSON of a generation request, the joining of base URL and path, and the items a
 * GenerateStream yields for scripted bodies. The stream tests feed pieces, pauses and errors
 * through a ScriptedSource and compare the resulting items as strings such as "text:ab" or
 * "error:...". Several of them run with both lent and copied bytes, since the stream parses lines
 * directly in the borrowed piece.
 */
#include "ai/provider/ollama/language_model/request.h"

#include <gtest/gtest.h>

#include "ai/provider/ollama/ollama_generate.h"
#include "ai/provider/request_test_support.h"
#include "ai/provider/xresponse/test_support.h"

namespace ai::ollama {
namespace {

using testing::assistant;
using testing::request;
using testing::user;
using testing::user_parts;

// The system prompt, output limit and presence penalty are set so that their absence from the JSON
// is checked too. The two text parts are joined by a blank line, and the file between them leaves
// no trace. 0.7 is narrowed from double to float, and the f32 writer must still print it as 0.7.
TEST(OllamaRequest, OnlyTheNewestMessageAndTheSamplingOptions) {
  LanguageModelRequest r = request("llama3.2:latest", {});
  r.messages.push_back(user("old"));
  r.messages.push_back(assistant("answer"));
  r.messages.push_back(user_parts(Part::text(SharedString("one")), Part::base64_file(SharedString("QUJD")),
                                  Part::text(SharedString("two"))));
  r.system_prompt = SharedString("sys");
  r.output_token_limit = 10;
  r.presence_penalty = 0.5;
  r.temperature = 0.7;
  r.frequency_penalty = 0.5;
  EXPECT_EQ(serialize_generate_request(ollama_generate_request(std::move(r))),
            R"({"model":"llama3.2:latest","prompt":"one\n\ntwo","options":{"temperature":0.7,"repeat_penalty":0.5},"stream":true})");
}

// The two rejected top_k values lie just outside the accepted range: -1 is one below zero, and
// 4294967296 is one above the largest unsigned 32-bit value. With no messages the prompt is the
// empty string, but its key is still written.
TEST(OllamaRequest, OptionsTable) {
  struct Case {
    void (*set)(LanguageModelRequest&);
    std::string options;
  } cases[] = {
      {[](LanguageModelRequest&) {}, "{}"},
      {[](LanguageModelRequest& r) { r.top_k = 40; }, R"({"top_k":40})"},
      {[](LanguageModelRequest& r) { r.top_k = -1; }, "{}"},
      {[](LanguageModelRequest& r) { r.top_k = 4294967296; }, "{}"},
      {[](LanguageModelRequest& r) { r.top_p = 0.9; }, R"({"top_p":0.9})"},
  };
  for (const Case& c : cases) {
    LanguageModelRequest r = request("m", {});
    c.set(r);
    EXPECT_EQ(serialize_generate_request(ollama_generate_request(std::move(r))),
              R"({"model":"m","prompt":"","options":)" + c.options + R"(,"stream":true})");
  }
}

// Only a base without a path gets a slash added. Once the base has a path, the new path is
// appended as it is, so the base's own trailing slash decides whether a new segment starts.
TEST(OllamaUrl, JoinTable) {
  struct Case {
    std::string base;
    std::string url;
  } cases[] = {
      {"http://localhost:11434", "http://localhost:11434/api/generate"},
      {"http://localhost:11434/", "http://localhost:11434/api/generate"},
      {"http://host:1/ollama/", "http://host:1/ollama/api/generate"},
      {"http://host:1/ollama", "http://host:1/ollamaapi/generate"},
  };
  for (const Case& c : cases) EXPECT_EQ(ollama_url(c.base, "api/generate"), c.url);
}

ai::ResponseStream generate_stream(std::vector<ai::testing::ScriptedSource::Step> steps, bool lend) {
  return ai::ResponseStream(std::make_unique<GenerateStream>(std::make_unique<ai::testing::ScriptedSource>(std::move(steps), lend)));
}

// The error item of a body that ends before an object with "done": true.
const std::string kCut = "error:" + std::string(ai::kReplyCutShort);

TEST(OllamaStream, WholeLinesOnly) {
  using S = ai::testing::ScriptedSource;
  // Three objects in one piece give one text; an object split across pieces is kept, not lost;
  // whether the body copies its bytes out or lends them.
  for (bool lend : {false, true}) {
    SCOPED_TRACE(lend ? "lent" : "copied");
    // The first piece holds three lines and gives one text. {"respo completes no line, so the
    // stream polls on and reports the pause; the next piece completes "d", drops the unparsable
    // line and keeps {"response" for "e". The read error does not end the stream. The final object
    // has no newline and is parsed when the body runs out, giving the empty text.
    auto s = generate_stream({S::bytes("{\"response\":\"a\"}\n{\"response\":\"b\"}\n{\"response\":\"c\"}\n"),
                              S::bytes("{\"respo"), S::pending(), S::bytes("nse\":\"d\"}\nnot json\n{\"response\""),
                              S::bytes(":\"e\"}\n"), S::error("connection reset"),
                              S::bytes("{\"response\":\"\",\"done\":true}")},
                             lend);
    EXPECT_EQ(ai::testing::drain(s, true), (std::vector<std::string>{"text:abc", "pending", "text:d", "text:e",
                                                                     "error:Failed to read response: connection reset", "text:"}));
  }
}

TEST(OllamaStream, ABodyWithoutItsLastObjectEndsWithTheCut) {
  using S = ai::testing::ScriptedSource;
  struct Case {
    const char* name;
    std::vector<S::Step> steps;
    std::vector<std::string> expected;
  };
  // An explicit "done":false counts like a missing one, so the first case ends with the cut error.
  // In the second, the unfinished line is parsed at the end of the body, and its "done":true
  // suppresses that error.
  const std::vector<Case> cases = {
      {"cut", {S::bytes("{\"response\":\"a\"}\n{\"response\":\"b\",\"done\":false}\n")}, {"text:ab", kCut}},
      {"last line without its end", {S::bytes("{\"response\":\"a\"}\n{\"response\":\"b\",\"done\":true}")}, {"text:a", "text:b"}},
      {"empty body", {}, {kCut}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = generate_stream(c.steps, true);
    EXPECT_EQ(ai::testing::drain(s), c.expected);
  }
}

// A server that never ends its line must not fill the memory: past the limit the body ends with the
// line reader's error, and what came before stays delivered. No more than the limit is ever held.
TEST(OllamaStream, ALineLongerThanTheLimitEndsTheBodyAfterTheLinesBeforeIt) {
  using S = ai::testing::ScriptedSource;
  struct Case {
    const char* name;
    std::vector<S::Step> steps;
    std::vector<std::string> expected;
  };
  const std::string x40(40, 'x');
  // With a limit of 64, the first 40 x's are held, and the next 40 would make 80, so the line is
  // refused before it is stored. The over-long error comes first; the cut error follows because no
  // object with "done":true was seen. The "b" after the long line is never read.
  const std::vector<Case> cases = {
      {"across pieces",
       {S::bytes("{\"response\":\"a\"}\n" + x40), S::bytes(x40), S::bytes("\n{\"response\":\"b\"}\n")},
       {"text:a", "error:stream line longer than 64 bytes", kCut}},
      {"in one piece",
       {S::bytes("{\"response\":\"a\"}\n" + x40 + x40 + "\n{\"response\":\"b\"}\n")},
       {"text:a", "error:stream line longer than 64 bytes", kCut}},
      {"with nothing before", {S::bytes(x40), S::bytes(x40)}, {"error:stream line longer than 64 bytes", kCut}},
      {"at the limit", {S::bytes("{\"done\":true,\"response\":\"" + std::string(64 - 28, 'y') + "\"}"), S::bytes("\n")},
       {"text:" + std::string(64 - 28, 'y')}},
  };
  for (const Case& c : cases) {
    for (bool lend : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (lend ? ", lent" : ", copied"));
      GenerateStream stream(std::make_unique<S>(c.steps, lend), 64);
      std::vector<std::string> got;
      zazi::Waker waker;
      // The guard bounds the number of polls, so a stream that never reaches its end fails the
      // comparison instead of hanging the test.
      for (int guard = 0; guard < 100; ++guard) {
        StreamPoll p = stream.poll_next(waker);
        EXPECT_LE(stream.held_bytes(), 2u * 64u);  // a string grows at most to twice what it holds
        if (p.state == StreamPoll::State::End) break;
        if (p.state == StreamPoll::State::Pending) continue;
        got.push_back(*p.element ? "text:" + (*p.element)->text() : "error:" + p.element->error().message());
      }
      EXPECT_EQ(got, c.expected);
    }
  }
}

// An object without a "response" adds nothing to the joined text. An empty batch is still a text
// item, with empty text, and an error passes through with its message unchanged.
TEST(OllamaStream, BatchesJoinTheirTexts) {
  std::vector<GenerateResponse> batch;
  batch.push_back({std::string("x"), std::nullopt});
  batch.push_back({std::nullopt, std::nullopt});
  batch.push_back({std::string("y"), std::nullopt});
  EXPECT_EQ(ollama_stream_item(std::move(batch))->text(), "xy");
  EXPECT_EQ(ollama_stream_item(std::vector<GenerateResponse>{})->text(), "");
  EXPECT_EQ(ollama_stream_item(tl::unexpected(AppError("boom"))).error().message(), "boom");
}

}  // namespace
}  // namespace ai::ollama
