/*
 * Puts the same "EditThread" button in front of two drawers, one for an existing thread and one
 * for the thread-to-be. Drawing a composer builds only the button and a lambda; the drawer's
 * content is made when drawer_popper_root calls that lambda with a window and an app.
 */
#include "tabler_icons/tabler_icon_element.h"
#include "tovana_ai_chat/ai_chat/composer/composer_controls.h"
#include "tovana_ai_chat/ai_chat/thread_settings/edit_thread_drawer.h"
#include "tovana_ai_chat/ai_chat/thread_settings/edit_transient_thread_drawer.h"
#include "tovana_ai_chat/ai_chat/toolbar/toolbar.h"

namespace tovana_ai_chat {

namespace {

tovana_ui::Button edit_thread_trigger() {
  tovana_ui::Button b = toolbar_icon_button("EditThread");
  b->base.children.push_back(zazi::into_element(tabler_icons::tabler_icon(tabler_icons::TablerIcon::MessageCog)));
  return button_with_tab_index(button_with_tooltip(std::move(b), "Thread settings"), kComposerTabIndex);
}

}  // namespace

zazi::AnyElement thread_settings_popper(zazi::App& app, const zazi::Entity<AIChatWindowState>& state,
                                        const zazi::Entity<AppState>& app_state, const zazi::Entity<Thread>& thread) {
  // Only the id goes into the lambda, so the opener itself holds no handle to the thread.
  const std::int64_t thread_id = thread.read(app).id;
  return drawer_popper_root("EditThread", edit_thread_trigger(),
                            [state, app_state, thread_id](zazi::Window& w, zazi::App& a) {
                              return new_thread_settings_drawer(state, thread_id, app_state, w, a);
                            });
}

zazi::AnyElement transient_thread_settings_popper(zazi::App&, const zazi::Entity<AIChatWindowState>& state,
                                                  const zazi::Entity<AppState>& app_state) {
  return drawer_popper_root("EditThread", edit_thread_trigger(), [state, app_state](zazi::Window& w, zazi::App& a) {
    // The content is wrapped because an opener may also answer with nothing; this one always
    // supplies a drawer.
    return std::optional(new_transient_thread_drawer_content(state, app_state, w, a));
  });
}

}  // namespace tovana_ai_chat
