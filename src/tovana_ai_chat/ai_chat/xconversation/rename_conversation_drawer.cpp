#include "tovana_ai_chat/ai_chat/ai_chat_sidebar/ai_chat_sidebar.h"

namespace tovana_ai_chat {

std::optional<zazi::Entity<tovana_ui::DrawerContent>> open_rename_conversation_drawer(zazi::App&,
                                                                                      const zazi::Entity<AIChatWindowState>&,
                                                                                      std::int64_t) {
  return std::nullopt;
}

}  // namespace tovana_ai_chat
