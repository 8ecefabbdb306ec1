#pragma once
// zazi::Error: the framework's error value, a message and the chain of causes below it. Tasks whose
// output is `tl::expected<void, E>` can be handed to `Task::detach_with_error_log`, which logs the
// error's debug text: the message first, then every cause.
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace zazi {

class Error {
 public:
  Error() = default;
  explicit Error(std::string message) : message_(std::move(message)) {}

  // Wraps this error under a new message; the old message becomes the first cause.
  Error context(std::string message) && {
    Error outer(std::move(message));
    outer.causes_.reserve(causes_.size() + 1);
    outer.causes_.push_back(std::move(message_));
    for (std::string& cause : causes_) outer.causes_.push_back(std::move(cause));
    return outer;
  }
  Error context(std::string message) const& { return Error(*this).context(std::move(message)); }

  const std::string& message() const { return message_; }
  const std::vector<std::string>& causes() const { return causes_; }

  // "message", or "message\n\nCaused by:\n    cause" (numbered "    0: ..." when several).
  std::string debug_text() const;

  friend bool operator==(const Error&, const Error&) = default;

 private:
  std::string message_;
  std::vector<std::string> causes_;
};

// The debug rendering used for logged task errors.
inline std::string debug_text(const Error& error) { return error.debug_text(); }
inline std::string debug_text(std::string_view text) { return std::string(text); }
template <class E>
  requires requires(const E& e) {
    { e.debug_text() } -> std::convertible_to<std::string>;
  } && (!std::is_same_v<E, Error>)
std::string debug_text(const E& error) {
  return error.debug_text();
}

}  // namespace zazi
