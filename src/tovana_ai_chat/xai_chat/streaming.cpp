/*
 * Answers whether a conversation has a streaming reply and cancels such replies, all through the
 * one ChatEngine kept as a global of the App. The cancel functions differ only in the id they
 * compare and share one helper, which hands the test to the engine's replies. Without an engine
 * nothing counts as streaming and a cancel does nothing.
 */
#include "tovana_ai_chat/xai_chat/operations.h"

namespace tovana_ai_chat {

bool conversation_is_streaming(const zazi::App& app, std::int64_t conversation_id) {
  return app.has_global<ChatEngine>() && app.global<ChatEngine>().streaming->contains(conversation_id);
}

namespace {

void cancel_replies(zazi::App& app, const std::function<bool(const StreamingReplies::Entry&)>& match) {
  if (!app.has_global<ChatEngine>()) return;
  if (const auto& replies = app.global<ChatEngine>().replies) replies->cancel_where(match);
}

}  // namespace

void cancel_message_reply(zazi::App& app, std::int64_t message_id) {
  cancel_replies(app, [message_id](const StreamingReplies::Entry& e) { return e.message_id == message_id; });
}

void cancel_thread_replies(zazi::App& app, std::int64_t thread_id) {
  cancel_replies(app, [thread_id](const StreamingReplies::Entry& e) { return e.thread_id == thread_id; });
}

void cancel_conversation_replies(zazi::App& app, std::int64_t conversation_id) {
  cancel_replies(app, [conversation_id](const StreamingReplies::Entry& e) { return e.conversation_id == conversation_id; });
}

// Looks only through the threads held by this window's conversation, so nullopt means "not open
// here", not "does not exist".
std::optional<zazi::Entity<Thread>> find_open_thread(const zazi::App& app, const AIChatWindowState& window,
                                                     std::int64_t thread_id) {
  for (const auto& t : window.conversation.read(app).thread_vec_entity.read(app)) {
    if (t.read(app).id == thread_id) return t;
  }
  return std::nullopt;
}

}  // namespace tovana_ai_chat
