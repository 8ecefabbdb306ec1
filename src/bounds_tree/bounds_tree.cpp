#include "bounds_tree/bounds_tree.h"

#include <algorithm>

#include "xstd/fatal.h"

namespace bounds_tree {

namespace {

// Half perimeter.
Pixels cost(const Bounds<Pixels>& b) { return b.size.width + b.size.height; }

}  // namespace

std::uint32_t BoundsTree::highest_overlap(std::uint32_t start, const Bounds<Pixels>& rect, std::uint32_t m) {
  // Depth first with an explicit stack: the tree can grow deep where rectangles pile up.
  search_.clear();
  search_.push_back(start);
  while (!search_.empty()) {
    std::uint32_t index = search_.back();
    search_.pop_back();
    const Node& node = nodes_[index];
    if (node.is_leaf) {
      if (geometry::bounds_intersects(rect, node.bounds)) m = std::max(m, node.order);
      continue;
    }
    if (!geometry::bounds_intersects(rect, node.bounds) || m >= node.order) continue;
    // Visit the child with the strictly greater order first, the right one on a tie: pushed last.
    std::uint32_t first = node.right, second = node.left;
    if (nodes_[node.left].order > nodes_[node.right].order) std::swap(first, second);
    search_.push_back(second);
    search_.push_back(first);
  }
  return m;
}

std::uint32_t BoundsTree::insert(const Bounds<Pixels>& rect) {
  if (!root_) {
    nodes_.push_back(Node{true, 1, 0, 0, rect});
    root_ = 0;
    return 1;
  }
  std::uint32_t m = 0;
  std::uint32_t index = *root_;
  while (!nodes_[index].is_leaf) {
    Node& node = nodes_[index];
    node.bounds = geometry::bounds_union(node.bounds, rect);
    stack_.push_back(index);
    std::uint32_t left = node.left, right = node.right;
    Pixels left_cost = cost(geometry::bounds_union(rect, nodes_[left].bounds));
    Pixels right_cost = cost(geometry::bounds_union(rect, nodes_[right].bounds));
    if (left_cost < right_cost) {
      m = highest_overlap(right, rect, m);
      index = left;
    } else {
      m = highest_overlap(left, rect, m);
      index = right;
    }
  }
  const std::uint32_t sibling = index;
  const Node sibling_node = nodes_[sibling];
  if (geometry::bounds_intersects(rect, sibling_node.bounds)) m = std::max(m, sibling_node.order);

  const std::uint32_t order = m + 1;
  const auto leaf = static_cast<std::uint32_t>(nodes_.size());
  nodes_.push_back(Node{true, order, 0, 0, rect});
  const auto inner = static_cast<std::uint32_t>(nodes_.size());
  nodes_.push_back(Node{false, std::max(sibling_node.order, order), sibling, leaf,
                        geometry::bounds_union(sibling_node.bounds, rect)});

  if (stack_.empty()) {
    root_ = inner;
  } else {
    Node& parent = nodes_[stack_.back()];
    if (parent.is_leaf) xstd::fatal("internal error: entered unreachable code");
    if (parent.left == sibling) {
      parent.left = inner;
    } else {
      parent.right = inner;
    }
  }
  while (!stack_.empty()) {
    Node& node = nodes_[stack_.back()];
    stack_.pop_back();
    if (node.order >= order) break;
    node.order = order;
  }
  stack_.clear();
  return order;
}

}  // namespace bounds_tree
