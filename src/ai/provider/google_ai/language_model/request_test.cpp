/*
 * Checks the request builders and the serializer together by comparing whole JSON strings, so key
 * order, omitted keys and spacing are all part of what is tested. Chat requests start from a
 * helper given a model id and no messages, and each test adds what it needs. Failures are checked
 * by their message text.
 */
#include "ai/provider/google_ai/language_model/request.h"

#include <gtest/gtest.h>

#include "ai/provider/request_test_support.h"

namespace ai::google_ai {
namespace {

using testing::assistant;
using testing::request;
using testing::user;
using testing::user_parts;

// Combines a message with a system prompt, an effort and a temperature. TWO must come out as a
// budget of 10000, and the prompt must sit in systemInstruction, not in contents.
TEST(GoogleRequest, ChatBodyOfTheWorkedExample) {
  LanguageModelRequest r = request("gemini-2.5-flash", {});
  r.messages.push_back(user("Hello"));
  r.reasoning_effort = ReasoningEffort::TWO;
  r.temperature = 0.5;
  r.system_prompt = SharedString("Be brief");
  r.frequency_penalty = 0.2;  // not sent
  auto body = google_ai_request_from_messages(std::move(r));
  ASSERT_TRUE(body);
  EXPECT_EQ(serialize_google_ai_request(*body),
            R"({"model":"gemini-2.5-flash","contents":[{"parts":[{"text":"Hello"}],"role":"user"}],)"
            R"("systemInstruction":{"parts":[{"text":"Be brief"}]},)"
            R"("generationConfig":{"responseModalities":["TEXT"],"temperature":0.5,"thinkingConfig":{"thinkingBudget":10000}}})");
}

// Each case alters the request through a captureless lambda, which converts to the plain function
// pointer in Case, and names the generationConfig expected. The rest of the body is the same for
// all cases.
TEST(GoogleRequest, GenerationConfigTable) {
  struct Case {
    void (*set)(LanguageModelRequest&);
    std::string config;
  } cases[] = {
      {[](LanguageModelRequest&) {}, R"({"responseModalities":["TEXT"]})"},
      {[](LanguageModelRequest& r) { r.reasoning_effort = ReasoningEffort::ONE; },
       R"({"responseModalities":["TEXT"],"thinkingConfig":{"thinkingBudget":5000}})"},
      {[](LanguageModelRequest& r) { r.reasoning_effort = ReasoningEffort::THREE; },
       R"({"responseModalities":["TEXT"],"thinkingConfig":{"thinkingBudget":20000}})"},
      {[](LanguageModelRequest& r) {
         r.temperature = 0.7;
         r.top_p = 0.95;
         r.top_k = 40;
         r.output_token_limit = 2048;
       },
       R"({"responseModalities":["TEXT"],"maxOutputTokens":2048,"temperature":0.7,"topP":0.95,"topK":40})"},
      {[](LanguageModelRequest& r) {
         // Negative counts must vanish from the body, not be sent as -1 or wrap to a huge unsigned
         // number.
         r.top_k = -1;
         r.output_token_limit = -1;
       },
       R"({"responseModalities":["TEXT"]})"},
  };
  for (const Case& c : cases) {
    LanguageModelRequest r = request("gemini-2.5-pro", {});
    c.set(r);
    auto body = google_ai_request_from_messages(std::move(r));
    ASSERT_TRUE(body);
    EXPECT_EQ(serialize_google_ai_request(*body),
              R"({"model":"gemini-2.5-pro","contents":[],"generationConfig":)" + c.config + "}");
  }
}

TEST(GoogleRequest, ContentsRolesAndParts) {
  LanguageModelRequest r = request("gemini-2.0-flash", {});
  r.messages.push_back(user("q"));
  r.messages.push_back(assistant("a"));
  // A file part has no Google form, so this turn must stay in place with "parts":[] instead of
  // being dropped.
  r.messages.push_back(user_parts(ai::Part::file(File{SharedString("/x"), std::nullopt, FileType::Pdf})));
  // The expected image/jpeg is not given anywhere in the input; it has to come from the base64
  // text.
  r.messages.push_back(user_parts(ai::Part::base64_file(SharedString(testing::kJpegBase64)), ai::Part::text(SharedString("t"))));
  auto body = google_ai_request_from_messages(std::move(r));
  ASSERT_TRUE(body);
  EXPECT_EQ(serialize_google_ai_request(*body),
            std::string(R"({"model":"gemini-2.0-flash","contents":[{"parts":[{"text":"q"}],"role":"user"},)") +
                R"({"parts":[{"text":"a"}],"role":"model"},{"parts":[],"role":"user"},)" +
                R"({"parts":[{"inlineData":{"mimeType":"image/jpeg","data":")" + std::string(testing::kJpegBase64) +
                R"("}},{"text":"t"}],"role":"user"}],"generationConfig":{"responseModalities":["TEXT"]}})");
}

// Ids must match in full and in case: "Gemini-2.5-pro" and the shortened "gemini-2.5" both fail.
// Both builders must accept the same ids.
TEST(GoogleRequest, ModelIdsTable) {
  struct Case {
    std::string id;
    bool ok;
  } cases[] = {{"gemini-2.5-pro", true}, {"gemini-2.0-flash-lite", true}, {"Gemini-2.5-pro", false}, {"gemini-2.5", false}};
  for (const Case& c : cases) {
    auto chat = google_ai_request_from_messages(request(c.id, {}));
    EXPECT_EQ(chat.has_value(), c.ok) << c.id;
    if (!chat) {
      EXPECT_EQ(chat.error().message(), "Matching variant not found");
    }
    // On failure the error must carry no causes; on success the left side alone makes this pass.
    EXPECT_TRUE(chat.has_value() || chat.error().causes().empty());
    auto image = google_ai_image_request_from_prompt(c.id, SharedString("p"));
    EXPECT_EQ(image.has_value(), c.ok) << c.id;
    if (!image) {
      EXPECT_EQ(image.error().message(), "model id should be valid");
    }
  }
}

TEST(GoogleRequest, ImageBodyAsksForTextAndImage) {
  auto body = google_ai_image_request_from_prompt("gemini-2.5-flash-image-preview", SharedString("a cat"));
  ASSERT_TRUE(body);
  EXPECT_EQ(serialize_google_ai_request(*body),
            R"({"model":"gemini-2.5-flash-image-preview","contents":[{"parts":[{"text":"a cat"}],"role":"user"}],)"
            R"("generationConfig":{"responseModalities":["TEXT","IMAGE"]}})");
}

}  // namespace
}  // namespace ai::google_ai
