#pragma once
// The parts of a style's box that the window paints for every element: the content mask its
// overflow makes, and its border and outline. Background and shadows are the element's own
// first layers; border and outline come after the content, so they lie above it.
#include <optional>

#include "zazi/scene/primitives.h"
#include "zazi/style/style.h"

namespace zazi {

class Window;

// None when both axes are visible. A clipped axis is clipped at the inner edge of a visible border
// (content never paints over the border); a visible axis is left unclipped. Logical pixels, like
// the window's content-mask stack.
std::optional<ContentMask> style_overflow_mask(const Style& style, const geometry::Bounds<Pixels>& bounds,
                                               Pixels rem_size);

// Corner radii at the rem size, each clamped to half the shorter side of the bounds.
geometry::Corners<Pixels> style_corner_radii(const Style& style, const geometry::Bounds<Pixels>& bounds,
                                             Pixels rem_size);

// One border quad painted four times, each clipped to one side band (top, right, bottom, left) as
// deep as the widest border or the largest radius, so a dashed border's pattern starts at each
// side. Nothing for an absent or transparent colour or zero widths.
void style_paint_border(const Style& style, const geometry::Bounds<Pixels>& bounds,
                        const geometry::Corners<Pixels>& corner_radii, Window& window);

// One quad inside the bounds, every side the outline width; the offset plays no part here.
void style_paint_outline(const Style& style, const geometry::Bounds<Pixels>& bounds,
                         const geometry::Corners<Pixels>& corner_radii, Window& window);

}  // namespace zazi
