#pragma once
// The one pass that fills a container with a child per entry of a list: the panels of a resizable
// group, the items of a typography list, the cells and head cells of a data grid. `map(entry, ix)`
// builds the child of the entry at position ix (anything zazi::into_element takes), or an optional
// of one when the pass filters (none: the entry has no child). A pass that maps every entry knows
// the count and makes room for all of them first; a filtering one reserves nothing.
#include <cstddef>
#include <optional>
#include <ranges>
#include <type_traits>
#include <utility>

#include "zazi/elements/element.h"

namespace headless {

namespace detail {
template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};
}  // namespace detail

template <class Range, class Map>
void push_children(zazi::Children& children, Range&& entries, Map&& map) {
  using Entry = decltype(*std::ranges::begin(entries));
  using Child = std::invoke_result_t<Map&, Entry, std::size_t>;
  constexpr bool filters = detail::is_optional<std::remove_cvref_t<Child>>::value;
  if constexpr (!filters && std::ranges::sized_range<Range>) {
    children.reserve(children.size() + static_cast<std::size_t>(std::ranges::size(entries)));
  }
  std::size_t ix = 0;
  for (auto&& entry : entries) {
    if constexpr (filters) {
      auto child = map(entry, ix);
      if (child) children.push_back(zazi::into_element(std::move(*child)));
    } else {
      children.push_back(zazi::into_element(map(entry, ix)));
    }
    ++ix;
  }
}

}  // namespace headless
