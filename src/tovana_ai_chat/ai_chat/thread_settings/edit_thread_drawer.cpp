/*
 * Builds the drawer that edits one open thread and keeps the Thread entity, its stored row and the
 * controls in step. Choices and slider moves go through change_thread(), which alters the entity,
 * notifies and writes at once. The two text fields alter the entity at each change but only raise
 * text_unwritten; the write waits for blur, dismissal, quit or release.
 * new_edit_thread_drawer_content() finds the thread, makes the fields and wires their events to
 * the view, and edit_thread_drawer() draws from the entity again whenever the thread notifies.
 */
#include "tovana_ai_chat/ai_chat/thread_settings/edit_thread_drawer.h"

#include "tovana_ai_chat/ai_chat/thread_settings/thread_setting_controls.h"
#include "tovana_ai_chat/ai_chat/toolbar/toolbar.h"
#include "tovana_ai_chat/xai_chat/operations.h"
#include "tovana_ai_chat/xmodels/thread/output_token_limit.h"
#include "xlog/log.h"
#include "xstd/str.h"
#include "zazi/window/any_view.h"

namespace tovana_ai_chat {

namespace {

// Each control logs under its own target, so its lines can be filtered apart from the others. A
// filter has to use these strings as written, since they do not follow this file's path.
constexpr const char* kDrawerTarget =
    "tovana_ai_chat::ai_chat::xthread::edit_thread::edit_thread_drawer_content::edit_thread_drawer_content";
constexpr const char* kModelTarget =
    "tovana_ai_chat::ai_chat::xthread::edit_thread::edit_thread_drawer_content::xprovider_model_select";
constexpr const char* kReasoningTarget =
    "tovana_ai_chat::ai_chat::xthread::edit_thread::edit_thread_drawer_content::xreasoning_effort";
constexpr const char* kLimitTarget =
    "tovana_ai_chat::ai_chat::xthread::edit_thread::edit_thread_drawer_content::xoutput_token_limit";
constexpr const char* kPromptTarget =
    "tovana_ai_chat::ai_chat::xthread::edit_thread::edit_thread_drawer_content::zizurez_prompt";

using View = EditThreadDrawerContent;

// Sets the settings, shows them, and writes the row.
template <class F>
void change_thread(zazi::App& app, const zazi::Entity<Thread>& thread, F change) {
  // The thread is read back once the update is done, so the write is handed the new settings
  // together with any field text not yet written. text_unwritten is left as it is, so a later blur
  // still makes its own write. The change runs before this function returns, which is why callers
  // may capture their arguments by reference.
  thread.update(app, [&](Thread& t, zazi::Context<Thread>& cx) {
    change(t.settings);
    cx.notify();
  });
  update_thread(app, thread.read(app));
}

// The quit handler has to return a future, but its write has already been issued by then, so this
// one finishes at once.
zazi::Future<void> nothing_to_await() { co_return; }

// Text changes wait for the field's blur (or the drawer's closing) before they are written.
void write_unwritten_text(View& view, zazi::App& app) {
  // One flag serves both fields: editing the limit and then the prompt without a blur between them
  // leads to one write that covers both. It also makes the closing paths harmless to combine,
  // because a blur followed by dismissal and release writes only the first time.
  if (!view.text_unwritten) return;
  view.text_unwritten = false;
  update_thread(app, view.thread.read(app));
}

void on_output_token_limit(View& view, const headless::TextInputEvent& event, zazi::Context<View>& cx) {
  XLOG_DEBUG(kLimitTarget, text_input_event_record(event));
  if (const auto* change = std::get_if<headless::TextInputEvent::Change>(&event.kind)) {
    // An empty result is stored as it is and so clears the limit. The entity follows every change
    // while the row waits: four changes on the way to "4096" update the thread four times and
    // write once, at blur.
    const std::optional<std::int64_t> limit = output_token_limit_from_text(change->text.view());
    view.thread.update(cx, [&](Thread& t, zazi::Context<Thread>& tcx) {
      t.settings.output_token_limit = limit;
      tcx.notify();
    });
    view.text_unwritten = true;
  } else if (std::holds_alternative<headless::TextInputEvent::Blur>(event.kind)) {
    write_unwritten_text(view, cx);
  }
}

void on_system_prompt(View& view, const headless::TextInputEvent& event, zazi::Context<View>& cx) {
  XLOG_DEBUG(kPromptTarget, text_input_event_record(event));
  if (const auto* change = std::get_if<headless::TextInputEvent::Change>(&event.kind)) {
    // Follows the same course as the token limit: an empty result removes the prompt from the
    // settings, and the row is left for write_unwritten_text().
    std::optional<xstd::SharedString> prompt = system_prompt_from_text(change->text);
    view.thread.update(cx, [&](Thread& t, zazi::Context<Thread>& tcx) {
      t.settings.system_prompt = std::move(prompt);
      tcx.notify();
    });
    view.text_unwritten = true;
  } else if (std::holds_alternative<headless::TextInputEvent::Blur>(event.kind)) {
    write_unwritten_text(view, cx);
  }
}

void thread_slider_changed(View& view, const ThreadSlider& slider, float value, zazi::Context<View>& cx) {
  // The slider names its setting by a pointer to member, so this one handler serves every slider.
  // Unlike text, a value is written at each event, without waiting for blur.
  change_thread(cx, view.thread,
                [&](ThreadSettings& s) { s.*(slider.setting) = thread_slider_setting(slider, value, true); });
}

}  // namespace

void select_thread_provider_model(zazi::App& app, const zazi::Entity<Thread>& thread, xstd::SharedString provider_id,
                                  xstd::SharedString model_id) {
  // Both ids change within one update, so no observer sees the new provider paired with the old
  // model. The strings are moved out, so the change may run only once.
  change_thread(app, thread, [&](ThreadSettings& s) {
    s.provider_id = std::move(provider_id);
    s.model_id = std::move(model_id);
  });
}

void select_conversation_provider(zazi::App& app, const zazi::Entity<ConversationPreview>& entry,
                                  xstd::SharedString provider_id) {
  // The entry takes a copy of the provider id, because the original is still needed for the write
  // below, where it is moved away. The update hands back the conversation's id, which saves a
  // second read.
  const std::int64_t conversation_id =
      entry.update(app, [&](ConversationPreview& p, zazi::Context<ConversationPreview>& cx) {
        p.provider_id = provider_id;
        cx.notify();
        return p.id;
      });
  update_conversation_provider_id(app, std::move(provider_id), conversation_id);
}

void select_thread_reasoning_effort(zazi::App& app, const zazi::Entity<Thread>& thread,
                                    std::optional<ai::ReasoningEffort> level) {
  // The row's one writer also writes the level: a write of its own could land before an older one.
  change_thread(app, thread, [&](ThreadSettings& s) { s.reasoning_effort = level; });
}

void select_thread_message_context(zazi::App& app, const zazi::Entity<Thread>& thread,
                                   std::optional<std::int64_t> limit) {
  // An empty limit is stored as empty, not turned into a number.
  change_thread(app, thread, [&](ThreadSettings& s) { s.message_context_limit = limit; });
}

// All lookups that can fail come before the first entity is made, so an empty result leaves
// nothing behind.
std::optional<EditThreadDrawer> new_edit_thread_drawer_content(const zazi::Entity<AIChatWindowState>& state,
                                                               std::int64_t thread_id,
                                                               const zazi::Entity<AppState>& app_state,
                                                               zazi::Window& window, zazi::App& app) {
  const AIChatWindowState& w = state.read(app);
  // A conversation with id 0 gets no drawer.
  if (w.conversation.read(app).id == 0) return std::nullopt;
  std::optional<zazi::Entity<Thread>> thread = find_open_thread(app, w, thread_id);
  if (!thread) return std::nullopt;
  // Copied, because making the fields below changes the app, and a reference into the entity
  // should not be held across that.
  const ThreadSettings settings = thread->read(app).settings;
  // Stays empty if no preview matches the thread's conversation; choosing a model then changes the
  // thread alone.
  std::optional<zazi::Entity<ConversationPreview>> entry;
  for (const auto& p : w.conversation_preview_vec_entity.read(app)) {
    if (p.read(app).id == thread->read(app).conversation_id) {
      entry = p;
      break;
    }
  }
  zazi::Entity<tovana_ui::TextArea> prompt = new_system_prompt_area(window, app, settings.system_prompt);
  zazi::Entity<tovana_ui::TextField> limit = new_output_token_limit_field(window, app, settings.output_token_limit);
  ThreadSliderEntities sliders = new_thread_sliders(app, settings);
  zazi::Entity<tovana_ui::DrawerContent> drawer = tovana_ui::new_kit_drawer_content(app);
  zazi::Entity<View> view = app.new_entity<View>([&](zazi::Context<View>& cx) {
    // The drawer is held weakly: it is given this view to show, and a strong handle back would
    // keep both alive for good. The false means that no text is waiting to be written.
    View self{*thread, drawer.downgrade(), app_state, limit, prompt, sliders, entry, false, {}};
    self.subscriptions.push_back(cx.subscribe_to<headless::TextInputEvent>(
        limit, [](View& v, auto, const headless::TextInputEvent& e, zazi::Context<View>& c) {
          on_output_token_limit(v, e, c);
        }));
    self.subscriptions.push_back(cx.subscribe_to<headless::TextInputEvent>(
        prompt,
        [](View& v, auto, const headless::TextInputEvent& e, zazi::Context<View>& c) { on_system_prompt(v, e, c); }));
    // The index picks both the entity and its description, so new_thread_sliders() and
    // thread_sliders() must keep the same order. Otherwise a slider would change another one's
    // setting.
    for (std::size_t i = 0; i < sliders.size(); ++i) {
      self.subscriptions.push_back(cx.subscribe_to<headless::SliderEvent>(
          sliders[i], [i](View& v, auto, const headless::SliderEvent& e, zazi::Context<View>& c) {
            thread_slider_changed(v, thread_sliders()[i], e.value, c);
          }));
    }
    // Closing the drawer while a field has focus counts as its blur; so do quitting and closing
    // the window (the view is then released), before the store closes.
    self.subscriptions.push_back(cx.subscribe_to<headless::DismissCompletedEvent>(
        drawer, [](View& v, auto, const headless::DismissCompletedEvent&, zazi::Context<View>& c) {
          write_unwritten_text(v, c);
        }));
    // Held weakly so that the handler does not prolong the view's life. If the view is already
    // gone, the failed update is ignored, as the release handler below has done the write.
    self.subscriptions.push_back(cx.app().on_app_quit([weak = cx.weak_entity()](zazi::App& a) {
      (void)weak.update(a, [](View& v, zazi::Context<View>& c) { write_unwritten_text(v, c); });
      return nothing_to_await();
    }));
    // Detached rather than kept in subscriptions, since those belong to the very view whose
    // release this waits for.
    cx.app().observe_release(cx.entity(), [](View& v, zazi::App& a) { write_unwritten_text(v, a); }).detach();
    // Redraws the drawer for any change of the thread, whether made by its own controls or
    // elsewhere.
    self.subscriptions.push_back(cx.observe(*thread, [](View&, auto, zazi::Context<View>& c) { c.notify(); }));
    return self;
  });
  show_in_thread_drawer(app, drawer, zazi::AnyView::from(view));
  return EditThreadDrawer{std::move(view), std::move(drawer)};
}

std::optional<zazi::Entity<tovana_ui::DrawerContent>> new_thread_settings_drawer(
    const zazi::Entity<AIChatWindowState>& state, std::int64_t thread_id, const zazi::Entity<AppState>& app_state,
    zazi::Window& window, zazi::App& app) {
  std::optional<EditThreadDrawer> made = new_edit_thread_drawer_content(state, thread_id, app_state, window, app);
  if (!made) return std::nullopt;
  // Only the drawer is passed on, and the handle to the view is dropped here. The view lives on
  // through the one the drawer was given to show.
  return std::move(made->drawer);
}

zazi::AnyElement edit_thread_drawer(EditThreadDrawerContent& view, zazi::Window&,
                                    zazi::Context<EditThreadDrawerContent>& cx) {
  const Thread& thread = view.thread.read(cx);
  // The settings hold the system prompt, the user's own text: its full form only at trace level.
  XLOG_DEBUG(kDrawerTarget, xstd::str("thread_id=", thread.id));
  // The level is checked first so that the debug string is not built when trace is off.
  if (xlog::enabled(xlog::Level::Trace, kDrawerTarget)) XLOG_TRACE(kDrawerTarget, "thread=" + debug_string(thread));
  const ThreadSettings s = thread.settings;

  XLOG_DEBUG(kModelTarget,
             "provider_id=" + optional_text_record(s.provider_id) + ", model_id=" + optional_text_record(s.model_id));
  // The handlers below outlive this draw, so they capture entity handles by value and never the
  // view or the settings copy.
  const zazi::Entity<Thread> entity = view.thread;
  const std::optional<zazi::Entity<ConversationPreview>> entry = view.conversation_entry;
  zazi::AnyElement model = thread_model_control(
      cx, view.app_state, s,
      [entity, entry](const xstd::SharedString& p, const xstd::SharedString& m, zazi::Window&, zazi::App& app) {
        select_thread_provider_model(app, entity, p, m);
        // The conversation's entry takes the provider chosen last in any of its threads' drawers,
        // but not the model.
        if (entry) select_conversation_provider(app, *entry, p);
      });
  // Only the flag passed to the control depends on the model. The stored effort is not cleared for
  // a model without reasoning, so it is still there when the user switches back to one that has
  // it.
  const bool reasoning = thread_model_is_reasoning_supported(find_thread_model(cx, view.app_state, s));
  XLOG_DEBUG(kReasoningTarget, std::string("is_reasoning_supported=") + (reasoning ? "true" : "false"));
  zazi::AnyElement effort =
      thread_reasoning_effort_control(cx, s.reasoning_effort, reasoning,
                                      [entity](std::optional<ai::ReasoningEffort> level, zazi::Window&,
                                               zazi::App& app) { select_thread_reasoning_effort(app, entity, level); });
  zazi::AnyElement context = thread_message_context_control(
      cx, s.message_context_limit, [entity](std::optional<std::int64_t> limit, zazi::Window&, zazi::App& app) {
        select_thread_message_context(app, entity, limit);
      });

  // The order of the pushes is the order in the column: title, model, effort, context, then the
  // field and slider controls.
  zazi::Div column = thread_drawer_column().child(drawer_title_row(cx, "Thread", view.drawer_content));
  column.children.push_back(std::move(model));
  column.children.push_back(std::move(effort));
  column.children.push_back(std::move(context));
  push_thread_field_controls(column, cx, s, view.output_token_limit_field, view.system_prompt_field, view.sliders);
  return zazi::into_element(std::move(column));
}

zazi::AnyElement EditThreadDrawerContent::render(zazi::Window& window, zazi::Context<EditThreadDrawerContent>& cx) {
  return edit_thread_drawer(*this, window, cx);
}

}  // namespace tovana_ai_chat
