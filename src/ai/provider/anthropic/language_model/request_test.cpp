#include "ai/provider/anthropic/language_model/request.h"

#include <gtest/gtest.h>

#include "ai/provider/request_test_support.h"

namespace ai::anthropic {
namespace {

using testing::assistant;
using testing::request;
using testing::user;
using testing::user_parts;

std::string body_of(LanguageModelRequest r) {
  Request body = anthropic_request_from_messages(std::move(r));
  body.stream = true;  // as the dispatch does
  return serialize_chat_request(body);
}

TEST(AnthropicRequest, BodyOfTheWorkedExample) {
  LanguageModelRequest r = request("claude-sonnet-4-5", {});
  r.messages.push_back(user("Hello"));
  r.reasoning_effort = ReasoningEffort::TWO;
  r.temperature = 0.7;
  r.system_prompt = SharedString("Be brief");
  r.presence_penalty = 0.5;  // not sent
  EXPECT_EQ(body_of(std::move(r)),
            R"({"model":"claude-sonnet-4-5","messages":[{"role":"user","content":"Hello"}],"max_tokens":64000,"stream":true,)"
            R"("thinking":{"type":"enabled","budget_tokens":5000},"system":"Be brief","temperature":0.7})");
}

TEST(AnthropicRequest, CapsAndBudgetsTable) {
  struct Case {
    std::string model;
    std::optional<ReasoningEffort> effort;
    std::optional<std::int64_t> limit;
    std::string max_tokens_and_thinking;
  } cases[] = {
      {"claude-opus-4-1", ReasoningEffort::THREE, 1000, R"("max_tokens":8001,"stream":true,"thinking":{"type":"enabled","budget_tokens":8000})"},
      {"claude-opus-4-0", ReasoningEffort::ONE, std::nullopt, R"("max_tokens":32000,"stream":true,"thinking":{"type":"enabled","budget_tokens":2000})"},
      {"claude-sonnet-4-0", ReasoningEffort::ONE, 2000, R"("max_tokens":2001,"stream":true,"thinking":{"type":"enabled","budget_tokens":2000})"},
      {"claude-sonnet-4-0", ReasoningEffort::ONE, 2001, R"("max_tokens":2001,"stream":true,"thinking":{"type":"enabled","budget_tokens":2000})"},
      {"claude-3-7-sonnet-latest", ReasoningEffort::TWO, 0, R"("max_tokens":5001,"stream":true,"thinking":{"type":"enabled","budget_tokens":5000})"},
      {"claude-haiku-4-5", std::nullopt, 100000, R"("max_tokens":8192,"stream":true)"},
      {"claude-haiku-4-5", std::nullopt, 500, R"("max_tokens":500,"stream":true)"},
      {"claude-3-5-haiku-latest", std::nullopt, std::nullopt, R"("max_tokens":8192,"stream":true)"},
      {"claude-3-haiku-20240307", std::nullopt, std::nullopt, R"("max_tokens":4096,"stream":true)"},
      {"claude-opus-4", std::nullopt, std::nullopt, R"("max_tokens":4096,"stream":true)"},
      {"claude-sonnet-4-5", std::nullopt, 1000, R"("max_tokens":1000,"stream":true)"},
      {"claude-sonnet-4-5", std::nullopt, -3, R"("max_tokens":-3,"stream":true)"},
  };
  for (const Case& c : cases) {
    LanguageModelRequest r = request(c.model, {});
    r.reasoning_effort = c.effort;
    r.output_token_limit = c.limit;
    EXPECT_EQ(body_of(std::move(r)), R"({"model":")" + c.model + R"(","messages":[],)" + c.max_tokens_and_thinking + "}")
        << c.model;
  }
}

TEST(AnthropicRequest, ClampsSamplingTable) {
  struct Case {
    std::optional<double> temperature;
    std::optional<double> top_p;
    std::optional<std::int64_t> top_k;
    std::string tail;
  } cases[] = {
      {1.5, std::nullopt, std::nullopt, R"("temperature":1.0})"},
      {-0.2, std::nullopt, std::nullopt, R"("temperature":0.0})"},
      {0.7, 1.2, -3, R"("temperature":0.7,"top_p":1.0,"top_k":0})"},
      {std::nullopt, 0.9, 40, R"("top_p":0.9,"top_k":40})"},
  };
  for (const Case& c : cases) {
    LanguageModelRequest r = request("m", {});
    r.temperature = c.temperature;
    r.top_p = c.top_p;
    r.top_k = c.top_k;
    EXPECT_EQ(body_of(std::move(r)), R"({"model":"m","messages":[],"max_tokens":4096,"stream":true,)" + c.tail);
  }
}

TEST(AnthropicRequest, MessagesDropEmptyOnesAndLabelImages) {
  LanguageModelRequest r = request("m", {});
  r.messages.push_back(assistant(""));
  r.messages.push_back(user_parts(Part::file(File{SharedString("/f.pdf"), std::nullopt, FileType::Pdf})));
  r.messages.push_back(user_parts(Part::text(SharedString("look")), Part::base64_file(SharedString(testing::kJpegBase64))));
  r.messages.push_back(assistant("seen"));
  r.system_prompt = SharedString("");
  EXPECT_EQ(body_of(std::move(r)),
            std::string(R"({"model":"m","messages":[{"role":"user","content":[{"type":"text","text":"look"},)") +
                R"({"type":"image","source":{"type":"base64","media_type":"image/jpeg","data":")" +
                std::string(testing::kJpegBase64) +
                R"("}}]},{"role":"assistant","content":"seen"}],"max_tokens":4096,"stream":true,"system":""})");
}

TEST(AnthropicRequest, DebugFormKeepsTheWholeText) {
  std::string long_text(200, 'a');
  LanguageModelRequest r = request("m", {});
  r.messages.push_back(user(long_text));
  Request body = anthropic_request_from_messages(std::move(r));
  std::string form = request_debug_form(body);
  EXPECT_EQ(form.rfind("Request { model: \"m\", messages: [User { content: Text(\"" + long_text + "\") }], max_tokens: 4096", 0), 0u)
      << form;
}

}  // namespace
}  // namespace ai::anthropic
