#include "bounds_tree/bounds_tree.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <vector>

namespace bounds_tree {
namespace {

using geometry::px;

Bounds<Pixels> rect(float x, float y, float w, float h) { return {{px(x), px(y)}, {px(w), px(h)}}; }

std::vector<std::uint32_t> insert_all(BoundsTree& tree, const std::vector<Bounds<Pixels>>& rects) {
  std::vector<std::uint32_t> orders;
  for (const auto& r : rects) orders.push_back(tree.insert(r));
  return orders;
}

TEST(BoundsTree, Orders) {
  struct Case {
    const char* name;
    std::vector<Bounds<Pixels>> rects;
    std::vector<std::uint32_t> want;
  };
  const std::vector<Case> cases = {
      {"first gets 1", {rect(0, 0, 10, 10)}, {1}},
      {"identical pile up", {rect(0, 0, 10, 10), rect(0, 0, 10, 10), rect(0, 0, 10, 10)}, {1, 2, 3}},
      {"shared edge does not overlap", {rect(0, 0, 10, 10), rect(10, 0, 10, 10)}, {1, 1}},
      {"shared bottom edge", {rect(0, 0, 10, 10), rect(0, 10, 10, 10)}, {1, 1}},
      {"corner touch", {rect(0, 0, 10, 10), rect(10, 10, 10, 10)}, {1, 1}},
      {"overlap by a sliver", {rect(0, 0, 10, 10), rect(9.99f, 0, 10, 10)}, {1, 2}},
      {"overlaps orders 5 and 2 gets 6",
       {rect(0, 0, 10, 10), rect(0, 0, 10, 10), rect(0, 0, 10, 10), rect(0, 0, 10, 10), rect(0, 0, 10, 10),
        rect(100, 0, 10, 10), rect(100, 0, 10, 10), rect(5, 0, 100, 5)},
       {1, 2, 3, 4, 5, 1, 2, 6}},
      {"far away after high orders gets 1",
       {rect(0, 0, 10, 10), rect(0, 0, 10, 10), rect(0, 0, 10, 10), rect(500, 500, 1, 1)},
       {1, 2, 3, 1}},
      // Overlap is strict per edge, so degenerate rectangles strictly inside another still overlap it.
      {"empty rectangle inside another", {rect(0, 0, 10, 10), rect(5, 5, 0, 0)}, {1, 2}},
      {"zero width strictly inside in x", {rect(0, 0, 10, 10), rect(5, 0, 0, 10)}, {1, 2}},
      {"zero width on the edge", {rect(0, 0, 10, 10), rect(10, 0, 0, 10)}, {1, 1}},
      {"negative extent", {rect(0, 0, 10, 10), rect(5, 5, -3, -3)}, {1, 2}},
  };
  for (const Case& c : cases) {
    BoundsTree tree;
    EXPECT_EQ(insert_all(tree, c.rects), c.want) << c.name;
    EXPECT_EQ(tree.nodes().size(), 2 * c.rects.size() - 1) << c.name;
  }
}

TEST(BoundsTree, NanExtentsStillGetAnOrder) {
  float nan = std::numeric_limits<float>::quiet_NaN();
  BoundsTree tree;
  EXPECT_EQ(tree.insert(rect(0, 0, 10, 10)), 1u);
  EXPECT_GE(tree.insert(rect(nan, 0, 10, nan)), 1u);
  EXPECT_GE(tree.insert(rect(0, 0, 10, 10)), 2u);
}

// The invariants of every inner node: two children, a union that contains both, and the highest
// order below it.
void check_invariants(const BoundsTree& tree) {
  const auto& nodes = tree.nodes();
  for (const auto& node : nodes) {
    if (node.is_leaf) {
      EXPECT_GE(node.order, 1u);
      continue;
    }
    const auto& l = nodes[node.left];
    const auto& r = nodes[node.right];
    EXPECT_EQ(node.order, std::max(l.order, r.order));
    for (const auto* child : {&l, &r}) {
      EXPECT_LE(node.bounds.origin.x, child->bounds.origin.x);
      EXPECT_LE(node.bounds.origin.y, child->bounds.origin.y);
      EXPECT_GE(node.bounds.right(), child->bounds.right());
      EXPECT_GE(node.bounds.bottom(), child->bounds.bottom());
    }
  }
}

TEST(BoundsTree, MatchesBruteForceOnRandomScenes) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> pos(0, 200), extent(0, 40);
  for (int scene = 0; scene < 20; ++scene) {
    BoundsTree tree;
    std::vector<Bounds<Pixels>> stored;
    std::vector<std::uint32_t> orders;
    for (int i = 0; i < 300; ++i) {
      // Whole-number coordinates make touching rectangles common.
      auto r = rect(static_cast<float>(pos(rng)), static_cast<float>(pos(rng)), static_cast<float>(extent(rng)),
                    static_cast<float>(extent(rng)));
      std::uint32_t want = 1;
      for (std::size_t k = 0; k < stored.size(); ++k) {
        if (geometry::bounds_intersects(r, stored[k])) want = std::max(want, orders[k] + 1);
      }
      std::uint32_t got = tree.insert(r);
      ASSERT_EQ(got, want) << "scene " << scene << " rectangle " << i;
      stored.push_back(r);
      orders.push_back(got);
    }
    EXPECT_EQ(tree.nodes().size(), 2 * stored.size() - 1);
    check_invariants(tree);
  }
}

TEST(BoundsTree, EqualCostsDescendRight) {
  BoundsTree tree;
  tree.insert(rect(0, 0, 10, 10));
  tree.insert(rect(20, 0, 10, 10));
  // Equidistant from both leaves: the same growth either way, so it pairs with the right leaf.
  tree.insert(rect(10, 20, 10, 10));
  const auto& nodes = tree.nodes();
  const auto& root = nodes[*tree.root()];
  ASSERT_FALSE(root.is_leaf);
  EXPECT_TRUE(nodes[root.left].is_leaf);
  EXPECT_EQ(nodes[root.left].bounds, rect(0, 0, 10, 10));
  const auto& right = nodes[root.right];
  ASSERT_FALSE(right.is_leaf);
  EXPECT_EQ(nodes[right.left].bounds, rect(20, 0, 10, 10));
  EXPECT_EQ(nodes[right.right].bounds, rect(10, 20, 10, 10));
  EXPECT_EQ(root.bounds, rect(0, 0, 30, 30));
}

}  // namespace
}  // namespace bounds_tree
