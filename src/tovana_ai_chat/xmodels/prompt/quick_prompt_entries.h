#pragma once
// The quick prompt menu's entries: the window's prompts filtered by the menu's search text.
#include <cstdint>
#include <string_view>
#include <vector>

#include "tovana_ai_chat/xmodels/prompt/prompt.h"

namespace tovana_ai_chat {

struct QuickPromptEntry {
  xstd::SharedString name;     // the entry's label
  xstd::SharedString content;  // what choosing it puts into the composer
  std::int64_t score = 0;      // the match score; 0 without a search
  friend bool operator==(const QuickPromptEntry&, const QuickPromptEntry&) = default;
};

// An empty search lists every prompt in list order. Otherwise each name is fuzzy-matched against
// the search, names that do not match are dropped, and the matches are sorted by score, highest
// first, equal scores keeping list order. No entry: the menu shows its empty state.
std::vector<QuickPromptEntry> quick_prompt_entries(const std::vector<Prompt>& prompts, std::string_view search);

}  // namespace tovana_ai_chat
