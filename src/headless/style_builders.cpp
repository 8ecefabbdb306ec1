/*
 * Edits a container by writing into its base style, its click listeners or its children, then
 * hands it back, so calls can be nested or chained. Presets assign their fields outright, which
 * means the later of two steps that touch one field wins. The conditional steps return the
 * container unchanged when their flag is off or their builder is null. The span text styles stand
 * apart and start from an empty refinement.
 */
#include "headless/style_builders.h"

#include <utility>
#include <vector>

namespace headless {

using zazi::AlignContent;
using zazi::AlignItems;
using zazi::Div;
using zazi::FlexDirection;
using zazi::StyleRefinement;
using geometry::Length;
using geometry::Pixels;

namespace {

// s refers into the by-value parameter, so the edits land in the very container that is returned.
Div centered(Div div, FlexDirection direction) {
  StyleRefinement& s = div.interactivity.base_style;
  s.display = zazi::Display::Flex;
  s.flex_direction = direction;
  s.align_items = AlignItems::Center;
  s.justify_content = AlignContent::Center;
  return div;
}

// Keeps a text refinement that is already there, which lets clamp_lines and ellipsis_overflow be
// applied to one container in either order.
zazi::TextStyleRefinement& text_of(Div& div) {
  auto& text = div.interactivity.base_style.text;
  if (!text) text.emplace();
  return *text;
}

}  // namespace

Div center_row(Div div) { return centered(std::move(div), FlexDirection::Row); }
Div center_column(Div div) { return centered(std::move(div), FlexDirection::Column); }

Div clamp_lines(Div div, std::size_t n) {
  text_of(div).line_clamp = n;
  div.interactivity.base_style.overflow.x = geometry::Overflow::Hidden;
  div.interactivity.base_style.overflow.y = geometry::Overflow::Hidden;
  return div;
}

Div ellipsis_overflow(Div div) {
  text_of(div).text_overflow = zazi::TextOverflow{xstd::SharedString::from_static("…")};
  return div;
}

Div tooltip_margin(Div div) {
  // Replaces all four edges at once. The unit follows the root font size: at 16 px, 0.75 rem is 12
  // px.
  div.interactivity.base_style.margin = geometry::EdgesRefinement<Length>{
      Length(geometry::Rems(0.75f)), Length(geometry::Rems(0.75f)), Length(geometry::Rems(0.75f)),
      Length(geometry::Rems(0.75f))};
  return div;
}

Div tooltip_shadow(Div div) {
  const zazi::Hsla shade{0.0f, 0.0f, 0.0f, 0.1f};
  div.interactivity.base_style.box_shadow = std::vector<zazi::BoxShadow>{
      zazi::BoxShadow{Pixels(6), shade, false, {Pixels(0), Pixels(4)}, Pixels(-1)},
      zazi::BoxShadow{Pixels(4), shade, false, {Pixels(0), Pixels(2)}, Pixels(-2)},
  };
  return div;
}

// The top inset stays as it was, and position is not set here either.
Div pin_to_bottom_edge(Div div) {
  auto& inset = div.interactivity.base_style.inset;
  inset.left = inset.right = inset.bottom = Length(Pixels(0));
  return div;
}

Div pin_to_right_edge(Div div) {
  auto& inset = div.interactivity.base_style.inset;
  inset.top = inset.bottom = inset.right = Length(Pixels(0));
  return div;
}

Div drawer_flex_direction(Div div, DrawerPlacement placement) {
  // Stands for a value that matches none of the cases, since the switch has no default.
  FlexDirection direction = FlexDirection::RowReverse;
  switch (placement) {
    case DrawerPlacement::Top: direction = FlexDirection::Column; break;
    case DrawerPlacement::Bottom: direction = FlexDirection::ColumnReverse; break;
    // The first child sits at the edge the drawer comes from: at the left in a row, at the right
    // in a reversed row.
    case DrawerPlacement::Left: direction = FlexDirection::Row; break;
    case DrawerPlacement::Right: direction = FlexDirection::RowReverse; break;
  }
  div.interactivity.base_style.flex_direction = direction;
  return div;
}

Div rule_across(Div div, bool flag) {
  if (flag) {
    div.interactivity.base_style.size.width = geometry::fraction_length(1.0f);
    div.interactivity.base_style.size.height = Length(Pixels(1));
  }
  return div;
}

Div rule_along(Div div, bool flag) {
  if (flag) {
    div.interactivity.base_style.size.height = geometry::fraction_length(1.0f);
    div.interactivity.base_style.size.width = Length(Pixels(1));
  }
  return div;
}

Div menu_item_click(Div div, bool enabled, EntryCallback first, EntryCallback second) {
  // Returning before on_click means a disabled item has no listener at all, rather than one that
  // does nothing.
  if (!enabled) return div;
  div.interactivity.on_click([first = std::move(first), second = std::move(second)](
                                 const zazi::ClickEvent&, zazi::Window& w, zazi::App& app) {
    // Both callbacks are tested at click time because calling an empty std::function throws; the
    // listener is added even when both are empty.
    if (second) second(w, app);
    if (first) first(w, app);
  });
  return div;
}

Div append_icon(Div div, bool flag, zazi::Svg icon) {
  // With the flag off, the icon is simply destroyed with the parameter.
  if (flag) div.children.push_back(zazi::into_element(std::move(icon)));
  return div;
}

Div append_content(Div div, ContentBuilder content, zazi::Window& window, zazi::App& app) {
  // Tests the shared pointer only; a non-null pointer must hold a callable function, or the call
  // below throws.
  if (!content) return div;
  zazi::Children built = (*content)(window, app);
  // Gives up this function's share once the elements are built; the builder lives on if another
  // owner holds it.
  content.reset();
  div.children.reserve(div.children.size() + built.size());
  // New children go after the existing ones, in the builder's order.
  for (zazi::AnyElement& child : built) div.children.push_back(std::move(child));
  return div;
}

zazi::TextStyleRefinement italic_text() {
  zazi::TextStyleRefinement t;
  t.font_style = zazi::FontStyle::Italic;
  return t;
}

zazi::TextStyleRefinement bold_text() {
  zazi::TextStyleRefinement t;
  t.font_weight = zazi::FontWeight{700.0f};
  // 700 is the usual numeric weight for bold.
  return t;
}

zazi::TextStyleRefinement strikethrough_text() {
  zazi::TextStyleRefinement t;
  t.strikethrough = zazi::StrikethroughStyle{Pixels(1), std::nullopt};
  return t;
}

}  // namespace headless
