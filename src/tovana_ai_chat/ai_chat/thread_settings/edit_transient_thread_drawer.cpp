/*
 * Builds the settings drawer over the window state's TransientThread and carries each change of a
 * control back into that entity's ThreadSettings. The text fields and sliders are entities made
 * once, filled from the settings, and they report through subscriptions that the view holds. The
 * three selects are built anew in each render and report through callbacks that hold the thread's
 * entity. Both routes end in change_transient, whose notify reaches the view's observer and so
 * leads to a new render with the new settings.
 */
#include "tovana_ai_chat/ai_chat/thread_settings/edit_transient_thread_drawer.h"

#include "tovana_ai_chat/ai_chat/thread_settings/thread_setting_controls.h"
#include "tovana_ai_chat/xmodels/thread/output_token_limit.h"
#include "xlog/log.h"
#include "zazi/window/any_view.h"

namespace tovana_ai_chat {

namespace {

constexpr const char* kModelTarget =
    "tovana_ai_chat::ai_chat::xthread::edit_thread::edit_transient_thread_drawer_content::xprovider_model";
constexpr const char* kReasoningTarget =
    "tovana_ai_chat::ai_chat::xthread::edit_thread::edit_transient_thread_drawer_content::xreasoning_effort";
constexpr const char* kLimitTarget =
    "tovana_ai_chat::ai_chat::xthread::edit_thread::edit_transient_thread_drawer_content::xoutput_token_limit";
constexpr const char* kPromptTarget =
    "tovana_ai_chat::ai_chat::xthread::edit_thread::edit_transient_thread_drawer_content::zizurez_prompt";

using View = EditTransientThreadDrawerContent;

// Runs the change on the settings inside one entity update, then notifies, even when the value
// stays the same. The callers' lambdas capture their locals by reference, which relies on the
// change having run before this returns.
template <class F>
void change_transient(zazi::App& app, const zazi::Entity<TransientThread>& thread, F change) {
  thread.update(app, [&](TransientThread& t, zazi::Context<TransientThread>& cx) {
    change(t.settings);
    cx.notify();
  });
}

// Focus and Blur events are only logged; a Change replaces the stored limit with whatever the
// parser returns. Text that yields no limit therefore clears the setting instead of keeping the
// last good number.
void on_output_token_limit(View& view, const headless::TextInputEvent& event, zazi::Context<View>& cx) {
  XLOG_DEBUG(kLimitTarget, text_input_event_record(event));
  const auto* change = std::get_if<headless::TextInputEvent::Change>(&event.kind);
  if (!change) return;
  // No vendor takes a limit of 0 or below: the created thread would not keep one either.
  const std::optional<std::int64_t> limit = output_token_limit_from_text(change->text.view());
  change_transient(cx, view.transient_thread, [&](ThreadSettings& s) { s.output_token_limit = limit; });
}

// Stores the prompt at each change of the text, so there is nothing left to save on Blur. Text of
// nothing but spaces clears the prompt, while " Be brief " is stored with its spaces.
void on_system_prompt(View& view, const headless::TextInputEvent& event, zazi::Context<View>& cx) {
  XLOG_DEBUG(kPromptTarget, text_input_event_record(event));
  const auto* change = std::get_if<headless::TextInputEvent::Change>(&event.kind);
  if (!change) return;
  std::optional<xstd::SharedString> prompt = system_prompt_from_text(change->text);
  change_transient(cx, view.transient_thread, [&](ThreadSettings& s) { s.system_prompt = std::move(prompt); });
}

}  // namespace

// Both ids change in one update, so no render sees the new model paired with the old provider;
// find_thread_model would find no entry for such a pair. The reasoning effort is left as it was.
void select_transient_thread_provider_model(zazi::App& app, const zazi::Entity<TransientThread>& thread,
                                            xstd::SharedString provider_id, xstd::SharedString model_id) {
  change_transient(app, thread, [&](ThreadSettings& s) {
    s.model_id = std::move(model_id);
    s.provider_id = std::move(provider_id);
  });
}

// An empty level clears the setting. Whether the chosen model supports reasoning is not checked
// here; the render disables the select instead.
void select_transient_thread_reasoning_effort(zazi::App& app, const zazi::Entity<TransientThread>& thread,
                                              std::optional<ai::ReasoningEffort> level) {
  change_transient(app, thread, [&](ThreadSettings& s) { s.reasoning_effort = level; });
}

void select_transient_thread_message_context(zazi::App& app, const zazi::Entity<TransientThread>& thread,
                                             std::optional<std::int64_t> limit) {
  change_transient(app, thread, [&](ThreadSettings& s) { s.message_context_limit = limit; });
}

// Order matters: the drawer must exist before the view, which keeps a weak handle to it, and the
// view must exist before it can be put into the drawer.
EditTransientThreadDrawer new_edit_transient_thread_drawer_content(const zazi::Entity<AIChatWindowState>& state,
                                                                   const zazi::Entity<AppState>& app_state,
                                                                   zazi::Window& window, zazi::App& app) {
  const zazi::Entity<TransientThread> transient = state.read(app).transient_thread;
  // A copy, because the calls below create entities in the same app that the read reference
  // belongs to.
  const ThreadSettings settings = transient.read(app).settings;
  zazi::Entity<tovana_ui::TextArea> prompt = new_system_prompt_area(window, app, settings.system_prompt);
  zazi::Entity<tovana_ui::TextField> limit = new_output_token_limit_field(window, app, settings.output_token_limit);
  ThreadSliderEntities sliders = new_thread_sliders(app, settings);
  zazi::Entity<tovana_ui::DrawerContent> drawer = tovana_ui::new_kit_drawer_content(app);
  // The view stays bound to the TransientThread entity that the state holds at this moment; it
  // does not follow the state to another one.
  zazi::Entity<View> view = app.new_entity<View>([&](zazi::Context<View>& cx) {
    // Positional initialisation: the values must stay in the order of the struct's fields.
    View self{transient, app_state, limit, prompt, sliders, drawer.downgrade(), {}};
    self.subscriptions.push_back(cx.subscribe_to<headless::TextInputEvent>(
        limit, [](View& v, auto, const headless::TextInputEvent& e, zazi::Context<View>& c) {
          on_output_token_limit(v, e, c);
        }));
    self.subscriptions.push_back(cx.subscribe_to<headless::TextInputEvent>(
        prompt,
        [](View& v, auto, const headless::TextInputEvent& e, zazi::Context<View>& c) { on_system_prompt(v, e, c); }));
    // The index ties a slider entity to its description, so new_thread_sliders and
    // thread_sliders() must keep the same order. If they differed, dragging one slider would write
    // another one's setting.
    for (std::size_t i = 0; i < sliders.size(); ++i) {
      self.subscriptions.push_back(cx.subscribe_to<headless::SliderEvent>(
          sliders[i], [i](View& v, auto, const headless::SliderEvent& e, zazi::Context<View>& c) {
            // The slider keeps its value in its range already.
            const ThreadSlider& slider = thread_sliders()[i];
            // The description carries a pointer to a ThreadSettings member, which lets one handler
            // serve all four sliders.
            change_transient(c, v.transient_thread, [&](ThreadSettings& s) {
              s.*(slider.setting) = thread_slider_setting(slider, e.value, false);
            });
          }));
    }
    // Render reads its values from the TransientThread, not from the view, so a change there has
    // to mark the view for rendering. Without this the label above a dragged slider would keep its
    // old value.
    self.subscriptions.push_back(cx.observe(transient, [](View&, auto, zazi::Context<View>& c) { c.notify(); }));
    return self;
  });
  show_in_thread_drawer(app, drawer, zazi::AnyView::from(view));
  return EditTransientThreadDrawer{std::move(view), std::move(drawer)};
}

// The view's own handle is dropped on return; the view lives on because the drawer's content
// function holds it.
zazi::Entity<tovana_ui::DrawerContent> new_transient_thread_drawer_content(const zazi::Entity<AIChatWindowState>& state,
                                                                           const zazi::Entity<AppState>& app_state,
                                                                           zazi::Window& window, zazi::App& app) {
  return new_edit_transient_thread_drawer_content(state, app_state, window, app).drawer;
}

zazi::AnyElement edit_transient_thread_drawer(EditTransientThreadDrawerContent& view, zazi::Window&,
                                              zazi::Context<EditTransientThreadDrawerContent>& cx) {
  const ThreadSettings s = view.transient_thread.read(cx).settings;
  // The callbacks hold the thread's entity rather than the view, so they need nothing from the
  // view when a choice arrives.
  const zazi::Entity<TransientThread> entity = view.transient_thread;

  XLOG_DEBUG(kModelTarget,
             "provider_id=" + optional_text_record(s.provider_id) + ", model_id=" + optional_text_record(s.model_id));
  zazi::AnyElement model =
      thread_model_control(cx, view.app_state, s,
                           [entity](const xstd::SharedString& p, const xstd::SharedString& m, zazi::Window&,
                                    zazi::App& app) { select_transient_thread_provider_model(app, entity, p, m); });
  // A model that is unset or not in the app's list counts as not supporting reasoning, which
  // disables the effort select. The stored effort is kept and shows again as it was for a model
  // that supports it.
  const bool reasoning = thread_model_is_reasoning_supported(find_thread_model(cx, view.app_state, s));
  XLOG_DEBUG(kReasoningTarget,
             std::string("is_reasoning_supported=") + (reasoning ? "true" : "false") + ", reasoning_effort=" +
                 (s.reasoning_effort ? "Some(" + std::string(ai::reasoning_effort_as_str(*s.reasoning_effort)) + ")"
                                     : std::string("None")));
  zazi::AnyElement effort = thread_reasoning_effort_control(
      cx, s.reasoning_effort, reasoning,
      [entity](std::optional<ai::ReasoningEffort> level, zazi::Window&, zazi::App& app) {
        select_transient_thread_reasoning_effort(app, entity, level);
      });
  zazi::AnyElement context = thread_message_context_control(
      cx, s.message_context_limit, [entity](std::optional<std::int64_t> limit, zazi::Window&, zazi::App& app) {
        select_transient_thread_message_context(app, entity, limit);
      });

  zazi::Div column = thread_drawer_column().child(thread_drawer_title(cx));
  column.children.push_back(std::move(model));
  column.children.push_back(std::move(effort));
  column.children.push_back(std::move(context));
  // These controls reuse the entities made with the view, so typed text and slider positions
  // survive a render; the settings passed along only feed the labels above the sliders.
  push_thread_field_controls(column, cx, s, view.output_token_limit_field, view.system_prompt_field, view.sliders);
  return zazi::into_element(std::move(column));
}

zazi::AnyElement EditTransientThreadDrawerContent::render(zazi::Window& window,
                                                          zazi::Context<EditTransientThreadDrawerContent>& cx) {
  return edit_transient_thread_drawer(*this, window, cx);
}

}  // namespace tovana_ai_chat
