/*
 * Takes the list by value and works on that copy in one of two ways. A blank query only regroups
 * it; any other query moves the matching previews into a second list, which is then sorted by
 * group and score and logged. Both paths use the same group order.
 */
#include "tovana_ai_chat/xmodels/conversation/compute_conversation_previews.h"

#include <algorithm>

#include "xfuzzy/fuzzy.h"
#include "xlog/log.h"
#include "xstd/str.h"
#include "xstd/text.h"

namespace tovana_ai_chat {

namespace {

constexpr const char* kTarget = "tovana_ai_chat::ai_chat::ai_chat_sidebar::xcompute_conversation_previews";

// Group order: temporary, then starred, then the rest.
int group(const ConversationPreview& p) {
  // Tested first, so a preview that is both temporary and starred lands in group 0; an absent flag
  // counts as false.
  if (p.is_temporary.value_or(false)) return 0;
  return p.is_pinned.value_or(false) ? 1 : 2;
}

}  // namespace

std::vector<ConversationPreview> compute_conversation_previews(std::vector<ConversationPreview> previews,
                                                               std::string_view query) {
  if (xstd::is_blank(query)) {
    std::stable_sort(previews.begin(), previews.end(),
                     [](const ConversationPreview& a, const ConversationPreview& b) { return group(a) < group(b); });
    return previews;
  }
  const xfuzzy::Matcher matcher;
  std::vector<ConversationPreview> kept;
  for (ConversationPreview& p : previews) {
    std::optional<std::int64_t> score = matcher.score(p.name ? p.name->view() : std::string_view(), query);
    if (!score) continue;
    // Set before the move below, since `p` is left moved-from.
    p.score = *score;
    kept.push_back(std::move(p));
  }
  std::stable_sort(kept.begin(), kept.end(), [](const ConversationPreview& a, const ConversationPreview& b) {
    // The group outranks the score: a starred match scoring 10 stands above an unstarred one
    // scoring 90.
    if (group(a) != group(b)) return group(a) < group(b);
    return a.score > b.score;
  });
  XLOG_DEBUG(kTarget, xstd::str("conversation_previews.len=", kept.size()));
  // The names are the user's text.
  if (xlog::enabled(xlog::Level::Trace, kTarget)) {
    // Built only when tracing is on, which also saves the work otherwise.
    std::string list = "conversation_previews=[";
    for (std::size_t i = 0; i < kept.size(); ++i) list += (i ? ", " : "") + debug_string(kept[i]);
    XLOG_TRACE(kTarget, list + "]");
  }
  return kept;
}

}  // namespace tovana_ai_chat
