#pragma once
// The settings drawer of the thread-to-be ("Thread", no close button): the same controls as the
// drawer of a created thread over the window state's TransientThread. Nothing is written to the
// store: the settings go there with the conversation when it is created.
#include <array>
#include <optional>
#include <vector>

#include "tovana_ai_chat/app_state/app_state.h"
#include "tovana_ai_chat/xai_chat/ai_chat_window_state/ai_chat_window_state.h"
#include "tovana_ui/components/dialog.h"
#include "tovana_ui/components/slider.h"
#include "tovana_ui/components/text_field.h"
#include "xstd/type_name.h"

namespace tovana_ai_chat {

struct EditTransientThreadDrawerContent {
  zazi::Entity<TransientThread> transient_thread;
  zazi::Entity<AppState> app_state;
  zazi::Entity<tovana_ui::TextField> output_token_limit_field;
  zazi::Entity<tovana_ui::TextArea> system_prompt_field;
  // Temperature, presence penalty, frequency penalty, top P.
  std::array<zazi::Entity<tovana_ui::Slider>, 4> sliders;
  // Weak: the drawer holds this view.
  zazi::WeakEntity<tovana_ui::DrawerContent> drawer_content;
  std::vector<zazi::Subscription> subscriptions;

  zazi::AnyElement render(zazi::Window& window, zazi::Context<EditTransientThreadDrawerContent>& cx);
};

struct EditTransientThreadDrawer {
  zazi::Entity<EditTransientThreadDrawerContent> view;
  zazi::Entity<tovana_ui::DrawerContent> drawer;
};

// The view over the window state's thread-to-be, in a new drawer (padding 1.5 rem).
EditTransientThreadDrawer new_edit_transient_thread_drawer_content(const zazi::Entity<AIChatWindowState>& state,
                                                                   const zazi::Entity<AppState>& app_state,
                                                                   zazi::Window& window, zazi::App& app);
// The "EditThread" popper's content of the new-conversation composer: that drawer.
zazi::Entity<tovana_ui::DrawerContent> new_transient_thread_drawer_content(const zazi::Entity<AIChatWindowState>& state,
                                                                           const zazi::Entity<AppState>& app_state,
                                                                           zazi::Window& window, zazi::App& app);

zazi::AnyElement edit_transient_thread_drawer(EditTransientThreadDrawerContent& view, zazi::Window& window,
                                              zazi::Context<EditTransientThreadDrawerContent>& cx);

// The handlers' changes (each notifies the TransientThread).
void select_transient_thread_provider_model(zazi::App& app, const zazi::Entity<TransientThread>& thread,
                                            xstd::SharedString provider_id, xstd::SharedString model_id);
void select_transient_thread_reasoning_effort(zazi::App& app, const zazi::Entity<TransientThread>& thread,
                                              std::optional<ai::ReasoningEffort> level);
void select_transient_thread_message_context(zazi::App& app, const zazi::Entity<TransientThread>& thread,
                                             std::optional<std::int64_t> limit);

}  // namespace tovana_ai_chat

XSTD_TYPE_NAME(tovana_ai_chat::EditTransientThreadDrawerContent,
               "tovana_ai_chat::ai_chat::xthread::edit_thread::edit_transient_thread_drawer_content::"
               "EditTransientThreadDrawerContent");
