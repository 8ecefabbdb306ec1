/*
 * Turns an error into display text, listing its causes in stored order, most recent context first.
 */
#include "zazi/future/error.h"

namespace zazi {

std::string Error::debug_text() const {
  std::string text = message_;
  if (causes_.empty()) return text;
  text += "\n\nCaused by:";
  // A lone cause is printed without an index.
  if (causes_.size() == 1) {
    text += "\n    ";
    text += causes_.front();
    return text;
  }
  for (std::size_t i = 0; i < causes_.size(); ++i) {
    text += "\n    ";
    text += std::to_string(i);
    text += ": ";
    text += causes_[i];
  }
  return text;
}

}  // namespace zazi
