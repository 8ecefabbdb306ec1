/*
 * Removes one attachment by position and redraws the list; an index past the end changes nothing.
 */
#include "tovana_ai_chat/xai_chat/attachment/attachments.h"

namespace tovana_ai_chat {

void remove_attachment(zazi::App& app, const zazi::VecEntity<FilePath>& list, std::size_t index) {
  if (index >= list.len(app)) return;
  list.remove(app, index);
  notify_attachment_list(app, list);
}

}  // namespace tovana_ai_chat
