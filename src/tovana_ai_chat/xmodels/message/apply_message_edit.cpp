/*
 * Writes an edited text back to the place its part index names, replacing the content outright
 * when it is absent or plain text; there the index is ignored.
 */
#include "tovana_ai_chat/xmodels/message/apply_message_edit.h"

namespace tovana_ai_chat {

bool apply_message_edit(Message& message, std::size_t part_index, xstd::SharedString text) {
  if (!message.content || message.content->is_text()) {
    message.content = ai::Content::text(std::move(text));
    return true;
  }
  // Content that is not a text holds parts, so the pointer is set here.
  std::vector<ai::Part>& parts = *message.content->as_parts();
  if (part_index >= parts.size()) return false;
  xstd::SharedString* old = parts[part_index].as_text();
  if (old == nullptr) return false;
  *old = std::move(text);
  return true;
}

}  // namespace tovana_ai_chat
