#include "zazi/renderer/clip_runs.h"

#include <algorithm>
#include <cmath>

namespace zazi {
namespace {

// An empty `inner` lies in anything; a NaN edge in neither.
bool contains(const ClipRect& outer, const ClipRect& inner) {
  if (is_empty(inner)) return true;
  return outer.left <= inner.left && outer.top <= inner.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}

// Clipping to `by` leaves what clipping to the item's own mask leaves: the visible part lies in it
// and nothing it keeps lies outside the mask (both within the target).
bool clips_alike(const ClipItem& item, const ClipRect& by, const ClipRect& target) {
  const ClipRect drawn = intersect(item.extent, target);
  if (is_empty(drawn)) return true;
  return contains(by, intersect(drawn, item.mask)) && contains(item.mask, intersect(drawn, by));
}

bool whole(float v) { return std::isfinite(v) && std::floor(v) == v; }

// The item's mask within the target, when a scissor covers exactly its pixels: pixel centres lie
// half-way between whole edges, so none sits on such an edge.
bool scissor_of(const ClipItem& item, const ClipRect& target, ClipRect& out) {
  ClipRect s = intersect(item.mask, target);
  if (!whole(s.left) || !whole(s.top) || !whole(s.right) || !whole(s.bottom)) return false;
  s.right = std::max(s.right, s.left);
  s.bottom = std::max(s.bottom, s.top);
  out = s;
  return true;
}

}  // namespace

ClipRect clip_extent(const Underline& underline) { return clip_rect(underline.bounds); }
ClipRect clip_extent(const PolychromeSprite& sprite) { return clip_rect(sprite.bounds); }

ClipRect clip_extent(const Shadow& shadow) {
  if (shadow.inset == 1) return clip_rect(shadow.element_bounds);
  // Three sigmas of blur around the shadow, with a pixel to spare for the shader's rounding.
  const float reach = 3.0f * shadow.blur_radius * 0.5f + 1.0f;
  const ClipRect r = clip_rect(shadow.bounds);
  return {r.left - reach, r.top - reach, r.right + reach, r.bottom + reach};
}

void clip_runs(std::span<const ClipItem> items, int width, int height, std::vector<ClipRun>& out) {
  out.clear();
  const ClipRect target{0, 0, static_cast<float>(width), static_cast<float>(height)};
  ClipRect scissor;  // the last run's, while it is scissored
  auto scissor_to = [&](ClipRun& run, const ClipRect& s) {
    run.mode = ClipMode::Scissored;
    scissor = s;
    run.x = static_cast<int>(s.left);
    run.width = static_cast<int>(s.right - s.left);
    run.height = static_cast<int>(s.bottom - s.top);
    run.y = height - static_cast<int>(s.bottom);  // the target's rows run bottom-up
  };
  auto open = [&](std::size_t i) {
    ClipRun& run = out.emplace_back(ClipRun{i, i + 1, ClipMode::Uncut});
    if (clips_alike(items[i], target, target)) return;
    if (ClipRect s; scissor_of(items[i], target, s)) scissor_to(run, s);
    else run.mode = ClipMode::ClipPlanes;
  };
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (out.empty()) {
      open(i);
      continue;
    }
    ClipRun& run = out.back();
    bool joins = false;
    switch (run.mode) {
      case ClipMode::Uncut:
        joins = clips_alike(items[i], target, target);
        if (ClipRect s; !joins && scissor_of(items[i], target, s)) {
          // A run of uncut rectangles takes the first cut one's scissor when all of it lies within.
          const auto first = items.begin() + static_cast<std::ptrdiff_t>(run.begin);
          const auto last = items.begin() + static_cast<std::ptrdiff_t>(i);
          joins = std::all_of(first, last, [&](const ClipItem& item) { return clips_alike(item, s, target); });
          if (joins) scissor_to(run, s);
        }
        break;
      case ClipMode::Scissored: joins = clips_alike(items[i], scissor, target); break;
      // The planes cost every rectangle of their draw: an uncut one starts a run of its own.
      case ClipMode::ClipPlanes: joins = !clips_alike(items[i], target, target); break;
    }
    if (joins) run.end = i + 1;
    else open(i);
  }
  if (out.size() < 2) return;
  // Each draw costs the software driver about as much as sixty uncut rectangles, and a rectangle of a
  // draw with planes about five: many short runs lose to one draw with planes.
  constexpr std::size_t kDraw = 60, kWithPlanes = 5;
  std::size_t runs_cost = 0;
  for (const ClipRun& run : out) runs_cost += kDraw + (run.end - run.begin) * (run.mode == ClipMode::ClipPlanes ? kWithPlanes : 1);
  if (kDraw + items.size() * kWithPlanes < runs_cost) {
    out.clear();
    out.push_back(ClipRun{0, items.size(), ClipMode::ClipPlanes});
  }
}

}  // namespace zazi
