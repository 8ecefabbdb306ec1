/*
 * Turns the table records into flex divs for one frame. Each render consumes its record in the
 * same order: it sets the element's own defaults, lays the caller's optional style over them, and
 * moves the children in. Merging after the defaults is what lets a caller override direction,
 * width or alignment.
 */
#include "headless/components/table/table.h"

#include <utility>

namespace headless {
namespace {

void flex(zazi::StyleRefinement& s, zazi::FlexDirection direction) {
  s.display = zazi::Display::Flex;
  s.flex_direction = direction;
}

zazi::Div with_children(zazi::Div div, zazi::Children children) {
  for (zazi::AnyElement& child : children) div.children.push_back(std::move(child));
  return div;
}

void merge(zazi::Div& div, const std::optional<zazi::StyleRefinement>& style) {
  if (style) zazi::refine_style(div.interactivity.base_style, *style);
}

zazi::TextAlign text_align(ColumnAlignment alignment) {
  // With no default label, a compiler that warns about switches can point at an alignment added
  // later; until handled, it would come out as Left.
  switch (alignment) {
    case ColumnAlignment::Center:
      return zazi::TextAlign::Center;
    case ColumnAlignment::Right:
      return zazi::TextAlign::Right;
    case ColumnAlignment::None:
    case ColumnAlignment::Left:
      break;
  }
  return zazi::TextAlign::Left;
}

}  // namespace

zazi::Div Table::render(zazi::Window&, zazi::App&) && {
  zazi::Div outer = zazi::div().style([](zazi::StyleRefinement& s) { flex(s, zazi::FlexDirection::Row); });
  merge(outer, style);
  zazi::Div inner = zazi::div().style([](zazi::StyleRefinement& s) {
    flex(s, zazi::FlexDirection::Column);
    s.flex_grow = 1.0f;
  });
  // The caller's style went to the outer box only, so the outer div has exactly one child and the
  // rows stack in the inner one.
  return std::move(outer).child(with_children(std::move(inner), std::move(children)));
}

zazi::Div TableHead::render(zazi::Window&, zazi::App&) && {
  zazi::Div div = zazi::div().style([](zazi::StyleRefinement& s) { flex(s, zazi::FlexDirection::Row); });
  merge(div, style);
  return with_children(std::move(div), std::move(children));
}

zazi::Div TableRow::render(zazi::Window&, zazi::App&) && {
  zazi::Div div = zazi::div().style([](zazi::StyleRefinement& s) { flex(s, zazi::FlexDirection::Row); });
  merge(div, style);
  return with_children(std::move(div), std::move(children));
}

zazi::Div TableCell::render(zazi::Window&, zazi::App&) && {
  zazi::Div div = zazi::div().style([&](zazi::StyleRefinement& s) {
    if (!s.text) s.text.emplace();
    s.text->overflow_wrap = zazi::OverflowWrap::BreakWord;
    if (align) s.text->text_align = text_align(*align);
    // Four columns give 0.25 of the row; the guard keeps a count of 0 from dividing by zero.
    s.size.width = geometry::fraction_length(1.0f / static_cast<float>(columns == 0 ? 1 : columns));
  });
  merge(div, style);
  return with_children(std::move(div), std::move(children));
}

}  // namespace headless
