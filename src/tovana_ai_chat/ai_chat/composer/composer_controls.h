#pragma once
// The pieces both composers place: the card's geometry and look, the text area's composer setup,
// the attachment row, the model, reasoning, quick-prompt and web-search controls, and the thread
// settings triggers. The new-conversation composer and the conversation composer are built from
// these; the thread columns use the thread settings trigger too.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "ai/api/reasoning_effort.h"
#include "ai_icons/ai_icon.h"
#include "tovana_ai_chat/app_state/app_state.h"
#include "tovana_ai_chat/xai_chat/ai_chat_window_state/ai_chat_window_state.h"
#include "tovana_ui/components/button.h"
#include "tovana_ui/components/text_field.h"
#include "zazi/elements/div.h"

namespace tovana_ai_chat {

// The tab index of every control of a composer.
inline constexpr std::int64_t kComposerTabIndex = 10;

// ---- Geometry and look (composer_layout.cpp) ----
// The text area's visible rows (at least 1, at most 5).
std::size_t composer_rows(const zazi::App& app, const zazi::Entity<AIChatWindowState>& state);
// 130 + 26 × rows px.
float composer_card_height(std::size_t rows);
// What puts the card in the vertical middle below the title bar.
float input_centering_offset(float viewport_height, float title_bar_height, std::size_t rows);
// The composers' text-area setup, run before each draw: Enter left to the composer's Send, shift-enter
// and secondary-enter (ctrl-enter) inserting a line break, placeholder "Your message", at most five
// visible rows, no outline or fill of its own, full width with 0.5 rem side padding, tab index 10.
void configure_composer_text_area(zazi::App& app, const zazi::Entity<tovana_ui::TextArea>& area);
// The inner card (rounded, bordered, shadowed) that holds a composer's rows.
zazi::Div composer_inner_card(const zazi::App& app);

// ---- Attachments (attachment_section.cpp) ----
// The "Attachment" and "ScreenCapture" buttons and one chip per attached file.
zazi::AnyElement render_attachment_section(zazi::Window& window, zazi::App& app, const zazi::Entity<AIChatWindowState>& state,
                                           std::int64_t tab_index, const zazi::VecEntity<FilePath>& list);
// "ScreenCapture": enabled where the platform can take a picture that leaves the window out; a
// click attaches one (it may be a fourth attachment).
tovana_ui::Button screen_capture_button(zazi::Window& window, zazi::App& app, const zazi::Entity<AIChatWindowState>& state,
                                        std::int64_t tab_index, const zazi::VecEntity<FilePath>& list);

// ---- Model and reasoning (provider_model_controls.cpp) ----
// ONE → TWO → THREE → absent → ONE.
std::optional<ai::ReasoningEffort> next_reasoning_effort(std::optional<ai::ReasoningEffort> level);
// What the reasoning button shows for a model with or without reasoning and a level.
struct ReasoningLook {
  ai_icons::AiIcon icon = ai_icons::AiIcon::ReasoningNone;
  std::string_view tooltip;
  bool disabled = true;
};
ReasoningLook reasoning_look(bool reasoning_supported, std::optional<ai::ReasoningEffort> level);
// Whether the model with these ids is listed and can reason (false for an image model).
bool provider_model_supports_reasoning(const zazi::App& app, const zazi::Entity<AppState>& app_state,
                                       const std::optional<xstd::SharedString>& provider_id,
                                       const std::optional<xstd::SharedString>& model_id);
// The reasoning button without its click: disabled with "Reasoning unsupported" when the model
// has no reasoning (or is not found); the level's icon and tooltip otherwise.
tovana_ui::Button reasoning_button(const std::optional<xstd::SharedString>& provider_id,
                                   const std::optional<xstd::SharedString>& model_id,
                                   std::optional<ai::ReasoningEffort> level, const zazi::Entity<AppState>& app_state,
                                   zazi::App& app);
// The new-conversation composer's select and reasoning button: they edit the thread-to-be.
zazi::AnyElement new_conversation_provider_model_select(zazi::App& app, const zazi::Entity<AIChatWindowState>& state,
                                                        const zazi::Entity<AppState>& app_state);
zazi::AnyElement new_conversation_reasoning_button(zazi::App& app, const zazi::Entity<AIChatWindowState>& state,
                                                   const zazi::Entity<AppState>& app_state);

// A model list that arrives (a key read, a list fetched) changes no entity a drawn pill read: the
// composer views that show the pill observe every provider and draw again on its change.
template <class View>
void redraw_on_provider_change(zazi::Context<View>& cx, const zazi::Entity<AppState>& app_state,
                               std::vector<zazi::Subscription>& subscriptions) {
  for (const zazi::Entity<ai::Provider>& provider : app_state.read(cx).provider_vec_entity.read(cx)) {
    subscriptions.push_back(cx.observe(provider, [](View&, auto, zazi::Context<View>& c) { c.notify(); }));
  }
}

// The conversation composer's select of its single thread's model.
struct ProviderModelSelect {
  std::optional<std::int64_t> thread_id;
  zazi::Entity<AIChatWindowState> state;
  zazi::Entity<AppState> app_state;
  std::vector<zazi::Subscription> subscriptions;

