/*
 * Builds the default tooltip frame by passing a white Div through the shared style helpers and
 * then setting padding and text on its base style.
 */
#include "headless/components/tooltip/tooltip_frame.h"

#include "headless/style_builders.h"

namespace headless {

zazi::Div render_default_tooltip_frame(zazi::Window&, zazi::App&) {
  zazi::Div frame = zazi::div().style([](zazi::StyleRefinement& s) { s.background = zazi::Fill(zazi::Hsla{0, 0, 1, 1}); });
  frame = tooltip_shadow(tooltip_margin(center_row(std::move(frame))));
  zazi::StyleRefinement& s = frame.interactivity.base_style;
  s.justify_content = zazi::AlignContent::SpaceBetween;
  const geometry::DefiniteLength v = geometry::Rems(0.125f);
  const geometry::DefiniteLength h = geometry::Rems(0.5f);
  s.padding = {v, h, v, h};
  // Text settings already present are kept. At a 16 px rem the font is 14 px.
  if (!s.text) s.text.emplace();
  s.text->font_size = geometry::FixedLength(geometry::Rems(0.875f));
  s.text->white_space = zazi::WhiteSpace::Nowrap;
  return frame;
}

}  // namespace headless
