#pragma once
// The settings drawer of a created thread ("Thread"): its model and generation settings, each
// change set in the Thread at once and written to its store row (the selects and sliders at each
// change, the two text fields when they lose focus or the drawer closes).
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "tovana_ai_chat/app_state/app_state.h"
#include "tovana_ai_chat/xai_chat/ai_chat_window_state/ai_chat_window_state.h"
#include "tovana_ui/components/dialog.h"
#include "tovana_ui/components/slider.h"
#include "tovana_ui/components/text_field.h"
#include "xstd/type_name.h"

namespace tovana_ai_chat {

struct EditThreadDrawerContent {
  zazi::Entity<Thread> thread;
  // Weak: the drawer holds this view.
  zazi::WeakEntity<tovana_ui::DrawerContent> drawer_content;
  zazi::Entity<AppState> app_state;
  zazi::Entity<tovana_ui::TextField> output_token_limit_field;
  zazi::Entity<tovana_ui::TextArea> system_prompt_field;
  // Temperature, presence penalty, frequency penalty, top P.
  std::array<zazi::Entity<tovana_ui::Slider>, 4> sliders;
  // The open conversation's row of the sidebar list, when there is one.
  std::optional<zazi::Entity<ConversationPreview>> conversation_entry;
  // A text field's change not yet written.
  bool text_unwritten = false;
  std::vector<zazi::Subscription> subscriptions;

  zazi::AnyElement render(zazi::Window& window, zazi::Context<EditThreadDrawerContent>& cx);
};

// The view and the drawer that shows it (the drawer holds the view; the caller holds the drawer).
struct EditThreadDrawer {
  zazi::Entity<EditThreadDrawerContent> view;
  zazi::Entity<tovana_ui::DrawerContent> drawer;
};

// The view for the thread of the open conversation with this id, in a new drawer; none when no
// conversation is open or the thread is not among its threads.
std::optional<EditThreadDrawer> new_edit_thread_drawer_content(const zazi::Entity<AIChatWindowState>& state,
                                                               std::int64_t thread_id,
                                                               const zazi::Entity<AppState>& app_state,
                                                               zazi::Window& window, zazi::App& app);

// The "EditThread" popper's content: the drawer showing that view.
std::optional<zazi::Entity<tovana_ui::DrawerContent>> new_thread_settings_drawer(
    const zazi::Entity<AIChatWindowState>& state, std::int64_t thread_id, const zazi::Entity<AppState>& app_state,
    zazi::Window& window, zazi::App& app);

zazi::AnyElement edit_thread_drawer(EditThreadDrawerContent& view, zazi::Window& window,
                                    zazi::Context<EditThreadDrawerContent>& cx);

// The handlers' changes of the thread (each notifies it and writes its row).
void select_thread_provider_model(zazi::App& app, const zazi::Entity<Thread>& thread, xstd::SharedString provider_id,
                                  xstd::SharedString model_id);
void select_conversation_provider(zazi::App& app, const zazi::Entity<ConversationPreview>& entry,
                                  xstd::SharedString provider_id);
void select_thread_reasoning_effort(zazi::App& app, const zazi::Entity<Thread>& thread,
                                    std::optional<ai::ReasoningEffort> level);
void select_thread_message_context(zazi::App& app, const zazi::Entity<Thread>& thread,
                                   std::optional<std::int64_t> limit);

}  // namespace tovana_ai_chat

XSTD_TYPE_NAME(tovana_ai_chat::EditThreadDrawerContent,
               "tovana_ai_chat::ai_chat::xthread::edit_thread::edit_thread_drawer_content::EditThreadDrawerContent");
