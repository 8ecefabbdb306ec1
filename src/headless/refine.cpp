/*
 * Turns size tables, a size step and a slider axis into style fields by plain assignment, so a
 * field written here replaces what the incoming refinement held and the rest passes through.
 * File-local helpers set radii, padding pairs and pixel lengths, and table reads go through one
 * clamped lookup. The slider track, body and range run the style through pairs of conditional
 * helpers, where a flag and its negation switch on one of each pair.
 */
#include "headless/refine.h"

#include <algorithm>

#include "headless/components/slider/slider_styles.h"

namespace headless {

using geometry::Length;
using geometry::Pixels;
using zazi::StyleRefinement;

namespace {

Length px(float v) { return Length(Pixels(v)); }
zazi::DefiniteLength dpx(float v) { return zazi::DefiniteLength(Pixels(v)); }
const Length kFull = geometry::fraction_length(1.0f);

void radii(StyleRefinement& s, float r) {
  const zazi::FixedLength v{Pixels(r)};
  s.corner_radii.top_left = s.corner_radii.top_right = s.corner_radii.bottom_right = s.corner_radii.bottom_left = v;
}

void fill_parent(StyleRefinement& s) {
  s.size.width = kFull;
  s.size.height = kFull;
}

// Leaves top and bottom alone, so it combines with ends in either order.
void sides(StyleRefinement& s, float v) { s.padding.left = s.padding.right = dpx(v); }
void ends(StyleRefinement& s, float v) { s.padding.top = s.padding.bottom = dpx(v); }

// Creates the text refinement on first use and otherwise hands back the one in place, so text
// fields set earlier survive. The reference points into s and must not outlive it.
zazi::TextStyleRefinement& text_of(StyleRefinement& s) {
  if (!s.text) s.text.emplace();
  return *s.text;
}

}  // namespace

float table_entry(std::span<const float> table, std::size_t i) {
  // This check has to come first: size() - 1 is unsigned and would wrap to a huge value for an
  // empty span, letting the index through.
  if (table.empty()) return 0.0f;
  return table[std::min(i, table.size() - 1)];
}

void rounded_full(StyleRefinement& style) { radii(style, 9999.0f); }

StyleRefinement refine_text_field_container(StyleRefinement s, std::uint8_t step, float radius,
                                            std::span<const float> t) {
  radii(s, radius);
  s.display = zazi::Display::Flex;
  s.align_items = zazi::AlignItems::Center;
  fill_parent(s);
  sides(s, table_entry(t, step <= 1 ? 1 : 2));
  // 3u makes the sum an unsigned int, so a large step cannot wrap at eight bits; step 2 reads
  // entry 5.
  const float height = table_entry(t, 3u + step);
  // Equal minimum and maximum pin the height even though fill_parent has just asked for 100 %.
  s.min_size.height = px(height);
  s.max_size.height = px(height);
  return s;
}

zazi::TextStyleRefinement refine_text_field_text(zazi::TextStyleRefinement text, std::uint8_t step,
                                                 std::span<const float> f, std::array<float, 2> h) {
  text.font_size = zazi::FixedLength(Pixels(table_entry(f, step)));
  text.line_height = dpx(step <= 1 ? h[0] : h[1]);
  return text;
}

StyleRefinement refine_text_area(StyleRefinement s, std::uint8_t step, std::array<float, 3> sp, float radius) {
  radii(s, radius);
  fill_parent(s);
  const auto [s0, s1, s2] = sp;
  // With spacings of 6, 10 and 14, steps 0 and 1 give sides of 8 and ends of 5, step 2 gives 9 and
  // 8, and step 3 or above gives 13 and 9.
  switch (step) {
    case 0:
    case 1: sides(s, 1.5f * s0 - 1.0f); ends(s, s0 - 1.0f); break;
    case 2: sides(s, s1 - 1.0f); ends(s, 1.5f * s0 - 1.0f); break;
    default: sides(s, s2 - 1.0f); ends(s, s1 - 1.0f); break;
  }
  return s;
}

StyleRefinement refine_button_size(StyleRefinement s, float radius, std::span<const float> t, bool icon_only,
                                   std::uint8_t step) {
  radii(s, radius);
  const float side = table_entry(t, 3u + step);
  // The square is held by minimum and maximum sizes, and the early return leaves size, padding and
  // gap as the caller had them.
  if (icon_only) {
    s.min_size.width = s.max_size.width = px(side);
    s.min_size.height = s.max_size.height = px(side);
    return s;
  }
  s.size.height = px(side);
  sides(s, table_entry(t, step));
  static constexpr std::size_t kGap[] = {0, 1, 1, 2};
  // kGap needs its own clamp, since table_entry guards only the table it is given.
  const float gap = table_entry(t, kGap[std::min<std::size_t>(step, 3)]);
  s.gap.width = s.gap.height = dpx(gap);
  return s;
}

StyleRefinement size_text_style(StyleRefinement s, std::uint8_t step, std::span<const float> t) {
  static constexpr std::size_t kFont[] = {0, 1, 2, 4};
  zazi::TextStyleRefinement& text = text_of(s);
  // Step 3 passes over entry 3 and reads entry 4; in a table of four entries the lookup clamps and
  // entry 3 is used after all.
  text.font_size = zazi::FixedLength(Pixels(table_entry(t, kFont[std::min<std::size_t>(step, 3)])));
  text.white_space = zazi::WhiteSpace::Nowrap;
  return s;
}

StyleRefinement refine_dialog_padding(StyleRefinement s, std::uint8_t step, std::span<const float> p,
                                      std::span<const float> r) {
  const float pad = table_entry(p, 2u + step);
  sides(s, pad);
  ends(s, pad);
  radii(s, table_entry(r, step <= 1 ? 3 : 4));
  return s;
}

StyleRefinement refine_trailing_padding(StyleRefinement s, std::uint8_t step, std::span<const float> t) {
  // An explicit zero, unlike an unset field, replaces a left padding set earlier.
  s.padding.left = dpx(0.0f);
  s.padding.right = dpx(table_entry(t, 3u + step));
  return s;
}

StyleRefinement refine_slider_track(StyleRefinement s, Axis axis, std::array<float, 2> k) {
  s.position = zazi::Position::Relative;
  const bool horizontal = axis == Axis::Horizontal;
  s = style_when_full_width(std::move(s), horizontal, Pixels(k[1]));
  s = style_when_full_height(std::move(s), !horizontal, Pixels(k[1]));
  return style_rounded_full(std::move(s));
}

StyleRefinement refine_slider_body(StyleRefinement s, Axis axis, std::array<float, 2> k) {
  const Pixels across(k[0] + k[1]);
  const bool horizontal = axis == Axis::Horizontal;
  s = style_when_centered_column(std::move(s), horizontal, across);
  s = style_when_centered_row(std::move(s), !horizontal, across);
  s.flex_shrink = 0.0f;
  return s;
}

StyleRefinement refine_slider_thumb(StyleRefinement s, std::array<float, 2> k) {
  const float side = k[0] + k[1] + 6.0f;
  s.size.width = px(side);
  s.size.height = px(side);
  return style_rounded_full(std::move(s));
}

StyleRefinement refine_slider_range(StyleRefinement s, bool inverted, Axis axis, float length) {
  s.position = zazi::Position::Absolute;
  // A vertical slider has its maximum at the top, so its range grows from the bottom.
  const bool from_end = inverted != (axis == Axis::Vertical);
  // from_end holds when just one of inverted and vertical does, so an inverted vertical range is
  // pinned top left, like a plain horizontal one.
  s = style_when_pinned_top_left(std::move(s), !from_end);
  s = style_when_pinned_bottom_right(std::move(s), from_end);
  const bool horizontal = axis == Axis::Horizontal;
  // The length goes on the side that is not 100 %: the width of a horizontal range, the height of
  // a vertical one.
  s = style_when_full_height(std::move(s), horizontal, Pixels(length));
  s = style_when_full_width(std::move(s), !horizontal, Pixels(length));
  return style_rounded_full(std::move(s));
}

TypographyProps typography_with_size(TypographyProps props, std::uint8_t step) {
  props.size = step;
  return props;
}

}  // namespace headless
