#include "title_bar/window_button.h"

#include "zazi/elements/component.h"
#include "zazi/elements/svg.h"

namespace title_bar {

using namespace zazi;

std::string_view window_icon_text(WindowIconKind kind) {
  switch (kind) {
    case WindowIconKind::Minimize:
      return "Minimize";
    case WindowIconKind::Restore:
      return "Restore";
    case WindowIconKind::Maximize:
      return "Maximize";
    case WindowIconKind::Close:
      return "Close";
  }
  return "Close";
}

TitleBarArea window_icon_area(WindowIconKind kind) {
  switch (kind) {
    case WindowIconKind::Minimize:
      return TitleBarArea::Minimize;
    case WindowIconKind::Restore:
    case WindowIconKind::Maximize:
      return TitleBarArea::Maximize;
    case WindowIconKind::Close:
      return TitleBarArea::Close;
  }
  return TitleBarArea::Close;
}

std::string_view window_icon_glyph_path(WindowIconKind kind) {
  switch (kind) {
    case WindowIconKind::Minimize:
      return "title-bar/minimize.svg";
    case WindowIconKind::Restore:
      return "title-bar/restore.svg";
    case WindowIconKind::Maximize:
      return "title-bar/maximize.svg";
    case WindowIconKind::Close:
      return "title-bar/close.svg";
  }
  return "title-bar/close.svg";
}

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
