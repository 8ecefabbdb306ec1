#include "bounds_tree/bounds_tree.h"

#include <algorithm>
#include <bit>

#include "xstd/fatal.h"

namespace bounds_tree {

namespace {

using geometry::total_order_key;

// The key transform keeps the sign bit, so applying it again gives the float back.
Pixels from_key(std::int32_t key) { return Pixels(std::bit_cast<float>(total_order_key(std::bit_cast<float>(key)))); }

}  // namespace

void BoundsTree::clear() noexcept {
  root_.reset();
  hot_.clear();
  nodes_.clear();
  nodes_stale_ = false;
  stack_.clear();
}

const std::vector<BoundsTree::Node>& BoundsTree::nodes() const {
  if (nodes_stale_) {
    for (std::size_t i = 0; i < hot_.size(); ++i) {
      const Hot& hot = hot_[i];
      if (hot.height == 0) continue;
      const Pixels x = from_key(hot.edges.left), y = from_key(hot.edges.top);
      nodes_[i] = Node{false, hot.order, hot.left, hot.right,
                       {{x, y}, {from_key(hot.edges.right) - x, from_key(hot.edges.bottom) - y}}};
    }
    nodes_stale_ = false;
  }
  return nodes_;
}

std::uint32_t BoundsTree::highest_overlap(std::uint32_t start, const Edges& rect, std::uint32_t m) const {
  // Most subtrees beside the descent miss the rectangle or cannot raise the maximum: settle those
  // without the stack.
  {
    const Hot& node = hot_[start];
    if (m >= node.order || !overlaps(rect, node.edges)) return m;
    if (node.height == 0) return node.order;
  }
  // Depth first with an explicit stack, the child with the higher order first (the right one on a
  // tie), so that once the highest reachable order is found everything left is pruned.
  search_.clear();
  search_.push_back(start);
  while (!search_.empty()) {
    const Hot& node = hot_[search_.back()];
    search_.pop_back();
    if (m >= node.order || !overlaps(rect, node.edges)) continue;
    if (node.height == 0) {
      m = node.order;
      continue;
    }
    std::uint32_t first = node.right, second = node.left;
    if (hot_[node.left].order > hot_[node.right].order) std::swap(first, second);
    search_.push_back(second);
    search_.push_back(first);
  }
  return m;
}

void BoundsTree::set_children(std::uint32_t index, std::uint32_t left, std::uint32_t right) {
  hot_[index].left = left;
  hot_[index].right = right;
}

void BoundsTree::refit(std::uint32_t index) {
  Hot& node = hot_[index];
  const Hot& l = hot_[node.left];
  const Hot& r = hot_[node.right];
  node.edges = {std::min(l.edges.left, r.edges.left), std::min(l.edges.top, r.edges.top),
                std::max(l.edges.right, r.edges.right), std::max(l.edges.bottom, r.edges.bottom)};
  node.order = std::max(l.order, r.order);
  node.height = 1 + std::max(l.height, r.height);
}

// One rotation that lifts the taller grandchild pair when the children's heights differ by more
// than kLeanLimit. Which leaves share a subtree never changes an answer, only how much the search
// visits; without this, rectangles painted in reading order grow one long chain. Each rotation also
// mixes rectangles the descent had grouped by place, so a tight limit costs heavily overlapping
// scenes more than it saves (at 1, 10,000 scattered overlapping rectangles took three times as long
// as at 5; a grid only a tenth less). Returns the index now in `index`'s place.
std::uint32_t BoundsTree::balance(std::uint32_t a) {
  constexpr std::int64_t kLeanLimit = 5;
  if (hot_[a].height < 2) return a;
  const std::uint32_t b = hot_[a].left, c = hot_[a].right;
  const auto height = [&](std::uint32_t i) { return static_cast<std::int64_t>(hot_[i].height); };
  const std::int64_t lean = height(c) - height(b);
  if (lean > kLeanLimit) {
    const std::uint32_t f = hot_[c].left, g = hot_[c].right;
    if (height(f) > height(g)) {
      set_children(c, a, f);
      set_children(a, b, g);
    } else {
      set_children(c, a, g);
      set_children(a, b, f);
    }
    refit(a);
    refit(c);
    return c;
  }
  if (lean < -kLeanLimit) {
    const std::uint32_t d = hot_[b].left, e = hot_[b].right;
    if (height(d) > height(e)) {
      set_children(b, a, d);
      set_children(a, e, c);
    } else {
      set_children(b, a, e);
      set_children(a, d, c);
    }
    refit(a);
    refit(b);
    return b;
  }
  return a;
}

BoundsTree::Edges BoundsTree::edges_of(const Bounds<Pixels>& rect) {
  return {total_order_key(rect.origin.x.value), total_order_key(rect.origin.y.value), total_order_key(rect.right().value),
          total_order_key(rect.bottom().value)};
}

std::uint32_t BoundsTree::highest_overlap(const Bounds<Pixels>& rect) const {
  return root_ ? highest_overlap(*root_, edges_of(rect), 0) : 0;
}

std::uint32_t BoundsTree::insert(const Bounds<Pixels>& rect, std::uint32_t at_least) {
  const Edges edges = edges_of(rect);
  if (!root_) {
    hot_.push_back(Hot{edges, at_least + 1, 0, 0, 0});
    nodes_.push_back(Node{true, at_least + 1, 0, 0, rect});
    root_ = 0;
    return at_least + 1;
  }
  // The place: the leaf reached by always taking the child whose union with the rectangle has the
  // smaller half perimeter (the right one on a tie). Every stored rectangle lies beside that path
  // or is the leaf at its end, so searching the other child at each step finds the order.
  const auto cost = [&](const Hot& node) {
    const Pixels x = from_key(std::min(edges.left, node.edges.left));
    const Pixels y = from_key(std::min(edges.top, node.edges.top));
    const Pixels r = from_key(std::max(edges.right, node.edges.right));
    const Pixels b = from_key(std::max(edges.bottom, node.edges.bottom));
    return (r - x) + (b - y);
  };
  std::uint32_t m = at_least;
  std::uint32_t index = *root_;
  while (hot_[index].height != 0) {
    stack_.push_back(index);
    const std::uint32_t left = hot_[index].left, right = hot_[index].right;
    if (cost(hot_[left]) < cost(hot_[right])) {
      m = highest_overlap(right, edges, m);
      index = left;
    } else {
      m = highest_overlap(left, edges, m);
      index = right;
    }
  }
  const std::uint32_t sibling = index;
  const std::uint32_t order = highest_overlap(sibling, edges, m) + 1;
  const auto leaf = static_cast<std::uint32_t>(hot_.size());
  hot_.push_back(Hot{edges, order, 0, 0, 0});
  nodes_.push_back(Node{true, order, 0, 0, rect});
  const auto inner = static_cast<std::uint32_t>(hot_.size());
  hot_.push_back(Hot{{}, 0, sibling, leaf, 0});
  nodes_.push_back(Node{false, 0, sibling, leaf, {}});
  refit(inner);
  nodes_stale_ = true;

  // Put the pair in the sibling's place, then refit and balance the path from the bottom up; a
  // rotation hands its parent a new child.
  auto replace_child = [&](std::size_t depth, std::uint32_t old_child, std::uint32_t new_child) {
    if (depth == 0) {
      root_ = new_child;
      return;
    }
    Hot& parent = hot_[stack_[depth - 1]];
    if (parent.height == 0) xstd::fatal("internal error: entered unreachable code");
    if (parent.left == old_child) {
      parent.left = new_child;
    } else {
      parent.right = new_child;
    }
  };
  replace_child(stack_.size(), sibling, inner);
  for (std::size_t depth = stack_.size(); depth-- > 0;) {
    const std::uint32_t node = stack_[depth];
    const Hot before = hot_[node];
    refit(node);
    const Hot& after = hot_[node];
    // A node that came out the same leaves everything above it as it was, and the child that grew
    // was its shorter one, so it leans less than before.
    if (after.height == before.height && after.order == before.order && after.edges.left == before.edges.left &&
        after.edges.top == before.edges.top && after.edges.right == before.edges.right &&
        after.edges.bottom == before.edges.bottom) {
      break;
    }
    const std::uint32_t top = balance(node);
    if (top != node) replace_child(depth, node, top);
  }
  stack_.clear();
  return order;
}

}  // namespace bounds_tree
