#include "tovana_ai_chat/xai_chat/records.h"

namespace tovana_ai_chat {

namespace {
std::optional<xstd::SharedString> shared(const std::optional<std::string>& s) {
  if (!s) return std::nullopt;
  return xstd::SharedString(*s);
}
std::optional<std::string> plain(const std::optional<xstd::SharedString>& s) {
  if (!s) return std::nullopt;
  return s->str();
}
}  // namespace

Message message_from_record(const xdb::MessageRecord& r) {
  Message m;
  m.id = r.id;
  m.thread_id = r.thread_id;
  m.role = r.role == xdb::MessageRole::Assistant ? ai::MessageRole::Assistant : ai::MessageRole::User;
  if (r.content) {
    auto c = ai::content_from_json(*r.content);
    if (c) m.content = std::move(*c);
  }
  m.is_pinned = r.is_pinned;
  m.async_status = AsyncStatus::Ready;
  return m;
}

Thread thread_from_record(zazi::App& app, const xdb::ThreadRecord& r) {
  TransientThread s;
  s.provider_id = shared(r.settings.provider_id);
  s.model_id = shared(r.settings.model_id);
  if (r.settings.reasoning_effort) s.reasoning_effort = static_cast<ai::ReasoningEffort>(*r.settings.reasoning_effort);
  s.message_context_limit = r.settings.message_context_limit;
  s.system_prompt = shared(r.settings.system_prompt);
  s.output_token_limit = r.settings.output_token_limit;
  s.temperature = r.settings.temperature;
  s.presence_penalty = r.settings.presence_penalty;
  s.frequency_penalty = r.settings.frequency_penalty;
  s.top_p = r.settings.top_p;
  s.top_k = r.settings.top_k;
  return thread_from_settings(app, r.id, r.conversation_id, s);
}

ConversationPreview preview_from_record(const xdb::ConversationPreviewRecord& r) {
  ConversationPreview p;
  p.id = r.id;
  p.name = shared(r.name);
  p.provider_id = shared(r.provider_id);
  p.is_temporary = r.is_temporary;
  p.is_pinned = r.is_pinned;
  return p;
}

xdb::ThreadSettings store_settings(const TransientThread& t) {
  xdb::ThreadSettings s;
  s.provider_id = plain(t.provider_id);
  s.model_id = plain(t.model_id);
  if (t.reasoning_effort) s.reasoning_effort = static_cast<xdb::ReasoningEffort>(*t.reasoning_effort);
  s.message_context_limit = t.message_context_limit;
  s.system_prompt = plain(t.system_prompt);
  s.output_token_limit = t.output_token_limit;
  s.temperature = t.temperature;
  s.presence_penalty = t.presence_penalty;
  s.frequency_penalty = t.frequency_penalty;
  s.top_p = t.top_p;
  s.top_k = t.top_k;
  return s;
}

}  // namespace tovana_ai_chat
