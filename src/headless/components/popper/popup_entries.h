#pragma once
// What menus and selects share: their entries (an item, a custom element, or a separator; an
// entry's index counts every kind) and the keyboard walk over them, which stops only at enabled
// items and never wraps.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

#include "xlog/log.h"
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

enum class PopupStep : std::uint8_t { First, Last, Next, Previous };

// Moves a popup's focus one step of the walk (from no focus, Next starts at the first item and
// Previous at the last); answers whether the popup must redraw. A non-empty `target` logs the
// select's debug records there.
// The same walk over any entries that answer size() and [i].selectable().
template <class Entries>
bool popup_step_over(std::optional<std::size_t>& focused_ix, const Entries& entries, PopupStep step,
                     std::string_view target = {}) {
  const bool log = !target.empty();
  if (step == PopupStep::Next || step == PopupStep::Previous) {
    if (log) XLOG_DEBUG(target, "focused_ix=" + debug_string(focused_ix));
    if (!focused_ix) step = step == PopupStep::Next ? PopupStep::First : PopupStep::Last;
  }
  std::optional<std::size_t> ix;
  switch (step) {
    case PopupStep::First:
      focused_ix = first_selectable(entries);
      if (log) XLOG_DEBUG(target, "select_first focused_ix=" + debug_string(focused_ix));
      return true;
    case PopupStep::Last: ix = last_selectable(entries); break;
    case PopupStep::Next: ix = next_selectable(entries, *focused_ix); break;
    case PopupStep::Previous: ix = previous_selectable(entries, *focused_ix); break;
  }
  if (log && step != PopupStep::Last) XLOG_DEBUG(target, "next_focused_ix=" + debug_string(ix));
  if (!ix) return false;
  focused_ix = ix;
  return true;
}
template <class S>
bool popup_step(S& s, PopupStep step, std::string_view target = {}) {
  return popup_step_over(s.focused_ix, s.entries, step, target);
}

}  // namespace headless
