#include "bounds_tree/draw_orders.h"

#include <algorithm>
#include <bit>
#include <cmath>


namespace bounds_tree {

namespace {

using geometry::total_order_key;

bool overlaps(std::int32_t l0, std::int32_t t0, std::int32_t r0, std::int32_t b0, std::int32_t l1, std::int32_t t1,
              std::int32_t r1, std::int32_t b1) {
  return l0 < r1 && r0 > l1 && t0 < b1 && b0 > t1;
}

// Beyond this the cells' coordinates would lose whole cells to rounding.
constexpr float kGridReach = 1e7f;

bool finite_within_reach(const Bounds<Pixels>& rect) {
  for (float v : {rect.origin.x.value, rect.origin.y.value, rect.right().value, rect.bottom().value}) {
    if (!(std::fabs(v) < kGridReach)) return false;
  }
  return true;
}

}  // namespace

namespace {
std::size_t slot_of(std::uint64_t key, std::size_t size) {
  // Fibonacci hashing: neighbouring cells land far apart.
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - std::countr_zero(size)));
}
}  // namespace

DrawOrders::IndexSlot& DrawOrders::index_slot(std::uint64_t key) {
  const std::size_t mask = index_.size() - 1;
  for (std::size_t i = slot_of(key, index_.size());; i = (i + 1) & mask) {
    IndexSlot& slot = index_[i];
    if (slot.stamp != stamp_ || slot.key == key) return slot;
  }
}

const DrawOrders::IndexSlot* DrawOrders::find_cell(std::uint64_t key) const {
  if (index_.empty()) return nullptr;
  const std::size_t mask = index_.size() - 1;
  for (std::size_t i = slot_of(key, index_.size());; i = (i + 1) & mask) {
    const IndexSlot& slot = index_[i];
    if (slot.stamp != stamp_) return nullptr;
    if (slot.key == key) return &slot;
  }
}

void DrawOrders::grow_index() {
  index_.assign(std::max<std::size_t>(64, index_.size() * 2), IndexSlot{});
  stamp_ = 1;
  for (std::size_t i = 0; i < used_; ++i) {
    const std::uint64_t k = key(cells_[i].x, cells_[i].y);
    index_slot(k) = {k, static_cast<std::uint32_t>(i), stamp_};
  }
}

bool DrawOrders::small(const Bounds<Pixels>& rect) {
  const float w = rect.size.width.value, h = rect.size.height.value;
  return w >= 0 && h >= 0 && w <= kCell && h <= kCell && finite_within_reach(rect);
}

namespace {
// The cell of a coordinate within the grid's reach, where the quotient fits an int32: truncating and
// stepping down below zero is its floor, without a call to floor().
inline std::int32_t cell_of(float v) {
  const float q = v / DrawOrders::kCell;
  const auto t = static_cast<std::int32_t>(q);
  return q < static_cast<float>(t) ? t - 1 : t;
}
}  // namespace

DrawOrders::Span DrawOrders::span_of(const Bounds<Pixels>& rect) {
  // A rectangle of negative extent overlaps what spans it from one edge to the other.
  const float x = rect.origin.x.value, y = rect.origin.y.value, r = rect.right().value, b = rect.bottom().value;
  return {cell_of(std::min(x, r)), cell_of(std::min(y, b)), cell_of(std::max(x, r)), cell_of(std::max(y, b))};
}

std::uint32_t DrawOrders::highest_in(const Cell& cell, const Edges& e, std::uint32_t m) {
  if (cell.highest <= m) return m;
  for (const Item& item : cell.items) {
    if (item.order > m && overlaps(e.left, e.top, e.right, e.bottom, item.edges.left, item.edges.top, item.edges.right,
                                   item.edges.bottom)) {
      m = item.order;
    }
  }
  return m;
}

