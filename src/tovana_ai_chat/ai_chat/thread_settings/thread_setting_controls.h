#pragma once
// The nine controls both thread settings drawers show, in drawer order: model, reasoning effort,
// message context limit, output token limit, system prompt and the four sampling sliders. What a
// change does is the drawer's: each control hands it to the drawer's handler.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ai/api/reasoning_effort.h"
#include "ai/provider/provider_model_item.h"
#include "ai_ui/provider_model_select.h"
#include "headless/events.h"
#include "radix_themes/theme.h"
#include "tovana_ai_chat/app_state/app_state.h"
#include "tovana_ai_chat/xmodels/thread/thread_settings.h"
#include "tovana_ai_chat/xmodels/thread/thread_sliders.h"
#include "tovana_ui/components/dialog.h"
#include "tovana_ui/components/select.h"
#include "tovana_ui/components/slider.h"
#include "tovana_ui/components/text_field.h"
#include "zazi/elements/div.h"
#include "zazi/window/any_view.h"

namespace tovana_ai_chat {

using ReasoningEffortChoice = std::function<void(std::optional<ai::ReasoningEffort>, zazi::Window&, zazi::App&)>;
using MessageContextChoice = std::function<void(std::optional<std::int64_t>, zazi::Window&, zazi::App&)>;

// The selectable entry of the thread's provider and model, when both are set and listed.
std::optional<ai::ProviderModelItem> find_thread_model(const zazi::App& app, const zazi::Entity<AppState>& app_state,
                                                       const ThreadSettings& settings);
// A listed language model whose reasoning is supported.
bool thread_model_is_reasoning_supported(const std::optional<ai::ProviderModelItem>& model);

// The system prompt a text sets: the text as typed when it holds more than white space.
std::optional<xstd::SharedString> system_prompt_from_text(const xstd::SharedString& text);
// A text event as logged: the kind, and for a change the text's length only (it is the user's).
std::string text_input_event_record(const headless::TextInputEvent& event);
// "None" or "Some(\"…\")".
std::string optional_text_record(const std::optional<xstd::SharedString>& text);

// ---- Editing entities, set up from the thread when a drawer opens ----
// Range, step 0.1 and the thread's value (the default when absent).
zazi::Entity<tovana_ui::Slider> new_thread_slider(zazi::App& app, const ThreadSlider& slider,
                                                  std::optional<double> value);
// The four sampling sliders in drawer order (thread_sliders()), each set from the settings.
using ThreadSliderEntities = std::array<zazi::Entity<tovana_ui::Slider>, 4>;
ThreadSliderEntities new_thread_sliders(zazi::App& app, const ThreadSettings& settings);
// Takes only empty text or a signed 32-bit number; holds the limit in decimal when there is one.
zazi::Entity<tovana_ui::TextField> new_output_token_limit_field(zazi::Window& window, zazi::App& app,
                                                                std::optional<std::int64_t> limit);
// Five rows; holds the prompt when there is one.
zazi::Entity<tovana_ui::TextArea> new_system_prompt_area(zazi::Window& window, zazi::App& app,
                                                         const std::optional<xstd::SharedString>& prompt);

// ---- The controls as drawn ----
// The label with the value (the default when absent) in one decimal, the slider, the end labels
// in gray step 8.
zazi::AnyElement thread_slider_control(const radix_themes::ThemeColorScale& gray, const ThreadSlider& slider,
                                       std::optional<double> value, const zazi::Entity<tovana_ui::Slider>& entity,
                                       const zazi::App& app);
zazi::AnyElement thread_temperature_control(const radix_themes::ThemeColorScale& gray, std::optional<double> value,
                                            const zazi::Entity<tovana_ui::Slider>& slider, const zazi::App& app);
zazi::AnyElement thread_presence_penalty_control(const radix_themes::ThemeColorScale& gray, std::optional<double> value,
                                                 const zazi::Entity<tovana_ui::Slider>& slider, const zazi::App& app);
zazi::AnyElement thread_frequency_penalty_control(const radix_themes::ThemeColorScale& gray,
                                                  std::optional<double> value,
                                                  const zazi::Entity<tovana_ui::Slider>& slider, const zazi::App& app);
zazi::AnyElement thread_top_p_control(const radix_themes::ThemeColorScale& gray, std::optional<double> value,
                                      const zazi::Entity<tovana_ui::Slider>& slider, const zazi::App& app);

// "Output token limit" and "System prompt" over their input.
zazi::AnyElement thread_output_token_limit_control(const zazi::App& app,
                                                   const zazi::Entity<tovana_ui::TextField>& field);
zazi::AnyElement thread_system_prompt_control(const zazi::App& app, const zazi::Entity<tovana_ui::TextArea>& area);

// The option lists, filled into a popup made at each opening.
void reasoning_effort_select_update(tovana_ui::KitSelectContent& select, std::optional<ai::ReasoningEffort> current,
                                    ReasoningEffortChoice on_choose);
void message_context_select_update(tovana_ui::KitSelectContent& select, std::optional<std::int64_t> current,
                                   MessageContextChoice on_choose);

// "Model": the provider-and-model select; its list is the app state's entries at the opening.
zazi::AnyElement thread_model_control(const zazi::App& app, const zazi::Entity<AppState>& app_state,
                                      const ThreadSettings& settings, ai_ui::ProviderModelChoice on_choose);
// "Reasoning effort": the trigger shows the level; without reasoning it is disabled and opens nothing.
zazi::AnyElement thread_reasoning_effort_control(const zazi::App& app, std::optional<ai::ReasoningEffort> current,
                                                 bool is_reasoning_supported, ReasoningEffortChoice on_choose);
// "Message context limit".
zazi::AnyElement thread_message_context_control(const zazi::App& app, std::optional<std::int64_t> current,
                                                MessageContextChoice on_choose);

// After the three selects, in drawer order: the output token limit, the system prompt and the four
// sliders.
void push_thread_field_controls(zazi::Div& column, const zazi::App& app, const ThreadSettings& settings,
                                const zazi::Entity<tovana_ui::TextField>& output_token_limit,
                                const zazi::Entity<tovana_ui::TextArea>& system_prompt,
                                const ThreadSliderEntities& sliders);

// Both drawers' frame: the 1.5 rem padding around the view, drawn anew every frame.
void show_in_thread_drawer(zazi::App& app, const zazi::Entity<tovana_ui::DrawerContent>& drawer, zazi::AnyView view);

// The drawer's title row without a close button (the drawer of the thread-to-be).
zazi::Div thread_drawer_title(const zazi::App& app);
// The column that holds the title and the nine controls.
zazi::Div thread_drawer_column();

}  // namespace tovana_ai_chat
