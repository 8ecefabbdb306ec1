/*
 * Finds whole-pixel rectangles that later opaque quads paint over, and cuts shadows down to what
 * stays visible around them. largest_cover_after asks opaque_cover about each quad drawn after a
 * given order; shadow_around splits a shadow around such a rectangle by narrowing content masks,
 * leaving its geometry as it is. Nothing is kept between calls.
 */
#include "zazi/renderer/occlusion.h"

#include <algorithm>
#include <cmath>

namespace zazi {
namespace {

float area(const ClipRect& r) { return is_empty(r) ? 0.0f : (r.right - r.left) * (r.bottom - r.top); }

ScaledBounds bounds_of(const ClipRect& r) {
  return {{ScaledPixels(r.left), ScaledPixels(r.top)}, {ScaledPixels(r.right - r.left), ScaledPixels(r.bottom - r.top)}};
}

}  // namespace

std::optional<ClipRect> opaque_cover(const Quad& quad) {
  // The negated equality refuses a NaN alpha too.
  if (quad.fill.fill_type != FillType::Solid || !(quad.fill.color.a == 1.0f)) return std::nullopt;
  const ScaledEdges& w = quad.border_widths;
  if (w.top.value != 0 || w.right.value != 0 || w.bottom.value != 0 || w.left.value != 0) return std::nullopt;
  const ClipRect box = clip_rect(quad.bounds);
  const ScaledCorners& r = quad.corner_radii;
  const float radius = std::max({r.top_left.value, r.top_right.value, r.bottom_right.value, r.bottom_left.value, 0.0f});
  if (!std::isfinite(radius)) return std::nullopt;
  // Between the corners' arcs the distance to the nearest straight edge decides; keep a pixel from it.
  const float inset = std::min(radius, std::min(box.right - box.left, box.bottom - box.top) * 0.5f) + 1.0f;
  // For a 100x50 box with largest radius 8 the inset is 9: across is 98x32 = 3136 and down is
  // 82x48 = 3936, so down wins. A tie takes across.
  const ClipRect across{box.left + 1.0f, box.top + inset, box.right - 1.0f, box.bottom - inset};
  const ClipRect down{box.left + inset, box.top + 1.0f, box.right - inset, box.bottom - 1.0f};
  const ClipRect mask = clip_rect(quad.content_mask.bounds);
  ClipRect best = intersect(area(across) >= area(down) ? across : down, mask);
  if (!std::isfinite(best.left) || !std::isfinite(best.top) || !std::isfinite(best.right) || !std::isfinite(best.bottom)) {
    return std::nullopt;
  }
  // Rounding inwards keeps partly covered pixels out: 11.5 to 109.5 becomes 12 to 109.
  best = {std::ceil(best.left), std::ceil(best.top), std::floor(best.right), std::floor(best.bottom)};
  if (is_empty(best)) return std::nullopt;
  return best;
}

// The strips do not overlap, since overlapping copies of a translucent shadow would darken it
// twice. A cover that hides the whole reach appends nothing.
void shadow_around(const Shadow& shadow, const ClipRect& cover, std::vector<Shadow>& out) {
  const ClipRect reach = intersect(clip_extent(shadow), clip_rect(shadow.content_mask.bounds));
  const ClipRect hidden = intersect(reach, cover);
  if (is_empty(hidden)) {
    out.push_back(shadow);
    return;
  }
  // Above, below, then left and right of the cover between those two.
  const ClipRect sides[] = {
      {reach.left, reach.top, reach.right, hidden.top},
      {reach.left, hidden.bottom, reach.right, reach.bottom},
      {reach.left, hidden.top, hidden.left, hidden.bottom},
      {hidden.right, hidden.top, reach.right, hidden.bottom},
  };
  for (const ClipRect& side : sides) {
    if (is_empty(side)) continue;
    Shadow piece = shadow;
    piece.content_mask.bounds = bounds_of(side);
    out.push_back(piece);
  }
}

// Quads of the same order as `after` are skipped. Area is measured inside `extent`, yet the whole
// cover is returned; a cover outside it has area 0 and is not chosen, and a tie keeps the earlier
// quad.
std::optional<ClipRect> largest_cover_after(std::span<const Quad> quads, DrawOrder after, const ClipRect& extent) {
  const auto later = std::upper_bound(quads.begin(), quads.end(), after,
                                      [](DrawOrder order, const Quad& q) { return order < q.order; });
  std::optional<ClipRect> best;
  float best_area = 0;
  for (auto it = later; it != quads.end(); ++it) {
    const std::optional<ClipRect> cover = opaque_cover(*it);
    if (!cover) continue;
    const float a = area(intersect(*cover, extent));
    if (a > best_area) {
      best_area = a;
      best = cover;
    }
  }
  return best;
}

}  // namespace zazi
