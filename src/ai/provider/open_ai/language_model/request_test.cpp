/*
 * Pins the exact JSON that the chat request builders and writers produce, by comparing whole
 * strings, so member order and number formatting count as well as values. Each test fills a
 * LanguageModelRequest, moves it into a vendor's builder and serializes the result. The builders
 * that check the model id return an expected value, which must be tested before it is read.
 * Further tests cover the debug form and the range mapping behind temperature and the two
 * penalties.
 */
#include "ai/provider/open_ai/language_model/request.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ai/provider/request_test_support.h"

namespace ai::open_ai {
namespace {

using testing::assistant;
using testing::request;
using testing::user;
using testing::user_parts;

// The system prompt goes out as the last message, after the conversation, not before it.
// Temperature is mapped from 0..1 onto 0..2, so 0.7 becomes 1.4, and effort TWO becomes "medium".
TEST(OpenAIRequest, BodyOfTheWorkedExample) {
  LanguageModelRequest r = request("gpt-5", {});
  r.messages.push_back(user("Hello"));
  r.reasoning_effort = ai::ReasoningEffort::TWO;
  r.temperature = 0.7;
  r.output_token_limit = 1000;
  r.system_prompt = SharedString("Be brief");
  r.top_k = 40;  // never sent
  auto body = open_ai_request_from_messages(std::move(r));
  ASSERT_TRUE(body);
  EXPECT_EQ(serialize_chat_request(*body),
            R"({"model":"gpt-5","messages":[{"role":"user","content":"Hello"},{"role":"system","content":"Be brief"}],)"
            R"("reasoning_effort":"medium","stream":true,"max_completion_tokens":1000,"temperature":1.4})");
}

// Each row sets at most one member, so its tail shows what that setting adds on its own.
// Temperature runs from 0..1 to 0..2 and the penalties from -1..1 to -2..2, with clamping first: a
// frequency of -1.4 becomes -1 and goes out as -2.0. A limit below zero is raised to 0, and a
// limit of 0 is still sent.
TEST(OpenAIRequest, SettingsTable) {
  struct Case {
    std::string name;
    void (*set)(LanguageModelRequest&);
    // The tail begins at "reasoning_effort" when an effort is set, because that member is written
    // between the messages and "stream".
    std::string tail;  // the body after "messages":[...]
  } cases[] = {
      {"nothing set", [](LanguageModelRequest&) {}, R"("stream":true})"},
      {"temperature 1.0", [](LanguageModelRequest& r) { r.temperature = 1.0; }, R"("stream":true,"temperature":2.0})"},
      {"temperature 0.0", [](LanguageModelRequest& r) { r.temperature = 0.0; }, R"("stream":true,"temperature":0.0})"},
      {"temperature clamped", [](LanguageModelRequest& r) { r.temperature = 1.5; }, R"("stream":true,"temperature":2.0})"},
      {"temperature 0.55", [](LanguageModelRequest& r) { r.temperature = 0.55; }, R"("stream":true,"temperature":1.1})"},
      {"presence 0.1", [](LanguageModelRequest& r) { r.presence_penalty = 0.1; },
       R"("stream":true,"presence_penalty":0.20000000000000018})"},
      {"frequency 0.3", [](LanguageModelRequest& r) { r.frequency_penalty = 0.3; },
       R"("stream":true,"frequency_penalty":0.6000000000000001})"},
      {"frequency -1.4", [](LanguageModelRequest& r) { r.frequency_penalty = -1.4; },
       R"("stream":true,"frequency_penalty":-2.0})"},
      {"limit -5", [](LanguageModelRequest& r) { r.output_token_limit = -5; }, R"("stream":true,"max_completion_tokens":0})"},
      {"limit 0", [](LanguageModelRequest& r) { r.output_token_limit = 0; }, R"("stream":true,"max_completion_tokens":0})"},
      {"top_p unscaled", [](LanguageModelRequest& r) { r.top_p = 0.95; }, R"("stream":true,"top_p":0.95})"},
      {"effort THREE", [](LanguageModelRequest& r) { r.reasoning_effort = ai::ReasoningEffort::THREE; },
       R"("reasoning_effort":"high","stream":true})"},
      {"effort ONE", [](LanguageModelRequest& r) { r.reasoning_effort = ai::ReasoningEffort::ONE; },
       R"("reasoning_effort":"low","stream":true})"},
      {"top_k is never sent", [](LanguageModelRequest& r) { r.top_k = 3; }, R"("stream":true})"},
  };
  // The long decimals are the result of double arithmetic and depend on the order of the steps: a
  // presence penalty of 0.1 is shifted to 1.1, scaled to 2.2 and shifted back by 2, which leaves
  // 0.20000000000000018. A formula that is equal on paper, such as doubling the input, would break
  // these rows.
  for (const Case& c : cases) {
    LanguageModelRequest r = request("o3", {});
    c.set(r);
    auto body = open_ai_request_from_messages(std::move(r));
    ASSERT_TRUE(body);
    EXPECT_EQ(serialize_chat_request(*body), R"({"model":"o3","messages":[],)" + c.tail) << c.name;
  }
}

// Empty messages stay in this body, unlike in the Hugging Face one. The link and the remote file
// are dropped, so the third message keeps three of its four parts in their order, and the last
// message, whose only part is a remote file, goes out with an empty content array.
TEST(OpenAIRequest, MessagesKeepOrderEmptyOnesAndImageKinds) {
  LanguageModelRequest r = request("gpt-4o", {});
  r.messages.push_back(user("q"));
  r.messages.push_back(assistant(""));
  // The two files carry no type of their own here; the jpeg and png labels expected below come
  // from the image data itself.
  r.messages.push_back(user_parts(Part::text(SharedString("see")), Part::base64_file(SharedString(testing::kJpegBase64)),
                                  Part::link(Link{SharedString("https://x"), SharedString("page")}),
                                  Part::base64_file(SharedString(testing::kPngBase64))));
  r.messages.push_back(user_parts(Part::remote_file(SharedString("https://img"))));
  auto body = open_ai_request_from_messages(std::move(r));
  ASSERT_TRUE(body);
  EXPECT_EQ(serialize_chat_request(*body),
            std::string(R"({"model":"gpt-4o","messages":[{"role":"user","content":"q"},{"role":"assistant","content":""},)") +
                R"({"role":"user","content":[{"type":"text","text":"see"},)" +
                R"({"type":"image_url","image_url":{"url":"data:image/jpeg;base64,)" + std::string(testing::kJpegBase64) + R"("}},)" +
                R"({"type":"image_url","image_url":{"url":"data:image/png;base64,)" + std::string(testing::kPngBase64) + R"("}}]},)" +
                R"({"role":"user","content":[]}],"stream":true})");
}

// The accepted spelling differs by vendor. OpenAI takes the id it sends, case included, while xAI
// and Vercel take a name such as Grok4 and send another text, grok-4, so their own wire ids are
// refused as input. The compatible and Hugging Face builders pass any id through.
TEST(OpenAIRequest, ModelChecksTable) {
  struct Case {
    std::string vendor;
    std::string model_id;
    std::string result;  // the body's model, or the error
  } cases[] = {
      {"openai", "gpt-5-mini", "gpt-5-mini"},
      {"openai", "GPT-5", "error:model id should be valid"},
      {"xai", "Grok4", "grok-4"},
      {"xai", "grok-4", "error:model id should be valid"},
      {"compatible", "any/model:latest", "any/model:latest"},
      {"vercel", "VZeroOnePointFiveLarge", "v0-1.5-lg"},
      {"vercel", "v0-1.5-lg", "error:Matching variant not found"},
      {"hugging_face", "repo/model:provider", "repo/model:provider"},
  };
  for (const Case& c : cases) {
    LanguageModelRequest r = request(c.model_id, {});
    std::string json;
    std::string error;
    if (c.vendor == "openai") {
      auto b = open_ai_request_from_messages(std::move(r));
      // Both branches of the conditional are assignments, so exactly one of json and error is
      // filled, and an empty error later means that the build succeeded.
      b ? json = serialize_chat_request(*b) : error = b.error().message();
    } else if (c.vendor == "xai") {
      auto b = x_ai_request_from_messages(std::move(r));
      b ? json = serialize_chat_request(*b) : error = b.error().message();
    } else if (c.vendor == "compatible") {
      json = serialize_chat_request(open_ai_compatible_request_from_messages(std::move(r)));
    } else if (c.vendor == "vercel") {
      auto b = vercel::vercel_request_from_messages(std::move(r));
      b ? json = vercel::serialize_chat_request(*b) : error = b.error().message();
    } else {
      json = hugging_face::serialize_chat_request(hugging_face::hugging_face_request_from_messages(std::move(r)));
    }
    if (!error.empty()) {
      EXPECT_EQ("error:" + error, c.result) << c.vendor << " " << c.model_id;
    } else {
      // The cut falls just before the quote that closes the model value, which is why the expected
      // text has no closing quote: {"model":"grok-4 for the xAI row.
      EXPECT_EQ(json.substr(0, json.find("\",\"messages")), R"({"model":")" + c.result) << c.vendor << " " << c.model_id;
    }
  }
}

// The same settings go through both builders. Vercel translates the model name to v0-1.5-md,
// whereas Hugging Face sends it as given because it has no table to check against.
TEST(OpenAIRequest, VercelAndHuggingFaceSendNoSystemPromptNorEffort) {
  // Builds a new request for each call, since the builders take theirs by value and may move its
  // contents out.
  auto make = [] {
    LanguageModelRequest r = request("VZeroOnePointFiveMedium", {});
    r.messages.push_back(user("hi"));
    r.messages.push_back(assistant(""));
    r.system_prompt = SharedString("sys");
    r.reasoning_effort = ai::ReasoningEffort::THREE;
    r.temperature = 0.5;
    return r;
  };
  auto v = vercel::vercel_request_from_messages(make());
  ASSERT_TRUE(v);
  EXPECT_EQ(vercel::serialize_chat_request(*v),
            R"({"model":"v0-1.5-md","messages":[{"role":"user","content":"hi"},{"role":"assistant","content":""}],"stream":true,"temperature":1.0})");
  // Hugging Face leaves the empty assistant message out.
  EXPECT_EQ(hugging_face::serialize_chat_request(hugging_face::hugging_face_request_from_messages(make())),
            R"({"model":"VZeroOnePointFiveMedium","messages":[{"role":"user","content":"hi"}],"stream":true,"temperature":1.0})");
}

// The debug form has a model name of its own, FourOmniMini, which is neither the id gpt-4o-mini
// nor the enumerator GPT4oMini. Unset options show as None here, while the JSON leaves them out.
TEST(OpenAIRequest, DebugFormNamesTheModelVariant) {
  LanguageModelRequest r = request("gpt-4o-mini", {});
  r.messages.push_back(user("hello"));
  auto body = open_ai_request_from_messages(std::move(r));
  ASSERT_TRUE(body);
  EXPECT_EQ(request_debug_form(*body),
            "GenericRequest { model: FourOmniMini, messages: [User { content: Plain(\"hello\") }], reasoning_effort: None, "
            "stream: true, max_completion_tokens: None, temperature: None, presence_penalty: None, frequency_penalty: None, "
            "top_p: None }");
}

// Results are compared exactly, without a tolerance. For example, 0.5 in -1..1 lies three quarters
// of the way along, which is 1.0 in -2..2.
TEST(RescaleRange, Examples) {
  EXPECT_EQ(rescale_range(0.7, 0, 1, 0, 2), 1.4);
  EXPECT_EQ(rescale_range(-0.3, 0, 1, 0, 2), 0.0);
  EXPECT_EQ(rescale_range(0.5, -1, 1, -2, 2), 1.0);
  EXPECT_EQ(rescale_range(-0.5, -1, 1, -2, 2), -1.0);
  EXPECT_TRUE(std::isnan(rescale_range(std::nan(""), 0, 1, 0, 2)));
  // The source range runs from 1 down to 0, so the process must die with a message that contains
  // "from_hi".
  EXPECT_DEATH(rescale_range(0.5, 1, 0, 0, 2), "from_hi");
}

}  // namespace
}  // namespace ai::open_ai
