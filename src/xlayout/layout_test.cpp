/*
 * Builds small node trees and checks the boxes, measure calls, refusals and reuse counts that come
 * back. Trees grow from the leaves up, because new_node takes the ids of its children;
 * compute_layout then runs on the root and the boxes are read back by id. Several tests compare
 * two runs in place of fixed numbers: a tree changed in place against a fresh one, or a short
 * route through the solver against the general one. The reuse tests treat clear as the end of a
 * generation, make the nodes again in the same order and take the difference of
 * detail::kept_node_total around that work.
 */
#include "xlayout/layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "xlayout/solver.h"
#include "xstd/allocation_test_support.h"
#include "xstd/test_small_stack.h"

namespace xlayout {
namespace {

// With no bound on either axis, a root's size has to come from its own style or its content.
constexpr Size<AvailableSpace> kMaxContent{AvailableSpace::max_content(),
                                           AvailableSpace::max_content()};

Size<AvailableSpace> definite(float w, float h) {
  return {AvailableSpace::definite(w), AvailableSpace::definite(h)};
}

// Everything but the size stays at its default, including a flex_shrink of 1, so in a flex row
// that is too narrow the box may end up smaller than w.
Style sized(float w, float h) {
  Style s;
  s.size = {Dimension::length(w), Dimension::length(h)};
  return s;
}

// The children must be live and without a parent. A refusal records a test failure, and std::get
// then throws std::bad_variant_access, so no test goes on with an id that was never made.
NodeId node(Tree& t, Style s, const std::vector<NodeId>& children) {
  auto made = t.new_node(std::move(s), children);
  EXPECT_TRUE(std::holds_alternative<NodeId>(made));
  return std::get<NodeId>(made);
}

// The bad child stands at different places in the list because the message carries its zero-based
// position. For {fresh, other, fresh} the position is 2, that of the repeat, not 0, that of the
// first mention.
TEST(TreeTest, NewNodeRejectsBadChildren) {
  Tree t;
  const NodeId a = t.new_leaf({});
  const NodeId parent = node(t, {}, {a});
  struct Case {
    const char* name;
    std::vector<NodeId> children;
    const char* message;
  };
  // These two are shared by several cases on purpose. If a refused call had attached fresh before
  // it reached the bad child, a later case would report "child 0 already has a parent" and not its
  // own message.
  const NodeId fresh = t.new_leaf({});
  const NodeId other = t.new_leaf({});
  const Case cases[] = {
      {"already parented", {a}, "child 0 already has a parent"},
      {"listed twice", {fresh, fresh}, "child 1 is listed twice"},
      {"listed twice apart", {fresh, other, fresh}, "child 2 is listed twice"},
      {"unknown index", {NodeId{999, 1}}, "child 0 names no live node"},
      {"unknown after good ones", {fresh, other, NodeId{999, 1}}, "child 2 names no live node"},
      {"parented after good ones", {fresh, other, a}, "child 2 already has a parent"},
  };
  for (const Case& c : cases) {
    auto made = t.new_node({}, c.children);
    ASSERT_TRUE(std::holds_alternative<Error>(made)) << c.name;
    EXPECT_EQ(std::get<Error>(made).message, c.message) << c.name;
  }
  // The two refusals that named this child must not have moved it to another parent.
  EXPECT_EQ(t.parent(a), parent);
  // A refused node leaves every child it named as it was.
  EXPECT_FALSE(t.parent(fresh).has_value());
  EXPECT_FALSE(t.parent(other).has_value());
  // The same pair is accepted once nothing is wrong with the list, so the refusals left no mark on
  // the children either, such as one that says a child was already seen in a list.
  auto made = t.new_node({}, {fresh, other});
  ASSERT_TRUE(std::holds_alternative<NodeId>(made));
  EXPECT_EQ(t.parent(other), std::get<NodeId>(made));
}

// The id from before clear has the same index as a live node and differs in its generation alone.
// A check of the index by itself would accept it and attach the wrong node.
TEST(TreeTest, NewNodeRejectsChildFromBeforeClear) {
  Tree t;
  const NodeId stale = t.new_leaf({});
  t.clear();
  const NodeId fresh = t.new_leaf({});
  // Guards the point of the test: if the slot were not used again, the old id could be refused for
  // its index and the generation would go untested.
  ASSERT_EQ(fresh.index, stale.index);
  auto made = t.new_node({}, {stale});
  ASSERT_TRUE(std::holds_alternative<Error>(made));
  EXPECT_EQ(std::get<Error>(made).message, "child 0 names no live node");
  // This node lives in the slot the stale id points to, so it is the one a mistaken match would
  // have given a parent.
  EXPECT_FALSE(t.parent(fresh).has_value());
}

// A measure that throws deep in the tree, where the work runs on fresh stack segments, reaches the
// caller as the same exception.
TEST(LayoutTest, MeasureExceptionReachesTheCaller) {
  Tree t;
  NodeId current = t.new_leaf_with_measure({}, [](Size<std::optional<float>>, Size<AvailableSpace>)
                                                   -> Size<float> { throw std::runtime_error("no font"); });
  // Wraps the leaf in 300 block containers, so the exception has to pass through that many nested
  // levels before it leaves compute_layout.
  for (int i = 0; i < 300; ++i) current = node(t, {}, {current});
  try {
    t.compute_layout(current, definite(100, 100));
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    // The text is compared as well as the type, so a new runtime_error thrown in place of the
    // first one would show up.
    EXPECT_STREQ(e.what(), "no font");
  }
}

// The chain is top, mid, leaf from the root down. Refusals come back as an Error in the optional
// and a success as an empty optional, so has_value means the call failed.
TEST(TreeTest, AddChildRefusesCycles) {
  Tree t;
  const NodeId leaf = t.new_leaf({});
  const NodeId mid = node(t, {}, {leaf});
  const NodeId top = node(t, {}, {mid});
  // top has no parent, so the check for an existing parent lets it through; the cycle shows when
  // the ancestors of leaf are followed: mid, then top. The assert matters because the next lines
  // dereference the optional that such a call returns.
  ASSERT_TRUE(t.add_child(leaf, top).has_value());
  EXPECT_EQ(t.add_child(leaf, top)->message, "child is an ancestor of the parent");
  EXPECT_EQ(t.add_child(top, leaf)->message, "child already has a parent");
  const NodeId other = t.new_leaf({});
  EXPECT_FALSE(t.add_child(top, other).has_value());
  // A child that is added goes after those already there, and the refused calls have added nothing
  // to the list.
  EXPECT_EQ(t.children(top), (std::vector<NodeId>{mid, other}));
}

TEST(TreeTest, ClearInvalidatesOldIds) {
  Tree t;
  const NodeId old = t.new_leaf({});
  t.clear();
  EXPECT_FALSE(t.contains(old));
  const NodeId again = t.new_leaf({});
  // The first slot is handed out again after clear, so the inequality on the next line can come
  // from the generation alone.
  EXPECT_EQ(again.index, old.index);
  EXPECT_NE(again, old);
  EXPECT_TRUE(t.contains(again));
}

// A tree much smaller than the one before it gives back the room of the larger one's nodes: after
// a frame of thousands of nodes, one of a few hundred (a window after a long reply) too.
TEST(TreeTest, MuchSmallerTreeGivesTheRoomOfALargerOneBack) {
  struct Case {
    int large, small;
    double at_most;  // of the large tree's room
  };
  // One node after 20,000 must bring the room below a tenth, and 500 nodes after 2,000 below half.
  // The second pair covers a drop to a quarter, where a rule that looks for nearly empty trees
  // would not act.
  for (const Case& c : {Case{20000, 1, 0.1}, Case{2000, 500, 0.5}}) {
    Tree t;
    // Taken once the tree exists, so what its constructor allocates does not count towards either
    // figure.
    const std::size_t base = xstd::testing::allocated_bytes();
    for (int i = 0; i < c.large; ++i) t.new_leaf({});
    // The large figure is read after clear, so it is the room the tree holds on to for the next
    // generation, not what live nodes need.
    t.clear();
    const std::size_t large = xstd::testing::allocated_bytes() - base;
    NodeId small{};
    for (int i = 0; i < c.small; ++i) small = t.new_leaf(sized(3, 4));
    // The small generation has to end before the second reading. The test asks for the room back
    // at this point and makes no demand on when, before it, the tree lets go.
    t.clear();
    const std::size_t after = xstd::testing::allocated_bytes() - base;
    EXPECT_LT(static_cast<double>(after), c.at_most * static_cast<double>(large))
        << c.large << " nodes then " << c.small << ": " << large << " bytes, then " << after;
    // The tree goes on as before.
    EXPECT_FALSE(t.contains(small));
    // Lays out one more generation, so a tree that has given room back is shown to hand out nodes
    // and compute boxes as usual.
    const NodeId leaf = t.new_leaf(sized(5, 6));
    t.compute_layout(leaf, kMaxContent);
    EXPECT_EQ(t.layout(leaf).size.width, 5.0f);
  }
}

// new_node answers a stale id with an Error, whereas the calls here end the process. EXPECT_DEATH
// runs its statement in a child process, so the first death leaves this tree as it was for the
// second, and the text is matched against what that process writes to stderr.
TEST(TreeDeathTest, StaleIdIsFatal) {
  Tree t;
  const NodeId old = t.new_leaf({});
  t.clear();
  EXPECT_DEATH(t.layout(old), "layout names no live node");
  EXPECT_DEATH(t.compute_layout(old, kMaxContent), "compute_layout names no live node");
}

// Edges run top, right, bottom, left. The width is 6 + 4 = 10 from the left and right padding; the
// height is 3 + 5 of padding plus 1 of top border, 9 in all.
TEST(LayoutTest, LeafWithoutMeasureIsPaddingAndBorder) {
  Tree t;
  Style s;
  s.padding = {LengthPercentage::length(3), LengthPercentage::length(4),
               LengthPercentage::length(5), LengthPercentage::length(6)};
  s.border.top = LengthPercentage::length(1);
  const NodeId leaf = t.new_leaf(s);
  Style row;
  row.display = Display::Flex;
  // Keeps the row from stretching the leaf, so its height comes from its own edges.
  row.align_items = AlignItems::Start;
  const NodeId root = node(t, row, {leaf});
  t.compute_layout(root, kMaxContent);
  EXPECT_EQ(t.layout(leaf).size, (Size<float>{10, 9}));
}

// Three thirds of 100 px: rounding must keep the shared edges shared.
TEST(LayoutTest, RoundingLeavesNoGapsOrOverlaps) {
  Tree t;
  std::vector<NodeId> kids;
  // A basis of 0 and equal growth give each item 100.5 / 7, about 14.357 px. From 0.3 the exact
  // edges are about 14.66, 29.01, 43.37, 57.73, 72.09, 86.44 and 100.8, which round to 15, 29, 43,
  // 58, 72, 86 and 101. The widths become 15, 14, 14, 15, 14, 14 and 15. Rounding each width by
  // itself would give seven times 14 and end at 98.
  for (int i = 0; i < 7; ++i) {
    Style s;
    s.flex_grow = 1;
    s.flex_basis = Dimension::length(0);
    kids.push_back(t.new_leaf(s));
  }
  Style row = sized(100.5f, 10);
  row.display = Display::Flex;
  Style outer;
  outer.padding.left = LengthPercentage::length(0.3f);
  const NodeId inner = node(t, row, kids);
  const NodeId root = node(t, outer, {inner});
  t.compute_layout(root, definite(200, 50));
  float edge = t.layout(inner).location.x;
  EXPECT_EQ(edge, 0);  // 0.3 rounds down
  for (const NodeId k : kids) {
    const Layout& l = t.layout(k);
    // A location is relative to the parent, so the row's own offset is added before the
    // comparison. The running edge is the sum of the rounded widths so far, and each item has to
    // begin exactly there.
    EXPECT_EQ(l.location.x + t.layout(inner).location.x, edge) << "gap or overlap";
    EXPECT_EQ(l.size.width, std::round(l.size.width));
    edge += l.size.width;
  }
  // The exact right edge is 100.8: the rounded boxes end where that rounds to.
  EXPECT_EQ(edge, 101);
  // The switch takes effect on what layout returns without another compute_layout, since the exact
  // boxes are held beside the rounded ones.
  t.set_rounding(false);
  EXPECT_NEAR(t.layout(kids[0]).size.width, 100.5f / 7, 1e-4);
}

// Halves round away from zero, at every depth and on either side of the origin.
TEST(LayoutTest, RoundingTakesHalvesAwayFromZero) {
  struct Case {
    float margin_left, width;  // of a leaf in a box placed at 0.25
    // The width is the rounded right edge less the rounded left edge, not the width rounded by
    // itself. A leaf 2 wide from -0.5 to 1.5 becomes 3 wide, and one 0.5 wide around the origin
    // becomes 0.
    float x, rounded_width;    // the leaf's rounded place in that box (which rounds to 0)
  };
  const Case cases[] = {
      {2.25f, 3, 3, 3},      // 2.5 to 3 (not to the even 2); 5.5 to 6
      {1.25f, 1, 2, 1},      // 1.5 to 2; 2.5 to 3
      {0.0f, 0.2f, 0, 0},    // 0.25 and 0.45 to 0
      {-0.75f, 2, -1, 3},    // -0.5 to -1; 1.5 to 2
      {-2.75f, 1, -3, 1},    // -2.5 to -3; -1.5 to -2
      {-0.5f, 0.5f, 0, 0},   // -0.25 and 0.25 to 0
  };
  for (const Case& c : cases) {
    Tree t;
    Style leaf = sized(c.width, 1);
    leaf.margin.left = Dimension::length(c.margin_left);
    Style box;
    box.display = Display::Flex;
    Style outer;
    // A quarter is exact in a binary float, as are the margins, so an edge such as 0.25 + 2.25
    // lands on 2.5 itself and not a hair to one side, where the direction of a tie would not be
    // tested.
    outer.padding.left = LengthPercentage::length(0.25f);
    const NodeId l = t.new_leaf(leaf);
    const NodeId inner = node(t, box, {l});
    const NodeId root = node(t, outer, {inner});
    t.compute_layout(root, definite(100, 50));
    EXPECT_EQ(t.layout(inner).location.x, 0) << c.margin_left;
    EXPECT_EQ(t.layout(l).location.x, c.x) << c.margin_left;
    EXPECT_EQ(t.layout(l).size.width, c.rounded_width) << c.margin_left;
  }
}

// One call as the measure function saw it. Tests keep these in order, so they can ask what the
// solver offered as well as what box came out.
struct MeasureCall {
  std::optional<float> known_width;
  std::optional<float> known_height;
  AvailableSpace width;
  AvailableSpace height;
};

// The leaf's padding takes 5 px from each side. In a block 60 wide the leaf is 60 wide and its
// content box 50; the measure answers 50 by 20, and adding the padding back gives 60 by 30.
TEST(LayoutTest, MeasureSeesContentBoxSpace) {
  Tree t;
  std::vector<MeasureCall> calls;
  Style leaf_style;
  leaf_style.padding = {LengthPercentage::length(5), LengthPercentage::length(5),
                        LengthPercentage::length(5), LengthPercentage::length(5)};
  const NodeId leaf = t.new_leaf_with_measure(
      leaf_style, [&](Size<std::optional<float>> known, Size<AvailableSpace> avail) {
        // Records the question first and then answers like wrapping text: the known width wins,
        // then the space up to 80, and anything narrower than 80 takes a second line, 20 high in
        // place of 10.
        calls.push_back({known.width, known.height, avail.width, avail.height});
        const float w = known.width ? *known.width
                                    : avail.width.is_definite() ? std::min(avail.width.value, 80.0f)
                                    : avail.width.kind == AvailableSpace::Kind::MinContent ? 20.0f
                                                                                          : 80.0f;
        return Size<float>{w, w < 80 ? 20.0f : 10.0f};
      });
  Style block = sized(60, 200);
  const NodeId root = node(t, block, {leaf});
  t.compute_layout(root, definite(500, 500));
  // A block child fills the width: the measure gets the content width as known.
  ASSERT_FALSE(calls.empty());
  // The solver may ask more than once on the way, so the last call is the one checked.
  EXPECT_EQ(calls.back().known_width, 50.0f);
  EXPECT_EQ(t.layout(leaf).size, (Size<float>{60, 30}));

  // In a max-content flex row the measure is asked for its max-content and min-content size.
  calls.clear();
  // A second tree shares the list of calls, which is why the list was emptied before this point.
  Tree t2;
  const NodeId leaf2 = t2.new_leaf_with_measure(
      {}, [&](Size<std::optional<float>> known, Size<AvailableSpace> avail) {
        calls.push_back({known.width, known.height, avail.width, avail.height});
        if (known.width) return Size<float>{*known.width, 10};
        return Size<float>{avail.width.kind == AvailableSpace::Kind::MinContent ? 20.0f : 80.0f, 10};
      });
  Style row;
  row.display = Display::Flex;
  const NodeId root2 = node(t2, row, {leaf2});
  t2.compute_layout(root2, kMaxContent);
  // The order and number of calls are left open; both kinds merely have to occur. In flexbox the
  // max-content answer, 80, gives the item its natural width, while the min-content one, 20, is
  // the least it may shrink to when its minimum is automatic.
  bool saw_min = false;
  bool saw_max = false;
  for (const MeasureCall& c : calls) {
    saw_min = saw_min || c.width.kind == AvailableSpace::Kind::MinContent;
    saw_max = saw_max || c.width.kind == AvailableSpace::Kind::MaxContent;
  }
  EXPECT_TRUE(saw_min);
  EXPECT_TRUE(saw_max);
  EXPECT_EQ(t2.layout(root2).size, (Size<float>{80, 10}));
}

TEST(LayoutTest, RecomputeUsesCacheUntilMarkedDirty) {
  Tree t;
  int calls = 0;
  // The measure reads this through a reference, so the test can change the answer without the tree
  // knowing. That is the situation mark_dirty exists for.
  float width = 30;
  const NodeId leaf = t.new_leaf_with_measure({}, [&](Size<std::optional<float>> known,
                                                      Size<AvailableSpace>) {
    ++calls;
    return Size<float>{known.width.value_or(width), 10};
  });
  Style row;
  row.display = Display::Flex;
  const NodeId root = node(t, row, {leaf, t.new_leaf(sized(5, 5))});
  t.compute_layout(root, definite(300, 100));
  const int first = calls;
  EXPECT_GT(first, 0);
  // Same root and same space: the results held from the first run must answer everything, without
  // one more call.
  t.compute_layout(root, definite(300, 100));
  EXPECT_EQ(calls, first);
  EXPECT_EQ(t.layout(leaf).size.width, 30);

  width = 70;
  // Without this the tree would go on giving 30, because nothing it can see has changed. Marking
  // the leaf also drops what its ancestors hold, so the row is worked out again with the new
  // width.
  t.mark_dirty(leaf);
  t.compute_layout(root, definite(300, 100));
  EXPECT_GT(calls, first);
  EXPECT_EQ(t.layout(leaf).size.width, 70);

  // A style change is picked up without an explicit mark.
  Style wide = sized(120, 10);
  // The fixed width of 120 replaces the measured 70, and with the 5 px neighbour it fits in 300,
  // so no shrinking blurs the result.
  t.set_style(leaf, wide);
  t.compute_layout(root, definite(300, 100));
  EXPECT_EQ(t.layout(leaf).size.width, 120);
}

// The hidden node and its child both get the zero box even though the child has a size of its own.
// The sibling after them starts at 0; had the subtree kept its room, it would start at 40.
TEST(LayoutTest, DisplayNoneHidesTheSubtree) {
  Tree t;
  const NodeId deep = t.new_leaf(sized(40, 40));
  Style none;
  none.display = Display::None;
  const NodeId hidden = node(t, none, {deep});
  const NodeId after = t.new_leaf(sized(10, 10));
  const NodeId root = node(t, {}, {hidden, after});
  t.compute_layout(root, definite(100, 100));
  EXPECT_EQ(t.layout(hidden), Layout{});
  EXPECT_EQ(t.layout(deep), Layout{});
  EXPECT_EQ(t.layout(after).location.y, 0);
}

// Cases the window's layout engine relies on, in device pixels.
TEST(LayoutTest, GridTracksAndPlacement) {
  Tree t;
  // Tracks are minmax(0, 1fr), so a column may be narrower than what stands in it: three columns
  // share 300 as 100 each, and this item overflows its own without pushing the next column from
  // 100.
  Style wide;
  wide.min_size.width = Dimension::length(250);  // wider than its column
  const NodeId a = t.new_leaf(wide);
  const NodeId b = t.new_leaf({});
  Style placed;
  placed.grid_row = {GridPlacement::line(2), GridPlacement::span(2)};
  placed.grid_column = {GridPlacement::line(3), GridPlacement::automatic()};
  const NodeId c = t.new_leaf(placed);
  Style grid = sized(300, 300);
  grid.display = Display::Grid;
  grid.grid_template_columns = 3;
  grid.grid_template_rows = 3;
  const NodeId root = node(t, grid, {a, b, c});
  t.compute_layout(root, kMaxContent);
  EXPECT_EQ(t.layout(a).location.x, 0);
  EXPECT_EQ(t.layout(b).location.x, 100);  // the first column stays 100 px
  EXPECT_EQ(t.layout(b).size.width, 100);
  EXPECT_EQ(t.layout(c).location, (Point{200, 100}));
  EXPECT_EQ(t.layout(c).size, (Size<float>{100, 200}));
}

TEST(LayoutTest, PercentagesResolveAgainstTheParent) {
  Tree t;
  Style half;
  half.size = {Dimension::percent(0.5f), Dimension::percent(0.25f)};
  const NodeId leaf = t.new_leaf(half);
  // The parent's size is fixed, so the fractions have something to resolve against although the
  // space itself is unbounded: 0.5 of 300 is 150 and 0.25 of 200 is 50.
  const NodeId root = node(t, sized(300, 200), {leaf});
  t.compute_layout(root, kMaxContent);
  EXPECT_EQ(t.layout(leaf).size, (Size<float>{150, 50}));
}

// A tree changed in place after a layout (another space, a style set, a child added) lays out as a
// tree made in its final shape does: nothing of the node's earlier box or kind stays with it.
TEST(LayoutTest, ChangesInPlaceLayOutAsAFreshTree) {
  // With 5 px of padding on each side, 30 by 10 is left for content. A child added later therefore
  // sits at (5, 5) from the border box.
  Style fixed = sized(40, 20);
  fixed.padding = {LengthPercentage::length(5), LengthPercentage::length(5), LengthPercentage::length(5),
                   LengthPercentage::length(5)};
  fixed.margin.left = Dimension::length(7);
  Style percent;
  percent.size.width = Dimension::percent(0.5f);
  percent.padding.left = LengthPercentage::percent(0.1f);
  percent.margin.left = Dimension::percent(0.05f);
  Style column;
  column.display = Display::Flex;
  column.flex_direction = FlexDirection::Column;
  struct Case {
    const char* name;
    Style first;  // the middle node's style when first laid out
    Style last;   // and after the change
    float first_width, last_width;
    bool gains_child;
  };
  const Case cases[] = {
      {"percentages, a wider root", percent, percent, 300, 500, false},
      {"percentages, a narrower root", percent, percent, 500, 300, false},
      {"fixed becomes percentages", fixed, percent, 300, 300, false},
      {"percentages become fixed", percent, fixed, 300, 300, false},
      {"a fixed-size leaf gains a child", fixed, fixed, 300, 300, true},
  };
  for (const Case& c : cases) {
    // The direction in the column style has no effect on a block, so the same style serves to put
    // the middle node through two different kinds of parent.
    for (const Display display : {Display::Block, Display::Flex}) {
      Style root_style = column;
      root_style.display = display;
      Tree changed;
      const NodeId middle = changed.new_leaf(c.first);
      const NodeId root = node(changed, root_style, {middle, changed.new_leaf(sized(10, 10))});
      // This first run is the point of the test: it leaves results and a box on the nodes that the
      // second run must not carry over.
      changed.compute_layout(root, definite(c.first_width, 400));
      // When the styles are the same, set_style is left out, so the different space is the only
      // thing that tells the tree its results no longer fit. A call here could drop them and hide
      // a mistake.
      if (!detail::same_style(c.first, c.last)) changed.set_style(middle, c.last);
      NodeId child{};
      if (c.gains_child) {
        child = changed.new_leaf(sized(8, 6));
        // An empty optional means the child was attached. From here on the middle node is a
        // container, though it was laid out as a leaf before.
        ASSERT_FALSE(changed.add_child(middle, child)) << c.name;
      }
      changed.compute_layout(root, definite(c.last_width, 400));

      Tree fresh;
      std::vector<NodeId> kids;
      if (c.gains_child) kids.push_back(fresh.new_leaf(sized(8, 6)));
      const NodeId fresh_middle = node(fresh, c.last, kids);
      const NodeId fresh_root = node(fresh, root_style, {fresh_middle, fresh.new_leaf(sized(10, 10))});
      fresh.compute_layout(fresh_root, definite(c.last_width, 400));
      // The exact boxes are compared, because rounding to whole pixels could make two slightly
      // different results look the same.
      EXPECT_EQ(changed.unrounded_layout(middle), fresh.unrounded_layout(fresh_middle)) << c.name;
      EXPECT_EQ(changed.unrounded_layout(root), fresh.unrounded_layout(fresh_root)) << c.name;
      if (c.gains_child) {
        EXPECT_EQ(changed.unrounded_layout(child), fresh.unrounded_layout(kids[0])) << c.name;
        // A fixed figure beside the comparison, so that two trees wrong in the same way would not
        // pass.
        EXPECT_EQ(changed.layout(child).location, (Point{5, 5})) << c.name;
      }
    }
  }
}

// A column of stretched items sized by their content lays out as the same column does with an
// absolutely positioned child beside them, which takes it through the general flex algorithm.
TEST(LayoutTest, StackedColumnsLayOutAsTheGeneralAlgorithm) {
  auto measured = [](Tree& t, float chars) {
    // Text that wraps: 7 px a character, 12 px a line.
    return t.new_leaf_with_measure({}, [chars](Size<std::optional<float>> known, Size<AvailableSpace> available) {
      const float width = known.width ? *known.width
                          : available.width.is_definite() ? available.width.value
                          : available.width.kind == AvailableSpace::Kind::MinContent ? 7.0f
                                                                                      : chars * 7;
      // At least one character goes on a line, which also keeps the division below from being by
      // zero when the width is under 7. For 35 characters in 173.5 px, 24 fit on a line, so the
      // text takes 2 lines and 24 px.
      const float per_line = std::max(1.0f, std::floor(width / 7));
      return Size<float>{std::min(chars * 7, width), std::ceil(chars / per_line) * 12};
    });
  };
  auto edges = [](float v) { return Edges<LengthPercentage>{LengthPercentage::length(v), LengthPercentage::length(v),
                                                            LengthPercentage::length(v), LengthPercentage::length(v)}; };
  struct Case {
    const char* name;
    // Both callbacks edit a default style in place. The item one also gets the index, 0 to 2, so
    // that a case can single out one of the three.
    std::function<void(Style&)> column;
    std::function<void(Style&, int)> item;
  };
  const Case cases[] = {
      {"plain", [](Style&) {}, [](Style&, int) {}},
      {"margins, padding and borders",
       [&](Style& s) { s.padding = edges(3); s.border = edges(1); },
       [&](Style& s, int i) {
         s.margin = {Dimension::length(2.5f * static_cast<float>(i)), Dimension::length(4), Dimension::length(8),
                     Dimension::length(1.25f)};
         s.padding = edges(2);
       }},
      {"percentage margins and padding", [](Style&) {},
       [](Style& s, int) {
         s.margin.left = Dimension::percent(0.1f);
         s.padding.right = LengthPercentage::percent(0.05f);
       }},
      {"limits across", [](Style&) {},
       [](Style& s, int i) {
         // Stretching gives way to an item's own limits: in the 300 px column the first item stops
         // at 90 and the second goes out to 400, past the column's edge.
         if (i == 0) s.max_size.width = Dimension::length(90);
         if (i == 1) s.min_size.width = Dimension::length(400);
       }},
      {"blocks, flex rows and shrinking items", [](Style&) {},
       [](Style& s, int i) {
         s.display = i == 1 ? Display::Flex : Display::Block;
         s.flex_shrink = i == 2 ? 0.0f : 1.0f;
         s.flex_grow = i == 0 ? 1.0f : 0.0f;
       }},
      {"an item scrolled and one moved", [](Style&) {},
       [](Style& s, int i) {
         if (i == 0) s.overflow_y = Overflow::Scroll, s.scrollbar_width = 6;
         if (i == 2) s.inset.top = Dimension::length(5), s.inset.left = Dimension::percent(0.1f);
       }},
      {"at the start with widths of their own", [](Style& s) { s.align_items = AlignItems::FlexStart; },
       [](Style& s, int i) {
         s.size.width = i == 0 ? Dimension::percent(1.0f) : Dimension::length(120);
         // The width of 120 is cut to 100 here and raised to 260 for the last item, which is wider
         // than the 173.5 px column. That item also asks to be stretched, which in flexbox applies
         // to an automatic width and so leaves this one alone.
         if (i == 1) s.max_size.width = Dimension::length(100);
         if (i == 2) s.min_size.width = Dimension::length(260), s.align_self = AlignItems::Stretch;
         s.flex_grow = 1;
       }},
      {"at the start, one sized by its content", [](Style& s) { s.align_items = AlignItems::Start; },
       [](Style& s, int i) { if (i != 1) s.size.width = Dimension::percent(0.5f); }},
      {"centred", [](Style& s) { s.align_items = AlignItems::Center; },
       [](Style& s, int) { s.size.width = Dimension::length(50); }},
      {"a negative margin", [](Style&) {},
       [](Style& s, int i) { if (i == 1) s.margin.top = Dimension::length(-15); }},
      {"a negative total", [](Style&) {},
       [](Style& s, int i) { s.margin.bottom = Dimension::length(i == 2 ? -500.0f : 0.0f); s.flex_grow = 1; }},
  };
  for (const Case& c : cases) {
    // The texts have 10, 35 and 60 characters. In the plain case 300 px holds 42 to a line, so
    // they take 1, 1 and 2 lines; 173.5 px holds 24 and they take 1, 2 and 3. The heights thus
    // depend on the width, and the second width is not a whole pixel.
    for (const float width : {300.0f, 173.5f}) {
      std::vector<Layout> got[2];
      // Run 0 is the column by itself; run 1 has the absolutely positioned child as well.
      for (int general = 0; general < 2; ++general) {
        Tree t;
        std::vector<NodeId> items;
        for (int i = 0; i < 3; ++i) {
          Style item;
          c.item(item, i);
          items.push_back(node(t, item, {measured(t, 10.0f + 25.0f * static_cast<float>(i))}));
        }
        // A copy, so the extra child goes into the tree but not into the list that is read back;
        // the two runs then hold the same number of boxes.
        std::vector<NodeId> kids = items;
        if (general) {
          // An absolutely positioned box takes no room in the flow, so it may change the route the
          // solver takes but none of the other boxes.
          Style absolute = sized(4, 4);
          absolute.position = Position::Absolute;
          kids.push_back(t.new_leaf(absolute));
        }
        Style column;
        column.display = Display::Flex;
        column.flex_direction = FlexDirection::Column;
        c.column(column);
        const NodeId col = node(t, column, kids);
        const NodeId root = node(t, {}, {col});
        t.compute_layout(root, definite(width, 1000));
        got[general].push_back(t.unrounded_layout(col));
        for (const NodeId id : items) {
          got[general].push_back(t.unrounded_layout(id));
          // The text inside is read too, since an item could have the right box while its content
          // was placed or measured differently.
          got[general].push_back(t.unrounded_layout(t.children(id)[0]));
        }
      }
      EXPECT_EQ(got[0], got[1]) << c.name << " at " << width;
    }
  }
}

// A measured leaf with nothing in its style takes a short way; a padding of -0 adds the same zeros
// to every sum but takes the general one. Both must see the same measure calls and give the same
// boxes, in every kind of parent and space, whatever the measure answers.
TEST(LayoutTest, BareMeasuredLeavesLayOutAsTheGeneralPath) {
  using Measure = std::function<Size<float>(Size<std::optional<float>>, Size<AvailableSpace>)>;
  struct Answer {
    const char* name;
    Measure measure;
  };
  const Answer answers[] = {
      {"wrapping text",
       [](Size<std::optional<float>> known, Size<AvailableSpace> available) {
         // Stands for 20 characters of 7 px. With 300 px to spare it is 140 by 12; with no space
         // at all one character still goes on each line, which makes it 0 by 240.
         const float width = known.width ? *known.width
                             : available.width.is_definite() ? available.width.value
                             : available.width.kind == AvailableSpace::Kind::MinContent ? 7.0f
                                                                                         : 140.0f;
         const float per_line = std::max(1.0f, std::floor(width / 7));
         return Size<float>{std::min(140.0f, width), std::ceil(20.0f / per_line) * 12};
       }},
      {"a negative width and height", [](Size<std::optional<float>>, Size<AvailableSpace>) { return Size<float>{-5, -3}; }},
      {"nothing", [](Size<std::optional<float>>, Size<AvailableSpace>) { return Size<float>{-0.0f, 0}; }},
      {"the known height",
       [](Size<std::optional<float>> known, Size<AvailableSpace>) { return Size<float>{30, known.height.value_or(9)}; }},
  };
  // One callback shapes the container and the other its two leaves, so a case can cover both
  // sides, such as a wrapping row whose leaves have a basis of half its width.
  struct Parent {
    const char* name;
    std::function<void(Style&)> style;
    std::function<void(Style&)> leaf;
  };
  const Parent parents[] = {
      {"block", [](Style&) {}, [](Style&) {}},
      {"block, leaf with margins", [](Style&) {},
       [](Style& s) { s.margin = {Dimension::length(4), Dimension::percent(0.1f), Dimension::length(-2), Dimension::automatic()}; }},
      {"block, leaves shown as flex boxes with margins", [](Style&) {},
       [](Style& s) {
         s.display = Display::Flex;
         s.margin.top = Dimension::length(6);
         s.margin.bottom = Dimension::length(4);
       }},
      {"flex row", [](Style& s) { s.display = Display::Flex; }, [](Style& s) { s.flex_grow = 1; }},
      {"flex row, shrinking", [](Style& s) { s.display = Display::Flex; s.size.width = Dimension::length(20); },
       [](Style&) {}},
      {"wrapping flex row, centred",
       [](Style& s) { s.display = Display::Flex; s.flex_wrap = FlexWrap::Wrap; s.align_items = AlignItems::Center; },
       [](Style& s) { s.flex_basis = Dimension::percent(0.5f); }},
      {"baseline row", [](Style& s) { s.display = Display::Flex; s.align_items = AlignItems::Baseline; }, [](Style&) {}},
      {"flex column", [](Style& s) { s.display = Display::Flex; s.flex_direction = FlexDirection::Column; },
       [](Style&) {}},
      {"flex column of a fixed height",
       [](Style& s) {
         // The fixed height leaves room that the two growing leaves share, so a leaf's height is
         // set by the column and not by what it measures.
         s.display = Display::Flex;
         s.flex_direction = FlexDirection::Column;
         s.size.height = Dimension::length(50);
         s.align_items = AlignItems::FlexEnd;
       },
       [](Style& s) { s.flex_grow = 1; }},
      {"grid", [](Style& s) { s.display = Display::Grid; s.grid_template_columns = 2; }, [](Style&) {}},
      {"absolute", [](Style& s) { s.padding.left = LengthPercentage::length(3); },
       [](Style& s) { s.position = Position::Absolute; s.inset.right = Dimension::length(5); }},
  };
  // Beside ordinary room these cover no room at all, no bound on either axis, and a min-content
  // width with a fixed height, since a measure is told different things in each.
  const Size<AvailableSpace> spaces[] = {definite(300, 1000), definite(0, 0), kMaxContent,
                                         {AvailableSpace::min_content(), AvailableSpace::definite(40)}};
  for (const Answer& answer : answers) {
    for (const Parent& parent : parents) {
      for (const Size<AvailableSpace>& space : spaces) {
        std::vector<Layout> got[2];
        std::vector<MeasureCall> calls[2];
        for (int general = 0; general < 2; ++general) {
          Tree t;
          std::vector<NodeId> leaves;
          for (int i = 0; i < 2; ++i) {
            Style leaf;
            parent.leaf(leaf);
            // A negative zero equals zero when compared by value, so it cannot upset the
            // comparison of the boxes, and a check for an untouched style can notice it only in
            // the bits. It is set after the case's own changes, which leave the padding alone.
            if (general) leaf.padding.left = LengthPercentage::length(-0.0f);
            // The measure functions write here through a reference. The list is declared outside
            // the loop that makes the tree, so it outlives them and can be read once the tree is
            // gone.
            std::vector<MeasureCall>& seen = calls[general];
            leaves.push_back(t.new_leaf_with_measure(leaf, [&seen, &answer](Size<std::optional<float>> known,
                                                                            Size<AvailableSpace> available) {
              seen.push_back({known.width, known.height, available.width, available.height});
              return answer.measure(known, available);
            }));
          }
          Style container;
          parent.style(container);
          const NodeId box = node(t, container, leaves);
          const NodeId root = node(t, {}, {box});
          t.compute_layout(root, space);
          // The containers are compared as well, because a leaf that reports a wrong size may show
          // first in the size of what holds it.
          for (const NodeId id : {root, box, leaves[0], leaves[1]}) got[general].push_back(t.unrounded_layout(id));
        }
        const std::string what = std::string(answer.name) + " in " + parent.name;
        EXPECT_EQ(got[0], got[1]) << what;
        // An assert and not an expectation, because the loop below uses one index for both lists
        // and would run past the end of the shorter one.
        ASSERT_EQ(calls[0].size(), calls[1].size()) << what;
        for (std::size_t i = 0; i < calls[0].size(); ++i) {
          // Calls are matched by position, so asking the same questions in another order counts as
          // a difference.
          EXPECT_EQ(calls[0][i].known_width, calls[1][i].known_width) << what << ", call " << i;
          EXPECT_EQ(calls[0][i].known_height, calls[1][i].known_height) << what << ", call " << i;
          EXPECT_EQ(calls[0][i].width, calls[1][i].width) << what << ", call " << i;
          EXPECT_EQ(calls[0][i].height, calls[1][i].height) << what << ", call " << i;
        }
      }
    }
  }
}

// Chains of 5,000 nested nodes of each kind: the solver must neither overflow the stack nor
// take exponential time, and it measures on the thread that asked.
TEST(LayoutTest, DeepTreesDoNotOverflowTheStack) {
  constexpr int kDepth = 5000;
  for (const Display display : {Display::Block, Display::Flex, Display::Grid}) {
    Tree t;
    std::vector<std::thread::id> measured_on;
    NodeId current = t.new_leaf_with_measure({}, [&](Size<std::optional<float>> known, Size<AvailableSpace>) {
      measured_on.push_back(std::this_thread::get_id());
      return Size<float>{known.width.value_or(10), 10};
    });
    // Kept aside because current moves up to the root as the chain grows.
    const NodeId deepest = current;
    for (int i = 0; i < kDepth; ++i) {
      Style s;
      s.display = display;
      // Each second node shifts its child by half a pixel. That gives the sum below a known value,
      // 2,500 times 0.5 or 1,250, and shows whether any level was lost on the way.
      s.padding.left = LengthPercentage::length(i % 2 == 0 ? 0.0f : 0.5f);
      // Rows and columns alternate, so the axis that one level flexes is the one the next level
      // aligns on. Sizing a child more than once at each level would double the work 5,000 times
      // over if results were not held.
      if (display == Display::Flex) s.flex_direction = i % 2 ? FlexDirection::Column : FlexDirection::Row;
      current = node(t, s, {current});
    }
    // On a thread with a small stack: the depth must not depend on the stack the caller has.
    std::thread::id caller;
    // 256 KiB shared by 5,000 levels is about 52 bytes a level, too little for a plain recursion,
    // so the solver has to find its stack elsewhere.
    xstd::testing::on_small_stack(256 * 1024, [&] {
      // Read inside the callback, so it names the thread that really calls compute_layout,
      // whichever one the helper uses.
      caller = std::this_thread::get_id();
      t.compute_layout(current, definite(5000, 100));
    });
    ASSERT_FALSE(measured_on.empty());
    // Work may move to another stack but not to another thread: a measure function may rely on
    // thread-local state of its caller. The assert stops at the first mismatch and does not report
    // each call.
    for (const std::thread::id& id : measured_on) ASSERT_EQ(id, caller) << static_cast<int>(display);
    float x = 0;
    // Locations are relative to the parent, so the walk from the leaf up to the root adds them
    // into one absolute offset. Exact boxes are used because a half-pixel step would be changed by
    // rounding.
    for (std::optional<NodeId> n = deepest; n; n = t.parent(*n)) x += t.unrounded_layout(*n).location.x;
    EXPECT_FLOAT_EQ(x, 0.5f * kDepth / 2) << static_cast<int>(display);
    EXPECT_EQ(t.layout(deepest).size.height, 10) << static_cast<int>(display);
  }
}

TEST(LayoutTest, AbsoluteChildAgainstPaddingBox) {
  Tree t;
  Style abs;
  abs.position = Position::Absolute;
  abs.inset = {Dimension::length(5), Dimension::percent(0.1f), Dimension::automatic(),
               Dimension::automatic()};
  abs.size.height = Dimension::length(20);
  const NodeId child = t.new_leaf(abs);
  // The 10 px border leaves a padding box of 100 by 60 that begins at (10, 10), while locations
  // count from the border box. The child's top is 10 + 5 = 15, and its right edge 10 + 100 - 10 =
  // 100; with no width, its left edge is there too.
  Style box = sized(120, 80);
  box.border = {LengthPercentage::length(10), LengthPercentage::length(10),
                LengthPercentage::length(10), LengthPercentage::length(10)};
  const NodeId root = node(t, box, {child});
  t.compute_layout(root, kMaxContent);
  // Padding box 100 wide: left auto, right 10 % = 10, width fit-content of nothing = 0.
  EXPECT_EQ(t.layout(child).location, (Point{100, 15}));
  EXPECT_EQ(t.layout(child).size, (Size<float>{0, 20}));
}

// A tree made again in the same order keeps the results of the nodes that did not change: every
// generation below is laid out in one tree that keeps what it can and in a fresh tree, and the two
// must give the same boxes to the bit.
struct Desc {
  Style style;
  std::vector<Desc> children;
};

// Makes the nodes children first but lists them parent first. The order depends on nothing but the
// shape of the description, so two trees built from equal descriptions can be compared entry by
// entry.
NodeId build(Tree& t, const Desc& d, std::vector<NodeId>& order) {
  // Holds the parent's place before the children append theirs. An index is kept and not a
  // reference, because the recursion grows the vector and may move its elements.
  const std::size_t slot = order.size();
  order.emplace_back();
  std::vector<NodeId> kids;
  for (const Desc& c : d.children) kids.push_back(build(t, c, order));
  order[slot] = node(t, d.style, kids);
  return order[slot];
}

// Carries the rounded and the exact boxes in the order of build, so one comparison covers each
// node in both forms.
struct Laid {
  std::vector<Layout> rounded;
  std::vector<Layout> exact;
  bool operator==(const Laid&) const = default;
};

// Adds its nodes to whatever the tree holds. A caller that wants a new generation clears the tree
// first; one that wants a comparison passes an empty tree.
Laid lay_out(Tree& t, const Desc& d, Size<AvailableSpace> space) {
  std::vector<NodeId> order;
  const NodeId root = build(t, d, order);
  t.compute_layout(root, space);
  Laid out;
  for (const NodeId id : order) {
    out.rounded.push_back(t.layout(id));
    out.exact.push_back(t.unrounded_layout(id));
  }
  return out;
}

// Returns an equal description on each call, 23 nodes in all: the root, three lines of six nodes
// and the box with its row and two leaves. A test changes its own copy and gets the unchanged tree
// back by calling again.
Desc reuse_base() {
  Style column;
  column.display = Display::Flex;
  column.flex_direction = FlexDirection::Column;
  Style row;
  row.display = Display::Flex;
  row.gap.width = LengthPercentage::length(3);
  Style padded;
  padded.padding = {LengthPercentage::length(2), LengthPercentage::percent(0.1f), LengthPercentage::length(1),
                    LengthPercentage::length(4)};
  Style grow = sized(10, 7);
  grow.flex_grow = 1;
  Style half;
  half.size = {Dimension::percent(0.5f), Dimension::length(9)};
  Desc root{column, {}};
  for (int r = 0; r < 3; ++r) {
    // The four items react differently to the width of the line: a fixed one, one that grows, one
    // of half the width and one with percentage padding round a child.
    Desc line{row, {{sized(11.5f, 8), {}}, {grow, {}}, {half, {}}, {padded, {{sized(20, 5.25f), {}}}}}};
    root.children.push_back(line);
  }
  // A box that comes and goes: a flex row of two leaves inside.
  root.children.push_back({{}, {{row, {{sized(15, 6), {}}, {sized(17, 4), {}}}}}});
  return root;
}

TEST(TreeReuseTest, EachGenerationGivesTheFreshTreesBoxes) {
  Style none;
  none.display = Display::None;
  struct Step {
    const char* name;
    std::function<void(Desc&)> change;
    Size<AvailableSpace> space;
    bool all_kept;  // every node keeps the previous generation's results
  };
  const Size<AvailableSpace> space = definite(300, 200);
  const Step steps[] = {
      {"first", [](Desc&) {}, space, false},
      {"same again", [](Desc&) {}, space, true},
      {"more space", [](Desc&) {}, definite(420, 200), true},
      {"less space", [](Desc&) {}, definite(250, 200), true},
      {"a leaf's width", [](Desc& d) { d.children[1].children[0].style.size.width = Dimension::length(30); }, space,
       false},
      {"back", [](Desc&) {}, space, false},
      {"a child dropped", [](Desc& d) { d.children[0].children.pop_back(); }, space, false},
      {"a child added", [](Desc& d) { d.children[2].children.push_back({sized(5, 5), {}}); }, space, false},
      // Laid out once as it is, so the box's row has results to keep while it is hidden.
      {"before hiding", [](Desc&) {}, space, false},
      {"hidden", [&](Desc& d) { d.children[3].style = none; }, space, false},
      {"shown again", [](Desc&) {}, space, false},
      {"hidden inside", [&](Desc& d) { d.children[3].children[0].style.display = Display::None; }, space, false},
      {"shown again inside", [](Desc&) {}, space, false},
      {"the root's style", [](Desc& d) { d.style.padding.top = LengthPercentage::length(6); }, space, false},
      {"same again last", [](Desc& d) { d.style.padding.top = LengthPercentage::length(6); }, space, true},
  };
  Tree kept;
  // Each step begins from the base, not from the step before, but is matched against what the step
  // before left in the tree. "back" therefore changes nothing itself and still cannot keep
  // everything, because the generation before it had another leaf width.
  for (const Step& step : steps) {
    Desc d = reuse_base();
    step.change(d);
    // Ends the generation but not the tree. Using a new tree here would leave nothing to keep.
    kept.clear();
    // The total keeps running, so a step is judged by the difference, and that is taken before the
    // fresh tree below is built.
    const std::size_t before = detail::kept_node_total();
    const Laid got = lay_out(kept, d, step.space);
    // Compares two truth values: a step marked false needs just one node that was not kept. Other
    // space still counts as kept, since that is about the nodes being the same, and whether their
    // results fit the new space is tested by the boxes below.
    EXPECT_EQ(detail::kept_node_total() - before == kept.node_count(), step.all_kept) << step.name;
    Tree fresh;
    EXPECT_EQ(got, lay_out(fresh, d, step.space)) << step.name;
  }
}

TEST(TreeReuseTest, WhatChangedIsMadeAgainAndTheRestKept) {
  Tree t;
  Desc d = reuse_base();
  lay_out(t, d, definite(300, 200));
  const std::size_t all = t.node_count();
  // One leaf changed: it and its two ancestors are new, the other nodes keep their results.
  d.children[1].children[2].style.size.height = Dimension::length(12);
  t.clear();
  std::size_t before = detail::kept_node_total();
  lay_out(t, d, definite(300, 200));
  // The three are the leaf, its line and the root; of 23 nodes 20 are kept. The sibling items and
  // the other lines do not depend on the changed leaf's style, so they need not be made anew.
  EXPECT_EQ(detail::kept_node_total() - before, all - 3);
  // A style set on a kept node before its parent is made: the parent may not keep its results.
  Style row;
  row.display = Display::Flex;
  NodeId a, b, root;
  // The first pass only fills the tree, and the second is the one under test. The ids and the
  // total are declared outside so that the checks after the loop see the second pass.
  for (int generation = 0; generation < 2; ++generation) {
    t.clear();
    before = detail::kept_node_total();
    a = t.new_leaf(sized(10, 10));
    if (generation == 1) {
      EXPECT_EQ(detail::kept_node_total() - before, 1u);
      // The leaf was just counted as kept, and the final total of 1 shows that this takes it out
      // again. The root is then made with the same style and the same children as before, so the
      // change in its child is the only reason not to keep it.
      t.set_style(a, sized(25, 10));
    }
    b = t.new_leaf(sized(10, 10));
    root = node(t, row, {a, b});
    t.compute_layout(root, definite(100, 100));
  }
  EXPECT_EQ(detail::kept_node_total() - before, 1u);  // b alone
  EXPECT_EQ(t.layout(a).size.width, 25);
  // The row has to place the second leaf after the new width; results kept by the root would have
  // put it at 10.
  EXPECT_EQ(t.layout(b).location.x, 25);
}

// A tag stands for the bytes of the style it came with, and for nothing once set_style replaced
// them; a new tag on the same bytes still finds them the same.
TEST(TreeReuseTest, StyleTagsStandForTheStyleTheyCameWith) {
  Tree t;
  Style row;
  row.display = Display::Flex;
  struct Step {
    const char* name;
    std::uint64_t tag;
    bool set_after;  // set_style gives the leaf another width once it is made
    // The row above the leaf counts too, so a full match is 2. When the leaf is not kept, its
    // parent is not either, and the figure is 0.
    std::size_t kept;
    float width;
  };
  // The third step is the delicate one: its tag equals that of the leaf before it, but set_style
  // had since put a width of 25 in that slot. Trusting the tag there would keep 25 where 10 is
  // asked for. In the last two steps the tags do not settle it, so the bytes decide.
  const Step steps[] = {
      {"first", 7, false, 0, 10},
      {"same tag, then set_style", 7, true, 0, 25},
      {"same tag after set_style", 7, false, 0, 10},
      {"another tag, same bytes", 8, false, 2, 10},
      {"no tag, same bytes", 0, false, 2, 10},
  };
  for (const Step& step : steps) {
    t.clear();
    const std::size_t before = detail::kept_node_total();
    const NodeId a = t.new_leaf(sized(10, 10), step.tag);
    // Comes before the parent is made, so the row is judged against a leaf that has already
    // changed.
    if (step.set_after) t.set_style(a, sized(25, 10));
    const NodeId root = node(t, row, {a});
    t.compute_layout(root, definite(100, 100));
    EXPECT_EQ(detail::kept_node_total() - before, step.kept) << step.name;
    EXPECT_EQ(t.layout(a).size.width, step.width) << step.name;
  }
}

TEST(TreeReuseTest, MeasuredLeavesAreAlwaysMeasuredAgainAndReleased) {
  Tree t;
  int calls = 0;
  // Each measure function holds a copy of this pointer, so its use count tells whether the tree
  // has destroyed the functions it was given.
  auto held = std::make_shared<int>(0);
  auto make = [&] {
    t.clear();
    const std::size_t before = detail::kept_node_total();
    // Two std::function objects cannot be compared with each other, so a tree has no way to know
    // that a new measure would give the old answers. The leaf is made afresh, and so is the root
    // that depends on it.
    const NodeId leaf = t.new_leaf_with_measure({}, [&calls, held](Size<std::optional<float>>, Size<AvailableSpace>) {
      ++calls;
      return Size<float>{12, 8};
    });
    const NodeId root = node(t, {}, {leaf});
    t.compute_layout(root, definite(100, 100));
    EXPECT_EQ(detail::kept_node_total() - before, 0u);
    EXPECT_EQ(t.layout(leaf).size.height, 8);
  };
  make();
  const int first = calls;
  EXPECT_GT(first, 0);
  make();
  // The second generation asks exactly as often as the first, so it took no answer from it and
  // made no extra calls.
  EXPECT_EQ(calls, 2 * first);
  // The generation's end lets go of what its measure functions hold.
  t.clear();
  // The one owner left is the local pointer; make refers to it without holding a copy.
  EXPECT_EQ(held.use_count(), 1);
}

TEST(TreeReuseTest, ANodeNoRootHoldsHasNoLayout) {
  Tree t;
  const NodeId leaf = t.new_leaf(sized(10, 10));
  const NodeId root = node(t, {}, {leaf});
  t.compute_layout(root, definite(100, 100));
  ASSERT_EQ(t.layout(leaf).size.width, 10);
  t.clear();
  const std::size_t before = detail::kept_node_total();
  const NodeId again = t.new_leaf(sized(10, 10));
  // The parent is made but compute_layout is not called in this generation, so nothing has placed
  // these nodes yet.
  node(t, {}, {again});
  // Both nodes match the last generation and are counted as kept, which is what gives the next
  // checks their meaning: the old box, 10 wide, is still to be had, yet layout must answer with
  // zeros until a root is laid out.
  EXPECT_EQ(detail::kept_node_total() - before, 2u);
  EXPECT_EQ(t.layout(again), Layout{});
  EXPECT_EQ(t.unrounded_layout(again), Layout{});
}

}  // namespace
}  // namespace xlayout
