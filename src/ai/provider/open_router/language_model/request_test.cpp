#include "ai/provider/open_router/language_model/request.h"

#include <gtest/gtest.h>

#include "ai/provider/request_test_support.h"

namespace ai::open_router {
namespace {

using testing::assistant;
using testing::request;
using testing::user;
using testing::user_parts;

std::string body_of(LanguageModelRequest r) {
  Request body = open_router_request_from_messages(std::move(r));
  body.stream = true;
  return serialize_chat_request(body);
}

TEST(OpenRouterRequest, BodyOfTheWorkedExample) {
  LanguageModelRequest r = request("openai/gpt-4o", {});
  r.messages.push_back(user("Hello"));
  r.temperature = 0.7;
  r.system_prompt = SharedString("ignored");
  r.presence_penalty = 0.3;
  r.top_p = 0.4;
  r.top_k = 4;
  r.reasoning_effort = ReasoningEffort::TWO;
  EXPECT_EQ(body_of(std::move(r)),
            R"({"model":"openai/gpt-4o","messages":[{"role":"user","content":"Hello"}],"stream":true,"temperature":0.7,)"
            R"("usage":{"include":false}})");
}

TEST(OpenRouterRequest, TemperatureAndLimitTable) {
  struct Case {
    std::optional<double> temperature;
    std::optional<std::int64_t> limit;
    std::string middle;
  } cases[] = {
      {std::nullopt, std::nullopt, R"("stream":true,"temperature":0.0)"},
      {0.1, std::nullopt, R"("stream":true,"temperature":0.1)"},  // the 32-bit value's own shortest form
      {1.0, 1000, R"("stream":true,"max_tokens":1000,"temperature":1.0)"},
      {0.5, -1, R"("stream":true,"temperature":0.5)"},
  };
  for (const Case& c : cases) {
    LanguageModelRequest r = request("m", {});
    r.temperature = c.temperature;
    r.output_token_limit = c.limit;
    EXPECT_EQ(body_of(std::move(r)), R"({"model":"m","messages":[],)" + c.middle + R"(,"usage":{"include":false}})");
  }
}

TEST(OpenRouterRequest, MessagesDropEmptyOnesAndSendBareImages) {
  LanguageModelRequest r = request("m", {});
  r.messages.push_back(assistant(""));
  r.messages.push_back(user_parts(Part::file(File{SharedString("/a"), std::nullopt, FileType::Txt})));
  r.messages.push_back(user_parts(Part::text(SharedString("")), Part::base64_file(SharedString("QUJD"))));
  r.messages.push_back(assistant("ok"));
  EXPECT_EQ(body_of(std::move(r)),
            R"({"model":"m","messages":[{"role":"user","content":[{"type":"text","text":""},{"type":"image_url","image_url":"QUJD"}]},)"
            R"({"role":"assistant","content":"ok"}],"stream":true,"temperature":0.0,"usage":{"include":false}})");
}

TEST(OpenRouterRequest, OptionalMembersWrittenOnlyWhenSet) {
  Request body;
  body.model = SharedString("m");
  body.stream = true;
  body.reasoning = Reasoning{std::string("high"), std::nullopt, std::nullopt, true};
  body.tool_choice = ToolChoiceMode::Auto;
  EXPECT_EQ(serialize_chat_request(body),
            R"({"model":"m","messages":[],"stream":true,"temperature":0.0,"tool_choice":"auto",)"
            R"("reasoning":{"effort":"high","enabled":true},"usage":{"include":false}})");
  body.reasoning = Reasoning{};
  body.tool_choice.reset();
  EXPECT_EQ(serialize_chat_request(body),
            R"({"model":"m","messages":[],"stream":true,"temperature":0.0,"reasoning":{},"usage":{"include":false}})");
}

TEST(OpenRouterRequest, DebugFormMemberOrder) {
  Request body = open_router_request_from_messages(request("m", {}));
  EXPECT_EQ(request_debug_form(body),
            "Request { model: \"m\", messages: [], stream: false, max_tokens: None, stop: [], temperature: 0.0, "
            "tool_choice: None, parallel_tool_calls: None, tools: [], reasoning: None, usage: Usage { include: false } }");
}

}  // namespace
}  // namespace ai::open_router
