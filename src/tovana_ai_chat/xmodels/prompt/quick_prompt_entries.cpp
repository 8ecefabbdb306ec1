/*
 * Scores names only when there is search text, and copies each kept prompt's name and content into
 * an entry that no longer depends on the prompt list.
 */
#include "tovana_ai_chat/xmodels/prompt/quick_prompt_entries.h"

#include <algorithm>

#include "xfuzzy/fuzzy.h"

namespace tovana_ai_chat {

std::vector<QuickPromptEntry> quick_prompt_entries(const std::vector<Prompt>& prompts, std::string_view search) {
  std::vector<QuickPromptEntry> entries;
  if (search.empty()) {
    for (const Prompt& p : prompts) entries.push_back({p.name, p.content, 0});
    return entries;
  }
  const xfuzzy::Matcher matcher;
  for (const Prompt& p : prompts) {
    std::optional<std::int64_t> score = matcher.score(p.name.view(), search);
    if (score) entries.push_back({p.name, p.content, *score});
  }
  // A plain sort could swap equal scores, such as two prompts both named "Summarize".
  std::stable_sort(entries.begin(), entries.end(),
                   [](const QuickPromptEntry& a, const QuickPromptEntry& b) { return a.score > b.score; });
  return entries;
}

}  // namespace tovana_ai_chat
