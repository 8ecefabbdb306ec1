/*
 * Turns each table identifier into its SQL name by using the enumerator's numeric value as an
 * index into an array of names, one array per enumeration.
 */
#include "tovana_ai_chat/xdb/iden.h"

namespace tovana_ai_chat::xdb {

namespace {
// N is deduced from the array and iden is not checked against it, so each array needs one entry
// for every enumerator.
template <std::size_t N, class Iden>
std::string_view pick(const std::string_view (&names)[N], Iden iden) {
  return names[static_cast<std::size_t>(iden)];
}
}  // namespace

std::string_view iden_text(ConversationIden iden) {
  // The order must match the enumeration: ProviderId has the value 3 and picks the fourth entry,
  // "provider_id". Swapped entries would still compile and give wrong column names.
  static constexpr std::string_view kNames[] = {"conversations", "id",           "name",       "provider_id",
                                                "is_pinned",     "is_temporary", "updated_at", "created_at"};
  return pick(kNames, iden);
}

std::string_view iden_text(ThreadIden iden) {
  // Sixteen names for sixteen members; TopP, for example, has the value 10 and picks "top_p".
  static constexpr std::string_view kNames[] = {
      "threads",          "id",    "conversation_id", "provider_id", "model_id",         "message_context_limit",
      "output_token_limit", "temperature", "presence_penalty", "frequency_penalty", "top_p", "top_k",
      "system_prompt",    "reasoning_effort", "updated_at", "created_at"};
  return pick(kNames, iden);
}

std::string_view iden_text(MessageIden iden) {
  static constexpr std::string_view kNames[] = {"messages", "id",        "thread_id",  "role",
                                                "content",  "is_pinned", "updated_at", "created_at"};
  return pick(kNames, iden);
}

std::string_view iden_text(PromptIden iden) {
  static constexpr std::string_view kNames[] = {"prompts", "id", "name", "content", "updated_at", "created_at"};
  return pick(kNames, iden);
}

}  // namespace tovana_ai_chat::xdb
