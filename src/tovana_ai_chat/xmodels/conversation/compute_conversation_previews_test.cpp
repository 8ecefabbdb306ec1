#include "tovana_ai_chat/xmodels/conversation/compute_conversation_previews.h"

#include <gtest/gtest.h>

namespace tovana_ai_chat {
namespace {

ConversationPreview preview(std::int64_t id, std::optional<const char*> name, bool temporary = false, bool pinned = false) {
  ConversationPreview p;
  p.id = id;
  if (name) p.name = xstd::SharedString(std::string_view(*name));
  p.is_temporary = temporary;
  p.is_pinned = pinned;
  return p;
}

std::vector<std::int64_t> ids(const std::vector<ConversationPreview>& list) {
  std::vector<std::int64_t> out;
  for (const auto& p : list) out.push_back(p.id);
  return out;
}

// Newest first, as loaded.
const std::vector<ConversationPreview> kList = {
    preview(1, "Rust ownership"),
    preview(2, std::nullopt),
    preview(3, "Trip to Rome", false, true),
    preview(4, "rust lifetimes", true),
    preview(5, "Recipes: Risotto"),
    preview(6, "rust"),
    preview(7, "Roasting Umami Sauce Tips", false, true),
};

TEST(ComputeConversationPreviews, FilterAndOrder) {
  struct Case {
    const char* name;
    const char* query;
    std::vector<std::int64_t> ids;
  } cases[] = {
      // Blank: everything, temporary, then starred, each group in list order; no name kept.
      {"empty", "", {4, 3, 7, 1, 2, 5, 6}},
      {"blank", " \t\xe2\x80\x83", {4, 3, 7, 1, 2, 5, 6}},
      // Lower case ignores case; the temporary match leads, then the starred one ("R..u..s..t" in
      // its words) above better unstarred matches, which go by score.
      {"smart_case_lower", "rust", {4, 7, 6, 1}},
      // An upper-case letter makes case count: "Roasting Umami Sauce Tips" no longer matches.
      {"smart_case_upper", "Rust", {1}},
      {"unnamed_never_matches", "o", {3, 7, 1, 5}},
      {"no_match", "zzz", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ids(compute_conversation_previews(kList, c.query)), c.ids);
  }
}

TEST(ComputeConversationPreviews, ScoresAreKeptAndEqualScoresKeepListOrder) {
  std::vector<ConversationPreview> same = {preview(10, "alpha"), preview(11, "alpha"), preview(12, "alpha")};
  auto out = compute_conversation_previews(same, "alp");
  EXPECT_EQ(ids(out), (std::vector<std::int64_t>{10, 11, 12}));
  EXPECT_GT(out[0].score, 0);
  EXPECT_EQ(out[0].score, out[2].score);
  // A better match goes first inside its group.
  auto ranked = compute_conversation_previews({preview(20, "a very loose match"), preview(21, "vlm")}, "vlm");
  EXPECT_EQ(ids(ranked), (std::vector<std::int64_t>{21, 20}));
  EXPECT_GT(ranked[0].score, ranked[1].score);
}

}  // namespace
}  // namespace tovana_ai_chat
