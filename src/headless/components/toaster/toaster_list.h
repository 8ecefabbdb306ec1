#pragma once
// The toaster's list arithmetic: which toasts show (the newest five, oldest of them first) and the
// removal of every toast that carries a finished toast's id.
#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

namespace headless {

inline constexpr std::size_t kToastsShown = 5;

// The newest `kToastsShown` of `toasts`, in list order.
template <class T>
std::span<const T> shown_toasts(std::span<const T> toasts) {
  const std::size_t n = std::min(toasts.size(), kToastsShown);
  return toasts.subspan(toasts.size() - n, n);
}

// Removes every toast whose id equals `id`, keeping the order of the rest; returns how many went.
template <class T, class IdOf, class Id>
std::size_t remove_toasts_with_id(std::vector<T>& toasts, IdOf id_of, const Id& id) {
  const auto end = std::remove_if(toasts.begin(), toasts.end(), [&](const T& t) { return id_of(t) == id; });
  const auto removed = static_cast<std::size_t>(toasts.end() - end);
  toasts.erase(end, toasts.end());
  return removed;
}

}  // namespace headless
