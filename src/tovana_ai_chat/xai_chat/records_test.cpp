/*
 * Follows a thread's settings from the store row to the model's thread and on into a language
 * model request, comparing them at both ends. Each case is one set of settings, run by the same
 * parameterized test against the store of the fixture. The cases cover every field set, none set,
 * and numbers only.
 */
#include "tovana_ai_chat/xai_chat/records.h"

#include <gtest/gtest.h>

#include "tovana_ai_chat/xai/language_model/request_from_message.h"
#include "tovana_ai_chat/xdb/conversation/create_conversation.h"
#include "tovana_ai_chat/xdb/store_test_support.h"
#include "tovana_ai_chat/xdb/thread/create_thread.h"
#include "tovana_ai_chat/xdb/thread/read_conversation_threads_messages.h"
#include "zazi/app/test_app.h"

namespace tovana_ai_chat {
namespace {

// Includes values that are easily lost: a temperature of 0.0, which a test for truth would take as
// unset, a negative penalty, and a prompt with quotes and a three-byte UTF-8 character.
ThreadSettings all_eleven() {
  ThreadSettings s;
  s.provider_id = "anthropic";
  s.model_id = "claude";
  s.reasoning_effort = ai::ReasoningEffort::TWO;
  s.message_context_limit = 1;
  s.system_prompt = "Say \"hi\" \xE2\x80\x94 then stop.";
  s.output_token_limit = 4096;
  s.temperature = 0.0;
  s.presence_penalty = -1.0;
  s.frequency_penalty = 0.35;
  s.top_p = 1.0;
  s.top_k = 7;
  return s;
}

// The name becomes the suffix of the test's name, so it must be unique and hold only letters,
// digits and underscores.
struct RoundTripCase {
  const char* name;
  ThreadSettings settings;
};

// GoogleTest builds a new fixture for each case, so no case sees another's fixture object.
class SettingsRoundTrip : public xdb::testing::StoreTest, public ::testing::WithParamInterface<RoundTripCase> {};

// A thread's settings go into its row, come back as the model's thread, and reach the request as
// they were chosen: nothing is lost, reordered or swapped between same-typed fields on the way.
TEST_P(SettingsRoundTrip, StoreThenThreadThenRequest) {
  const ThreadSettings& chosen = GetParam().settings;
  auto c = conn();
  const std::int64_t conversation = *xdb::create_conversation(c.get(), std::nullopt, false);
  const std::int64_t id = *xdb::create_thread(c.get(), conversation, chosen);
  auto read = xdb::read_conversation_threads_messages(*pool, conversation);
  ASSERT_TRUE(read) << read.error().message;
  // Asserted before front() is used below, which needs at least one thread.
  ASSERT_EQ(read->size(), 1u);

  zazi::TestApp t;
  // The conversion takes the App, so it runs inside an update and hands the finished thread out.
  Thread thread = t.update([&](zazi::App& app) { return thread_from_record(app, read->front().thread); });
  EXPECT_EQ(thread.id, id);
  EXPECT_EQ(thread.conversation_id, conversation);
  EXPECT_EQ(thread.settings, chosen);

  ai::LanguageModel model;
  model.id = xstd::SharedString("claude");
  // The model declares support for reasoning and top_k because the checks below expect both
  // settings to arrive unchanged.
  model.is_reasoning_supported = true;
  model.is_top_k_supported = true;
  Message earlier{1, id, ai::MessageRole::User, ai::Content::text(xstd::SharedString("earlier")), {}, {}};
  Message question{2, id, ai::MessageRole::User, ai::Content::text(xstd::SharedString("now")), {}, {}};
  // A reply without content, as it stands before any text has come in; the expected counts leave
  // it out.
  Message reply{3, id, ai::MessageRole::Assistant, std::nullopt, {}, {}};
  ai::LanguageModelRequest request = request_from_message({earlier, question, reply}, model, thread.settings);
  EXPECT_EQ(request.model_id, xstd::SharedString("claude"));
  // Of the two user messages, a limit of 1 lets one through, as in "all_eleven"; the other cases
  // set no limit and expect both.
  EXPECT_EQ(request.messages.size(), chosen.message_context_limit ? 1u : 2u);
  EXPECT_EQ(request.reasoning_effort, chosen.reasoning_effort);
  EXPECT_EQ(request.system_prompt, chosen.system_prompt);
  EXPECT_EQ(request.temperature, chosen.temperature);
  EXPECT_EQ(request.output_token_limit, chosen.output_token_limit);
  EXPECT_EQ(request.presence_penalty, chosen.presence_penalty);
  EXPECT_EQ(request.frequency_penalty, chosen.frequency_penalty);
  EXPECT_EQ(request.top_p, chosen.top_p);
  EXPECT_EQ(request.top_k, chosen.top_k);
}

ThreadSettings distinct_numbers() {
  // Every number differs from the others, so a value landing in a neighbouring field shows.
  ThreadSettings s;
  // The ids, the prompt and the context limit stay unset, so this case mixes set and unset fields
  // in one row.
  s.reasoning_effort = ai::ReasoningEffort::THREE;
  s.output_token_limit = 11;
  s.top_k = 12;
  s.temperature = 0.25;
  s.presence_penalty = 0.5;
  s.frequency_penalty = -0.75;
  s.top_p = 0.125;
  return s;
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsRoundTrip,
                         ::testing::Values(RoundTripCase{"all_eleven", all_eleven()},
                                           RoundTripCase{"none", ThreadSettings{}},
                                           RoundTripCase{"numbers_only", distinct_numbers()}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tovana_ai_chat
