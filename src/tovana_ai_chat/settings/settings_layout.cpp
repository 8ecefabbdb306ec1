/*
 * Supplies the styled divs that settings sections nest: a growing pane, a title bar, a padded
 * section column and its subsections. The theme-based builders first turn theme steps into plain
 * floats and colours, then capture those by value in the style callback, so no callback holds on
 * to the theme reference. Children are added by the caller afterwards, so these functions fix
 * layout and colour but not content.
 */
#include "tovana_ai_chat/settings/settings_layout.h"

#include "color/color.h"
#include "radix_themes/components/xstyle.h"
#include "title_bar/title_bar.h"
#include "zazi/elements/component.h"

namespace tovana_ai_chat::settings {

using geometry::Pixels;
using geometry::Rems;
using zazi::StyleRefinement;

// Steps count from 1 but the scale is indexed from 0: step 4 reads index 3, 16 px in the normal
// scale. n must be at least 1, because 0 would wrap the unsigned subtraction to a huge index.
float space_step(const tovana_ui::Theme& theme, std::size_t n) { return tovana_ui::kit_space_scale(theme).at(n - 1); }

zazi::Hsla gray_step(const tovana_ui::Theme& theme, std::size_t n) {
  return radix_themes::theme_gray_scale(theme.radix.colors).step(n);
}

namespace {

// Makes the div stack its children top to bottom; the callers add gap and alignment themselves.
void column(StyleRefinement& s) {
  s.display = zazi::Display::Flex;
  s.flex_direction = zazi::FlexDirection::Column;
}

// Black at the given alpha and moved only downwards by y. A negative spread draws the shadow
// smaller than its box, so less of it shows at the sides.
zazi::BoxShadow shadow(float y, float blur, float spread, float alpha) {
  zazi::BoxShadow b;
  b.offset = {Pixels(0), Pixels(y)};
  b.blur_radius = Pixels(blur);
  b.spread_radius = Pixels(spread);
  b.color = zazi::Hsla{0.0f, 0.0f, 0.0f, alpha};
  return b;
}

}  // namespace

// In the normal scale this pads 16 px above and below and 32 px at the sides, with 24 px between
// children.
zazi::Div section(const tovana_ui::Theme& theme) {
  const float y = space_step(theme, 4), x = space_step(theme, 6), gap = space_step(theme, 5);
  const zazi::Hsla fill = gray_step(theme, 1);
  return zazi::div().style([=](StyleRefinement& s) {
    s.padding.top = s.padding.bottom = geometry::DefiniteLength(Pixels(y));
    s.padding.left = s.padding.right = geometry::DefiniteLength(Pixels(x));
    column(s);
    s.gap.width = s.gap.height = geometry::DefiniteLength(Pixels(gap));
    s.background = zazi::Fill(fill);
    // In a pane narrower than 450 px the section keeps this width and overflows, which gives the
    // surrounding scroll area something to scroll.
    s.min_size.width = geometry::Length(Pixels(450));
  });
}

// Children keep their own width at the left edge instead of being stretched, with 8 px between
// them in the normal scale.
zazi::Div subsection(const tovana_ui::Theme& theme) {
  const float gap = space_step(theme, 2);
  return zazi::div().style([=](StyleRefinement& s) {
    column(s);
    s.align_items = zazi::AlignItems::FlexStart;
    s.justify_content = zazi::AlignContent::FlexStart;
    s.gap.width = s.gap.height = geometry::DefiniteLength(Pixels(gap));
  });
}

zazi::Div subsection_name(const tovana_ui::Theme&) {
  return zazi::div().style([](StyleRefinement& s) {
    s.padding.left = geometry::DefiniteLength(Rems(0.5f));
    radix_themes::text_of(s).font_weight = zazi::FontWeight{600.0f};
  });
}

zazi::Div subsection_description(const tovana_ui::Theme& theme) {
  const zazi::Hsla text = color::adjust_alpha(gray_step(theme, 12), -0.5f);
  const zazi::Hsla fill = gray_step(theme, 2);
  const zazi::Hsla border = color::adjust_alpha(gray_step(theme, 7), -0.5f);
  // Three quarters of step 2, so 6 px in the normal scale; the corners follow the theme's spacing.
  const float radius = 0.75f * space_step(theme, 2);
  const float gap = space_step(theme, 3), pad = space_step(theme, 3);
  return zazi::div().style([=](StyleRefinement& s) {
    column(s);
    radix_themes::set_text_color(s, text);
    s.background = zazi::Fill(fill);
    radix_themes::border_widths_one_px(s);
    s.border_color = border;
    radix_themes::set_corner_radii(s, radius);
    s.gap.width = s.gap.height = geometry::DefiniteLength(Pixels(gap));
    radix_themes::set_padding(s, pad);
    // Inside subsection, whose FlexStart alignment does not stretch children, the box would
    // otherwise be only as wide as its text.
    s.size.width = geometry::fraction_length(1.0f);
  });
}

zazi::Div subsection_description_text() {
  return zazi::div().style([](StyleRefinement& s) { radix_themes::text_of(s).font_size = geometry::FixedLength(Rems(0.875f)); });
}

zazi::Div setting_content(const tovana_ui::Theme& theme) {
  const zazi::Hsla fill = gray_step(theme, 1);
  return zazi::div().style([=](StyleRefinement& s) {
    column(s);
    s.size.height = geometry::fraction_length(1.0f);
    // Takes the width that the sidebar leaves in the window's row.
    s.flex_grow = 1.0f;
    // Lets the pane shrink below its content's width, so the scroll area, not the window, scrolls.
    s.min_size.width = geometry::Length(Pixels(0));
    s.background = zazi::Fill(fill);
    radix_themes::set_shadows(s, {shadow(4, 6, -1, 0.1f), shadow(2, 4, -2, 0.1f)});
  });
}

zazi::AnyElement settings_title_bar(xstd::SharedString title, float height, const tovana_ui::Theme& theme) {
  const zazi::Hsla fill = gray_step(theme, 2), border = gray_step(theme, 7);
  const float left = space_step(theme, 4);
  zazi::Div text = zazi::div()
                       .style([](StyleRefinement& s) {
                         zazi::TextStyleRefinement& t = radix_themes::text_of(s);
                         t.font_size = geometry::FixedLength(Rems(1.125f));
                         t.font_weight = zazi::FontWeight{500.0f};
                         // The bar has a fixed height, so a wrapped second line would not fit.
                         t.white_space = zazi::WhiteSpace::Nowrap;
                       })
                       .child(std::move(title));
  return zazi::component(title_bar::title_bar_new()
                             .style([=](StyleRefinement& s) {
                               s.background = zazi::Fill(fill);
                               s.border_widths.bottom = geometry::FixedLength(Pixels(1));
                               s.border_color = border;
                               radix_themes::set_shadows(s, {shadow(1, 2, 0, 0.05f)});
                               s.size.height = geometry::Length(Pixels(height));
                               s.padding.left = geometry::DefiniteLength(Pixels(left));
                               // No padding on this side, so the caption buttons reach the
                               // window's edge.
                               s.padding.right = geometry::DefiniteLength(Pixels(0));
                             })
                             .child(std::move(text)));
}

}  // namespace tovana_ai_chat::settings
