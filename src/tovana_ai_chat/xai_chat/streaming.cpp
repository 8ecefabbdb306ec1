#include "tovana_ai_chat/xai_chat/operations.h"

namespace tovana_ai_chat {

bool conversation_is_streaming(const zazi::App& app, std::int64_t conversation_id) {
  return app.has_global<ChatEngine>() && app.global<ChatEngine>().streaming->contains(conversation_id);
}

std::optional<zazi::Entity<Thread>> find_open_thread(const zazi::App& app, const AIChatWindowState& window,
                                                     std::int64_t thread_id) {
  for (const auto& t : window.conversation.read(app).thread_vec_entity.read(app)) {
    if (t.read(app).id == thread_id) return t;
  }
  return std::nullopt;
}

}  // namespace tovana_ai_chat
