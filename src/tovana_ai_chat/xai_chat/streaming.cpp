#include <map>
#include <mutex>

#include "tovana_ai_chat/xai_chat/operations.h"

namespace tovana_ai_chat {

namespace {
std::mutex& mutex() {
  static std::mutex m;
  return m;
}
std::map<std::int64_t, int>& counts() {
  static std::map<std::int64_t, int> c;
  return c;
}
}  // namespace

bool conversation_is_streaming(std::int64_t conversation_id) {
  std::lock_guard lock(mutex());
  auto it = counts().find(conversation_id);
  return it != counts().end() && it->second > 0;
}

void mark_streaming(std::int64_t conversation_id, int delta) {
  std::lock_guard lock(mutex());
  int& n = counts()[conversation_id];
  n += delta;
  if (n <= 0) counts().erase(conversation_id);
}

std::optional<zazi::Entity<Thread>> find_open_thread(const zazi::App& app, const AIChatWindowState& window,
                                                     std::int64_t thread_id) {
  for (const auto& t : window.conversation.read(app).thread_vec_entity.read(app)) {
    if (t.read(app).id == thread_id) return t;
  }
  return std::nullopt;
}

}  // namespace tovana_ai_chat
