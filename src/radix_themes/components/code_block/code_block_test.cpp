// The themed code block's looks by theme, radius and colour byte, the caller's style over them, and
// the Copy button's text.
#include "radix_themes/components/code_block/code_block.h"

#include <gtest/gtest.h>

#include <limits>

#include "radix_themes/components/xstyle.h"
#include "radix_themes/test_support.h"

namespace radix_themes {
namespace {

using test::fill_of;
using test::px;
using test::rem;
using zazi::StyleRefinement;

// Text goes on the inner headless block, while radius and colour go on the themed wrapper, the two
// inputs the tests below vary.
CodeBlock block_with(RadiusChoice radius, std::uint8_t color = 26) {
  CodeBlock c = code_block_new();
  c.block.text = xstd::SharedString("let x = 1;");
  c.radius = radius;
  c.props.color = color;
  return c;
}

void expect_padding(const StyleRefinement& s, float y, float x) {
  EXPECT_FLOAT_EQ(px(s.padding.top), y);
  EXPECT_FLOAT_EQ(px(s.padding.bottom), y);
  EXPECT_FLOAT_EQ(px(s.padding.left), x);
  EXPECT_FLOAT_EQ(px(s.padding.right), x);
}

// A failed ASSERT here leaves this helper alone: the calling test carries on with its next line.
void expect_code_text(const StyleRefinement& s) {
  ASSERT_TRUE(s.text);
  EXPECT_FLOAT_EQ(rem(s.text->font_size), 0.875f);
  EXPECT_FLOAT_EQ(rem(s.text->line_height), 0.875f);
}

TEST(RadixCodeBlock, DefaultThemeLooks) {
  const Theme theme = radix_default_theme();
  const headless::CodeBlock b = render_code_block(code_block_new(), theme);
  const ThemeColorScale& gray = theme_gray_scale(theme.colors);

  EXPECT_EQ(b.style.border_color, gray.alpha(5));
  // Widths are held per side, so one unset or different side would slip past a check of a single
  // edge.
  for (auto w : {b.style.border_widths.top, b.style.border_widths.right, b.style.border_widths.bottom,
                 b.style.border_widths.left}) {
    EXPECT_FLOAT_EQ(px(w), 1.0f);
  }
  EXPECT_FLOAT_EQ(px(b.style.corner_radii.top_left), 6.0f);
  EXPECT_FLOAT_EQ(px(b.style.corner_radii.bottom_right), 6.0f);
  EXPECT_EQ(b.style.overflow.x, geometry::Overflow::Hidden);
  EXPECT_EQ(b.style.overflow.y, geometry::Overflow::Hidden);
  expect_code_text(b.style);
  EXPECT_FALSE(b.style.text->color);  // colour byte unset

  // Both styles are optionals dereferenced from here on, so the test stops if either is empty.
  ASSERT_TRUE(b.header_style && b.body_style);
  expect_padding(*b.header_style, 8, 16);
  EXPECT_FLOAT_EQ(px(b.header_style->border_widths.bottom), 1.0f);
  // Unset, not zero: the outer frame already draws the top edge, and the header adds just the line
  // between itself and the body.
  EXPECT_FALSE(b.header_style->border_widths.top);
  EXPECT_EQ(b.header_style->border_color, gray.alpha(5));
  EXPECT_FLOAT_EQ(px(b.header_style->corner_radii.top_left), 6.0f);
  // Header and body meet in the middle, so the header rounds its top corners and the body its
  // bottom ones. The inner corners stay unset.
  EXPECT_FALSE(b.header_style->corner_radii.bottom_left);
  expect_code_text(*b.header_style);

  expect_padding(*b.body_style, 8, 16);
  EXPECT_EQ(fill_of(*b.body_style), color_scale_of(RadixColor::Theme, theme.colors).alpha(2));
  EXPECT_EQ(b.body_style->text->white_space, zazi::WhiteSpace::Normal);
  EXPECT_FLOAT_EQ(px(b.body_style->corner_radii.bottom_left), 6.0f);
  EXPECT_FALSE(b.body_style->corner_radii.top_left);
  expect_code_text(*b.body_style);

  EXPECT_TRUE(b.header_end);  // the Copy button's row
}

// Compact scales the default padding by 0.825: 8 px becomes 6.6 and 16 px becomes 13.2. The float
// comparison allows for rounding in that product.
TEST(RadixCodeBlock, CompactSpacingPadsLess) {
  Theme theme = radix_default_theme();
  theme.spacing = SpacingMode::Compact;
  const headless::CodeBlock b = render_code_block(code_block_new(), theme);
  expect_padding(*b.header_style, 6.6f, 13.2f);
  expect_padding(*b.body_style, 6.6f, 13.2f);
}

// The number inside a choice counts for Custom alone, which is why the other kinds carry 0. Each
// radius must reach three places: the outer frame, the header's top corners and the body's bottom
// corners.
TEST(RadixCodeBlock, RadiusOptions) {
  const Theme theme = radix_default_theme();
  // Full resolves to the largest float, not to a measured half height, so the expected value is
  // that exact number.
  const float full = std::numeric_limits<float>::max();
  const std::pair<RadiusChoice, float> cases[] = {
      {{RadiusKind::None, 0}, 0.0f},   {{RadiusKind::Small, 0}, 4.5f}, {{RadiusKind::Medium, 0}, 6.0f},
      {{RadiusKind::Large, 0}, 9.0f},  {{RadiusKind::Full, 0}, full},  {{RadiusKind::Custom, 13.5f}, 13.5f},
  };
  for (const auto& [choice, r] : cases) {
    const headless::CodeBlock b = render_code_block(block_with(choice), theme);
    // The expected radius labels any failure below, since the loop would otherwise not say which
    // choice broke.
    SCOPED_TRACE(r);
    EXPECT_FLOAT_EQ(px(b.style.corner_radii.top_left), r);
    EXPECT_FLOAT_EQ(px(b.style.corner_radii.bottom_left), r);
    EXPECT_FLOAT_EQ(px(b.header_style->corner_radii.top_right), r);
    EXPECT_FLOAT_EQ(px(b.body_style->corner_radii.bottom_right), r);
  }
}

// The byte is the RadixColor enumerator's number. It picks the scale for the text, at alpha 11,
// while the body's fill keeps the Theme scale at alpha 2. A dark theme is used so that the scales
// are looked up in the theme passed in.
TEST(RadixCodeBlock, AColourByteColoursTheTextButNotTheGround) {
  const Theme theme = test::theme_in(Appearance::Dark);
  const headless::CodeBlock b = render_code_block(block_with({}, 9), theme);
  ASSERT_TRUE(b.style.text && b.style.text->color);
  EXPECT_EQ(*b.style.text->color, color_scale_of(static_cast<RadixColor>(9), theme.colors).alpha(11));
  EXPECT_EQ(fill_of(*b.body_style), color_scale_of(RadixColor::Theme, theme.colors).alpha(2));
}

// The caller's style is merged field by field over the block's. Setting overflow.x leaves
// overflow.y at Hidden, and setting white_space inside the nested text style leaves the font size
// beside it. Replacing the whole style or the whole text part would fail here.
TEST(RadixCodeBlock, TheCallersOwnStyleWins) {
  CodeBlock c = code_block_new();
  c.block.style.overflow.x = geometry::Overflow::Visible;
  c.block.style.margin.bottom = geometry::Length(geometry::Rems(1.0f));
  text_of(c.block.style).white_space = zazi::WhiteSpace::Nowrap;
  const headless::CodeBlock b = render_code_block(std::move(c), radix_default_theme());
  EXPECT_EQ(b.style.overflow.x, geometry::Overflow::Visible);
  EXPECT_EQ(b.style.overflow.y, geometry::Overflow::Hidden);
  EXPECT_FLOAT_EQ(rem(b.style.margin.bottom), 1.0f);
  EXPECT_EQ(b.style.text->white_space, zazi::WhiteSpace::Nowrap);
  EXPECT_FLOAT_EQ(rem(b.style.text->font_size), 0.875f);  // still the block's size beside it
  // The caller's style lands on the outer frame, so the body's own white_space, set on a separate
  // style, does not follow it.
  EXPECT_EQ(b.body_style->text->white_space, zazi::WhiteSpace::Normal);
}

}  // namespace
}  // namespace radix_themes
