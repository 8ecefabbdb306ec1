#pragma once
// Style functions that turn a themed set's tables (spacings, font sizes, radii, in pixels) and a
// component's size step (0 to 3) or a slider's axis into concrete style fields. Each takes a
// refinement by value and returns it with some fields set; none keeps state. A size step past a
// table's end takes the table's last entry.
#include <array>
#include <cstdint>
#include <span>

#include "headless/axis.h"
#include "zazi/style/style.h"

namespace headless {

// t[i], or the last entry when i lies past the end (0 for an empty table).
float table_entry(std::span<const float> table, std::size_t i);

// Corner radii of 9999 px: fully rounded.
void rounded_full(zazi::StyleRefinement& style);

// A text field's box: radii r, a centred flex box filling its parent, side padding t[1] (steps 0,
// 1) or t[2] (steps 2, 3), and the fixed height t[3 + step].
zazi::StyleRefinement refine_text_field_container(zazi::StyleRefinement style, std::uint8_t size_step, float radius,
                                                  std::span<const float> table);
// A text field's text: font size f[step], line height h[0] (steps 0, 1) or h[1] (steps 2, 3).
zazi::TextStyleRefinement refine_text_field_text(zazi::TextStyleRefinement text, std::uint8_t size_step,
                                                 std::span<const float> font_sizes, std::array<float, 2> line_heights);
// A text area: radii r, filling its parent, and padding by size step from the spacings s0, s1, s2
// (each less 1 px): 0 and 1 sides 1.5·s0, ends s0; 2 sides s1, ends 1.5·s0; 3 sides s2, ends s1.
zazi::StyleRefinement refine_text_area(zazi::StyleRefinement style, std::uint8_t size_step,
                                       std::array<float, 3> spacings, float radius);
// A button: radii r; icon-only, a square of side t[3 + step]; otherwise height t[3 + step], side
// padding t[step] and a gap between children of t[0], t[1], t[1], t[2] by step.
zazi::StyleRefinement refine_button_size(zazi::StyleRefinement style, float radius, std::span<const float> table,
                                         bool icon_only, std::uint8_t size_step);
// Text of font size t[0], t[1], t[2], t[4] by step, without wrapping.
zazi::StyleRefinement size_text_style(zazi::StyleRefinement style, std::uint8_t size_step,
                                      std::span<const float> table);
// A dialog: padding p[2 + step] on every side; radii r[3] (steps 0, 1) or r[4] (steps 2, 3).
zazi::StyleRefinement refine_dialog_padding(zazi::StyleRefinement style, std::uint8_t size_step,
                                            std::span<const float> padding, std::span<const float> radii);
// After the caller's own step: no left padding, right padding t[3 + step] (steps 0 to 2).
zazi::StyleRefinement refine_trailing_padding(zazi::StyleRefinement style, std::uint8_t size_step,
                                              std::span<const float> table);

// Slider parts from a thickness pair k (k[0] the thumb's share, k[1] the track's).
// The track: positioned, 100 % along the axis and k[1] across it, fully rounded.
zazi::StyleRefinement refine_slider_track(zazi::StyleRefinement style, Axis axis, std::array<float, 2> thickness);
// The body: k[0] + k[1] across the axis with the content centred across it, 100 % along it, no
// shrinking.
zazi::StyleRefinement refine_slider_body(zazi::StyleRefinement style, Axis axis, std::array<float, 2> thickness);
// The thumb: a circle of k[0] + k[1] + 6 px.
zazi::StyleRefinement refine_slider_thumb(zazi::StyleRefinement style, std::array<float, 2> thickness);
// The filled range: absolute, `length` along the axis and 100 % across it, fully rounded; it grows
// from the minimum's end: the left of a horizontal track, the bottom of a vertical one (the other
// end when inverted).
zazi::StyleRefinement refine_slider_range(zazi::StyleRefinement style, bool inverted, Axis axis, float length);

// The themed rich text's typography options: size step, a second setting and a colour.
struct TypographyProps {
  std::uint8_t size = 0;
  std::uint8_t setting = 2;
  std::uint8_t color = 26;
  friend bool operator==(const TypographyProps&, const TypographyProps&) = default;
};
TypographyProps typography_with_size(TypographyProps props, std::uint8_t size_step);

}  // namespace headless
