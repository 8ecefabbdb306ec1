/*
 * Words a bookmark count for display, with zero and one as special cases because the plural form
 * suits neither.
 */
#include "tovana_ai_chat/xmodels/message/bookmark_count_label.h"

namespace tovana_ai_chat {

std::string bookmark_count_label(std::size_t count) {
  if (count == 0) return "No bookmarked messages";
  if (count == 1) return "1 bookmarked message";
  return std::to_string(count) + " bookmarked messages";
}

}  // namespace tovana_ai_chat
