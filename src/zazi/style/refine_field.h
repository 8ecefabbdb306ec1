#pragma once
// One field of a refinement applied to a style or to another refinement: a set value replaces
// the target's, an unset one keeps it.
#include <optional>

namespace zazi::refine {

template <class T>
void take(T& target, const std::optional<T>& value) {
  if (value) target = *value;
}
template <class T>
void take(std::optional<T>& target, const std::optional<T>& value) {
  if (value) target = value;
}
template <class Target, class Boxed>
  requires requires(const Boxed& b) { typename Boxed::value_type; b.has_value(); *b; }
void take(Target& target, const Boxed& value) {
  if (value.has_value()) target = *value;
}

}  // namespace zazi::refine
