/*
 * Builds the chat window's state with the entities it holds, and shows toasts.
 * new_ai_chat_window_state fills a local record, turns it into an entity, and only then makes the
 * composer animator, which needs that entity. The tab and composer helpers reach their child
 * entities through the window entity. show_toast hands a request to the presenter installed as an
 * app global, or just keeps the text when there is none; kit_toast_presenter is a presenter that
 * also draws.
 */
#include "tovana_ai_chat/xai_chat/ai_chat_window_state/ai_chat_window_state.h"

#include <algorithm>

#include "tabler_icons/tabler_icon_element.h"
#include "tovana_ai_chat/xai_chat/ai_chat_window_state/error_toast_text.h"
#include "xlog/log.h"


namespace tovana_ai_chat {

namespace {
constexpr const char* kToasterTarget = "tovana_ai_chat::xtoaster";
}  // namespace

zazi::Entity<AIChatWindowState> new_ai_chat_window_state(zazi::App& app) {
  AIChatWindowState s;
  s.conversation = app.new_entity<Conversation>([&](zazi::Context<Conversation>& cx) {
    Conversation c;
    c.thread_vec_entity = zazi::VecEntity<Thread>::create(cx);
    return c;
  });
  s.conversation_preview_vec_entity = zazi::VecEntity<ConversationPreview>::create(app);
  s.bookmarked_message_vec_entity = zazi::VecEntity<Message>::create(app);
  s.transient_conversation = app.new_entity<TransientConversation>([&](zazi::Context<TransientConversation>& cx) {
    TransientConversation t;
    t.file_path_vec_entity = zazi::VecEntity<FilePath>::create(cx);
    return t;
  });
  s.transient_thread = app.new_entity<TransientThread>([](auto&) { return TransientThread{}; });
  s.content_tab = app.new_entity<AIChatContentTab>([](auto&) { return AIChatContentTab{}; });
  s.threads_resizable_group =
      headless::new_resizable_group(app, zazi::ElementId("ThreadsSectionResizableGroup"), headless::Axis::Horizontal);
  s.toaster = app.new_entity<Toaster>([&](auto&) { return Toaster{{}, tovana_ui::new_kit_toaster(app)}; });
  s.sidebar_width = app.new_entity<tovana_ui::SidebarWidth>([](auto&) { return tovana_ui::SidebarWidth{}; });
  // Takes the width entity made on the line before, so these two must stay in this order.
  s.sidebar_animator = tovana_ui::sidebar_animator_new(app, s.sidebar_width);
  s.app_window_resizable_group =
      headless::new_resizable_group(app, zazi::ElementId("AppWindowResizableGroup"), headless::Axis::Horizontal);
  // The list copies the two handles, not the groups, so the style reaches the same entities that s
  // holds.
  for (const zazi::Entity<headless::ResizableGroup>& group : {s.threads_resizable_group, s.app_window_resizable_group}) {
    group.update(app, [](headless::ResizableGroup& g, auto&) { chat_resizable_group_style(g.style); });
  }
  // The record is moved into the entity: s must not be read after this, and later changes go
  // through state.update.
  zazi::Entity<AIChatWindowState> state = app.new_entity<AIChatWindowState>([&](auto&) { return std::move(s); });
  // Its closures read the state weakly: the state holds it.
  zazi::Entity<ConversationInputAnimator> animator = new_conversation_input_animator(app, state.downgrade());
  // Until this line the animator field is only default-made. expand_composer and
  // reset_composer_animators read it, so the state must not be handed out earlier.
  state.update(app, [&](AIChatWindowState& w, auto&) { w.conversation_input_animator = animator; });
  return state;
}

void chat_resizable_group_style(zazi::StyleRefinement& s) {
  s.border_widths.top = zazi::FixedLength(geometry::Pixels(1));
  s.border_color = zazi::Hsla{0.0f, 0.0f, 0.0f, 0.0f};
}

void set_content_tab(zazi::App& app, const zazi::Entity<AIChatWindowState>& window, int tab) {
  // The user moved on: a conversation load still pending must not take the window back.
  window.update(app, [](AIChatWindowState& w, auto&) { ++w.load_generation; });
  // The notification goes out on the tab entity; whoever needs to follow page changes has to
  // observe that one.
  window.read(app).content_tab.update(app, [tab](AIChatContentTab& t, zazi::Context<AIChatContentTab>& cx) {
    t.tab = tab;
    cx.notify();
  });
}

void expand_composer(zazi::App& app, const zazi::Entity<AIChatWindowState>& window) {
  conversation_input_animator_expand(app, window.read(app).conversation_input_animator);
}

void reset_composer_animators(zazi::App& app, const zazi::Entity<AIChatWindowState>& window) {
  conversation_input_animator_reset(app, window.read(app).conversation_input_animator);
}

void set_toast_presenter(zazi::App& app, ToastPresenter presenter) {
  // An empty presenter is accepted here: show_toast tests it and falls back to keeping the text.
  app.set_global(ToastPresenterHook{std::move(presenter)});
}

void kit_toast_presenter(zazi::App& app, const zazi::Entity<Toaster>& toaster, const ToastRequest& request) {
  // The kit handle is returned out of the update, so the kit calls below run when the toaster is
  // no longer being updated.
  zazi::Entity<tovana_ui::KitToaster> kit = toaster.update(app, [&](Toaster& t, zazi::Context<Toaster>& cx) {
    t.toasts.push_back(request.text);
    cx.notify();
    return t.kit;
  });
  // A toaster without a kit stack keeps the texts only; drawing into a null stack would abort.
  if (kit.is_null()) return;
  zazi::Entity<tovana_ui::Toast> toast = tovana_ui::kit_toast_construct(app);
  tovana_ui::kit_toast_set_text(app, toast, request.text);
  tovana_ui::kit_toast_set_icon(app, toast, tabler_icons::tabler_icon(request.icon));
  tovana_ui::kit_toast_set_timeout(app, toast, request.timeout);
  // The text goes with its toast (texts of equal toasts are alike: the first one goes).
  app.observe_release(toast, [weak = toaster.downgrade(), text = request.text](tovana_ui::Toast&, zazi::App& a) {
       (void)weak.update(a, [&](Toaster& t, zazi::Context<Toaster>& cx) {
         // Reached only while the toaster lives, since the observer holds it weakly. With the
         // texts "a", "b", "a", the release of either "a" toast leaves "b", "a", so one text still
         // stands for each remaining toast.
         auto it = std::find(t.toasts.begin(), t.toasts.end(), text);
         if (it == t.toasts.end()) return;
         t.toasts.erase(it);
         cx.notify();
       });
     }).detach();
  // Comes after observe_release, so the text's removal is arranged before the kit gets the toast.
  // The handle is moved because one kept elsewhere would delay the release and leave the text in
  // the list.
  tovana_ui::kit_toaster_add_toast(app, kit, std::move(toast));
}

void show_toast(zazi::App& app, const zazi::Entity<Toaster>& toaster, std::string text) {
  // Testing the level first avoids building the string when debug logging is off. It must come
  // before text is moved below.
  if (xlog::enabled(xlog::Level::Debug, kToasterTarget)) XLOG_DEBUG(kToasterTarget, "toast: " + text);
  if (app.has_global<ToastPresenterHook>()) {
    // A copy: the presenter may replace the hook while it runs.
    ToastPresenter present = app.global<ToastPresenterHook>().present;
    if (present) {
      // The return after this call matters: text has been moved from, and falling through would
      // add a second entry.
      present(app, toaster, ToastRequest{std::move(text), std::nullopt, tabler_icons::TablerIcon::X});
      return;
    }
  }
  toaster.update(app, [&](Toaster& t, zazi::Context<Toaster>& cx) {
    t.toasts.push_back(std::move(text));
    cx.notify();
  });
}

void show_error_toast(zazi::App& app, const zazi::Entity<Toaster>& toaster, const zazi::Error& error) {
  show_toast(app, toaster, error_toast_text(error));
}

}  // namespace tovana_ai_chat
