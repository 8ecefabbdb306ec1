#pragma once
// A half-open range of byte indices of a text, as the caret, the selection and the undo history
// exchange them.
#include <cstddef>
#include <optional>
#include <string>

namespace zizurez {

struct ByteRange {
  std::size_t start = 0;
  std::size_t end = 0;
  std::size_t len() const { return end > start ? end - start : 0; }
  bool empty() const { return end <= start; }
  friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

// "3..5".
inline std::string debug_string(const ByteRange& r) { return std::to_string(r.start) + ".." + std::to_string(r.end); }
// "None" or "Some(3..5)".
inline std::string debug_string(const std::optional<ByteRange>& r) {
  return r ? "Some(" + debug_string(*r) + ")" : "None";
}

}  // namespace zizurez
