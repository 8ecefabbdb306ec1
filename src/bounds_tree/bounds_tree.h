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

  // Stores the rectangle and returns its draw order (at least 1).
  std::uint32_t insert(const Bounds<Pixels>& rect);

  const std::vector<Node>& nodes() const noexcept { return nodes_; }
  std::optional<std::uint32_t> root() const noexcept { return root_; }

 private:
  std::uint32_t highest_overlap(std::uint32_t start, const Bounds<Pixels>& rect, std::uint32_t m);

  std::optional<std::uint32_t> root_;
  std::vector<Node> nodes_;
  std::vector<std::uint32_t> stack_;   // the descent path, empty between insertions
  std::vector<std::uint32_t> search_;  // scratch of the overlap search
};

inline std::uint32_t bounds_tree_insert(BoundsTree& tree, const Bounds<Pixels>& rect) { return tree.insert(rect); }

}  // namespace bounds_tree
