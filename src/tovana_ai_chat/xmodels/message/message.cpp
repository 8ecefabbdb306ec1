/*
 * Grows a message's content as reply text arrives, flips optional flags and renders a message for
 * the log. Appending changes the existing text through a pointer into the content, so the order of
 * the parts is kept.
 */
#include "tovana_ai_chat/xmodels/message/message.h"

#include "xstd/str.h"

namespace tovana_ai_chat {

void append_text(Message& message, std::string_view text) {
  if (!message.content) {
    message.content = ai::Content::text(xstd::SharedString(text));
    return;
  }
  // In place: a delta costs its own length, not the reply's.
  if (xstd::SharedString* old = message.content->as_text()) {
    old->append(text);
    return;
  }
  // The content is neither absent nor a text at this point, so it holds parts.
  std::vector<ai::Part>& parts = *message.content->as_parts();
  if (!parts.empty()) {
    // Only the last part is tried: for text "q" followed by a link, new text goes after the link
    // and not into "q".
    if (xstd::SharedString* last = parts.back().as_text()) {
      last->append(text);
      return;
    }
  }
  parts.push_back(ai::Part::text(xstd::SharedString(text)));
}

bool toggle_flag(std::optional<bool>& flag) {
  // An absent flag reads as false, so the first toggle stores true.
  bool next = !flag.value_or(false);
  flag = next;
  return next;
}

std::string debug_string(const Message& message) {
  std::string pinned = !message.is_pinned ? "None" : (*message.is_pinned ? "Some(true)" : "Some(false)");
  std::string content = message.content ? "Some(" + ai::to_log_string(*message.content) + ")" : "None";
  return xstd::str("Message { id: ", message.id, ", thread_id: ", message.thread_id,
                   ", role: ", ai::message_role_as_str(message.role), ", content: ", content,
                   ", is_pinned: ", pinned, ", async_status: ", headless::async_status_name(message.async_status), " }");
}

}  // namespace tovana_ai_chat
