#include "ai/provider/open_router/language_model/response.h"

#include <gtest/gtest.h>

#include "ai/provider/xresponse/test_support.h"

namespace ai::open_router {
namespace {

bool decodes(std::string_view payload) { return decode_open_router_chunk(payload).has_value(); }

TEST(OpenRouterChunk, AcceptanceTable) {
  struct Case {
    std::string_view payload;
    bool ok;
  } cases[] = {
      {R"({"created":1700000000,"model":"m","choices":[{"index":0,"delta":{"role":"assistant","content":"Hi"},"finish_reason":null}]})", true},
      {R"({"created":1,"model":"m","choices":[{"index":0,"delta":{"role":"tool"}}]})", true},
      {R"({"created":1,"model":"m","choices":[{"index":0,"delta":{"role":"developer","content":"x"}}]})", false},
      {R"({"created":1,"model":"m","choices":[{"index":0,"delta":{"role":"Assistant","content":"x"}}]})", false},
      {R"({"created":4294967295,"model":"m","choices":[]})", true},
      {R"({"created":4294967296,"model":"m","choices":[]})", false},
      {R"({"created":-1,"model":"m","choices":[]})", false},
      {R"({"created":1.5,"model":"m","choices":[]})", false},
      {R"({"model":"m","choices":[]})", false},
      {R"({"error":{"message":"x"}})", false},
      {R"({"created":1,"model":"m","choices":[],"error":{"message":"skipped"}})", true},
      {R"({"created":1,"model":"m","choices":[],"usage":{"prompt_tokens":1,"completion_tokens":1}})", false},
      {R"({"created":1,"model":"m","choices":[],"usage":null})", true},
      {R"({"created":1,"model":"m","choices":[{"index":0}]})", false},
      {R"({"created":1,"model":"m","choices":[{"index":4294967296,"delta":{}}]})", false},
      {R"({"created":1,"model":"m","choices":[{"index":0,"delta":{"tool_calls":[{"index":0,"extra":true,"function":{"name":"f","arguments":"[1,2]"}}]}}]})", true},
      {R"({"created":1,"model":"m","choices":[{"index":0,"delta":{"tool_calls":[{"index":18446744073709551615,"function":null}]}}]})", true},
      {R"({"created":1,"model":"m","choices":[{"index":0,"delta":{"tool_calls":[{"function":{"name":null}}]}}]})", false},
      {R"({"created":1,"model":"m","choices":[{"index":0,"delta":{"content":"a","content":"b"}}]})", false},
      {R"({"created":1,"model":"m","choices":[],"x":1,"x":2})", true},  // unread keys may repeat
      {R"({"created":1,"model":"m","model":"n","choices":[]})", false},  // read keys may not
      {"{\"created\":1,\"model\":\"m\",\"choices\":[]} \n", true},
      {R"({"created":1,"model":"m","choices":[]} {})", false},
  };
  for (const Case& c : cases) EXPECT_EQ(decodes(c.payload), c.ok) << c.payload;
}

TEST(OpenRouterChunk, ReaderTable) {
  struct Case {
    std::string payload;
    std::vector<std::string> elements;
  } cases[] = {
      {R"({"created":1,"model":"m","choices":[{"index":0,"delta":{"role":"assistant","content":"Hi"}}]})", {"text:Hi"}},
      {R"({"created":1,"model":"m","choices":[{"index":0,"delta":{"content":""}}]})", {"text:"}},
      {R"({"created":1,"model":"m","choices":[{"index":0,"delta":{"content":null}}]})", {}},
      {R"({"created":1,"model":"m","choices":[{"index":0,"delta":{"reasoning":"thinking..."}}]})", {}},
      {R"({"created":1,"model":"m","choices":[{"index":0,"delta":{"content":"a"}},{"index":1,"delta":{"content":"b"}}]})", {"text:b"}},
      {R"({"created":1,"model":"m","choices":[],"usage":{"prompt_tokens":1,"completion_tokens":2,"total_tokens":3}})", {}},
      {R"({"error":{"message":"Upstream failed"}})", {"error:Unexpected error: Invalid response format"}},
  };
  for (const Case& c : cases) {
    ai::ResponseStream s = box_response_stream<StreamFlavour>(
        std::make_unique<testing::ScriptedSource>(std::vector{testing::ScriptedSource::bytes("data: " + c.payload + "\ndata: [DONE]\n")}));
    EXPECT_EQ(testing::drain(s), c.elements) << c.payload;
  }
}

}  // namespace
}  // namespace ai::open_router
