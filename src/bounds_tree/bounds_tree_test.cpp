/*
 * Checks draw orders against their definition: a rectangle gets 1, or one more than the highest
 * order among the earlier rectangles it overlaps. Tables with written-out answers cover edges and
 * corners, while generated scenes are compared with a quadratic reference that looks at pairs
 * directly. The same scenes then go through DrawOrders, with BoundsTree, itself held against the
 * reference, as the measure. Other tests read the tree's shape through nodes() and root(): node
 * count, unions, depth, and the side a new leaf takes. The sequence of rectangles is part of the
 * input, since an order depends on what came before.
 */
#include "bounds_tree/bounds_tree.h"
#include "bounds_tree/draw_orders.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace bounds_tree {
namespace {

using geometry::px;

// The last two numbers are a size, not a far corner: rect(10, 0, 10, 10) spans x from 10 to 20.
Bounds<Pixels> rect(float x, float y, float w, float h) { return {{px(x), px(y)}, {px(w), px(h)}}; }

// Results line up with the input by index. The tree is not cleared first, so rectangles it already
// holds count too.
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
    // A new tree per case, since leftovers would raise both the orders and the node count.
    BoundsTree tree;
    EXPECT_EQ(insert_all(tree, c.rects), c.want) << c.name;
    // Each rectangle after the first adds a leaf and one inner node to join it, so n rectangles
    // take 2n - 1 nodes: 8 take 15. The formula needs at least one rectangle, as the unsigned
    // subtraction would wrap at none.
    EXPECT_EQ(tree.nodes().size(), 2 * c.rects.size() - 1) << c.name;
  }
}

TEST(BoundsTree, NanExtentsStillGetAnOrder) {
  float nan = std::numeric_limits<float>::quiet_NaN();
  BoundsTree tree;
  EXPECT_EQ(tree.insert(rect(0, 0, 10, 10)), 1u);
  // Only lower bounds are asked for, which leaves open what a NaN edge overlaps. The third
  // rectangle must still get at least 2, because it covers the same place as the first, whose
  // order is 1.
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
    // Holding at each inner node, this makes the root's order the highest in the whole tree.
    EXPECT_EQ(node.order, std::max(l.order, r.order));
    for (const auto* child : {&l, &r}) {
      // These comparisons fail on NaN, and a far edge rebuilt from origin and size can round. The
      // callers pass small whole-number rectangles, where the sums are exact.
      EXPECT_LE(node.bounds.origin.x, child->bounds.origin.x);
      EXPECT_LE(node.bounds.origin.y, child->bounds.origin.y);
      EXPECT_GE(node.bounds.right(), child->bounds.right());
      EXPECT_GE(node.bounds.bottom(), child->bounds.bottom());
    }
  }
}

TEST(BoundsTree, MatchesBruteForceOnRandomScenes) {
  std::mt19937 rng(7);
  // Both ends are included, so an extent of 0 turns up and empty rectangles are part of the
  // scenes.
  std::uniform_int_distribution<int> pos(0, 200), extent(0, 40);
  for (int scene = 0; scene < 20; ++scene) {
    BoundsTree tree;
    std::vector<Bounds<Pixels>> stored;
    std::vector<std::uint32_t> orders;
    for (int i = 0; i < 300; ++i) {
      // Whole-number coordinates make touching rectangles common.
      auto r = rect(static_cast<float>(pos(rng)), static_cast<float>(pos(rng)), static_cast<float>(extent(rng)),
                    static_cast<float>(extent(rng)));
      // The answer when nothing overlaps; an overlapped rectangle of order 4 raises it to 5.
      std::uint32_t want = 1;
      for (std::size_t k = 0; k < stored.size(); ++k) {
        if (geometry::bounds_intersects(r, stored[k])) want = std::max(want, orders[k] + 1);
      }
      std::uint32_t got = tree.insert(r);
      // Stops at the first difference: later orders build on this one, so one wrong answer would
      // bring a trail of others.
      ASSERT_EQ(got, want) << "scene " << scene << " rectangle " << i;
      stored.push_back(r);
      orders.push_back(got);
    }
    EXPECT_EQ(tree.nodes().size(), 2 * stored.size() - 1);
    check_invariants(tree);
  }
}

