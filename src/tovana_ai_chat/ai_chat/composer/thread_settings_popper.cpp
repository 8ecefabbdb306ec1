#include "tovana_ai_chat/ai_chat/composer/composer_controls.h"

namespace tovana_ai_chat {

// Placeholders until the thread settings drawers are built.
zazi::AnyElement thread_settings_popper(zazi::App&, const zazi::Entity<AIChatWindowState>&, const zazi::Entity<AppState>&,
                                        const zazi::Entity<Thread>&) {
  return zazi::into_element(zazi::div().with_id(zazi::ElementId("EditThread")));
}

zazi::AnyElement transient_thread_settings_popper(zazi::App&, const zazi::Entity<AIChatWindowState>&, const zazi::Entity<AppState>&) {
  return zazi::into_element(zazi::div().with_id(zazi::ElementId("EditThread")));
}

}  // namespace tovana_ai_chat
