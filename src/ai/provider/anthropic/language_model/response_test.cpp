#include "ai/provider/anthropic/language_model/response.h"

#include <gtest/gtest.h>

#include "ai/provider/xresponse/test_support.h"

namespace ai::anthropic {
namespace {

// The variant index, or "fail".
std::string outcome(std::string_view payload) {
  auto r = decode_anthropic_event(payload);
  if (!r) return "fail";
  static constexpr std::string_view kNames[] = {"MessageStart", "ContentBlockStart", "ContentBlockDelta",
                                                "ContentBlockStop", "MessageDelta", "MessageStop", "Ping", "Error"};
  return std::string(kNames[r->index()]);
}

TEST(AnthropicEvent, AcceptanceTable) {
  struct Case {
    std::string_view payload;
    std::string_view outcome;
  } cases[] = {
      {R"({"type":"ping"})", "Ping"},
      {R"({"type":"ping","anything":[1,{"x":null}]})", "Ping"},
      {R"({"type":"message_stop"})", "MessageStop"},
      {R"({"index":0,"type":"content_block_stop"})", "ContentBlockStop"},
      {R"({"type":"Ping"})", "fail"},
      {R"({"index":0})", "fail"},
      {R"("ping")", "fail"},
      {R"({"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":"Hello"}})", "ContentBlockDelta"},
      {R"({"type":"content_block_delta","index":0,"delta":{"type":"citations_delta","citation":{}}})", "fail"},
      {R"({"type":"content_block_start","index":0,"content_block":{"type":"thinking","thinking":"","signature":"s"}})", "ContentBlockStart"},
      {R"({"type":"content_block_start","index":0,"content_block":{"type":"server_tool_use","id":"a"}})", "fail"},
      {R"({"type":"content_block_start","index":0,"content_block":{"type":"text","text":"a","text":"b"}})", "fail"},
      {R"({"type":"content_block_start","index":0,"content_block":{"type":"text","text":null}})", "fail"},
      {R"({"type":"content_block_start","index":0,"content_block":{"type":"tool_use","id":"t","name":"n","input":{}}})", "ContentBlockStart"},
      {R"({"type":"content_block_start","index":0,"content_block":{"type":"tool_use","id":"t","name":"n","input":null}})", "ContentBlockStart"},
      {R"({"type":"content_block_start","index":0,"content_block":{"type":"tool_use","id":"t","name":"n"}})", "fail"},
      {R"({"type":"content_block_stop","index":-1})", "fail"},
      {R"({"type":"content_block_stop","index":1.5})", "fail"},
      {R"({"type":"content_block_stop","index":"0"})", "fail"},
      {R"({"type":"content_block_stop","index":18446744073709551615})", "ContentBlockStop"},
      {R"({"type":"message_delta","delta":{"stop_reason":"end_turn"}})", "fail"},
      {R"({"type":"message_delta","delta":{"stop_reason":null},"usage":{}})", "MessageDelta"},
      {R"({"type":"message_delta","delta":{},"usage":null})", "fail"},
      {R"({"type":"message_start","message":{"id":"m","type":"message","role":"assistant","model":"c","content":[],"usage":null}})", "MessageStart"},
      {R"({"type":"message_start","message":{"id":"m","type":"message","role":"assistant","content":[]}})", "fail"},
      {R"({"type":"error","error":{"type":"overloaded_error","message":"Overloaded"}})", "Error"},
      {R"({"type":"error","error":{"type":"overloaded_error"}})", "fail"},
      {R"({"type":"error","request_id":"r1"})", "fail"},
      {R"({"type":"error","error":{"type":"overloaded_error","message":"Overloaded"},"request_id":"r1"})", "Error"},
      {"{\"type\":\"ping\"} \r", "Ping"},
      {R"({"type":"ping"}x)", "fail"},
      {"", "fail"},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(c.payload), c.outcome) << c.payload;
}

TEST(AnthropicEvent, NestingLimit) {
  auto payload = [](int depth) {  // event object level 1, block level 2, the input's arrays from level 3
    std::string inner(depth - 2, '[');
    inner += std::string(depth - 2, ']');
    return R"({"type":"content_block_start","index":0,"content_block":{"type":"tool_use","id":"t","name":"n","input":)" +
           inner + "}}";
  };
  EXPECT_EQ(outcome(payload(127)), "ContentBlockStart");
  EXPECT_EQ(outcome(payload(128)), "fail");
}

TEST(AnthropicEvent, ReaderTable) {
  struct Case {
    std::string payload;
    std::vector<std::string> elements;
  } cases[] = {
      {R"({"type":"message_start","message":{"id":"m","type":"message","role":"assistant","model":"c","content":[]}})", {}},
      {R"({"type":"message_start","message":{"id":"m","type":"message","role":"assistant","model":"c","content":[{"type":"text","text":"A"},{"type":"tool_use","id":"t","name":"n","input":{}},{"type":"text","text":"B"}],"stop_reason":null}})", {"text:AB"}},
      {R"({"type":"content_block_start","index":0,"content_block":{"type":"text","text":""}})", {"text:"}},
      {R"({"type":"content_block_start","index":1,"content_block":{"type":"redacted_thinking","data":"x"}})", {}},
      {R"({"type":"content_block_delta","index":3,"delta":{"type":"text_delta","text":" spaced "}})", {"text: spaced "}},
      {R"({"type":"content_block_delta","index":0,"delta":{"type":"thinking_delta","thinking":"hm"}})", {}},
      {R"({"type":"content_block_delta","index":0,"delta":{"type":"signature_delta","signature":"s"}})", {}},
      {R"({"type":"content_block_delta","index":0,"delta":{"type":"input_json_delta","partial_json":"{"}})", {}},
      {R"({"type":"message_delta","delta":{"stop_reason":"max_tokens"},"usage":{"output_tokens":15}})", {}},
      {R"({"type":"error","error":{"type":"overloaded_error","message":"Overloaded"},"request_id":"r"})", {"error:Overloaded"}},
      // As sent in the middle of a reply: no request id.
      {R"({"type":"error","error":{"type":"overloaded_error","message":"Overloaded"}})", {"error:Overloaded"}},
      {R"({"type":"error","error":{"type":"overloaded_error"}})", {"error:Unexpected error: Invalid response format"}},
  };
  for (const Case& c : cases) {
    ai::ResponseStream s = box_response_stream<StreamFlavour>(
        std::make_unique<testing::ScriptedSource>(std::vector{testing::ScriptedSource::bytes(
            "data: " + c.payload + "\nevent: message_stop\ndata: {\"type\":\"message_stop\"}\n")}));
    EXPECT_EQ(testing::drain(s), c.elements) << c.payload;
  }
}

}  // namespace
}  // namespace ai::anthropic
