#include "tovana_ai_chat/ai_chat/composer/composer_controls.h"

namespace tovana_ai_chat {

// Placeholders until the model and reasoning controls are built.
std::optional<ai::ReasoningEffort> next_reasoning_effort(std::optional<ai::ReasoningEffort> level) { return level; }

tovana_ui::Button reasoning_button(const std::optional<xstd::SharedString>&, const std::optional<xstd::SharedString>&,
                                   std::optional<ai::ReasoningEffort>, const zazi::Entity<AppState>&, zazi::App&) {
  return tovana_ui::button_new("Reasoning");
}

zazi::AnyElement new_conversation_provider_model_select(zazi::App&, const zazi::Entity<AIChatWindowState>&,
                                                        const zazi::Entity<AppState>&) {
  return zazi::into_element(zazi::div());
}

zazi::AnyElement new_conversation_reasoning_button(zazi::App&, const zazi::Entity<AIChatWindowState>&,
                                                   const zazi::Entity<AppState>&) {
  return zazi::into_element(zazi::div());
}

zazi::AnyElement ProviderModelSelect::render(zazi::Window&, zazi::Context<ProviderModelSelect>&) {
  return zazi::into_element(zazi::div());
}

zazi::Entity<ProviderModelSelect> new_provider_model_select(zazi::App& app, const zazi::Entity<AIChatWindowState>& state,
                                                            const zazi::Entity<AppState>& app_state) {
  return app.new_entity<ProviderModelSelect>([&](auto&) { return ProviderModelSelect{std::nullopt, state, app_state}; });
}

void provider_model_select_set_thread_id(zazi::App& app, const zazi::Entity<ProviderModelSelect>& select,
                                         std::optional<std::int64_t> thread_id) {
  select.update(app, [&](ProviderModelSelect& s, auto&) { s.thread_id = thread_id; });
}

zazi::AnyElement thread_reasoning_button(zazi::App&, const zazi::Entity<AIChatWindowState>&, const zazi::Entity<AppState>&,
                                         const zazi::Entity<Thread>&) {
  return zazi::into_element(zazi::div());
}

}  // namespace tovana_ai_chat
