// The group's bookkeeping: panel records, the resize of one boundary, the end of a drag and the
// sizes the panels report.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "headless/components/resizable/resizable.h"
#include "xlog/log.h"
#include "xstd/fatal.h"
#include "xstd/str.h"

namespace headless {

namespace {

constexpr std::string_view kGroupLike = "headless::components::resizable::resizable_group::resizable_group_like";

float extent(const Bounds<Pixels>& b, Axis axis) {
  return axis == Axis::Horizontal ? b.size.width.value : b.size.height.value;
}

}  // namespace

void ensure_panel_count(ResizableGroup& g, std::size_t count) {
  // Records of panels no longer rendered would still take their length in every resize.
  if (g.panels.size() > count) g.panels.resize(count);
  if (g.sizes.size() > count) g.sizes.resize(count);
  // A boundary needs a panel on both sides, so with 2 panels index 1 ends the drag and index 0
  // stays. Adding 1 to the index, rather than taking it from count, avoids a wrap at count 0.
  if (g.resizing_ix && *g.resizing_ix + 1 >= count) g.resizing_ix.reset();
  // A new record has no size and zero limits until the panel's first report, so the first layout
  // goes by the default size.
  if (g.panels.size() < count) g.panels.resize(count, PanelState{std::nullopt, Pixels(0), Pixels(0), {}});
  if (g.sizes.size() < count) g.sizes.resize(count, kPanelMinSize);
}

bool resize_resizable_group(ResizableGroup& g, std::size_t ix, Pixels requested) {
  const std::size_t n = g.sizes.size();
  // n is tested for 0 first, since n - 1 would wrap. The last panel has no boundary after it.
  if (n == 0 || ix >= n - 1) return false;
  if (g.panels.size() > n) xstd::fatal("resizable group holds more panel states than sizes");
  if (g.panels.size() < n) xstd::fatal("resizable group holds fewer panel states than sizes");
  std::vector<float> old(n);
  for (std::size_t i = 0; i < n; ++i) old[i] = g.sizes[i].value;
  const float wanted = std::floor(requested.value);
  const float group_length = extent(g.group_bounds, g.axis);
  for (std::size_t i = 0; i < n; ++i) g.sizes[i] = Pixels(std::floor(extent(g.panels[i].bounds, g.axis)));
  const float delta = wanted - old[ix];
  if (delta == 0.0f) return false;
  const float min = g.panels[ix].min_size.value;
  const float max = g.panels[ix].max_size.value;
  if (min > max) xstd::fatal("assertion failed: min <= max");
  const float clamped = std::clamp(wanted, min, max);
  std::vector<float> next = old;
  if (delta > 0.0f) {
    // The boundary moves towards the end: the later panels give, down to their minimum.
    float remaining = clamped - old[ix];
    next[ix] = clamped;
    for (std::size_t i = ix + 1; i < n && remaining > 0.0f; ++i) {
      // A panel already below its minimum gives 0, not a negative amount.
      const float take = std::min(remaining, std::max(0.0f, next[i] - g.panels[i].min_size.value));
      next[i] -= take;
      remaining -= take;
    }
    // For {300, 300, 200} in 800 px and a request of 700, the later panels drop to 120 and give
    // 180 + 80. The total is then 940, so panel ix is cut by 140 to 560.
    const float total = std::accumulate(next.begin(), next.end(), 0.0f);
    if (total > group_length) next[ix] = std::max(min, next[ix] - (total - group_length));
  } else {
    // The boundary moves towards the start: only its two panels change, and the one after it
    // takes exactly what the one before gives.
    const float given = std::max(0.0f, old[ix] - clamped);
    // With {400, 300}, a request of 200 and a maximum of 350 on the second panel, 200 is given but
    // there is room for 50, so both end at 350.
    const float room = std::max(0.0f, g.panels[ix + 1].max_size.value - next[ix + 1]);
    const float moved = std::min(given, room);
    next[ix] = old[ix] - moved;
    next[ix + 1] += moved;
  }
  // The clamp can undo a request: a panel at its minimum of 120, asked for 40, stays at 120.
  if (next == old) return false;
  for (std::size_t i = 0; i < n; ++i) {
    // Both copies are written: panels feeds the flex basis of the next render, sizes the start of
    // the next resize.
    g.panels[i].size = Pixels(next[i]);
    g.sizes[i] = Pixels(next[i]);
  }
  return true;
}

void resize_completed(ResizableGroup& g, zazi::Context<ResizableGroup>& cx) {
  const std::optional<std::size_t> ix = std::exchange(g.resizing_ix, std::nullopt);
  // The index is already cleared here, so a second call returns and emits nothing.
  if (!ix || *ix >= g.sizes.size()) return;
  const Pixels size = g.sizes[*ix];
  if (xlog::enabled(xlog::Level::Debug, kGroupLike))
    XLOG_DEBUG(kGroupLike, xstd::str("resize_completed, resizing_ix=", *ix, ", size=", geometry::to_string(size)));
  cx.emit(ResizableGroupEvent{*ix, size});
}

void store_resizable_panel_bounds(ResizableGroup& g, std::size_t ix, Pixels min_size, Pixels max_size,
                                  Bounds<Pixels> bounds, zazi::Context<ResizableGroup>& cx) {
  const Pixels size(extent(bounds, g.axis));
  if (ix >= g.sizes.size()) xstd::fatal(xstd::str("index out of bounds: the len is ", g.sizes.size(), " but the index is ", ix));
  bool changed = !(g.sizes[ix] == size);
  g.sizes[ix] = size;
  if (ix < g.panels.size()) {
    const PanelState now{size, min_size, max_size, bounds};
    // A record not yet reported has no size, so its first report always differs and notifies.
    // Equal reports end the chain of redraws.
    changed = changed || !(g.panels[ix] == now);
    g.panels[ix] = now;
  }
  if (changed) cx.notify();
}

}  // namespace headless
