#pragma once
// The fields of a message's edit drawer: one per text of its content.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "ai/api/content.h"

namespace tovana_ai_chat {

struct MessageEditField {
  std::size_t part_index;  // 0 for a plain text; else the part's place among all parts
  xstd::SharedString text;
};

// A plain text: one field at 0. A part list: one field per text part, at the part's index (files,
// links and memory-only parts get none). No content: none.
std::vector<MessageEditField> message_edit_fields(const std::optional<ai::Content>& content);

// "Content " and the part index plus one.
std::string message_edit_field_label(std::size_t part_index);

}  // namespace tovana_ai_chat
