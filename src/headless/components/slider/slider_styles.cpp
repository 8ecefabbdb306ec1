/*
 * Implements the style steps as functions from value to value, so that calls can be nested. Fields
 * a step doesn't name pass through as they came, and where two steps set the same field the later
 * one wins.
 */
#include "headless/components/slider/slider_styles.h"

namespace headless {

using geometry::Length;
using geometry::Pixels;
using zazi::StyleRefinement;

namespace {
const Length kFull = geometry::fraction_length(1.0f);
}  // namespace

StyleRefinement style_rounded_full(StyleRefinement s) {
  const zazi::FixedLength r{Pixels(9999.0f)};
  s.corner_radii.top_left = s.corner_radii.top_right = s.corner_radii.bottom_right = s.corner_radii.bottom_left = r;
  return s;
}

StyleRefinement style_when_full_width(StyleRefinement s, bool flag, Pixels length) {
  if (!flag) return s;
  s.size.width = kFull;
  s.size.height = Length(length);
  return s;
}

StyleRefinement style_when_full_height(StyleRefinement s, bool flag, Pixels length) {
  if (!flag) return s;
  s.size.height = kFull;
  s.size.width = Length(length);
  return s;
}

// Same sizes as style_when_full_height, plus centring along a row's main axis.
StyleRefinement style_when_centered_row(StyleRefinement s, bool flag, Pixels length) {
  if (!flag) return s;
  s.justify_content = zazi::AlignContent::Center;
  s.size.width = Length(length);
  s.size.height = kFull;
  return s;
}

// Same sizes as style_when_full_width, plus centring across a column.
StyleRefinement style_when_centered_column(StyleRefinement s, bool flag, Pixels length) {
  if (!flag) return s;
  s.align_items = zazi::AlignItems::Center;
  s.size.height = Length(length);
  s.size.width = kFull;
  return s;
}

// The far insets are left alone, so the element's own size decides where it ends.
StyleRefinement style_when_pinned_top_left(StyleRefinement s, bool flag) {
  if (!flag) return s;
  s.inset.top = Length(Pixels(0.0f));
  s.inset.left = Length(Pixels(0.0f));
  return s;
}

StyleRefinement style_when_pinned_bottom_right(StyleRefinement s, bool flag) {
  if (!flag) return s;
  s.inset.bottom = Length(Pixels(0.0f));
  s.inset.right = Length(Pixels(0.0f));
  return s;
}

}  // namespace headless
