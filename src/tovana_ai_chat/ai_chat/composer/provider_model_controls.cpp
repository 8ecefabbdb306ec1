/*
 * Builds the model select and the reasoning button, once for the thread-to-be and once for a
 * thread of an existing conversation. Drawing reads the thread's settings and looks the model up
 * in the app state's list; a click or a choice changes the settings entity and notifies it. The
 * two variants share trigger, popup root and button look, and differ in what they write: the
 * thread-to-be changes only in memory, while an existing thread is also passed to update_thread
 * once its entity has changed.
 */
#include "ai_icons/ai_icon_element.h"
#include "ai_ui/provider_model_select.h"
#include "headless/components/popper/popper_root.h"
#include "tovana_ai_chat/ai_chat/composer/composer_controls.h"
#include "tovana_ai_chat/ai_chat/toolbar/toolbar.h"
#include "tovana_ai_chat/xai_chat/operations.h"
#include "tovana_ui/xtheme/theme.h"
#include "xlog/log.h"
#include "xstd/str.h"
#include "zazi/elements/component.h"

namespace tovana_ai_chat {

namespace {

constexpr const char* kNewSelectTarget =
    "tovana_ai_chat::ai_chat::new_conversation_input_section::actions_section::xprovider_model_select";
constexpr const char* kSelectTarget = "tovana_ai_chat::ai_chat::conversation_input_section::provider_model_select";

// An empty id logs as Some("") and a missing one as None, so the two can be told apart in the log.
std::string debug_option(const std::optional<xstd::SharedString>& s) {
  return s ? "Some(\"" + s->str() + "\")" : std::string("None");
}

// The message text is the user's: only its length is recorded.
std::string debug_form(const zazi::App& app, const TransientConversation& t) {
  // The length is the size of the stored text, not a count of visible characters. Missing content
  // logs as None and empty content as 0.
  return xstd::str("TransientConversation { message_content_len: ",
                   t.message_content ? std::to_string(t.message_content->view().size()) : std::string("None"),
                   ", file_path_count: ", t.file_path_vec_entity.len(app),
                   ", is_web_search_enabled: ", t.is_web_search_enabled ? "true" : "false",
                   ", is_temporary: ", t.is_temporary ? "true" : "false", " }");
}

// The select's popup reads its rows from a list entity of its own: the entries as they are when it
// opens (the items are shared, so a model switched on meanwhile shows as it is).
zazi::Entity<ai::ProviderModelItemList> provider_model_rows(zazi::App& app, const zazi::Entity<AppState>& app_state) {
  // The list is copied before the entity is created, so the creating lambda only moves a finished
  // value and does not read the app.
  ai::ProviderModelItemList rows{app_state.read(app).provider_model_vec_entity.read(app)};
  return app.new_entity<ai::ProviderModelItemList>([&](auto&) { return std::move(rows); });
}

// Without a current model the trigger is built from a null pointer. The tab settings are written
// by hand here, because button_with_tab_index is applied to plain buttons and this is a select
// trigger.
tovana_ui::SelectTrigger model_trigger(zazi::App& app, const std::optional<ai::ProviderModelItem>& current) {
  const float gap = tovana_ui::kit_space_scale(tovana_ui::kit_theme_of(app))[1];
  tovana_ui::SelectTrigger trigger = ai_ui::provider_model_select_trigger(current ? &*current : nullptr, gap);
  zazi::Interactivity& it = trigger.props->button.base.interactivity;
  it.focusable = true;
  it.tab_stop = true;
  it.extras_mut().tab_index = kComposerTabIndex;
  return trigger;
}

using PopupOpener =
    std::function<std::optional<zazi::Entity<tovana_ui::KitSelectContent>>(zazi::Window&, zazi::App&)>;

// Both selects go through this root and share its id; they differ in the model on the trigger and
// in the opener they pass. An opener that returns nullopt supplies no popup content.
zazi::AnyElement model_select_root(tovana_ui::SelectTrigger trigger, PopupOpener open) {
  return zazi::into_element(headless::popper_root<tovana_ui::KitSelectContent>("ProviderModelSelect")
                                .anchor(headless::trigger_popper_anchor())
                                .corner(geometry::Corner::TopLeft)
                                .trigger(zazi::div().child(zazi::component(std::move(trigger))))
                                .content(std::move(open)));
}

// The chosen model of the conversation's single thread: the sidebar row, the conversation and the
// thread change at once (each notified), the store after.
void choose_thread_model(zazi::App& app, const zazi::Entity<AIChatWindowState>& state, std::int64_t thread_id,
                         const xstd::SharedString& provider_id, const xstd::SharedString& model_id) {
  // This reference into the window state is used until the thread has been found. The update calls
  // in this function go to the preview, conversation and thread entities, not to the window state
  // itself.
  const AIChatWindowState& w = state.read(app);
  const std::int64_t conversation_id = w.conversation.read(app).id;
  for (const auto& preview : w.conversation_preview_vec_entity.read(app)) {
    // Only the first preview with the conversation's id is changed. A conversation that has no
    // preview in the list is no error: the loop ends and the rest of the change goes on.
    if (preview.read(app).id != conversation_id) continue;
    preview.update(app, [&](ConversationPreview& p, zazi::Context<ConversationPreview>& cx) {
      p.provider_id = provider_id;
      cx.notify();
    });
    break;
  }
  update_conversation_provider_id(app, provider_id, conversation_id);
  w.conversation.update(app, [&](Conversation& c, zazi::Context<Conversation>& cx) {
    c.provider_id = provider_id;
    cx.notify();
  });
  std::optional<zazi::Entity<Thread>> thread = find_open_thread(app, w, thread_id);
  // The thread id was captured when the select was drawn, so the thread may no longer be open when
  // the choice is made. There are then no settings to change and nothing to pass to update_thread.
  if (!thread) return;
  XLOG_DEBUG(kSelectTarget, xstd::str("thread_id=", thread_id, ", model_id=", model_id.str(), ", provider_id=",
                                      provider_id.str()));
  thread->update(app, [&](Thread& t, zazi::Context<Thread>& cx) {
    t.settings.model_id = model_id;
    t.settings.provider_id = provider_id;
    cx.notify();
  });
  // Has to follow the update above, since it reads the thread again and would otherwise pass on
  // the old model.
  update_thread(app, thread->read(app));
}

}  // namespace

// Forwards to the ai function of the same name. Callers in this namespace write tovana_ai_chat::
// in front, because an unqualified call with an ai::ReasoningEffort can also find the ai version
// through argument-dependent lookup and become ambiguous.
std::optional<ai::ReasoningEffort> next_reasoning_effort(std::optional<ai::ReasoningEffort> level) {
  return ai::next_reasoning_effort(level);
}

ReasoningLook reasoning_look(bool reasoning_supported, std::optional<ai::ReasoningEffort> level) {
  ReasoningLook look;
  // The icon is looked up by name, and a name that matches no icon falls back to ReasoningNone.
  // For example, a model that can reason at level TWO gets ReasoningEffortTwo and "Medium
  // reasoning effort", while without support the level makes no difference.
  look.icon = ai_icons::ai_icon_from_name(ai::reasoning_effort_icon(reasoning_supported, level))
                  .value_or(ai_icons::AiIcon::ReasoningNone);
  // The tooltip is only a view, and reasoning_button hands it to SharedString::from_static. The
  // label must therefore be text that lives as long as the program; one assembled at run time
  // would leave the button with a dangling view.
  look.tooltip = ai::reasoning_effort_label(reasoning_supported, level);
  look.disabled = !reasoning_supported;
  return look;
}

bool provider_model_supports_reasoning(const zazi::App& app, const zazi::Entity<AppState>& app_state,
                                       const std::optional<xstd::SharedString>& provider_id,
                                       const std::optional<xstd::SharedString>& model_id) {
  std::optional<ai::ProviderModelItem> found =
      find_provider_model(app, app_state.read(app).provider_model_vec_entity, provider_id, model_id);
  // A missing id or an unlisted model leaves found empty, and the short circuit then answers false
  // without touching the model.
  return found && ai::model_is_reasoning_supported(found->model());
}

tovana_ui::Button reasoning_button(const std::optional<xstd::SharedString>& provider_id,
                                   const std::optional<xstd::SharedString>& model_id,
                                   std::optional<ai::ReasoningEffort> level, const zazi::Entity<AppState>& app_state,
                                   zazi::App& app) {
  // Support is worked out each time the button is built, so a change of model shows on the button
  // at the next draw. The level itself is not altered for a model that cannot reason.
  const ReasoningLook look = reasoning_look(provider_model_supports_reasoning(app, app_state, provider_id, model_id), level);
  tovana_ui::Button b = toolbar_icon_button("Reasoning");
  b->base.disabled = look.disabled;
  b->base.children.push_back(zazi::into_element(ai_icons::ai_icon(look.icon)));
  return button_with_tooltip(std::move(b), xstd::SharedString::from_static(look.tooltip));
}

tovana_ui::Button transient_reasoning_button_on_click(tovana_ui::Button button, const zazi::Entity<TransientThread>& thread) {
  // The listener keeps its own handle to the thread, because it runs long after this function has
  // returned.
  button->base.interactivity.on_click([thread](const zazi::ClickEvent&, zazi::Window&, zazi::App& app) {
    thread.update(app, [](TransientThread& t, zazi::Context<TransientThread>& cx) {
      // The level is read at the click and not when the button was drawn. Two quick clicks from
      // ONE therefore end at THREE even if no draw happened between them.
      t.settings.reasoning_effort = tovana_ai_chat::next_reasoning_effort(t.settings.reasoning_effort);
      cx.notify();
    });
  });
  return button;
}

tovana_ui::Button thread_reasoning_button_on_click(tovana_ui::Button button, const zazi::Entity<Thread>& thread) {
  button->base.interactivity.on_click([thread](const zazi::ClickEvent&, zazi::Window&, zazi::App& app) {
    thread.update(app, [](Thread& t, zazi::Context<Thread>& cx) {
      t.settings.reasoning_effort = tovana_ai_chat::next_reasoning_effort(t.settings.reasoning_effort);
      cx.notify();
    });
    // Runs after the update has ended, so it reads the level that was just set. The listener of
    // the thread-to-be has no such call.
    update_thread(app, thread.read(app));
  });
  return button;
}

zazi::AnyElement new_conversation_provider_model_select(zazi::App& app, const zazi::Entity<AIChatWindowState>& state,
                                                        const zazi::Entity<AppState>& app_state) {
  const AIChatWindowState& w = state.read(app);
  // The check keeps the debug string from being built on each draw while debug logging is off.
  if (xlog::enabled(xlog::Level::Debug, kNewSelectTarget)) {
    XLOG_DEBUG(kNewSelectTarget, "transient_conversation=" + debug_form(app, w.transient_conversation.read(app)));
  }
  const ThreadSettings& s = w.transient_thread.read(app).settings;
  std::optional<ai::ProviderModelItem> current =
      find_provider_model(app, app_state.read(app).provider_model_vec_entity, s.provider_id, s.model_id);
  // The opener holds weak handles, so a select that is still on screen does not keep the
  // thread-to-be or the app state alive.
  const zazi::WeakEntity<TransientThread> weak_thread = w.transient_thread.downgrade();
  const zazi::WeakEntity<AppState> weak_app_state = app_state.downgrade();
  return model_select_root(
      model_trigger(app, current),
      [weak_thread, weak_app_state](zazi::Window& window,
                                    zazi::App& a) -> std::optional<zazi::Entity<tovana_ui::KitSelectContent>> {
        auto thread = weak_thread.upgrade();
        auto app_state_held = weak_app_state.upgrade();
        if (!thread || !app_state_held) return std::nullopt;
        // The settings are read again when the popup opens, so it starts from the model chosen at
        // that moment and not from the one at the last draw.
        const ThreadSettings& now = thread->read(a).settings;
        ai_ui::ProviderModelSelectInputs inputs{now.provider_id, now.model_id, provider_model_rows(a, *app_state_held),
                                                [weak_thread](const xstd::SharedString& provider_id,
                                                              const xstd::SharedString& model_id, zazi::Window&,
                                                              zazi::App& app2) {
                                                  // Only the model changes: the level stays even
                                                  // when the new model cannot reason.
                                                  auto t = weak_thread.upgrade();
                                                  // A choice can arrive after the thread-to-be has
                                                  // been released; it is then dropped.
                                                  if (!t) return;
                                                  t->update(app2, [&](TransientThread& tt, zazi::Context<TransientThread>& cx) {
                                                    tt.settings.provider_id = provider_id;
                                                    tt.settings.model_id = model_id;
                                                    cx.notify();
                                                  });
                                                }};
        return ai_ui::provider_model_select_popup(std::move(inputs), window, a);
      });
}

zazi::AnyElement new_conversation_reasoning_button(zazi::App& app, const zazi::Entity<AIChatWindowState>& state,
                                                   const zazi::Entity<AppState>& app_state) {
  // The button's look and its click use the same entity, so the notify in the click lets whoever
  // observes the thread draw the new level.
  const zazi::Entity<TransientThread>& thread = state.read(app).transient_thread;
  const ThreadSettings& s = thread.read(app).settings;
  tovana_ui::Button b = reasoning_button(s.provider_id, s.model_id, s.reasoning_effort, app_state, app);
  b = transient_reasoning_button_on_click(std::move(b), thread);
  return zazi::component(button_with_tab_index(std::move(b), kComposerTabIndex));
}

zazi::AnyElement ProviderModelSelect::render(zazi::Window&, zazi::Context<ProviderModelSelect>& cx) {
  const AIChatWindowState& w = state.read(cx);
  std::optional<zazi::Entity<Thread>> thread;
  // A conversation id of 0 skips the lookup, as does a missing thread id. Both model ids then stay
  // empty, and the lookup below is made without them.
  if (thread_id && w.conversation.read(cx).id != 0) thread = find_open_thread(cx, w, *thread_id);
  std::optional<xstd::SharedString> provider_id, model_id;
  if (thread) {
    provider_id = thread->read(cx).settings.provider_id;
    model_id = thread->read(cx).settings.model_id;
  }
  XLOG_DEBUG(kSelectTarget, "provider_id=" + debug_option(provider_id) + ", model_id=" + debug_option(model_id));
  std::optional<ai::ProviderModelItem> current =
      find_provider_model(cx, app_state.read(cx).provider_model_vec_entity, provider_id, model_id);
  // The id is copied into a local because a lambda cannot capture a member by value under its own
  // name. Capturing this instead would tie the opener to the address of the view.
  const std::optional<std::int64_t> id = thread_id;
  const zazi::WeakEntity<AIChatWindowState> weak_state = state.downgrade();
  const zazi::WeakEntity<AppState> weak_app_state = app_state.downgrade();
  // The opener carries the ids read for this draw, so the popup starts from the same model that
  // the trigger shows. The thread is looked up again only when a choice is made.
  return model_select_root(
      model_trigger(cx, current),
      [id, provider_id, model_id, weak_state, weak_app_state](
          zazi::Window& window, zazi::App& a) -> std::optional<zazi::Entity<tovana_ui::KitSelectContent>> {
        // Without a thread there is nothing to choose for.
        if (!id) return std::nullopt;
        // Opening needs just the app state, for the rows. The window state is upgraded later, in
        // the choice callback, and a choice made after it has gone does nothing.
        auto held_app_state = weak_app_state.upgrade();
        if (!held_app_state) return std::nullopt;
        const std::int64_t thread_id = *id;
        ai_ui::ProviderModelSelectInputs inputs{provider_id, model_id, provider_model_rows(a, *held_app_state),
                                                [weak_state, thread_id](const xstd::SharedString& p,
                                                                        const xstd::SharedString& m, zazi::Window&,
                                                                        zazi::App& app2) {
                                                  if (auto s = weak_state.upgrade()) choose_thread_model(app2, *s, thread_id, p, m);
                                                }};
        return ai_ui::provider_model_select_popup(std::move(inputs), window, a);
      });
}

zazi::Entity<ProviderModelSelect> new_provider_model_select(zazi::App& app, const zazi::Entity<AIChatWindowState>& state,
                                                            const zazi::Entity<AppState>& app_state) {
  return app.new_entity<ProviderModelSelect>([&](zazi::Context<ProviderModelSelect>& cx) {
    // The view starts without a thread id, and its popup has no content until
    // provider_model_select_set_thread_id supplies one. The subscriptions are stored in the view
    // so that the provider observers last as long as it does.
    ProviderModelSelect s{std::nullopt, state, app_state, {}};
    redraw_on_provider_change(cx, app_state, s.subscriptions);
    return s;
  });
}

void provider_model_select_set_thread_id(zazi::App& app, const zazi::Entity<ProviderModelSelect>& select,
                                         std::optional<std::int64_t> thread_id) {
  // Sets the id without a notify, so this call alone asks for no redraw; render picks the id up
  // the next time it runs.
  select.update(app, [&](ProviderModelSelect& s, auto&) { s.thread_id = thread_id; });
}

zazi::AnyElement thread_reasoning_button(zazi::App& app, const zazi::Entity<AIChatWindowState>&,
                                         const zazi::Entity<AppState>& app_state, const zazi::Entity<Thread>& thread) {
  const ThreadSettings& s = thread.read(app).settings;
  tovana_ui::Button b = reasoning_button(s.provider_id, s.model_id, s.reasoning_effort, app_state, app);
  // The click gets the thread entity itself and not its id, so it needs no lookup among the open
  // threads, unlike the model select.
  b = thread_reasoning_button_on_click(std::move(b), thread);
  return zazi::component(button_with_tab_index(std::move(b), kComposerTabIndex));
}

}  // namespace tovana_ai_chat
