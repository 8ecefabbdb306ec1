// The typography steps and blocks, inline code and link styles, the kit's link props and the
// tooltip frame.
#include "radix_themes/typography/typography.h"

#include <gmock/gmock.h>

#include "radix_themes/components/xstyle.h"
#include "radix_themes/test_support.h"

namespace radix_themes {
namespace {

using test::fill_of;
using test::px;
using zazi::StyleRefinement;

// render_text takes its block by value, so the same text can be rendered, altered and rendered
// again. The second half sets a field no step writes and expects it back unchanged.
TEST(RadixTypography, AllUnsetLeavesTheStyleAsTheCallerSetIt) {
  const Theme theme = radix_default_theme();
  Text text;
  EXPECT_EQ(render_text(text, theme).interactivity.base_style, StyleRefinement{});
  text.style.flex_grow = 1.0f;
  EXPECT_EQ(render_text(text, theme).interactivity.base_style, text.style);
}

// Each case sets a single option and leaves the others unset. Checking every field in every case
// therefore also shows that one step does not write into another's fields.
TEST(RadixTypography, Steps) {
  const Theme theme = radix_default_theme();
  struct Case {
    TypographyProps props;
    std::optional<float> font, line, weight;
    std::optional<zazi::WhiteSpace> white_space;
  };
  const Case cases[] = {
      {{.size = 0}, 12, 16, {}, {}},
      {{.size = 7}, 35, 40, {}, {}},
      {{.size = 8}, 60, 60, {}, {}},
      {{.weight = 0}, {}, {}, 300, {}},
      {{.weight = 2}, {}, {}, 500, {}},
      {{.weight = 3}, {}, {}, 700, {}},
      {{.wrap = 0}, {}, {}, {}, zazi::WhiteSpace::Nowrap},
      {{.wrap = 1}, {}, {}, {}, zazi::WhiteSpace::Normal},
  };
  for (const Case& c : cases) {
    Heading h;
    h.props = c.props;
    const StyleRefinement s = render_heading(h, theme).interactivity.base_style;
    ASSERT_TRUE(s.text);
    // A field expected to be absent is compared as -1, a value no case uses as a real size or
    // weight.
    EXPECT_EQ(c.font.value_or(-1), px(s.text->font_size));
    EXPECT_EQ(c.line.value_or(-1), px(s.text->line_height));
    EXPECT_EQ(c.weight.value_or(-1), s.text->font_weight ? s.text->font_weight->value : -1.0f);
    EXPECT_EQ(c.white_space, s.text->white_space);
    // None of the cases sets a colour byte, so the colour must stay unset throughout.
    EXPECT_FALSE(s.text->color);
  }
  // A colour byte is A11 of that colour's own slot: 0 is Gray, not the theme's gray.
  Text gray;
  gray.props.color = 0;
  EXPECT_EQ(*render_text(gray, theme).interactivity.base_style.text->color,
            theme.colors.slot(ColorSlot::Gray).alpha(11));
}

TEST(RadixTypography, BlockquoteBorderAndPaddingFollowTheRemSize) {
  const Theme theme = radix_default_theme();
  struct Case {
    float rem, border, padding;
  };
  // At a rem of 8 a quarter is 2 and a half is 4, so the theme's 4 and 12 hold as lower bounds. At
  // 32 the quarter, 8, and the half, 16, take over.
  for (const Case& c : {Case{16, 4, 12}, Case{32, 8, 16}, Case{8, 4, 12}}) {
    const StyleRefinement s = render_blockquote(Blockquote{}, theme, geometry::Pixels(c.rem)).interactivity.base_style;
    EXPECT_EQ(px(s.border_widths.left), c.border) << c.rem;
    EXPECT_EQ(px(s.padding.left), c.padding) << c.rem;
    // The border belongs to the left edge alone.
    EXPECT_FALSE(s.border_widths.top);
    // Unset, its colour is the accent's; no text colour of its own.
    EXPECT_EQ(*s.border_color, color_scale_of(RadixColor::Theme, theme.colors).alpha(6));
    EXPECT_FALSE(s.text && s.text->color);
  }
}

TEST(RadixTypography, InlineCodeByVariant) {
  const Theme theme = radix_default_theme();
  const ThemeColorScale& a = theme_color_scale(theme.colors, ColorRole::Accent);
  struct Case {
    CodeVariant variant;
    std::optional<Hsla> background, color;
  };
  for (const Case& c : {Case{CodeVariant::Solid, a.alpha(9), a.contrast()}, Case{CodeVariant::Soft, a.alpha(3), a.alpha(11)},
                        Case{CodeVariant::Text, {}, a.alpha(11)}, Case{CodeVariant::Plain, {}, {}}}) {
    // A fresh style for each variant, since Text and Plain leave fields unwritten and would
    // otherwise show the colours of the variant before them.
    zazi::TextStyleRefinement s;
    apply_code_style(s, {c.variant, ColorRole::Accent, RadixColor::Theme}, theme);
    EXPECT_EQ(s.font_family->view(), "Lilex");
    EXPECT_EQ(s.background_color, c.background) << int(c.variant);
    EXPECT_EQ(s.color, c.color) << int(c.variant);
  }
}

TEST(RadixTypography, LinksAreA11UnderlinedInGrayOverA5) {
  zazi::TestApp t;
  // link_text_style reads the theme from the app, so the global has to be set before it is called.
  t.update([](zazi::App& app) { app.set_global(radix_default_theme()); });
  const Theme theme = radix_default_theme();
  const ThemeColorScale& a = theme_color_scale(theme.colors, ColorRole::Accent);
  const zazi::TextStyleRefinement s = t.update([](zazi::App& app) {
    // The default role is Gray, so it is switched to Accent to match the scale compared against
    // below.
    return link_text_style(typography_text_set_color_role(typography_text_default(), ColorRole::Accent), app);
  });
  EXPECT_EQ(*s.color, a.alpha(11));
  EXPECT_EQ(s.underline->thickness, geometry::Pixels(1.0f));
  EXPECT_EQ(*s.underline->color, color::hsla_blend(a.alpha(5), theme_gray_scale(theme.colors).alpha(6)));
  // apply_link_style creates the underline and sets only its thickness and colour, which leaves
  // this flag at its default.
  EXPECT_FALSE(s.underline->wavy);
  const TypographyTextProps d = typography_text_default();
  EXPECT_EQ(d.role, ColorRole::Gray);
  EXPECT_EQ(d.color, RadixColor::Theme);
  EXPECT_TRUE(d.text.view().empty());
}

TEST(RadixTypography, TheTooltipFrameInTheDefaultTheme) {
  // The window only supplies a context for tooltip_render, so an empty element is enough as its
  // content.
  auto w = test::themed_window([](zazi::Window&, zazi::App&) { return zazi::into_element(zazi::Empty{}); }, 40, 40);
  const StyleRefinement s = *w->with_window([](zazi::Window& window, zazi::App& app) {
    return tooltip_render(window, app).interactivity.base_style;
  });
  const Theme theme = radix_default_theme();
  // In the default theme the gray scale is the Slate slot, which is why the expected colours are
  // read from there.
  const ThemeColorScale& slate = theme.colors.slot(ColorSlot::Slate);
  EXPECT_EQ(fill_of(s), slate.step(12));
  EXPECT_EQ(*s.text->color, slate.step(1));
  EXPECT_EQ(px(s.corner_radii.top_left), 4);
}

TEST(RadixTypography, ASmallShadowReplacesAnIconsShadows) {
  zazi::Svg icon = zazi::svg();
  // Starting from three shadows tells replacing apart from appending: appending would leave four,
  // and the size expected below is one.
  icon.interactivity.base_style.box_shadow = std::vector<zazi::BoxShadow>(3);
  const zazi::Svg lifted = svg_small_shadow(std::move(icon));
  ASSERT_EQ(lifted.interactivity.base_style.box_shadow->size(), 1u);
  const zazi::BoxShadow& s = lifted.interactivity.base_style.box_shadow->front();
  EXPECT_FALSE(s.inset);
  EXPECT_EQ(s.offset.y, geometry::Pixels(1));
  EXPECT_EQ(s.blur_radius, geometry::Pixels(2));
  EXPECT_EQ(s.color, (Hsla{0, 0, 0, 0.05f}));
}

}  // namespace
}  // namespace radix_themes