// Orders by the definition, comparing every pair.
std::vector<std::uint32_t> reference_orders(const std::vector<Bounds<Pixels>>& rects) {
  std::vector<std::uint32_t> orders;
  for (std::size_t i = 0; i < rects.size(); ++i) {
    std::uint32_t order = 1;
    // Only earlier rectangles count, and their orders are final by now, so one pass in painting
    // order is enough.
    for (std::size_t k = 0; k < i; ++k) {
      if (geometry::bounds_intersects(rects[i], rects[k])) order = std::max(order, orders[k] + 1);
    }
    orders.push_back(order);
  }
  return orders;
}

// Counts the steps from the root to the deepest leaf: 0 for an empty tree or a lone leaf. A stack
// of index and depth pairs takes the place of recursion.
std::size_t height(const BoundsTree& tree) {
  std::size_t deepest = 0;
  std::vector<std::pair<std::uint32_t, std::size_t>> todo;
  if (tree.root()) todo.push_back({*tree.root(), 0});
  while (!todo.empty()) {
    auto [index, depth] = todo.back();
    todo.pop_back();
    deepest = std::max(deepest, depth);
    const auto& node = tree.nodes()[index];
    if (!node.is_leaf) {
      todo.push_back({node.left, depth + 1});
      todo.push_back({node.right, depth + 1});
    }
  }
  return deepest;
}

// A window's painting order: a container, then each row, then the row's cells.
std::vector<Bounds<Pixels>> grid(int rows, int columns, float pitch, float cell) {
  // The list holds 1 + rows * (columns + 1) rectangles, so grid(40, 40, 10, 8) has 1641. Cells
  // start 1 inside their pitch: a size of 8 ends at 9, clear of the neighbour, while 14 ends at 15
  // and runs into it.
  std::vector<Bounds<Pixels>> rects = {rect(0, 0, pitch * static_cast<float>(columns), pitch * static_cast<float>(rows))};
  for (int r = 0; r < rows; ++r) {
    rects.push_back(rect(0, pitch * static_cast<float>(r), pitch * static_cast<float>(columns), pitch));
    for (int c = 0; c < columns; ++c) {
      rects.push_back(rect(pitch * static_cast<float>(c) + 1, pitch * static_cast<float>(r) + 1, cell, cell));
    }
  }
  return rects;
}

std::vector<Bounds<Pixels>> scattered(std::uint32_t seed, int count, float span, float extent) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> pos(0, span), size(0, extent);
  std::vector<Bounds<Pixels>> rects;
  // C++ leaves the order in which these arguments are drawn to the compiler, so one seed can give
  // different scenes on different builds. Compare such scenes with a computed result, not with
  // stored orders.
  for (int i = 0; i < count; ++i) rects.push_back(rect(pos(rng), pos(rng), size(rng), size(rng)));
  return rects;
}

// Coordinates where a union's origin and size cannot hold its edges exactly, and the values that
// order at the ends: infinities, NaN, zeros of both signs. One NaN sign only: which sign the sum of
// two NaNs keeps depends on how the compiler orders the operands.
std::vector<Bounds<Pixels>> extreme(std::uint32_t seed, int count) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  // 16777217 has no exact float and is stored as 16777216. Place and size are picked
  // independently, so an infinite origin can meet an opposite infinite size, and their sum is NaN.
  const std::vector<float> values = {0.0f, -0.0f, 1.0f, 0.5f, -1.0f, 3.0f, 1e30f, -1e30f, 1e-30f, 16777217.0f,
                                     inf, -inf, nan, 0.1f, -0.1f};
  std::mt19937 rng(seed);
  std::uniform_int_distribution<std::size_t> pick(0, values.size() - 1);
  std::vector<Bounds<Pixels>> rects;
  for (int i = 0; i < count; ++i) rects.push_back(rect(values[pick(rng)], values[pick(rng)], values[pick(rng)], values[pick(rng)]));
  return rects;
}

