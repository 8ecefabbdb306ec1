/*
 * Builds the title bar as a row of two parts: a draggable caption that holds the caller's
 * children, then the window controls. Rendering uses the bar up, as its children are moved into
 * the caption.
 */
#include "title_bar/title_bar.h"

#include "title_bar/window_controls.h"
#include "zazi/elements/component.h"

namespace title_bar {

using namespace zazi;

TitleBar title_bar_new() { return TitleBar{}; }

Div xrender_window_controls(Div row, Window&) { return std::move(row).child(component(WindowControls{})); }

AnyElement TitleBar::render(Window& window, App&) && {
  Div row = div().with_id("TitleBar").style([](StyleRefinement& s) {
    s.display = Display::Flex;
    s.flex_direction = FlexDirection::Row;
    s.flex_shrink = 0.0f;
    s.align_items = AlignItems::Center;
    s.justify_content = AlignContent::SpaceBetween;
    s.size.height = Length(geometry::px(34.0f));
    s.padding.left = DefiniteLength(geometry::rems(0.5f));
  });
  // Has to follow the defaults above: a caller's height of 28 px then replaces the 34.
  refine_style(row.interactivity.base_style, refinement);
  // The caption takes all the width the buttons leave; the row's left padding is not part of it.
  Div caption = div().window_control(TitleBarArea::Drag).style([](StyleRefinement& s) {
    s.display = Display::Flex;
    s.flex_direction = FlexDirection::Row;
    s.align_items = AlignItems::Center;
    s.justify_content = AlignContent::SpaceBetween;
    // The full height of the row, so the drag area follows a height set by the caller.
    s.size.height = geometry::fraction_length(1.0f);
    s.flex_grow = 1.0f;
    s.flex_shrink = 1.0f;
    // With a zero basis the width comes from the free space, not from the content.
    s.flex_basis = geometry::fraction_length(0.0f);
  });
  for (AnyElement& c : children) caption.children.push_back(std::move(c));
  row = std::move(row).child(std::move(caption));
  return into_element(xrender_window_controls(std::move(row), window));
}

}  // namespace title_bar
