#pragma once
// PromptStore: the rows of the settings' prompt table, the prompts filtered by the search text.
// Only names are searched, with the fuzzy matcher's smart case (case matters only when the text
// holds an upper-case letter); matches are ordered by score, ties and the empty search keeping
// the list's order. The rows are copies taken when they are computed: they change when the prompt
// list is notified or the search text is set, and at no other time.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tovana_ai_chat/xmodels/prompt/prompt.h"
#include "xstd/shared_string.h"
#include "xstd/type_name.h"
#include "zazi/app/app.h"
#include "zazi/app/vec_entity.h"

namespace tovana_ai_chat {

// The texts are the prompt's own, shared rather than copied: a search keystroke over a large
// library takes no copy of every name and content.
struct PromptRow {
  std::int64_t id = 0;
  xstd::SharedString name;
  xstd::SharedString content;
  friend bool operator==(const PromptRow&, const PromptRow&) = default;
};

// The table's columns, in order: the row index ("ix", pinned), the name, the content and the row's
// edit and delete buttons ("actions"). No column is sortable or movable; every one is resizable.
// Together they fit the section of a settings window of its default size beside the grid's
// vertical scrollbar.
enum class PromptColumnKind : std::uint8_t { Index, Text };
struct PromptColumn {
  std::string_view id;
  std::string_view header;
  float width_px;
  PromptColumnKind kind;
  bool pinned;
};
inline constexpr std::array<PromptColumn, 4> kPromptColumns{{
    {"ix", "", 50.0f, PromptColumnKind::Index, true},
    {"name", "Name", 100.0f, PromptColumnKind::Text, false},
    {"content", "Content", 200.0f, PromptColumnKind::Text, false},
    {"actions", "", 100.0f, PromptColumnKind::Text, false},
}};
inline constexpr std::string_view kPromptSearchPlaceholder = "Search prompts…";

// The rows for `search` over `prompts`.
std::vector<PromptRow> compute_prompt_rows(const zazi::App& app, const std::vector<zazi::Entity<Prompt>>& prompts,
                                           std::string_view search);

struct PromptStore {
  zazi::VecEntity<Prompt> prompt_vec_entity;
  std::string search;
  std::vector<PromptRow> rows;
  std::vector<zazi::Subscription> subscriptions;
};

// The store over the list, all prompts shown; it follows the list's notifications for as long as
// it lives.
zazi::Entity<PromptStore> new_prompt_store(zazi::App& app, zazi::VecEntity<Prompt> prompt_vec_entity);
// A new search text (the search field's change): the rows are computed again and the store notified.
void set_prompt_store_search(zazi::App& app, const zazi::Entity<PromptStore>& store, std::string search);

}  // namespace tovana_ai_chat

XSTD_TYPE_NAME(tovana_ai_chat::PromptStore, "tovana_ai_chat::settings::prompts_section::prompt_store::PromptStore");
