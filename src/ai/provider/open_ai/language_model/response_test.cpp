/*
 * Checks which payloads decode as a chunk, as an error object or not at all, and then what the
 * stream reader makes of the accepted ones. The first table calls the decoder directly and reduces
 * its result to a short text. The second sends payloads through the whole reader as "data: " lines
 * from a scripted source.
 */
#include "ai/provider/open_ai/language_model/response.h"

#include <gtest/gtest.h>

#include "ai/provider/xresponse/test_support.h"

namespace ai::open_ai {
namespace {

// "chunk", "error:<message>" or "fail:<message>".
std::string outcome(std::string_view payload) {
  auto r = decode_open_ai_chunk(payload);
  // A failed decode is kept apart from a decoded error object: the first means the payload was not
  // understood, the second that the vendor reported a problem.
  if (!r) return "fail:" + r.error().to_string();
  if (const auto* e = std::get_if<ResponseError>(&*r)) return "error:" + e->error.message.str();
  return "chunk";
}

// The message is the same for each mismatch of shape, so a row that expects it does not show which
// member was at fault.
constexpr std::string_view kUntagged = "fail:data did not match any variant of untagged enum ResponseStream";

// Number limits follow the field types: created accepts 18446744073709551615, the largest 64-bit
// value, but neither -1 nor 1.5, and an index of 4294967296 is one too large for 32 bits. Unknown
// members are ignored. Text after the object is a syntax error with a position counted from 1,
// here the x in column 40, while trailing white space is accepted.
TEST(OpenAIChunk, AcceptanceTable) {
  struct Case {
    std::string_view payload;
    std::string_view outcome;
  } cases[] = {
      {R"({"created":1,"model":"m","choices":[{"index":0,"delta":{"content":"Hi"}}]})", "chunk"},
      {R"({"id":"x","object":"chunk","created":1,"model":"m","choices":[{"index":0,"extra":1,"delta":{"content":"Hi","reasoning":"r"}}]})", "chunk"},
      {R"({"model":"m","choices":[]})", kUntagged},
      {R"({"created":-1,"model":"m","choices":[]})", kUntagged},
      {R"({"created":1.5,"model":"m","choices":[]})", kUntagged},
      {R"({"created":18446744073709551615,"model":"m","choices":[]})", "chunk"},
      {R"({"created":1,"model":"m","choices":[{"index":0,"delta":{}}]})", "chunk"},
      {R"({"created":1,"model":"m","choices":[{"index":0,"delta":{"content":null}}]})", "chunk"},
      {R"({"created":1,"model":"m","choices":[{"index":0,"delta":{"role":"tool"}}]})", kUntagged},
      {R"({"created":1,"model":"m","choices":[{"index":0,"delta":{"role":"Assistant"}}]})", kUntagged},
      {R"({"created":1,"model":"m","choices":[{"delta":{}}]})", kUntagged},
      {R"({"created":1,"model":"m","choices":[{"index":4294967296,"delta":{}}]})", kUntagged},
      {R"({"created":1,"model":"m","choices":[],"usage":null})", "chunk"},
      {R"({"created":1,"model":"m","choices":[],"usage":{"prompt_tokens":1,"completion_tokens":2,"total_tokens":3}})", "chunk"},
      {R"({"created":1,"model":"m","choices":[],"usage":{"prompt_tokens":1,"completion_tokens":2}})", kUntagged},
      {R"({"error":{"message":"Rate limited","type":"requests"}})", "error:Rate limited"},
      {R"({"error":"text"})", kUntagged},
      {R"({"created":1,"model":"m","choices":[],"error":{"message":"ignored"}})", "chunk"},
      {R"({"created":1,"model":"m","choices":[]} x)", "fail:trailing characters at line 1 column 40"},
      {"{\"created\":1,\"model\":\"m\",\"choices\":[]} \r\n", "chunk"},
      // Keys the chunk does not read may repeat, also inside values it skips; keys it reads may not.
      {R"({"x":1,"created":1,"x":[2],"model":"m","choices":[{"index":0,"p":{"q":1,"q":2},"delta":{"content":"Hi"}}]})", "chunk"},
      {R"({"created":1,"model":"m","model":"n","choices":[]})", kUntagged},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(c.payload), c.outcome) << c.payload;
}

// An empty content and a missing one differ: "" yields an element with empty text, whereas null,
// an absent content or an empty choice list yields no element. With two choices, "a" is lost and
// only "b" arrives.
TEST(OpenAIChunk, ReaderTakesTheLastChoiceOnly) {
  struct Case {
    std::string payload;
    std::vector<std::string> elements;
  } cases[] = {
      {R"({"created":1,"model":"m","choices":[{"index":0,"delta":{"content":"a"}},{"index":1,"delta":{"content":"b"}}]})", {"text:b"}},
      {R"({"created":1,"model":"m","choices":[{"index":0,"delta":{"content":""}}]})", {"text:"}},
      {R"({"created":1,"model":"m","choices":[{"index":0,"delta":{"content":null}}]})", {}},
      {R"({"created":1,"model":"m","choices":[{"index":0,"delta":{"role":"assistant"}}]})", {}},
      {R"({"created":1,"model":"m","choices":[]})", {}},
      {R"({"created":1,"model":"m","choices":[{"index":0,"delta":{},"finish_reason":"length"}]})", {}},
      {R"({"error":{"message":"The server had an error"}})", {"error:The server had an error"}},
  };
  for (const Case& c : cases) {
    // The closing [DONE] line ends the reply and adds no element, so the expected lists hold only
    // what the payload itself produced.
    ai::ResponseStream s = box_response_stream<StreamFlavour>(
        std::make_unique<testing::ScriptedSource>(std::vector{testing::ScriptedSource::bytes("data: " + c.payload + "\ndata: [DONE]\n")}));
    EXPECT_EQ(testing::drain(s), c.elements) << c.payload;
  }
}

}  // namespace
}  // namespace ai::open_ai