struct SceneCase {
  const char* name;
  std::vector<Bounds<Pixels>> rects;
};

std::vector<SceneCase> every_kind_of_scene() {
  std::vector<Bounds<Pixels>> piles;
  // Four columns 30 apart and 40 wide, so neighbours share a strip of 10 and the piles push each
  // other's orders up: the first five rectangles get 1, 2, 3, 4, 3.
  for (int i = 0; i < 400; ++i) piles.push_back(rect(static_cast<float>(i % 4) * 30, 0, 40, 40));
  std::vector<Bounds<Pixels>> nested;
  // Rectangle i spans i to 400 - i both ways, down to a side of 2 for the last. Each lies inside
  // all the earlier ones, so the orders run from 1 to 200.
  for (int i = 0; i < 200; ++i) nested.push_back(rect(static_cast<float>(i), static_cast<float>(i), 400 - 2 * static_cast<float>(i), 400 - 2 * static_cast<float>(i)));
  std::vector<Bounds<Pixels>> mixed = grid(20, 20, 10, 8);
  for (const auto& r : scattered(3, 300, 200, 30)) mixed.push_back(r);
  for (const auto& r : grid(20, 20, 10, 12)) mixed.push_back(r);  // overlapping cells on top
  // Small rectangles on and across the grid's cell edges (32 px), zero sizes on them, negative
  // places, then large ones over them.
  std::vector<Bounds<Pixels>> edges;
  for (float x : {-64.0f, -32.5f, -0.0f, 0.0f, 31.5f, 32.0f, 63.0f, 64.0f}) {
    for (float w : {0.0f, 0.5f, 1.0f, 32.0f}) {
      edges.push_back(rect(x, x, w, w));
      // Ends at x, where the one above starts, so the edge is met from both sides.
      edges.push_back(rect(x - w, 0, w, 32));
    }
  }
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Coming after the small rectangles, the large ones here have to find those in the grid of
  // DrawOrders. The three small ones added afterwards have to find the large ones in its tree.
  for (const auto& r : {rect(-100, -100, 300, 300), rect(0, 0, 64, 64), rect(32, 32, 0, 0), rect(nan, 0, 50, 50),
                        rect(31, 0, 2, 200), rect(-1e9f, -1e9f, 2e9f, 2e9f)}) {
    edges.push_back(r);
  }
  for (float x : {-32.0f, 0.0f, 32.0f}) edges.push_back(rect(x, x, 1, 1));
  return {
      {"grid in painting order", grid(40, 40, 10, 8)},
      {"grid whose cells overlap their neighbours", grid(30, 30, 10, 14)},
      {"scattered and small", scattered(1, 1500, 1000, 20)},
      {"scattered and large", scattered(2, 800, 1000, 400)},
      {"scattered around the cell size", scattered(6, 1500, 400, 40)},
      {"piles", piles},
      {"nested", nested},
      {"mixed", mixed},
      {"on and across cell edges", edges},
      {"extreme values", extreme(4, 1500)},
      {"extreme values again", extreme(5, 1500)},
  };
}

TEST(BoundsTree, MatchesTheDefinitionOnEveryKindOfScene) {
  for (const SceneCase& c : every_kind_of_scene()) {
    BoundsTree tree;
    const auto want = reference_orders(c.rects);
    const auto got = insert_all(tree, c.rects);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) ASSERT_EQ(got[i], want[i]) << c.name << ", rectangle " << i;
    EXPECT_EQ(tree.nodes().size(), 2 * c.rects.size() - 1) << c.name;
  }
}

