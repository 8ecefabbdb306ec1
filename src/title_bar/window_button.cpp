/*
 * Turns a button kind into a drawn caption button through one constant table that holds the id
 * text, the frame area and the glyph path side by side. The lookup functions return one column of
 * the kind's row. The renderer styles the box, then passes it to title_bar_button_glyph, which
 * adds the glyph and declares the area from the same row, so the picture and the declared area
 * stay in step.
 */
#include "title_bar/window_button.h"

#include "zazi/elements/component.h"
#include "zazi/elements/svg.h"

namespace title_bar {

using namespace zazi;

namespace {

struct KindRow {
  std::string_view text;
  TitleBarArea area;
  std::string_view glyph;
};

// In WindowIconKind's order.
constexpr KindRow kKinds[] = {
    {"Minimize", TitleBarArea::Minimize, "title-bar/minimize.svg"},
    {"Restore", TitleBarArea::Maximize, "title-bar/restore.svg"},
    {"Maximize", TitleBarArea::Maximize, "title-bar/maximize.svg"},
    {"Close", TitleBarArea::Close, "title-bar/close.svg"},
};

// The kind's numeric value is the index: Restore is 1 and so takes the second row. A new kind
// needs its row at the same position as its enumerator.
const KindRow& row_of(WindowIconKind kind) { return kKinds[static_cast<std::size_t>(kind)]; }

}  // namespace

std::string_view window_icon_text(WindowIconKind kind) { return row_of(kind).text; }
TitleBarArea window_icon_area(WindowIconKind kind) { return row_of(kind).area; }
std::string_view window_icon_glyph_path(WindowIconKind kind) { return row_of(kind).glyph; }

Hsla window_icon_hover_background(WindowIconKind kind) {
  if (kind == WindowIconKind::Close) return color::rgba_to_hsla(color::rgb(0xE81120));
  return color::rgba_to_hsla(color::rgba(0x20100010));
}

Hsla window_icon_pressed_background() { return color::rgba_to_hsla(color::rgba(0x1F150019)); }

Div title_bar_button_glyph(Div button, WindowIconKind kind) {
  return std::move(button)
      .child(svg().svg_path(xstd::SharedString::from_static(window_icon_glyph_path(kind))))
      .window_control(window_icon_area(kind));
}

AnyElement WindowIcon::render(Window&, App&) && {
  // A local copy, so that the hover closure captures the kind by value and not this, which is an
  // rvalue being used up.
  const WindowIconKind k = kind;
  Div button = div()
                   .style([](StyleRefinement& s) {
                     s.display = Display::Flex;
                     s.mouse_cursor = CursorStyle::PointingHand;
                     s.size.width = Length(geometry::px(35.0f));
                     s.size.height = geometry::fraction_length(1.0f);
                     s.justify_content = AlignContent::Center;
                     s.align_items = AlignItems::Center;
                     s.align_content = AlignContent::Center;
                     TextStyleRefinement text;
                     text.font_size = FixedLength(geometry::px(10.0f));
                     s.text = text;
                   })
                   .hover([k](StyleRefinement& s) { s.background = Fill(window_icon_hover_background(k)); })
                   .with_id(ElementId(xstd::SharedString::from_static(window_icon_text(k))))
                   .active([](StyleRefinement& s) { s.background = Fill(window_icon_pressed_background()); });
  return into_element(title_bar_button_glyph(std::move(button), k));
}

}  // namespace title_bar
