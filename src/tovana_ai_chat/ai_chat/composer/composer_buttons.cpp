#include "tovana_ai_chat/ai_chat/composer/composer_controls.h"

namespace tovana_ai_chat {

// Placeholders until the quick prompt menu and the web-search button are built.
zazi::AnyElement quick_prompt_button_popper(zazi::App&, const zazi::VecEntity<Prompt>&, const zazi::Entity<tovana_ui::TextArea>&) {
  return zazi::into_element(zazi::div());
}

zazi::AnyElement web_search_button(zazi::App&, const zazi::Entity<AIChatWindowState>&) { return zazi::into_element(zazi::div()); }

}  // namespace tovana_ai_chat
