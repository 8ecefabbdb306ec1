/*
 * Lists the editable texts of a message together with the indexes that `apply_message_edit` needs
 * to put each one back.
 */
#include "tovana_ai_chat/xmodels/message/message_edit_fields.h"

namespace tovana_ai_chat {

std::vector<MessageEditField> message_edit_fields(const std::optional<ai::Content>& content) {
  std::vector<MessageEditField> fields;
  if (!content) return fields;
  if (const auto* text = content->as_text()) {
    fields.push_back({0, *text});
    return fields;
  }
  const std::vector<ai::Part>& parts = *content->as_parts();
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // Keeps the index among all parts, so for file, "a", "b" the fields carry 1 and 2, not 0 and
    // 1.
    if (const auto* text = parts[i].as_text()) fields.push_back({i, *text});
  }
  return fields;
}

std::string message_edit_field_label(std::size_t part_index) { return "Content " + std::to_string(part_index + 1); }

}  // namespace tovana_ai_chat
