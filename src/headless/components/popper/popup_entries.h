#pragma once
// What menus and selects share: their entries (an item, a custom element, or a separator; an
// entry's index counts every kind) and the keyboard walk over them, which stops only at enabled
// items and never wraps.
#include <cstddef>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

#include "zazi/elements/element.h"

namespace headless {

struct PopupSeparator {};

template <class T, class State>
struct PopupEntry {
  using Custom = std::function<zazi::AnyElement(const State&, zazi::Window&, zazi::App&)>;
  std::variant<T, Custom, PopupSeparator> value;

  const T* item() const { return std::get_if<T>(&value); }
  bool selectable() const {
    const T* i = item();
    return i && !i->disabled;
  }
};

template <class Entries>
std::optional<std::size_t> first_selectable(const Entries& entries) {
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i].selectable()) return i;
  return std::nullopt;
}

template <class Entries>
std::optional<std::size_t> last_selectable(const Entries& entries) {
  for (std::size_t i = entries.size(); i-- > 0;)
    if (entries[i].selectable()) return i;
  return std::nullopt;
}

// The first enabled item after `from`; nothing when `from` is the last entry or past the end.
template <class Entries>
std::optional<std::size_t> next_selectable(const Entries& entries, std::size_t from) {
  for (std::size_t i = from + 1; i < entries.size(); ++i)
    if (entries[i].selectable()) return i;
  return std::nullopt;
}

// The nearest enabled item before `from`; from past the end, the walk starts at the last entry.
template <class Entries>
std::optional<std::size_t> previous_selectable(const Entries& entries, std::size_t from) {
  for (std::size_t i = std::min(from, entries.size()); i-- > 0;)
    if (entries[i].selectable()) return i;
  return std::nullopt;
}

inline std::string debug_string(std::optional<std::size_t> ix) {
  return ix ? "Some(" + std::to_string(*ix) + ")" : std::string("None");
}

}  // namespace headless
