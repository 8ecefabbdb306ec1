#pragma once
// A frame's draw orders as BoundsTree defines them, in bulk for the common case: most rectangles of
// a frame are small (a glyph, an icon, a cell of a list) and lie beside each other. Those go into a
// grid of square cells, each holding the small rectangles that touch it; the others into the tree.
// Each new rectangle asks both for the highest order it overlaps, so the orders are the tree's.
#include <cstdint>
#include <vector>

#include "bounds_tree/bounds_tree.h"

namespace bounds_tree {

class DrawOrders {
 public:
  // Stores the rectangle and returns its draw order (at least 1).
  std::uint32_t insert(const Bounds<Pixels>& rect);
  // Room for a stack of `height` orders over what the rectangle overlaps: answers the highest order
  // it overlaps (0 when none), and stores it with that plus `height`, so that the next rectangle
  // overlapping it comes above the whole stack.
  std::uint32_t insert_above(const Bounds<Pixels>& rect, std::uint32_t height);
  // Empties both and keeps their storage for the next frame.
  void clear() noexcept;

  // Side of a grid cell, and the largest width and height a rectangle kept in the grid has.
  static constexpr float kCell = 32.0f;

 private:
  // Edges as the tree compares them (total-order keys).
  struct Edges {
    std::int32_t left, top, right, bottom;
  };
  struct Item {
    Edges edges;
    std::uint32_t order;
  };
  struct Cell {
    std::int32_t x = 0, y = 0;
    std::uint32_t highest = 0;
    std::vector<Item> items;
  };
  // Cell coordinates of a rectangle's closed extent: every rectangle that overlaps it touches one of
  // them too.
  struct Span {
    std::int32_t x0, y0, x1, y1;
  };

  static bool small(const Bounds<Pixels>& rect);
  static Span span_of(const Bounds<Pixels>& rect);
  static std::uint64_t key(std::int32_t x, std::int32_t y) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) | static_cast<std::uint32_t>(y);
  }
  static std::uint32_t highest_in(const Cell& cell, const Edges& edges, std::uint32_t m);
  // The highest order of the grid's rectangles that overlap `rect`, at least `m`.
  std::uint32_t grid_highest(const Bounds<Pixels>& rect, const Edges& edges, std::uint32_t m) const;

  // Cell coordinates to a place in cells_: open addressing over a power-of-two table, a slot in use
  // when it carries the frame's stamp, so that a new frame empties it without touching it.
  struct IndexSlot {
    std::uint64_t key = 0;
    std::uint32_t cell = 0;
    std::uint32_t stamp = 0;
  };
  // The slot holding `key`, or the free one where it goes.
  IndexSlot& index_slot(std::uint64_t key);
  const IndexSlot* find_cell(std::uint64_t key) const;
  void grow_index();

  BoundsTree tree_;
  std::vector<IndexSlot> index_;
  std::uint32_t stamp_ = 1;
  std::vector<Cell> cells_;  // [0, used_) in use; the rest keep their storage
  std::size_t used_ = 0;
  std::uint32_t grid_highest_order_ = 0;
  Span occupied_{0, 0, -1, -1};  // the cells in use lie within
};

}  // namespace bounds_tree
