#pragma once
// headless::List: the unstyled bulleted or numbered list that rich text builds per markdown list.
// It stacks its children in a column and wraps each in a ListItem: a row of a marker (a bullet by
// nesting depth, or the item's number and a full stop) followed by the child. Both render once,
// as components.
#include <cstdint>
#include <optional>
#include <string_view>

#include "xstd/type_name.h"
#include "zazi/elements/div.h"

namespace headless {

// The marker kind of a list and its items: 2 shows bullets, any other value numbers.
inline constexpr std::uint8_t kNumberedMarker = 0;
inline constexpr std::uint8_t kBulletMarker = 2;

struct ListItem {
  zazi::Children children;
  zazi::StyleRefinement style;
  std::uint64_t number = 0;
  std::uint64_t depth = 0;
  std::uint8_t marker_kind = kBulletMarker;

  zazi::AnyElement render(zazi::Window& window, zazi::App& app) &&;
};

struct List {
  std::optional<std::uint64_t> start;  // the first item's number; absent counts as 0
  zazi::Children children;
  zazi::StyleRefinement style;
  std::uint64_t depth = 0;
  std::uint8_t marker_kind = kBulletMarker;

  zazi::AnyElement render(zazi::Window& window, zazi::App& app) &&;
};

// "▪", "•", "◦", "‣", "⁃" for depths 0 to 4, "▪" deeper.
std::string_view list_bullet(std::uint64_t depth);

// The item a list makes of its child at `position`: numbered from the list's start (or 0), with
// the list's marker kind and depth, as wide as the list.
ListItem list_entry(const List& list, std::size_t position, zazi::AnyElement child);

// A bullet by depth, or the number and a full stop.
xstd::SharedString list_item_marker_text(const ListItem& item);

// The marker in front of an item: at least 1 rem wide, never wrapping; a number ends 0.5 rem before
// the item's text.
zazi::Div list_item_marker(const ListItem& item);

}  // namespace headless

XSTD_TYPE_NAME(headless::ListItem, "headless::typography::list::list_item::ListItem");
XSTD_TYPE_NAME(headless::List, "headless::typography::list::list::List");