// The bulk path hands out the tree's orders, frame after frame.
TEST(DrawOrders, GivesTheTreesOrdersOnEveryKindOfScene) {
  // One object serves all scenes and both frames, so anything clear() left behind would show up as
  // a wrong order in a later scene.
  DrawOrders orders;
  for (int frame = 0; frame < 2; ++frame) {
    for (const SceneCase& c : every_kind_of_scene()) {
      BoundsTree tree;
      const auto want = insert_all(tree, c.rects);
      orders.clear();
      for (std::size_t i = 0; i < c.rects.size(); ++i) {
        ASSERT_EQ(orders.insert(c.rects[i]), want[i]) << c.name << ", rectangle " << i << ", frame " << frame;
      }
    }
  }
}

// The tree stays shallow however the rectangles arrive, so an insertion costs about log n.
TEST(BoundsTree, StaysShallow) {
  struct Case {
    const char* name;
    std::vector<Bounds<Pixels>> rects;
  };
  std::vector<Bounds<Pixels>> column;
  for (int i = 0; i < 4000; ++i) column.push_back(rect(0, static_cast<float>(i) * 10, 100, 8));
  std::vector<Bounds<Pixels>> pile(4000, rect(0, 0, 10, 10));
  const std::vector<Case> cases = {
      {"grid in painting order", grid(100, 100, 10, 8)},
      {"one column, top to bottom", column},
      {"one pile", pile},
      {"scattered", scattered(9, 10000, 1000, 20)},
  };
  for (const Case& c : cases) {
    BoundsTree tree;
    insert_all(tree, c.rects);
    std::size_t log2 = 0;
    while ((std::size_t{1} << log2) < c.rects.size()) ++log2;
    // log2 is the power of two that first reaches the count: 4000 rectangles give 12, as 4096 is
    // enough, and a height up to 24 passes. A chain that deepened with each rectangle would go far
    // beyond it.
    EXPECT_LE(height(tree), 2 * log2) << c.name;
  }
}

TEST(BoundsTree, ClearStartsAFreshTree) {
  BoundsTree tree;
  insert_all(tree, {rect(0, 0, 10, 10), rect(0, 0, 10, 10), rect(0, 0, 10, 10)});
  tree.clear();
  EXPECT_FALSE(tree.root());
  EXPECT_TRUE(tree.nodes().empty());
  // The first answer is 1 again, not 4, though three rectangles lay in the same place before
  // clear().
  EXPECT_EQ(insert_all(tree, {rect(0, 0, 10, 10), rect(5, 5, 10, 10), rect(100, 0, 1, 1)}),
            (std::vector<std::uint32_t>{1, 2, 1}));
  EXPECT_EQ(tree.nodes().size(), 5u);
  check_invariants(tree);
}

TEST(BoundsTree, EqualCostsDescendRight) {
  BoundsTree tree;
  tree.insert(rect(0, 0, 10, 10));
  tree.insert(rect(20, 0, 10, 10));
  // Equidistant from both leaves: the same growth either way, so it pairs with the right leaf.
  tree.insert(rect(10, 20, 10, 10));
  // Refers to the tree's own storage, so it is taken after the last insertion; another one could
  // move or change the nodes.
  const auto& nodes = tree.nodes();
  const auto& root = nodes[*tree.root()];
  ASSERT_FALSE(root.is_leaf);
  EXPECT_TRUE(nodes[root.left].is_leaf);
  EXPECT_EQ(nodes[root.left].bounds, rect(0, 0, 10, 10));
  const auto& right = nodes[root.right];
  ASSERT_FALSE(right.is_leaf);
  // The older leaf sits left and the new one right under the node that joins them. Pairing with
  // either leaf would have made a union of 20 by 30.
  EXPECT_EQ(nodes[right.left].bounds, rect(20, 0, 10, 10));
  EXPECT_EQ(nodes[right.right].bounds, rect(10, 20, 10, 10));
  EXPECT_EQ(root.bounds, rect(0, 0, 30, 30));
}

}  // namespace
}  // namespace bounds_tree
