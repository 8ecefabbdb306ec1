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

}  // namespace zazi::refine
