/*
 * Drives elements through request_layout, prepaint and paint against a FakeWindow, and checks call
 * order, id paths, offsets, dispatch nodes, repeated measuring, focus reporting and the fatal
 * misuse cases. The phase wrapper reaches the window through WindowAccess<FakeWindow>, so the
 * tests read the stacks and counters directly. TestElement writes what it sees into the fixture's
 * Log, and assertions pick entries by position, which makes the order of calls in a test
 * significant. The elements live in an arena that TearDown empties.
 */
#include "zazi/elements/drawable.h"

#include <gtest/gtest.h>

#include "zazi/app/test_app.h"

#include <cmath>
#include <string>
#include <vector>

namespace zazi {

// A window with just what the phase machine asks of one: an id stack, node sizes, an offset stack,
// a dispatch node counter and a frame focus slot.
struct FakeWindow {
  ElementIdStack ids;
  std::vector<Size<Pixels>> nodes;
  // Counts compute_layout calls, which is how the measure test tells a reused size from a new
  // computation.
  int computations = 0;
  std::vector<geometry::Point<Pixels>> offsets;
  // Only grows, so a popped node's number is not handed out again.
  std::size_t next_node = 0;
  std::vector<std::size_t> node_stack;
  std::optional<std::size_t> active_node;
  std::optional<int> frame_focus;
  std::optional<int> focus_of_node_id;  // what a prepaint of any element records as the frame focus

  // The index is the node's position in nodes. TestElement lays out its children before calling
  // this, so children get lower indexes than their parent.
  LayoutId new_node(Size<Pixels> size) {
    nodes.push_back(size);
    return LayoutId{static_cast<std::uint32_t>(nodes.size() - 1), 1};
  }
};

template <>
struct WindowAccess<FakeWindow> {
  using DispatchNodeId = std::size_t;
  using FocusHandle = int;
  static void push_element_id(FakeWindow& w, ElementId id) { w.ids.push_back(std::move(id)); }
  static void pop_element_id(FakeWindow& w) { w.ids.pop_back(); }
  static const ElementIdStack& element_id_stack(FakeWindow& w) { return w.ids; }
  // The top offset is taken as absolute, not summed with those below it: after a push of (30, 5)
  // the bounds start at x 30. With no offset pushed, the origin is (0, 0).
  static Bounds<Pixels> layout_bounds(FakeWindow& w, LayoutId id) {
    geometry::Point<Pixels> o = w.offsets.empty() ? geometry::Point<Pixels>{} : w.offsets.back();
    return {o, w.nodes[id.index]};
  }
  // Sizes are fixed when new_node runs, so there is nothing to work out and the call is merely
  // counted.
  static void compute_layout(FakeWindow& w, App&, LayoutId, Size<geometry::AvailableSpace>) { ++w.computations; }
  static Size<Pixels> computed_size(FakeWindow& w, LayoutId id) { return w.nodes[id.index]; }
  // Returns the number it pushed: 0 for the first node, 1 for the second, even if the first was
  // popped in between.
  static std::size_t push_dispatch_node(FakeWindow& w) {
    w.node_stack.push_back(w.next_node);
    return w.next_node++;
  }
  static void pop_dispatch_node(FakeWindow& w) { w.node_stack.pop_back(); }
  static void set_active_dispatch_node(FakeWindow& w, std::size_t node) { w.active_node = node; }
  static void push_absolute_offset(FakeWindow& w, geometry::Point<Pixels> p) { w.offsets.push_back(p); }
  static void pop_offset(FakeWindow& w) { w.offsets.pop_back(); }
  static std::optional<int> frame_focus_id(FakeWindow& w) { return w.frame_focus; }
  // FocusHandle is int here, so an id serves as its own handle.
  static std::optional<int> focus_handle_for_id(FakeWindow&, App&, int id) { return id; }
};

namespace {

using geometry::px;
using AnyElement = BasicAnyElement<FakeWindow>;

// Each phase call appends one entry to both vectors, so the same index in events and uniques
// refers to the same call.
struct Log {
  std::vector<std::string> events;
  std::vector<std::optional<UniqueElementId>> uniques;
};

// An element with an optional id and children; it records every phase call with the path it saw.
struct TestElement {
  using RequestLayoutState = std::vector<LayoutId>;
  using PrepaintState = int;

  std::string name;
  std::optional<ElementId> own_id;
  // Borrowed, not owned: element() points it at the fixture's log before wrapping the element.
  Log* log = nullptr;
  BasicChildren<FakeWindow> children;
  std::optional<ElementId> id_after_layout;  // reported from prepaint on, when set
  bool focus_here = false;
  bool laid_out = false;

