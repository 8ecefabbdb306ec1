#pragma once
// The tooltip of the title bar's bookmarks button.
#include <cstddef>
#include <string>

namespace tovana_ai_chat {

// "No bookmarked messages", "1 bookmarked message", else "<n> bookmarked messages".
std::string bookmark_count_label(std::size_t count);

}  // namespace tovana_ai_chat
