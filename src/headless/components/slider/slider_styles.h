#pragma once
// The slider's style steps: each takes a refinement and returns it with a few fields set. The
// conditional ones change nothing while their flag is clear (the length is then not read); the
// slider's parts call them in pairs with opposite flags, so that one of a pair takes effect.
#include "zazi/style/style.h"

namespace headless {

// Every corner 9999 px: painting caps a corner at half the shorter side, giving a pill or a circle.
zazi::StyleRefinement style_rounded_full(zazi::StyleRefinement style);
// Width the full parent, height `length`.
zazi::StyleRefinement style_when_full_width(zazi::StyleRefinement style, bool flag, geometry::Pixels length);
// Height the full parent, width `length`.
zazi::StyleRefinement style_when_full_height(zazi::StyleRefinement style, bool flag, geometry::Pixels length);
// Content centred along the row, width `length`, height the full parent.
zazi::StyleRefinement style_when_centered_row(zazi::StyleRefinement style, bool flag, geometry::Pixels length);
// Items centred across the column, height `length`, width the full parent.
zazi::StyleRefinement style_when_centered_column(zazi::StyleRefinement style, bool flag, geometry::Pixels length);
// Inset 0 at the top and the left.
zazi::StyleRefinement style_when_pinned_top_left(zazi::StyleRefinement style, bool flag);
// Inset 0 at the bottom and the right.
zazi::StyleRefinement style_when_pinned_bottom_right(zazi::StyleRefinement style, bool flag);

}  // namespace headless