  zazi::AnyElement render(zazi::Window& window, zazi::Context<ProviderModelSelect>& cx);
};
zazi::Entity<ProviderModelSelect> new_provider_model_select(zazi::App& app, const zazi::Entity<AIChatWindowState>& state,
                                                            const zazi::Entity<AppState>& app_state);
void provider_model_select_set_thread_id(zazi::App& app, const zazi::Entity<ProviderModelSelect>& select,
                                         std::optional<std::int64_t> thread_id);
// The conversation composer's reasoning button of that thread: a click steps the level and
// stores it.
zazi::AnyElement thread_reasoning_button(zazi::App& app, const zazi::Entity<AIChatWindowState>& state,
                                         const zazi::Entity<AppState>& app_state, const zazi::Entity<Thread>& thread);

// ---- Quick prompts and web search (composer_buttons.cpp) ----
// "QuickPromptButton": the searchable menu of the user's prompts; a choice replaces the text.
zazi::AnyElement quick_prompt_button_popper(zazi::App& app, const zazi::VecEntity<Prompt>& prompts,
                                            const zazi::Entity<tovana_ui::TextArea>& text_area);
// "WebSearch": selected while the message is sent with web search; a click flips it.
zazi::AnyElement web_search_button(zazi::App& app, const zazi::Entity<AIChatWindowState>& state);
// "PrivateConversationButton" of the new-conversation page: Ghost, or GhostFilled while the
// conversation to be created is temporary; a click flips that.
zazi::AnyElement private_conversation_button(zazi::App& app, const zazi::Entity<AIChatWindowState>& state);
// Replaces the whole composer text (scrolled to the start, nothing selected) and reports it to the
// text's observers, so the message being composed follows.
void replace_composer_text(zazi::App& app, const zazi::Entity<tovana_ui::TextArea>& text_area, xstd::SharedString text);
// The click bindings of the composers' buttons: each appends one click listener (and the fixed
// tooltip where the button has one) and returns the button.
tovana_ui::Button web_search_button_on_click(tovana_ui::Button button, const zazi::Entity<TransientConversation>& composer);
tovana_ui::Button private_conversation_button_on_click(tovana_ui::Button button,
                                                       const zazi::Entity<TransientConversation>& composer);
tovana_ui::Button transient_reasoning_button_on_click(tovana_ui::Button button, const zazi::Entity<TransientThread>& thread);
tovana_ui::Button thread_reasoning_button_on_click(tovana_ui::Button button, const zazi::Entity<Thread>& thread);

// ---- Thread settings drawers (thread_settings_popper.cpp) ----
// "EditThread" with the drawer of a created thread of the open conversation.
zazi::AnyElement thread_settings_popper(zazi::App& app, const zazi::Entity<AIChatWindowState>& state,
                                        const zazi::Entity<AppState>& app_state, const zazi::Entity<Thread>& thread);
// "EditThread" with the drawer of the thread-to-be.
zazi::AnyElement transient_thread_settings_popper(zazi::App& app, const zazi::Entity<AIChatWindowState>& state,
                                                  const zazi::Entity<AppState>& app_state);

}  // namespace tovana_ai_chat

XSTD_TYPE_NAME(tovana_ai_chat::ProviderModelSelect,
               "tovana_ai_chat::ai_chat::conversation_input_section::provider_model_select::ProviderModelSelect");
