#pragma once
// The members of the chat window's state that the engine reads and writes, and the toasts it
// raises. The chat window adopts this record when it is built.
#include <chrono>
#include <cstdint>
#include <optional>
#include <functional>
#include <string>
#include <vector>

#include "headless/components/resizable/resizable.h"
#include "tabler_icons/tabler_icon.h"
#include "tovana_ui/components/sidebar.h"
#include "tovana_ui/components/text_field.h"
#include "tovana_ui/components/toast.h"
#include "tovana_ai_chat/ai_chat/conversation_input_section/conversation_input_animator.h"
#include "tovana_ai_chat/xmodels/conversation/conversation.h"
#include "tovana_ai_chat/xmodels/message/message.h"
#include "tovana_ai_chat/xmodels/thread/thread.h"
#include "xstd/type_name.h"
#include "zazi/app/vec_entity.h"
#include "zazi/future/error.h"

namespace tovana_ai_chat {

// The window's toasts: the kit toaster that draws them, and the texts of its toasts, oldest first;
// a text goes when its toast is released. Without a kit stack the texts asked for are kept.
struct Toaster {
  std::vector<std::string> toasts;
  zazi::Entity<tovana_ui::KitToaster> kit;
};

// 0 welcome page, 1 new-conversation page, 2 conversation page.
struct AIChatContentTab {
  int tab = 0;
};

using headless::ResizableGroup;

struct AIChatWindowState {
  zazi::Entity<Conversation> conversation;
  zazi::VecEntity<ConversationPreview> conversation_preview_vec_entity;
  zazi::VecEntity<Message> bookmarked_message_vec_entity;
  zazi::Entity<TransientConversation> transient_conversation;
  zazi::Entity<TransientThread> transient_thread;
  // The conversation composer's slide from the middle to the bottom, its widening and its
  // separator line.
  zazi::Entity<ConversationInputAnimator> conversation_input_animator;
  zazi::Entity<AIChatContentTab> content_tab;
  zazi::Entity<ResizableGroup> threads_resizable_group;
  zazi::Entity<Toaster> toaster;
  zazi::Entity<tovana_ui::SidebarWidth> sidebar_width;
  zazi::Entity<tovana_ui::SidebarAnimator> sidebar_animator;
  zazi::Entity<ResizableGroup> app_window_resizable_group;
  // The composer's text, one area shared by both composers; its text is mirrored into
  // transient_conversation. The chat window makes it (an area belongs to a window); the engine's
  // tests run without one.
  std::optional<zazi::Entity<tovana_ui::TextArea>> message_text_area;
  float title_bar_height = 48.0f;
  // Bumped by every conversation load and every page change: only the newest load applies its
  // result, and only while the user has not moved on.
  std::uint64_t load_generation = 0;
  // From the start of a conversation's creation until the store answered: a second one is ignored.
  bool creating_conversation = false;
};

zazi::Entity<AIChatWindowState> new_ai_chat_window_state(zazi::App& app);

// What show_toast asks of the toaster: the kit's toast with this text, no time-out (it stays until
// the user closes it) and the close icon.
struct ToastRequest {
  std::string text;
  std::optional<std::chrono::nanoseconds> timeout;
  tabler_icons::TablerIcon icon = tabler_icons::TablerIcon::X;
};

// Sets the content tab and notifies it (also when the value stays); a conversation load still
// pending is superseded.
void set_content_tab(zazi::App& app, const zazi::Entity<AIChatWindowState>& window, int tab);
// The look both resizable groups of the chat window get when they are made: a 1 px top border of a
// fully transparent colour.
void chat_resizable_group_style(zazi::StyleRefinement& s);
// The composer's slide to the bottom and its widening start (once: an expanded composer stays).
void expand_composer(zazi::App& app, const zazi::Entity<AIChatWindowState>& window);
// Back to the composer's first steps, their start instants forgotten.
void reset_composer_animators(zazi::App& app, const zazi::Entity<AIChatWindowState>& window);

// How a toast is shown: the chat window installs kit_toast_presenter (the text is kept and drawn as
// a kit toast); without a presenter (the engine's tests) the text is only kept. Either way the
// toaster is notified.
using ToastPresenter = std::function<void(zazi::App&, const zazi::Entity<Toaster>&, const ToastRequest&)>;
struct ToastPresenterHook {
  ToastPresenter present;
};
void set_toast_presenter(zazi::App& app, ToastPresenter presenter);
// Keeps the text while its kit toast lives and adds that toast (no timeout, the close icon) to the
// toaster's kit.
void kit_toast_presenter(zazi::App& app, const zazi::Entity<Toaster>& toaster, const ToastRequest& request);
// The application's one way to tell the user something short: logs "toast: " and the text at debug
// level (target "tovana_ai_chat::xtoaster"), then adds the toast. Two calls add two toasts.
void show_toast(zazi::App& app, const zazi::Entity<Toaster>& toaster, std::string text);
// What went wrong: the error's message, then its first cause, bounded to what a toast shows whole
// (error_toast_text).
void show_error_toast(zazi::App& app, const zazi::Entity<Toaster>& toaster, const zazi::Error& error);

}  // namespace tovana_ai_chat

XSTD_TYPE_NAME(tovana_ai_chat::Toaster, "tovana_ui::toast::Toaster");
XSTD_TYPE_NAME(tovana_ai_chat::ToastPresenterHook,
               "tovana_ai_chat::xai_chat::ai_chat_window_state::ToastPresenterHook");
XSTD_TYPE_NAME(tovana_ai_chat::AIChatContentTab, "tovana_ai_chat::ai_chat::ai_chat_content_tab::AIChatContentTab");
XSTD_TYPE_NAME(tovana_ai_chat::AIChatWindowState, "tovana_ai_chat::ai_chat::ai_chat_window_state::AIChatWindowState");
