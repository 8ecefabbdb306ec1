#pragma once
// Draw orders for the rectangles painted into a frame: each new rectangle gets one more than the
// highest order among the stored rectangles it overlaps, or 1 when it overlaps none. A bounding-volume
// tree with two children per inner node, each knowing its union and the highest order below it.
#include <cstdint>
#include <optional>
#include <vector>

#include "geometry/geometry.h"

namespace bounds_tree {

using geometry::Bounds;
using geometry::Pixels;

class BoundsTree {
 public:
  struct Node {
    bool is_leaf = true;
    // A leaf's order, or an inner node's highest order below it.
    std::uint32_t order = 0;
    std::uint32_t left = 0;
    std::uint32_t right = 0;
    Bounds<Pixels> bounds;
  };

  // Stores the rectangle and returns its draw order (at least 1): one more than the highest order
  // of the stored rectangles it overlaps and than `at_least` (rectangles kept elsewhere).
  std::uint32_t insert(const Bounds<Pixels>& rect, std::uint32_t at_least = 0);
  // The highest order among the stored rectangles that overlap it; 0 when none does.
  std::uint32_t highest_overlap(const Bounds<Pixels>& rect) const;

  // Empties the tree and keeps its storage for the next frame.
  void clear() noexcept;

  const std::vector<Node>& nodes() const;
  std::optional<std::uint32_t> root() const noexcept { return root_; }

 private:
  // Edges as total-order keys (integers that compare as the edges' total order does), so the
  // search compares integers, and an inner node's edges are exactly the extremes of its leaves'
  // edges: no rounding of a union can hide a leaf from the search.
  struct Edges {
    std::int32_t left, top, right, bottom;
  };
  static Edges edges_of(const Bounds<Pixels>& rect);
  // The working form of a node; `nodes_` is brought up to date from it only when read.
  struct Hot {
    Edges edges;
    std::uint32_t order;
    std::uint32_t left;
    std::uint32_t right;
    std::uint32_t height;  // 0 for a leaf
  };

  static bool overlaps(const Edges& a, const Edges& b) {
    return a.left < b.right && a.right > b.left && a.top < b.bottom && a.bottom > b.top;
  }
  std::uint32_t highest_overlap(std::uint32_t start, const Edges& rect, std::uint32_t m) const;
  void set_children(std::uint32_t index, std::uint32_t left, std::uint32_t right);
  void refit(std::uint32_t index);
  std::uint32_t balance(std::uint32_t index);

  std::optional<std::uint32_t> root_;
  std::vector<Hot> hot_;
  // Leaves hold their rectangle as given; inner nodes are filled in by nodes().
  mutable std::vector<Node> nodes_;
  mutable bool nodes_stale_ = false;
  std::vector<std::uint32_t> stack_;           // the descent path, empty between insertions
  mutable std::vector<std::uint32_t> search_;  // scratch of the overlap search
};

inline std::uint32_t bounds_tree_insert(BoundsTree& tree, const Bounds<Pixels>& rect) { return tree.insert(rect); }

}  // namespace bounds_tree