std::uint32_t DrawOrders::grid_highest(const Bounds<Pixels>& rect, const Edges& edges, std::uint32_t m) const {
  if (used_ == 0 || grid_highest_order_ <= m) return m;
  if (!finite_within_reach(rect)) {
    for (std::size_t i = 0; i < used_; ++i) m = highest_in(cells_[i], edges, m);
    return m;
  }
  Span s = span_of(rect);
  s = {std::max(s.x0, occupied_.x0), std::max(s.y0, occupied_.y0), std::min(s.x1, occupied_.x1),
       std::min(s.y1, occupied_.y1)};
  if (s.x0 > s.x1 || s.y0 > s.y1) return m;
  // A cell that lies inside the rectangle's open area holds only rectangles that overlap it.
  auto inside = [&](std::int32_t x, std::int32_t y) {
    return rect.origin.x.value < static_cast<float>(x) * kCell && static_cast<float>(x + 1) * kCell < rect.right().value &&
           rect.origin.y.value < static_cast<float>(y) * kCell && static_cast<float>(y + 1) * kCell < rect.bottom().value;
  };
  auto visit = [&](const Cell& cell) {
    if (cell.highest <= m) return;
    m = inside(cell.x, cell.y) ? cell.highest : highest_in(cell, edges, m);
  };
  const std::uint64_t area = static_cast<std::uint64_t>(s.x1 - s.x0 + 1) * static_cast<std::uint64_t>(s.y1 - s.y0 + 1);
  if (area > used_) {
    // A large rectangle over a sparse grid: the cells in use are fewer than those it covers.
    for (std::size_t i = 0; i < used_; ++i) {
      const Cell& cell = cells_[i];
      if (cell.x >= s.x0 && cell.x <= s.x1 && cell.y >= s.y0 && cell.y <= s.y1) visit(cell);
    }
    return m;
  }
  for (std::int32_t y = s.y0; y <= s.y1; ++y) {
    for (std::int32_t x = s.x0; x <= s.x1; ++x) {
      if (const IndexSlot* slot = find_cell(key(x, y))) visit(cells_[slot->cell]);
    }
  }
  return m;
}

std::uint32_t DrawOrders::insert(const Bounds<Pixels>& rect) {
  const Edges edges{total_order_key(rect.origin.x.value), total_order_key(rect.origin.y.value),
                    total_order_key(rect.right().value), total_order_key(rect.bottom().value)};
  if (!small(rect)) return tree_.insert(rect, grid_highest(rect, edges, 0));
  // One pass over the cells the rectangle touches finds them (making the missing ones) and reads
  // their highest overlap; no cell lies inside a rectangle this small, and its cells are the only
  // ones holding what it overlaps. A side of at most one cell mostly spans two, and never more.
  // A small rectangle's extent is not negative: its right and bottom edges are its far ones.
  const Span s{cell_of(rect.origin.x.value), cell_of(rect.origin.y.value), cell_of(rect.right().value),
               cell_of(rect.bottom().value)};
  std::uint32_t touched[4];
  std::size_t touched_count = 0;
  std::uint32_t highest = tree_.root() ? tree_.highest_overlap(rect) : 0;
  for (std::int32_t y = s.y0; y <= s.y1; ++y) {
    for (std::int32_t x = s.x0; x <= s.x1; ++x) {
      // At most half the slots in use, so a probe ends soon; the index grows no sooner than that
      // needs (a whole frame's scene, index included, is copied when a cached view replays it).
      if ((used_ + 1) * 2 > index_.size()) grow_index();
      const std::uint64_t k = key(x, y);
      IndexSlot& slot = index_slot(k);
      const bool added = slot.stamp != stamp_;
      if (added) {
        slot = {k, static_cast<std::uint32_t>(used_), stamp_};
        if (used_ == cells_.size()) cells_.emplace_back();
        Cell& cell = cells_[used_++];
        cell.x = x;
        cell.y = y;
        cell.highest = 0;
        cell.items.clear();
        if (used_ == 1) {
          occupied_ = {x, y, x, y};
        } else {
          occupied_ = {std::min(occupied_.x0, x), std::min(occupied_.y0, y), std::max(occupied_.x1, x),
                       std::max(occupied_.y1, y)};
        }
      } else {
        highest = highest_in(cells_[slot.cell], edges, highest);
      }
      touched[touched_count++] = slot.cell;
    }
  }
  const std::uint32_t order = highest + 1;
  for (std::size_t t = 0; t < touched_count; ++t) {
    Cell& cell = cells_[touched[t]];
    cell.items.push_back({edges, order});
    cell.highest = std::max(cell.highest, order);
  }
  grid_highest_order_ = std::max(grid_highest_order_, order);
  return order;
}

std::uint32_t DrawOrders::insert_above(const Bounds<Pixels>& rect, std::uint32_t height) {
  const Edges edges{total_order_key(rect.origin.x.value), total_order_key(rect.origin.y.value),
                    total_order_key(rect.right().value), total_order_key(rect.bottom().value)};
  std::uint32_t highest = grid_highest(rect, edges, 0);
  if (tree_.root()) highest = std::max(highest, tree_.highest_overlap(rect));
  // Kept in the tree whatever its size: the grid holds single orders of small rectangles.
  if (height > 0) tree_.insert(rect, highest + height - 1);
  return highest;
}

void DrawOrders::clear() noexcept {
  tree_.clear();
  // A new stamp empties the index; once the stamps wrap, the old ones must go first.
  if (++stamp_ == 0) {
    std::fill(index_.begin(), index_.end(), IndexSlot{});
    stamp_ = 1;
  }
  used_ = 0;
  grid_highest_order_ = 0;
  occupied_ = {0, 0, -1, -1};
}

}  // namespace bounds_tree
