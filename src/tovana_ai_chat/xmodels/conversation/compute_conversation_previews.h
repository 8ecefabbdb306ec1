#pragma once
// The sidebar's rows: the saved conversations filtered by the search text and ordered.
#include <string_view>
#include <vector>

#include "tovana_ai_chat/xmodels/conversation/conversation.h"

namespace tovana_ai_chat {

// A query that is blank keeps every preview. Otherwise each name is fuzzy-matched against the
// query as typed (smart case; a preview without a name never matches), the matches keep their
// score and the rest are dropped. Sorted stably: temporary first, then starred, then (searching)
// by score, highest first; equal keys keep the list's order.
std::vector<ConversationPreview> compute_conversation_previews(std::vector<ConversationPreview> previews,
                                                               std::string_view query);

}  // namespace tovana_ai_chat
