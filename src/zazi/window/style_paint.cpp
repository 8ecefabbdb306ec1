/*
 * Turns the box part of a style into clips, radii and quads, in logical pixels. The mask and
 * radius functions are pure calculations from style, bounds and rem size; the border and outline
 * painters read the rem size from the window and paint into it. The painters take corner radii as
 * given, so a caller that wants them clamped gets them from style_corner_radii first. A colour
 * that is absent or has zero alpha counts as no colour throughout.
 */
#include "zazi/window/style_paint.h"

#include <bit>
#include <cstdint>

#include "zazi/window/window.h"

namespace zazi {
namespace {

// Only an alpha of exactly zero hides a colour; the faintest non-zero alpha still paints and still
// insets the mask.
bool visible(const std::optional<Hsla>& color) { return color && color->a != 0.0f; }

// Hue, saturation and lightness are kept, so a quad's fill differs from its border in alpha alone.
Hsla transparent(Hsla color) {
  color.a = 0.0f;
  return color;
}

}  // namespace

std::optional<ContentMask> style_overflow_mask(const Style& style, const geometry::Bounds<Pixels>& bounds,
                                               Pixels rem_size) {
  const bool clip_x = style.overflow.x != Overflow::Visible;
  const bool clip_y = style.overflow.y != Overflow::Visible;
  if (!clip_x && !clip_y) return std::nullopt;
  geometry::Edges<Pixels> inset{};
  // An unseen border leaves the inset at zero whatever its widths, so content may reach the outer
  // edge.
  if (visible(style.border_color)) inset = geometry::to_pixels(style.border_widths, rem_size);
  // Far enough that no window reaches it; the window intersects with its current mask anyway.
  const Pixels far(1.0e7f);
  geometry::Bounds<Pixels> mask{{-far, -far}, {far * 2.0f, far * 2.0f}};
  // With x = 10, width 100 and a border of 2 on each side, the mask runs from 12 and is 96 wide.
  if (clip_x) {
    mask.origin.x = bounds.origin.x + inset.left;
    mask.size.width = bounds.size.width - inset.left - inset.right;
  }
  if (clip_y) {
    mask.origin.y = bounds.origin.y + inset.top;
    mask.size.height = bounds.size.height - inset.top - inset.bottom;
  }
  return ContentMask{mask};
}

geometry::Corners<Pixels> style_corner_radii(const Style& style, const geometry::Bounds<Pixels>& bounds,
                                             Pixels rem_size) {
  const Pixels half = geometry::min(bounds.size.width, bounds.size.height) * 0.5f;
  // Square corners, nearly every box: zero, unless half the shorter side is below zero and wins.
  const auto square = [](FixedLength l) {
    // Compares bits because -0.0 == 0.0 is true for floats; only a positive zero in pixels takes
    // the shortcut. A rem length does not, even at zero, since its product with a negative rem
    // size is -0.0.
    return l.tag == geometry::LengthTag::Pixels && std::bit_cast<std::uint32_t>(l.value) == 0;
  };
  const auto& c = style.corner_radii;
  if (square(c.top_left) && square(c.top_right) && square(c.bottom_right) && square(c.bottom_left) &&
      !(half < Pixels(0.0f)))
    return {};
  geometry::Corners<Pixels> radii = geometry::to_pixels(style.corner_radii, rem_size);
  // The clamp only lowers: on a 40 by 20 box half is 10, so 50 becomes 10 and 4 stays. A negative
  // half replaces even a zero radius.
  for (Pixels* r : {&radii.top_left, &radii.top_right, &radii.bottom_right, &radii.bottom_left})
    if (half < *r) *r = half;
  return radii;
}

void style_paint_border(const Style& style, const geometry::Bounds<Pixels>& bounds,
                        const geometry::Corners<Pixels>& corner_radii, Window& window) {
  const auto& w = style.border_widths;
  // Checked first, as the colour is dereferenced further down.
  if (!visible(style.border_color)) return;
  if (w.top.is_zero() && w.right.is_zero() && w.bottom.is_zero() && w.left.is_zero()) return;
  const geometry::Edges<Pixels> widths = geometry::to_pixels(w, window.rem_size());
  const Pixels widest = geometry::max(geometry::max(widths.top, widths.right), geometry::max(widths.bottom, widths.left));
  // The top and bottom bands must be deep enough to hold the rounded corners, while the side bands
  // between them need only the widest border. Widths of 1 with a radius of 8 give bands 8 deep and
  // sides 1 wide.
  const Pixels depth = geometry::max(widest, geometry::largest_corner(corner_radii));

  PaintQuad quad;
  quad.bounds = bounds;
  quad.corner_radii = corner_radii;
  quad.background = background_solid(transparent(*style.border_color));
  quad.border_widths = widths;
  quad.border_color = *style.border_color;
  quad.border_style = style.border_style;

  const Pixels x = bounds.origin.x, y = bounds.origin.y;
  const Pixels width = bounds.size.width, height = bounds.size.height;
  // What is left between the top and bottom bands: height 40 and depth 8 leave 24.
  const Pixels side = height - depth * 2.0f;
  const geometry::Bounds<Pixels> bands[] = {
      {{x, y}, {width, depth}},                             // top
      {{x + width - widest, y + depth}, {widest, side}},    // right
      {{x, y + height - depth}, {width, depth}},            // bottom
      {{x, y + depth}, {widest, side}},                     // left
  };
  // The quad is the same each time and only the mask changes; it applies just for the duration of
  // the callback.
  for (const auto& band : bands)
    window.with_content_mask(ContentMask{band}, [&](Window& inner) { inner.paint_quad(quad); });
}

void style_paint_outline(const Style& style, const geometry::Bounds<Pixels>& bounds,
                         const geometry::Corners<Pixels>& corner_radii, Window& window) {
  // The width is optional too, so its presence is tested before it is dereferenced.
  if (!visible(style.outline_color) || !style.outline_width || style.outline_width->is_zero()) return;
  const Pixels width = style.outline_width->to_pixels(window.rem_size());
  PaintQuad quad;
  quad.bounds = bounds;
  quad.corner_radii = corner_radii;
  quad.background = background_solid(transparent(*style.outline_color));
  quad.border_widths = {width, width, width, width};
  quad.border_color = *style.outline_color;
  quad.border_style = style.border_style;
  window.paint_quad(quad);
}

}  // namespace zazi
