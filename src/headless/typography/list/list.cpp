/*
 * Turns a list into elements in two stages. Rendering the list moves its children out and makes an
 * item of each, which carries everything its marker needs; rendering an item later sets that
 * marker before the child in a row. Items get a number in bulleted lists too, and the marker kind
 * alone decides whether it shows.
 */
#include "headless/typography/list/list.h"

#include <string>
#include <utility>

#include "headless/child_list.h"
#include "zazi/elements/component.h"

namespace headless {

std::string_view list_bullet(std::uint64_t depth) {
  // The views point at string literals, which last as long as the program; list_item_marker_text
  // counts on that when it hands one to from_static.
  static constexpr std::string_view kBullets[] = {"▪", "•", "◦", "‣", "⁃"};
  return depth < std::size(kBullets) ? kBullets[depth] : kBullets[0];
}

xstd::SharedString list_item_marker_text(const ListItem& item) {
  if (item.marker_kind == kBulletMarker) return xstd::SharedString::from_static(list_bullet(item.depth));
  return xstd::SharedString(std::to_string(item.number) + ".");
}

zazi::Div list_item_marker(const ListItem& item) {
  const bool numbered = item.marker_kind != kBulletMarker;
  return zazi::div()
      .child(list_item_marker_text(item))
      .style([numbered](zazi::StyleRefinement& s) {
        s.min_size.width = geometry::Length(geometry::Rems(1.0f));
        // A bullet is narrower than its 1 rem and stands apart from the text by what is left; a
        // number fills the rem (or more) and gets that gap of its own.
        if (numbered) s.padding.right = zazi::DefiniteLength(geometry::Rems(0.5f));
        // The text refinement is optional, so it has to exist before white_space is written
        // through it.
        if (!s.text) s.text.emplace();
        s.text->white_space = zazi::WhiteSpace::Nowrap;
      });
}

zazi::AnyElement ListItem::render(zazi::Window&, zazi::App&) && {
  zazi::Div row = zazi::div().style([&](zazi::StyleRefinement& s) {
    s.display = zazi::Display::Flex;
    s.flex_direction = zazi::FlexDirection::Row;
    s.flex_grow = 1.0f;
    // Applied after the three settings above, so that the item's own style, such as the full width
    // from list_entry, is laid over them.
    zazi::refine_style(s, style);
  });
  row.children.reserve(children.size() + 1);
  row.children.push_back(zazi::into_element(list_item_marker(*this)));
  for (zazi::AnyElement& child : children) row.children.push_back(std::move(child));
  return zazi::into_element(std::move(row));
}

ListItem list_entry(const List& list, std::size_t position, zazi::AnyElement child) {
  ListItem item;
  // With a start of 3, the child at position 2 gets number 5.
  item.number = list.start.value_or(0) + position;
  item.marker_kind = list.marker_kind;
  item.depth = list.depth;
  item.style.size.width = geometry::fraction_length(1.0f);
  item.children.push_back(std::move(child));
  return item;
}

zazi::AnyElement List::render(zazi::Window&, zazi::App&) && {
  zazi::Div column = zazi::div().style([&](zazi::StyleRefinement& s) {
    s.display = zazi::Display::Flex;
    s.flex_direction = zazi::FlexDirection::Column;
    s.align_items = zazi::AlignItems::FlexStart;
    zazi::refine_style(s, style);
  });
  // The children leave the list before the callback runs, because the callback passes the list
  // itself to list_entry for its start, kind and depth.
  zazi::Children entries = std::move(children);
  push_children(column.children, entries, [&](zazi::AnyElement& child, std::size_t ix) {
    return zazi::component(list_entry(*this, ix, std::move(child)));
  });
  return zazi::into_element(std::move(column));
}

}  // namespace headless