  // The answer can switch once request_layout has run, which is how a test makes an id change
  // between phases.
  std::optional<ElementId> id() const {
    if (laid_out && id_after_layout) return id_after_layout;
    return own_id;
  }
  std::pair<LayoutId, RequestLayoutState> request_layout(const std::optional<UniqueElementId>& u, FakeWindow& w,
                                                         App& app) {
    log->events.push_back("layout " + name);
    log->uniques.push_back(u);
    RequestLayoutState ids;
    // Children run after the parent has logged itself, which gives the depth-first order root, a,
    // a1, b, c.
    for (auto& c : children) ids.push_back(c.request_layout(w, app));
    laid_out = true;
    // The size is 10 by 20 whatever the children are, and measure is expected to answer the same.
    return {w.new_node({px(10), px(20)}), ids};
  }
  PrepaintState prepaint(const std::optional<UniqueElementId>& u, Bounds<Pixels> bounds, RequestLayoutState&,
                         FakeWindow& w, App& app) {
    log->events.push_back("prepaint " + name + " at " + std::to_string(static_cast<int>(bounds.origin.x.value)));
    log->uniques.push_back(u);
    // Writes the slot only while it is empty, so a later element with focus_here set leaves the
    // first one's focus in place.
    if (focus_here && !w.frame_focus) w.frame_focus = 7;
    for (auto& c : children) c.prepaint(w, app);
    // Comes back to paint as p and shows up in its event, as in "paint root 42", proving that the
    // prepaint state was carried across.
    return 42;
  }
  void paint(const std::optional<UniqueElementId>& u, Bounds<Pixels>, RequestLayoutState&, PrepaintState& p,
             FakeWindow& w, App& app) {
    log->events.push_back("paint " + name + " " + std::to_string(p));
    log->uniques.push_back(u);
    paint_children(children, w, app);
  }
};

class DrawableTest : public ::testing::Test {
 protected:
  // Runs after the test body, when its local AnyElement handles are gone. Clearing here keeps one
  // test's elements from staying in the arena for the next.
  void TearDown() override {
    element_arena_clear();
    app_.reset();
  }
  // Borrows the App on first use and keeps the borrow, so later calls reuse it instead of
  // borrowing again.
  App& no_app() {
    if (!app_) app_.emplace(test_app_.cell()->borrow_mut());
    return **app_;
  }
  TestApp test_app_;
  // Declared after test_app_ and therefore destroyed before it, so the borrow cannot outlast its
  // source.
  std::optional<xstd::RefMut<App>> app_;
  AnyElement element(std::string name, std::optional<ElementId> id = std::nullopt) {
    TestElement e;
    e.name = std::move(name);
    e.own_id = std::move(id);
    e.log = &log;
    return AnyElement::from(std::move(e));
  }
  // Requires that e wraps a TestElement, since downcast answers null for another type. It lets a
  // test add children or set flags after wrapping.
  TestElement& inner(AnyElement& e) { return *e.downcast<TestElement>(); }
  Log log;
  FakeWindow window;
};

TEST_F(DrawableTest, PhasesRunInOrderAndNestDepthFirst) {
  AnyElement root = element("root", ElementId("root"));
  AnyElement a = element("a");
  AnyElement b = element("b", ElementId(2));
  inner(a).children.push_back(element("a1", ElementId("leaf")));
  inner(root).children.push_back(std::move(a));
  inner(root).children.push_back(std::move(b));
  inner(root).children.push_back(element("c"));
  ASSERT_EQ(inner(root).children.size(), 3u) << "past the two inline slots";
  root.request_layout(window, no_app());
  root.prepaint(window, no_app());
  root.paint(window, no_app());
  EXPECT_EQ(log.events, (std::vector<std::string>{"layout root", "layout a", "layout a1", "layout b", "layout c",
                                                  "prepaint root at 0", "prepaint a at 0", "prepaint a1 at 0",
                                                  "prepaint b at 0", "prepaint c at 0", "paint root 42", "paint a 42",
                                                  "paint a1 42", "paint b 42", "paint c 42"}));
  EXPECT_TRUE(window.ids.empty()) << "every phase leaves the id stack as it found it";
  // a has no id: a1's path skips it.
  auto path = [](std::vector<ElementId> ids) {
    UniqueElementId u;
    for (auto& i : ids) u.ids.push_back(i);
    return std::optional<UniqueElementId>(u);
  };
  EXPECT_EQ(log.uniques[0], path({ElementId("root")}));
  EXPECT_EQ(log.uniques[1], std::nullopt);
  EXPECT_EQ(log.uniques[2], path({ElementId("root"), ElementId("leaf")}));
  EXPECT_EQ(log.uniques[3], path({ElementId("root"), ElementId(2)}));
  // Five elements log once per phase and a1 is third, so its entries are at 2, 7 and 12.
  for (std::size_t phase = 0; phase < 3; ++phase)
    EXPECT_EQ(log.uniques[phase * 5 + 2], path({ElementId("root"), ElementId("leaf")})) << phase;
  EXPECT_EQ(debug_string(log.uniques[2]), "UniqueElementId([Name(\"root\"), Name(\"leaf\")])");
}

TEST_F(DrawableTest, DeepPathsSpillPastThirtyTwoIds) {
  AnyElement root = element("0", ElementId(0));
  AnyElement* parent = &root;
  for (int depth = 1; depth < 40; ++depth) {
    inner(*parent).children.push_back(element(std::to_string(depth), ElementId(depth)));
    // Stays valid as the chain grows, because the next push goes into this child's own list and
    // not the one that holds it.
    parent = &inner(*parent).children.back();
  }
  root.request_layout(window, no_app());
  root.prepaint(window, no_app());
  root.paint(window, no_app());
  // 40 elements times three phases. Entry 39 is the deepest element's layout call, so its path
  // holds ids 0 to 39.
  ASSERT_EQ(log.uniques.size(), 120u);
  EXPECT_EQ(log.uniques[39]->ids.size(), 40u);
  EXPECT_EQ(log.uniques[39]->ids[35], ElementId(35));
  EXPECT_TRUE(window.ids.empty());
}

TEST_F(DrawableTest, PrepaintBoundsMoveByTheElementOffset) {
  AnyElement e = element("e");
  e.request_layout(window, no_app());
  e.prepaint_at({px(30), px(5)}, window, no_app());
  EXPECT_EQ(log.events.back(), "prepaint e at 30");
  EXPECT_TRUE(window.offsets.empty());
}

TEST_F(DrawableTest, PaintMakesThePrepaintNodeActive) {
  AnyElement a = element("a");
  AnyElement b = element("b");
  a.request_layout(window, no_app());
  b.request_layout(window, no_app());
  a.prepaint(window, no_app());
  b.prepaint(window, no_app());
  // Both prepaints ran before this, so node 0 can become active only if a kept the number it got
  // in prepaint.
  a.paint(window, no_app());
  EXPECT_EQ(window.active_node, 0u);
  b.paint(window, no_app());
  EXPECT_EQ(window.active_node, 1u);
  EXPECT_TRUE(window.node_stack.empty());
}

TEST_F(DrawableTest, MeasureComputesOnlyWhenTheSpaceChanges) {
  using AS = geometry::AvailableSpace;
  // NaN is unequal to itself, so repeating that space counts as a change and the total goes from 5
  // to 6. 0.0f and -0.0f compare equal, so that pair stays at 4.
  const float nan = std::nanf("");
  struct Step {
    Size<AS> space;
    // Running total after the step, not the number of computations the step adds.
    int computations;
  } steps[] = {
      {{AS::definite(px(100)), AS::min_content()}, 1},
      {{AS::definite(px(100)), AS::min_content()}, 1},
      {{AS::definite(px(120)), AS::min_content()}, 2},
      {{AS::min_content(), AS::min_content()}, 3},
      {{AS::min_content(), AS::min_content()}, 3},
      {{AS::definite(px(0.0f)), AS::max_content()}, 4},
      {{AS::definite(px(-0.0f)), AS::max_content()}, 4},
      {{AS::definite(px(nan)), AS::max_content()}, 5},
      {{AS::definite(px(nan)), AS::max_content()}, 6},
  };
  AnyElement e = element("e");
  for (const auto& step : steps) {
    EXPECT_EQ(e.measure(step.space, window, no_app()), (Size<Pixels>{px(10), px(20)}));
    EXPECT_EQ(window.computations, step.computations) << debug_string(step.space.width);
  }
  EXPECT_EQ(log.events, std::vector<std::string>{"layout e"}) << "the first measure requested the layout once";
  // Valid without a separate request_layout, because the first measure already made that call.
  e.prepaint(window, no_app());
  e.paint(window, no_app());
}

TEST_F(DrawableTest, AMeasuredElementKeepsItsIdPathThroughPrepaintAndPaint) {
  AnyElement e = element("e", ElementId("e"));
  e.measure({geometry::AvailableSpace::definite(px(100)), geometry::AvailableSpace::min_content()}, window, no_app());
  e.prepaint(window, no_app());
  e.paint(window, no_app());
  ASSERT_EQ(log.uniques.size(), 3u);
  const std::optional<UniqueElementId> own = UniqueElementId{ElementIdStack{ElementId("e")}};
  for (const auto& u : log.uniques) EXPECT_EQ(u, own);
  EXPECT_TRUE(window.ids.empty());
}

// Every element of a frame lives in the arena; one without an id must not carry room for a path.
TEST_F(DrawableTest, AnElementCarriesNoIdPathInline) {
  // Storing a path beside the element would take at least the sum of both sizes, so the strict
  // comparison would fail.
  EXPECT_LT(sizeof(Drawable<TestElement, FakeWindow>), sizeof(TestElement) + sizeof(UniqueElementId));
}

TEST_F(DrawableTest, PrepaintReportsTheFirstFocusedSubtreeOnly) {
  AnyElement before = element("before");
  AnyElement focused = element("focused");
  inner(focused).focus_here = true;
  AnyElement after = element("after");
  inner(after).focus_here = true;
  for (auto* e : {&before, &focused, &after}) e->request_layout(window, no_app());
  EXPECT_EQ(before.prepaint(window, no_app()), std::nullopt);
  EXPECT_EQ(focused.prepaint(window, no_app()), std::optional<int>(7));
  // The slot still holds 7 here, but it was filled before this prepaint began, so nothing is
  // reported for this subtree.
  EXPECT_EQ(after.prepaint(window, no_app()), std::nullopt);
}

TEST_F(DrawableTest, DowncastChecksTheType) {
  AnyElement e = element("e");
  EXPECT_NE(e.downcast<TestElement>(), nullptr);
  EXPECT_EQ(e.downcast<int>(), nullptr);
}

using DrawableDeathTest = DrawableTest;

// EXPECT_DEATH runs its block in a child process, so the log, window and arena seen by the parent
// are unchanged and the cases do not affect one another.
TEST_F(DrawableDeathTest, PhaseOrderViolationsAreFatal) {
  struct Case {
    const char* name;
    std::vector<int> calls;  // 0 request_layout, 1 prepaint, 2 paint, 3 measure
    // Matched as a regular expression against what the dying process writes to stderr.
    const char* message;
  } cases[] = {
      {"layout twice", {0, 0}, "must call request_layout only once"},
      {"layout after paint", {0, 1, 2, 0}, "must call request_layout only once"},
      {"prepaint first", {1}, "must call request_layout before prepaint"},
      {"prepaint twice", {0, 1, 1}, "must call request_layout before prepaint"},
      {"prepaint after paint", {0, 1, 2, 1}, "must call request_layout before prepaint"},
      {"paint first", {2}, "must call prepaint before paint"},
      {"paint after layout", {0, 2}, "must call prepaint before paint"},
      {"paint after measure", {3, 2}, "must call prepaint before paint"},
      {"paint twice", {0, 1, 2, 2}, "must call prepaint before paint"},
      {"measure after prepaint", {0, 1, 3}, "cannot measure after painting"},
      {"measure after paint", {0, 1, 2, 3}, "cannot measure after painting"},
  };
  for (const auto& c : cases) {
    EXPECT_DEATH(
        {
          AnyElement e = element("e");
          for (int call : c.calls) {
            if (call == 0) e.request_layout(window, no_app());
            if (call == 1) e.prepaint(window, no_app());
            if (call == 2) e.paint(window, no_app());
            if (call == 3) e.measure({}, window, no_app());
          }
        },
        c.message)
        << c.name;
  }
}

TEST_F(DrawableDeathTest, AnIdThatChangesAfterLayoutIsFatal) {
  struct Case {
    std::optional<ElementId> first;
    // Copied into id_after_layout, where nullopt means no override. The cases can therefore
    // express a changed or an added id, but not a removed one.
    std::optional<ElementId> later;
  } cases[] = {{ElementId(1), ElementId(2)}, {std::nullopt, ElementId(2)}};
  for (const auto& c : cases) {
    EXPECT_DEATH(
        {
          AnyElement e = element("e", c.first);
          inner(e).id_after_layout = c.later;
          e.request_layout(window, no_app());
          e.prepaint(window, no_app());
        },
        "element id changed between request_layout and prepaint");
  }
}

// The handle e outlives the element it refers to. Clearing the arena does not itself fail; the
// next use of the handle does.
TEST_F(DrawableDeathTest, TouchingAnElementOfAClearedArenaIsFatal) {
  EXPECT_DEATH(
      {
        AnyElement e = element("e");
        element_arena_clear();
        e.request_layout(window, no_app());
      },
      "attempted to dereference an ArenaRef after its Arena was cleared");
}

}  // namespace
}  // namespace zazi
