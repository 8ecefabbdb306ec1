#pragma once
// One recorded edit of a text input: what was replaced (in the text before the edit), by what (in
// the text after it), and the group the history gave it. Undo puts old_text back over new_range;
// redo puts new_text back over old_range.
#include <cstddef>
#include <string>

#include "zizurez/byte_range.h"

namespace zizurez {

struct TextInputHistoryItem {
  std::string old_text;
  std::string new_text;
  ByteRange old_range;
  ByteRange new_range;  // old_range.start .. old_range.start + new_text.size()
  std::size_t group_id = 0;
  friend bool operator==(const TextInputHistoryItem&, const TextInputHistoryItem&) = default;
};

inline TextInputHistoryItem text_input_history_item(ByteRange old_range, std::string old_text, std::string new_text) {
  ByteRange new_range{old_range.start, old_range.start + new_text.size()};
  return {std::move(old_text), std::move(new_text), old_range, new_range, 0};
}

}  // namespace zizurez
