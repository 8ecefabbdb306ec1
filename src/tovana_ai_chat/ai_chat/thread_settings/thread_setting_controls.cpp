/*
 * Supplies the controls of a thread settings drawer and the conversions between what they show and
 * a ThreadSettings. The new_ functions make the lasting entities, filled from the settings, once
 * for a drawer; the control functions run at each render and put a label and frame around those
 * entities. The selects have no lasting entity here: a popper root holds a function that builds
 * the popup's content on demand. Nothing in this code changes a ThreadSettings: choices leave
 * through the on_choose callbacks, and the fields' and sliders' events are for the owner of the
 * entities to subscribe to.
 */
#include "tovana_ai_chat/ai_chat/thread_settings/thread_setting_controls.h"

#include <string>

#include "ai/provider/provider_entities.h"
#include "headless/debug_quoted.h"
#include "radix_themes/components/xstyle.h"
#include "tovana_ai_chat/xmodels/thread/message_context_label.h"
#include "tovana_ai_chat/xmodels/thread/output_token_limit.h"
#include "tovana_ui/components/button.h"
#include "tovana_ui/components/dialog.h"
#include "tovana_ui/components/select_builders.h"
#include "xstd/text.h"
#include "zazi/elements/component.h"

namespace tovana_ai_chat {

using zazi::StyleRefinement;

namespace {

void flex_column(StyleRefinement& s) {
  s.display = zazi::Display::Flex;
  s.flex_direction = zazi::FlexDirection::Column;
}

// A control's frame: the drawer paragraph holding the label above the control.
zazi::AnyElement labelled(const zazi::App& app, xstd::SharedString label, zazi::AnyElement control) {
  const StyleRefinement paragraph = tovana_ui::xstyle_drawer_p(app);
  const StyleRefinement label_style = tovana_ui::xstyle_form_label(app);
  // Both styles are assigned whole, replacing anything the div's style held before, so further
  // styling has to come after them.
  zazi::Div column =
      zazi::div()
          .style(flex_column)
          .child(zazi::div().style([&](StyleRefinement& s) { s = label_style; }).child(std::move(label)));
  column.children.push_back(std::move(control));
  return zazi::into_element(zazi::div().style([&](StyleRefinement& s) { s = paragraph; }).child(std::move(column)));
}

// A select under its popper root, opening below the trigger's bottom-left corner.
template <class Build>
zazi::AnyElement select_root(const char* id, tovana_ui::SelectTrigger trigger, bool disabled, Build build) {
  // The disabled flag given here governs the popper only. The trigger carries its own, set in
  // accent_trigger, and callers must give both the same value, or a greyed button could still open
  // its popup.
  return zazi::into_element(headless::popper_root<tovana_ui::KitSelectContent>(id)
                                .anchor(headless::trigger_popper_anchor())
                                .corner(geometry::Corner::BottomLeft)
                                .disabled(disabled)
                                .trigger(zazi::div().child(zazi::component(std::move(trigger))))
                                .content([build = std::move(build)](zazi::Window&, zazi::App& app) {
                                  return std::optional<zazi::Entity<tovana_ui::KitSelectContent>>(build(app));
                                }));
}

// Only the button is disabled here; the popper around it needs the flag as well, through
// select_root.
tovana_ui::SelectTrigger accent_trigger(std::string_view id, xstd::SharedString value, bool disabled) {
  tovana_ui::SelectTrigger trigger = tovana_ui::select_trigger_new(id, std::move(value));
  trigger.props->button.role = radix_themes::ColorRole::Accent;
  trigger.props->button.base.disabled = disabled;
  return trigger;
}

}  // namespace

// Turns the text area's content into the setting: blank text means no prompt, anything else is
// kept exactly as typed, without trimming. So "   " gives none and "  Be brief" keeps its two
// leading spaces.
std::optional<xstd::SharedString> system_prompt_from_text(const xstd::SharedString& text) {
  if (xstd::is_blank(text.view())) return std::nullopt;
  return text;
}

// Records the length of a changed text but not the text itself, so a system prompt does not end up
// in the log. A kind that is neither Change nor Focus is written as Blur, so a new kind of event
// would need its own branch here.
std::string text_input_event_record(const headless::TextInputEvent& event) {
  if (const auto* change = std::get_if<headless::TextInputEvent::Change>(&event.kind)) {
    return "text_input_event=Change(len=" + std::to_string(change->text.size()) + ")";
  }
  if (std::holds_alternative<headless::TextInputEvent::Focus>(event.kind)) return "text_input_event=Focus";
  return "text_input_event=Blur";
}

// The Some(...) wrapper keeps a text that is set but empty apart from one that is not set, which
// gives None.
std::string optional_text_record(const std::optional<xstd::SharedString>& text) {
  return text ? "Some(" + headless::debug_quoted(text->view()) + ")" : "None";
}

// Looks up the list entry for the thread's model by provider id and model id together, since the
// same model id may occur under two providers. The first match is returned as a copy. None means
// either that an id is unset or that the list has no such pair; callers can't tell these apart
// from the result.
std::optional<ai::ProviderModelItem> find_thread_model(const zazi::App& app, const zazi::Entity<AppState>& app_state,
                                                       const ThreadSettings& settings) {
  if (!settings.provider_id || !settings.model_id) return std::nullopt;
  for (const auto& entry : app_state.read(app).provider_model_vec_entity.read(app)) {
    const ai::ProviderModelItem& item = entry.read(app);
    if (ai::provider_id(item.provider()).view() == settings.provider_id->view() &&
        ai::model_id(item.model()).view() == settings.model_id->view()) {
      return item;
    }
  }
  return std::nullopt;
}

// No model counts as no support, so the effort select stays disabled until a listed model is
// chosen.
bool thread_model_is_reasoning_supported(const std::optional<ai::ProviderModelItem>& model) {
  return model && ai::model_is_reasoning_supported(model->model());
}

// Makes a slider entity with the description's range and step. An unset value still gets a
// position from thread_slider_initial_value, but the thread's setting stays unset until a slider
// event is handled.
zazi::Entity<tovana_ui::Slider> new_thread_slider(zazi::App& app, const ThreadSlider& slider,
                                                  std::optional<double> value) {
  zazi::Entity<tovana_ui::Slider> entity = tovana_ui::new_kit_slider(app);
  entity.update(app, [&](tovana_ui::Slider& s, zazi::Context<tovana_ui::Slider>&) {
    auto state = tovana_ui::kit_slider_state_mut(s);
    state->min = slider.min;
    // The percentage is stored beside the values it depends on and does not follow them by itself,
    // hence a call after each change. The last call, after the value is set, is the one that sees
    // the final range and value together.
    tovana_ui::kit_slider_update_percentage(*state);
    state->max = slider.max;
    tovana_ui::kit_slider_update_percentage(*state);
    state->step = slider.step;
    state->value = thread_slider_initial_value(slider, value);
    tovana_ui::kit_slider_update_percentage(*state);
  });
  return entity;
}

// Makes the limit field, which takes only text that both the kit's filter and
// is_output_token_limit_text accept. A limit of 4096 starts it as "4096"; no limit leaves it
// empty.
zazi::Entity<tovana_ui::TextField> new_output_token_limit_field(zazi::Window& window, zazi::App& app,
                                                                std::optional<std::int64_t> limit) {
  zazi::Entity<tovana_ui::TextField> field = tovana_ui::new_kit_text_field(window, app);
  field.update(app, [&](tovana_ui::TextField& f, zazi::Context<tovana_ui::TextField>& cx) {
    {
      // The inner scope ends the use of the field's state before kit_text_field_set_text works on
      // the same field.
      auto s = tovana_ui::kit_text_field_state_mut(f);
      // The kit's own filter (read-only) still has its say.
      s->filter = [kit = std::move(s->filter)](std::string_view text) {
        return (!kit || kit(text)) && is_output_token_limit_text(text);
      };
    }
    if (limit) tovana_ui::kit_text_field_set_text(f, xstd::SharedString(std::to_string(*limit)), cx);
  });
  return field;
}

zazi::Entity<tovana_ui::TextArea> new_system_prompt_area(zazi::Window& window, zazi::App& app,
                                                         const std::optional<xstd::SharedString>& prompt) {
  zazi::Entity<tovana_ui::TextArea> area = tovana_ui::new_kit_text_area(window, app);
  area.update(app, [&](tovana_ui::TextArea& a, zazi::Context<tovana_ui::TextArea>& cx) {
    // Only the initial text depends on the prompt; without one the area starts empty with the same
    // five rows.
    tovana_ui::kit_text_area_state_mut(a)->rows = 5;
    if (prompt) tovana_ui::kit_text_area_set_text(a, *prompt, cx);
  });
  return area;
}

// Draws label, slider and end labels. The value is used for the label only, while the slider draws
// its position from its own entity, so the label follows a drag only if the owner stores the
// event's value and renders again.
zazi::AnyElement thread_slider_control(const radix_themes::ThemeColorScale& gray, const ThreadSlider& slider,
                                       std::optional<double> value, const zazi::Entity<tovana_ui::Slider>& entity,
                                       const zazi::App& app) {
  const zazi::Hsla label_color = gray.step(8);
  zazi::Div ends = zazi::div().style([label_color](StyleRefinement& s) {
    s.display = zazi::Display::Flex;
    s.flex_direction = zazi::FlexDirection::Row;
    s.justify_content = zazi::AlignContent::SpaceBetween;
    radix_themes::text_of(s).color = label_color;
  });
  // The builder works on a moved Div and hands it back, so the row has to be reassigned in each
  // round. With SpaceBetween the first label lands at the left end and the last at the right.
  for (std::string_view end : slider.end_labels) ends = std::move(ends).child(xstd::SharedString(std::string(end)));
  zazi::Div track = zazi::div()
                        .style([](StyleRefinement& s) {
                          flex_column(s);
                          // Full width, so that the row of end labels has the whole line to spread
                          // over.
                          s.size.width = geometry::fraction_length(1.0f);
                        })
                        .child(entity)
                        .child(std::move(ends));
  return labelled(app, xstd::SharedString(thread_slider_label(slider, value)), zazi::into_element(std::move(track)));
}

// The order is a contract: push_thread_field_controls picks the entities by index, and the
// transient drawer pairs index i with thread_sliders()[i]. Moving or adding an entry here means
// changing those places too.
ThreadSliderEntities new_thread_sliders(zazi::App& app, const ThreadSettings& settings) {
  return {
      new_thread_slider(app, temperature_slider(), settings.temperature),
      new_thread_slider(app, presence_penalty_slider(), settings.presence_penalty),
      new_thread_slider(app, frequency_penalty_slider(), settings.frequency_penalty),
      new_thread_slider(app, top_p_slider(), settings.top_p),
  };
}

// Appends the controls that have lasting entities, below whatever the column already holds. The
// two text controls take no value from the settings, so a limit or prompt changed elsewhere does
// not appear in them; only the slider labels are read from s.
void push_thread_field_controls(zazi::Div& column, const zazi::App& app, const ThreadSettings& s,
                                const zazi::Entity<tovana_ui::TextField>& output_token_limit,
                                const zazi::Entity<tovana_ui::TextArea>& system_prompt,
                                const ThreadSliderEntities& sliders) {
  const radix_themes::ThemeColorScale& gray = radix_themes::theme_gray_scale(tovana_ui::kit_theme_of(app).radix.colors);
  column.children.push_back(thread_output_token_limit_control(app, output_token_limit));
  column.children.push_back(thread_system_prompt_control(app, system_prompt));
  column.children.push_back(thread_temperature_control(gray, s.temperature, sliders[0], app));
  column.children.push_back(thread_presence_penalty_control(gray, s.presence_penalty, sliders[1], app));
  column.children.push_back(thread_frequency_penalty_control(gray, s.frequency_penalty, sliders[2], app));
  column.children.push_back(thread_top_p_control(gray, s.top_p, sliders[3], app));
}

// Sets the drawer's padding and replaces its content with the view. The content function holds the
// view by value, which keeps it alive as long as the function, and each call returns an element
// for that same view. The drawer is not notified here; the transient drawer's builder calls this
// before handing the drawer out.
void show_in_thread_drawer(zazi::App& app, const zazi::Entity<tovana_ui::DrawerContent>& drawer, zazi::AnyView view) {
  app.update_entity(drawer, [&](tovana_ui::DrawerContent& d, zazi::Context<tovana_ui::DrawerContent>&) {
    auto s = tovana_ui::kit_drawer_content_state_mut(d);
    s->style_fn = tovana_ui::drawer_padding_style(geometry::Rems(1.5f));
    s->children = std::make_shared<const std::function<zazi::AnyElement(zazi::Window&, zazi::App&)>>(
        [view](zazi::Window&, zazi::App&) { return view.into_element(); });
  });
}

// This and the next three bind one slider description each. The entity passed in must have been
// made from the same description: its range comes from there, while the label and end labels come
// from the one named here.
zazi::AnyElement thread_temperature_control(const radix_themes::ThemeColorScale& gray, std::optional<double> value,
                                            const zazi::Entity<tovana_ui::Slider>& slider, const zazi::App& app) {
  return thread_slider_control(gray, temperature_slider(), value, slider, app);
}
zazi::AnyElement thread_presence_penalty_control(const radix_themes::ThemeColorScale& gray, std::optional<double> value,
                                                 const zazi::Entity<tovana_ui::Slider>& slider, const zazi::App& app) {
  return thread_slider_control(gray, presence_penalty_slider(), value, slider, app);
}
zazi::AnyElement thread_frequency_penalty_control(const radix_themes::ThemeColorScale& gray,
                                                  std::optional<double> value,
                                                  const zazi::Entity<tovana_ui::Slider>& slider, const zazi::App& app) {
  return thread_slider_control(gray, frequency_penalty_slider(), value, slider, app);
}
zazi::AnyElement thread_top_p_control(const radix_themes::ThemeColorScale& gray, std::optional<double> value,
                                      const zazi::Entity<tovana_ui::Slider>& slider, const zazi::App& app) {
  return thread_slider_control(gray, top_p_slider(), value, slider, app);
}

// Takes no limit because the field already holds its text; reading the settings here could
// overwrite what is being typed.
zazi::AnyElement thread_output_token_limit_control(const zazi::App& app,
                                                   const zazi::Entity<tovana_ui::TextField>& field) {
  return labelled(app, "Output token limit", zazi::into_element(field));
}

zazi::AnyElement thread_system_prompt_control(const zazi::App& app, const zazi::Entity<tovana_ui::TextArea>& area) {
  return labelled(app, "System prompt", zazi::into_element(area));
}

void reasoning_effort_select_update(tovana_ui::KitSelectContent& select, std::optional<ai::ReasoningEffort> current,
                                    ReasoningEffortChoice on_choose) {
  tovana_ui::fill_reasoning_effort_select(select, current, std::move(on_choose));
}

void message_context_select_update(tovana_ui::KitSelectContent& select, std::optional<std::int64_t> current,
                                   MessageContextChoice on_choose) {
  tovana_ui::fill_message_context_select(select, current, std::move(on_choose));
}

// The model select. The trigger shows the listed entry, or gets a null pointer when
// find_thread_model has none, while the popup is given the stored ids themselves, even if no entry
// matches them.
zazi::AnyElement thread_model_control(const zazi::App& app, const zazi::Entity<AppState>& app_state,
                                      const ThreadSettings& settings, ai_ui::ProviderModelChoice on_choose) {
  const std::optional<ai::ProviderModelItem> found = find_thread_model(app, app_state, settings);
  const float gap = tovana_ui::kit_space_scale(tovana_ui::kit_theme_of(app))[1];
  tovana_ui::SelectTrigger trigger = ai_ui::provider_model_select_trigger(found ? &*found : nullptr, gap);
  radix_themes::Button& button = trigger.props->button;
  button.role = radix_themes::ColorRole::Accent;
  button.radius = {radix_themes::RadiusKind::Theme, 0.0f};
  // The kit's style function runs first so that FlexStart wins over any justification it sets. It
  // is wrapped in a new function instead of being changed, as the shared pointer may have other
  // holders. A button without a style function is left alone.
  if (auto kit = button.base.style_fn) {
    button.base.style_fn = std::make_shared<std::function<void(StyleRefinement&)>>([kit](StyleRefinement& s) {
      (*kit)(s);
      s.justify_content = zazi::AlignContent::FlexStart;
    });
  }
  // Holds the list's entity, not its items, so the popup can read the list at the time it opens.
  const zazi::VecEntity<ai::ProviderModelItem> entries = app_state.read(app).provider_model_vec_entity;
  zazi::AnyElement root =
      zazi::into_element(headless::popper_root<tovana_ui::KitSelectContent>("ProviderModelSelect")
                             .anchor(headless::trigger_popper_anchor())
                             .corner(geometry::Corner::BottomLeft)
                             .trigger(zazi::div().child(zazi::component(std::move(trigger))))
                             .content([entries, provider_id = settings.provider_id, model_id = settings.model_id,
                                       on_choose = std::move(on_choose)](zazi::Window& window, zazi::App& a) {
                               // The entries as they are now: the list the popup filters while it is open.
                               zazi::Entity<ai::ProviderModelItemList> list = a.new_entity<ai::ProviderModelItemList>(
                                   [&](auto&) { return ai::ProviderModelItemList{entries.read(a)}; });
                               return std::optional(ai_ui::provider_model_select_popup(
                                   {provider_id, model_id, list, on_choose}, window, a));
                             }));
  return labelled(app, "Model", std::move(root));
}

// The trigger shows the name for the current effort even while disabled, so a stored effort stays
// visible with a model that doesn't support reasoning. The same flag goes to the trigger and to
// the popper.
zazi::AnyElement thread_reasoning_effort_control(const zazi::App& app, std::optional<ai::ReasoningEffort> current,
                                                 bool is_reasoning_supported, ReasoningEffortChoice on_choose) {
  tovana_ui::SelectTrigger trigger =
      accent_trigger(tovana_ui::kReasoningEffortSelectTrigger,
                     xstd::SharedString::from_static(ai::reasoning_effort_name(current)), !is_reasoning_supported);
  return labelled(app, "Reasoning effort",
                  select_root("ReasoningEffortSelect", std::move(trigger), !is_reasoning_supported,
                              [current, on_choose = std::move(on_choose)](zazi::App& a) {
                                return tovana_ui::new_filled_select(a, [&](tovana_ui::KitSelectContent& s) {
                                  // on_choose is copied, not moved, so that a later opening still
                                  // has it.
                                  reasoning_effort_select_update(s, current, on_choose);
                                });
                              }));
}

// Unlike the effort select, this one is enabled for any model, so both disabled flags are false.
// The current limit is captured by value; a newly chosen limit shows after the next render builds
// a new trigger.
zazi::AnyElement thread_message_context_control(const zazi::App& app, std::optional<std::int64_t> current,
                                                MessageContextChoice on_choose) {
  tovana_ui::SelectTrigger trigger = accent_trigger(tovana_ui::kMessageContextSelectTrigger,
                                                    xstd::SharedString(message_context_label(current)), false);
  return labelled(app, "Message context limit",
                  select_root("MessageContextSelect", std::move(trigger), false,
                              [current, on_choose = std::move(on_choose)](zazi::App& a) {
                                return tovana_ui::new_filled_select(a, [&](tovana_ui::KitSelectContent& s) {
                                  message_context_select_update(s, current, on_choose);
                                });
                              }));
}

// Returned as a Div, not a finished element, so that it can be passed straight to the column's
// child call.
zazi::Div thread_drawer_title(const zazi::App& app) {
  const StyleRefinement title = tovana_ui::xstyle_drawer_title(app);
  return zazi::div().style([&](StyleRefinement& s) { s = title; }).child("Thread");
}

// An empty column to which the caller appends the title and controls; they appear from top to
// bottom in the order they are pushed.
zazi::Div thread_drawer_column() { return zazi::div().style(flex_column); }

}  // namespace tovana_ai_chat
