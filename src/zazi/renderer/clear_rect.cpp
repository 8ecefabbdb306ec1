#include "zazi/renderer/clear_rect.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace zazi {
namespace {

bool whole(float v) { return std::isfinite(v) && std::floor(v) == v; }

}  // namespace

std::array<float, 3> hsla_to_rgb(const Hsla& c) {
  // The same steps as the shader's, so the cleared pixels round to the drawn ones.
  const float h = c.h * 6.0f;
  const float chroma = (1.0f - std::abs(2.0f * c.l - 1.0f)) * c.s;
  const float mod2 = h - 2.0f * std::floor(h / 2.0f);
  const float x = chroma * (1.0f - std::abs(mod2 - 1.0f));
  const float m = c.l - chroma / 2.0f;
  std::array<float, 3> rgb;
  if (h < 1.0f) rgb = {chroma, x, 0.0f};
  else if (h < 2.0f) rgb = {x, chroma, 0.0f};
  else if (h < 3.0f) rgb = {0.0f, chroma, x};
  else if (h < 4.0f) rgb = {0.0f, x, chroma};
  else if (h < 5.0f) rgb = {x, 0.0f, chroma};
  else rgb = {chroma, 0.0f, x};
  for (float& v : rgb) v += m;
  return rgb;
}

std::optional<ClearRect> clear_rect_of(const Quad& quad, int width, int height) {
  if (quad.fill.fill_type != FillType::Solid || !(quad.fill.color.a == 1.0f)) return std::nullopt;
  // Where the mask cuts the quad, the quad's own edge lies beyond it and its edge pixels are
  // fully covered; only the visible rectangle has to sit on whole pixels.
  const ScaledBounds visible = bounds_intersect(quad.bounds, quad.content_mask.bounds);
  const float left = visible.origin.x.value, top = visible.origin.y.value;
  const float right = left + visible.size.width.value, bottom = top + visible.size.height.value;
  const float x0 = std::max(left, 0.0f), y0 = std::max(top, 0.0f);
  const float x1 = std::min(right, static_cast<float>(width)), y1 = std::min(bottom, static_cast<float>(height));
  // The size first: most quads of a frame are small boxes, and it is the cheaper test; the whole
  // pixels, border and corners are asked of large ones only.
  if (!(x1 > x0) || !(y1 > y0) || (x1 - x0) * (y1 - y0) < kMinClearArea) return std::nullopt;
  if (!whole(left) || !whole(top) || !whole(right) || !whole(bottom)) return std::nullopt;
  const ScaledEdges& w = quad.border_widths;
  if (w.top.value > 0 || w.right.value > 0 || w.bottom.value > 0 || w.left.value > 0) return std::nullopt;
  const ScaledCorners& r = quad.corner_radii;
  if (r.top_left.value > 0 || r.top_right.value > 0 || r.bottom_right.value > 0 || r.bottom_left.value > 0)
    return std::nullopt;
  ClearRect out;
  out.x = static_cast<int>(x0);
  out.width = static_cast<int>(x1 - x0);
  out.height = static_cast<int>(y1 - y0);
  out.y = height - static_cast<int>(y1);  // the target's rows run bottom-up
  out.rgb = hsla_to_rgb(quad.fill.color);
  return out;
}

bool clears_cover(std::span<const ClearRect> clears, int width, int height) {
  if (width <= 0 || height <= 0) return true;
  std::vector<int> rows = {0, height};
  for (const ClearRect& c : clears) {
    rows.push_back(std::clamp(c.y, 0, height));
    rows.push_back(std::clamp(c.y + c.height, 0, height));
  }
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  std::vector<std::pair<int, int>> spans;
  // Band by band between the rows where a clear starts or ends, the clears across it must span the width.
  for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
    spans.clear();
    for (const ClearRect& c : clears) {
      if (c.y <= rows[i] && c.y + c.height >= rows[i + 1] && c.width > 0) spans.emplace_back(c.x, c.x + c.width);
    }
    std::sort(spans.begin(), spans.end());
    int reached = 0;
    for (const auto& [from, to] : spans) {
      if (from > reached) break;
      reached = std::max(reached, to);
    }
    if (reached < width) return false;
  }
  return true;
}

}  // namespace zazi
