/*
 * Copies rows read from the store into the chat's models, field by field and without touching the
 * store. A thread's settings are handed on whole to thread_from_settings.
 */
#include "tovana_ai_chat/xai_chat/records.h"

namespace tovana_ai_chat {

namespace {
// Keeps a missing text apart from an empty one: only the missing one becomes nullopt.
std::optional<xstd::SharedString> shared(const std::optional<std::string>& s) {
  if (!s) return std::nullopt;
  return xstd::SharedString(*s);
}
}  // namespace

Message message_from_record(const xdb::MessageRecord& r) {
  Message m;
  m.id = r.id;
  m.thread_id = r.thread_id;
  // Every role other than Assistant reads as User.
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
  return thread_from_settings(app, r.id, r.conversation_id, r.settings);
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

}  // namespace tovana_ai_chat
