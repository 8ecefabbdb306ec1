/*
 * Checks style conversion, then whole layout passes as an element would drive them: request nodes
 * from the leaves up, compute the root, read bounds back in logical pixels. A parent is requested
 * after its children because it takes their ids, and request, compute and read share one scale.
 * Expected values come from worked pixel arithmetic or from a second source, either a fresh engine
 * or a bare solver tree fed the same styles. Tests that model several frames reuse one engine,
 * call clear between frames and measure reuse as the growth of a running node total.
 */
#include "zazi/layout/layout_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>

#include "xlayout/solver.h"
#include "xstd/stack_guard.h"
#include "xstd/test_small_stack.h"

namespace zazi {
namespace {

using geometry::px;
using geometry::rems;
using xlayout::Dimension;
using xlayout::LengthPercentage;

// Logical pixels, as compute_layout takes them. At scale 2 a width of 500 stands for 1000 device
// pixels inside the solver.
Size<AvailableSpace> definite(float w, float h) {
  return {AvailableSpace::definite(px(w)), AvailableSpace::definite(px(h))};
}

// Origin first, then size, in logical pixels; the tests compare it with layout_bounds by exact
// equality, so the expected numbers have to be representable after the division by the scale.
geometry::Bounds<Pixels> rect(float x, float y, float w, float h) { return {{px(x), px(y)}, {px(w), px(h)}}; }

// --- Style conversion ---------------------------------------------------------------------------------

TEST(LayoutStyleConversion, EveryFieldOfTheTable) {
  // With these two constants one rem is 16 logical and 32 device pixels, and one logical pixel is
  // 2 device pixels. Expected lengths below follow from that: half a rem of scrollbar is 8
  // logical, so 16 device. Fractions are not scaled and pass through as percentages.
  constexpr float kRem = 16.0f;
  constexpr float kScale = 2.0f;
  // One row of the table: `set` changes a default style, `holds` inspects the converted one, and
  // `name` is printed when the check fails.
  struct Case {
    const char* name;
    std::function<void(Style&)> set;
    std::function<bool(const xlayout::Style&)> holds;
  };
  const std::vector<Case> cases = {
      {"display", [](Style& s) { s.display = Display::Grid; },
       [](const auto& o) { return o.display == xlayout::Display::Grid; }},
      {"position", [](Style& s) { s.position = Position::Absolute; },
       [](const auto& o) { return o.position == xlayout::Position::Absolute; }},
      {"overflow", [](Style& s) { s.overflow = {Overflow::Clip, Overflow::Scroll}; },
       [](const auto& o) { return o.overflow_x == xlayout::Overflow::Clip && o.overflow_y == xlayout::Overflow::Scroll; }},
      {"scrollbar_width in rems", [](Style& s) { s.scrollbar_width = FixedLength(rems(0.5f)); },
       [](const auto& o) { return o.scrollbar_width == 16.0f; }},
      {"inset per side", [](Style& s) { s.inset = {Length(px(1)), Length(rems(1)), geometry::fraction_length(0.25f), geometry::auto_length()}; },
       [](const auto& o) {
         // Sides are listed top, right, bottom, left. The four values mix the four kinds of
         // length, so a swapped side shows up as a wrong kind or number: 1 px gives 2, 1 rem gives
         // 32, a quarter stays a percentage and auto stays auto.
         return o.inset.top == Dimension::length(2) && o.inset.right == Dimension::length(32) &&
                o.inset.bottom == Dimension::percent(0.25f) && o.inset.left.is_auto();
       }},
      {"size: 1.5 rem at scale 2 is 48", [](Style& s) { s.size = {Length(rems(1.5f)), geometry::fraction_length(0.5f)}; },
       [](const auto& o) { return o.size.width == Dimension::length(48) && o.size.height == Dimension::percent(0.5f); }},
      {"min_size", [](Style& s) { s.min_size.width = Length(px(10)); },
       [](const auto& o) { return o.min_size.width == Dimension::length(20) && o.min_size.height.is_auto(); }},
      {"max_size", [](Style& s) { s.max_size.height = Length(px(7)); },
       [](const auto& o) { return o.max_size.height == Dimension::length(14); }},
      {"aspect_ratio", [](Style& s) { s.aspect_ratio = 1.5f; }, [](const auto& o) { return o.aspect_ratio == 1.5f; }},
      {"margin with auto", [](Style& s) { s.margin = {geometry::auto_length(), Length(px(1)), Length(px(2)), Length(px(3))}; },
       [](const auto& o) {
         return o.margin.top.is_auto() && o.margin.right == Dimension::length(2) && o.margin.left == Dimension::length(6);
       }},
      {"padding", [](Style& s) { s.padding.left = DefiniteLength::fraction(0.1f); s.padding.top = DefiniteLength(px(3)); },
       [](const auto& o) {
         // Padding takes lengths and percentages but has no auto, hence LengthPercentage here
         // where inset and margin compare against Dimension. 3 px at scale 2 is 6, while the
         // fraction 0.1 is left unscaled.
         return o.padding.left == LengthPercentage::percent(0.1f) && o.padding.top == LengthPercentage::length(6);
       }},
      {"border_widths", [](Style& s) { s.border_widths.bottom = FixedLength(px(1)); },
       [](const auto& o) { return o.border.bottom == LengthPercentage::length(2); }},
      {"align_items and align_self", [](Style& s) { s.align_items = AlignItems::Baseline; s.align_self = AlignItems::End; },
       [](const auto& o) {
         return o.align_items == xlayout::AlignItems::Baseline && o.align_self == xlayout::AlignItems::End;
       }},
      {"align_content and justify_content",
       [](Style& s) { s.align_content = AlignContent::SpaceEvenly; s.justify_content = AlignContent::Center; },
       [](const auto& o) {
         return o.align_content == xlayout::AlignContent::SpaceEvenly &&
                o.justify_content == xlayout::AlignContent::Center;
       }},
      {"gap: width is the column gap", [](Style& s) { s.gap = {DefiniteLength(px(4)), DefiniteLength(px(6))}; },
       [](const auto& o) { return o.gap.width == LengthPercentage::length(8) && o.gap.height == LengthPercentage::length(12); }},
      {"flex_direction and flex_wrap", [](Style& s) { s.flex_direction = FlexDirection::ColumnReverse; s.flex_wrap = FlexWrap::Wrap; },
       [](const auto& o) {
         return o.flex_direction == xlayout::FlexDirection::ColumnReverse && o.flex_wrap == xlayout::FlexWrap::Wrap;
       }},
      {"flex_basis", [](Style& s) { s.flex_basis = Length(px(5)); },
       [](const auto& o) { return o.flex_basis == Dimension::length(10); }},
      {"flex_grow and flex_shrink", [](Style& s) { s.flex_grow = 2; s.flex_shrink = 0; },
       [](const auto& o) { return o.flex_grow == 2 && o.flex_shrink == 0; }},
      {"grid_rows and grid_cols", [](Style& s) { s.grid_rows = 2; s.grid_cols = 3; },
       [](const auto& o) { return o.grid_template_rows == 2 && o.grid_template_columns == 3; }},
      {"grid_location", [](Style& s) {
         // The first pair is the row placement and the second the column placement. A negative
         // line number and a span each have to arrive unchanged, since grid placements are not
         // lengths and the scale must not touch them.
         s.grid_location = GridLocation{{GridPlacement::line_at(2), GridPlacement::span_of(2)},
                                        {GridPlacement::line_at(-1), GridPlacement::automatic()}};
       },
       [](const auto& o) {
         return o.grid_row.start == xlayout::GridPlacement::line(2) && o.grid_row.end == xlayout::GridPlacement::span(2) &&
                o.grid_column.start == xlayout::GridPlacement::line(-1) &&
                o.grid_column.end == xlayout::GridPlacement::automatic();
       }},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh default style, so a field set by one case cannot make a later
    // one pass.
    Style style = style_default();
    c.set(style);
    EXPECT_TRUE(c.holds(style_to_layout_style(style, kRem, kScale))) << c.name;
  }

  // Defaults and what never reaches the solver.
  Style painted = style_default();
  // These five fields concern painting, and the solver style is expected to look like a converted
  // default after they are set. The checks below read layout fields that were left alone.
  painted.visibility = Visibility::Hidden;
  painted.opacity = 0.5f;
  painted.corner_radii = Corners<FixedLength>::all(FixedLength(px(4)));
  painted.box_shadow.push_back({});
  painted.background = Fill(color::red());
  xlayout::Style converted = style_to_layout_style(painted, kRem, kScale);
  // Zero means that no explicit rows were asked for, and the row placement is then automatic as
  // well.
  EXPECT_EQ(converted.grid_template_rows, 0);
  EXPECT_EQ(converted.grid_row.start, xlayout::GridPlacement::automatic());
  // An unset alignment stays unset instead of being replaced by a concrete value, which leaves the
  // choice to the solver.
  EXPECT_FALSE(converted.align_items.has_value());
  EXPECT_TRUE(converted.size.width.is_auto());
  EXPECT_EQ(converted.margin.top, Dimension::length(0));
  EXPECT_EQ(converted.flex_shrink, 1.0f);
  EXPECT_TRUE(converted.flex_basis.is_auto());
}

// --- Computing and reading bounds ---------------------------------------------------------------------

Style sized(float w, float h) {
  // A default style with both dimensions fixed in logical pixels; the rem size plays no part in
  // its conversion, which the frame tests below rely on.
  Style s = style_default();
  s.size = {Length(px(w)), Length(px(h))};
  return s;
}

TEST(LayoutEngine, RemsAtScaleTwoReadBackInLogicalPixels) {
  LayoutEngine engine;
  Style s = style_default();
  // Mixing the units shows that both take the same way back: 1.5 rem × 16 is 24 logical, 48 device
  // in the solver, and 24 again once divided by the scale; 10 px goes through 20 device.
  s.size = {Length(rems(1.5f)), Length(px(10))};
  LayoutId leaf = engine.request_layout(s, 16, 2, {});
  LayoutId root = engine.request_layout(style_default(), 16, 2, std::vector<LayoutId>{leaf});
  engine.compute_layout(root, definite(500, 500), 2, nullptr, nullptr);
  EXPECT_EQ(engine.layout_bounds(leaf, 2), rect(0, 0, 24, 10));
}

TEST(LayoutEngine, FractionsAndGrids) {
  LayoutEngine engine;
  Style half = style_default();
  // The fraction resolves against the root's fixed 300, not against the 800 of available space, so
  // the expected width is 150.
  half.size.width = geometry::fraction_length(0.5f);
  half.size.height = Length(px(4));
  LayoutId half_id = engine.request_layout(half, 16, 1, {});

  std::vector<LayoutId> cells;
  for (int i = 0; i < 3; ++i) {
    Style cell = style_default();
    cell.size.height = Length(px(10));
    // A minimum of 250 in a 100 wide column: were tracks sized to their content, this cell would
    // push the second column away from x = 100.
    if (i == 0) cell.min_size.width = Length(px(250));  // wider than its column
    cells.push_back(engine.request_layout(cell, 16, 1, {}));
  }
  Style spanning = style_default();
  spanning.grid_location = GridLocation{{GridPlacement::line_at(2), GridPlacement::span_of(2)}, {}};
  LayoutId spanning_id = engine.request_layout(spanning, 16, 1, {});
  cells.push_back(spanning_id);
  Style grid = style_default();
  grid.display = Display::Grid;
  grid.grid_cols = 3;
  grid.grid_rows = 3;
  grid.size = {Length(px(300)), Length(px(90))};
  LayoutId grid_id = engine.request_layout(grid, 16, 1, cells);

  Style root = style_default();
  root.size.width = Length(px(300));
  LayoutId root_id = engine.request_layout(root, 16, 1, std::vector<LayoutId>{half_id, grid_id});
  engine.compute_layout(root_id, definite(800, 600), 1, nullptr, nullptr);

  EXPECT_EQ(engine.layout_bounds(half_id, 1), rect(0, 0, 150, 4)) << "50 % of the parent";
  EXPECT_EQ(engine.layout_bounds(grid_id, 1), rect(0, 4, 300, 90));
  EXPECT_EQ(engine.layout_bounds(cells[1], 1).origin.x, px(100)) << "equal columns despite the wide first cell";
  EXPECT_EQ(engine.layout_bounds(cells[2], 1).origin.x, px(200));
  geometry::Bounds<Pixels> span = engine.layout_bounds(spanning_id, 1);
  EXPECT_EQ(span.origin.y, px(4 + 30)) << "starts on row line 2";
  EXPECT_EQ(span.size.height, px(60)) << "spans two rows";
}

TEST(LayoutEngine, RoundingToDevicePixelsAtEachScale) {
  // Edges are rounded, not widths, which is why the children differ by a device pixel yet leave no
  // gap. At scale 1 the edges 33.33 and 66.67 become 33 and 67, giving widths 33, 34, 33. At scale
  // 2 the row is 200 device pixels, the edges 66.67 and 133.33 become 67 and 133, and the widths
  // 67, 66, 67 read back as 33.5, 33, 33.5. At scale 1.5 each child is exactly 50 device pixels.
  struct Case {
    float scale;
    std::vector<float> expected_x;  // logical origins of the three children
    std::vector<float> expected_w;
  };
  // Three equal children share 100 logical pixels.
  const Case cases[] = {
      {1.0f, {0, 33, 67}, {33, 34, 33}},
      {1.5f, {0, 33.333334f, 66.666664f}, {33.333334f, 33.333334f, 33.333334f}},
      {2.0f, {0, 33.5f, 66.5f}, {33.5f, 33.0f, 33.5f}},
  };
  for (const Case& c : cases) {
    LayoutEngine engine;
    std::vector<LayoutId> children;
    for (int i = 0; i < 3; ++i) {
      Style child = style_default();
      child.flex_grow = 1;
      // A zero basis with equal grow factors divides the whole row evenly, independent of what the
      // children contain.
      child.flex_basis = Length(px(0));
      child.size.height = Length(px(5));
      children.push_back(engine.request_layout(child, 16, c.scale, {}));
    }
    Style row = style_default();
    row.display = Display::Flex;
    row.size.width = Length(px(100));
    LayoutId root = engine.request_layout(row, 16, c.scale, children);
    engine.compute_layout(root, definite(1000, 1000), c.scale, nullptr, nullptr);
    for (int i = 0; i < 3; ++i) {
      geometry::Bounds<Pixels> b = engine.layout_bounds(children[i], c.scale);
      // Whole device pixels, read back divided by the scale.
      float device_x = b.origin.x.value * c.scale;
      float device_w = b.size.width.value * c.scale;
      // The logical value may be a fraction such as 33.333334, but multiplied by the scale it has
      // to be a whole number, within float tolerance.
      EXPECT_FLOAT_EQ(device_x, std::round(device_x)) << c.scale;
      EXPECT_FLOAT_EQ(device_w, std::round(device_w)) << c.scale;
      EXPECT_NEAR(b.origin.x.value, c.expected_x[i], 1e-4) << "scale " << c.scale << " child " << i;
      EXPECT_NEAR(b.size.width.value, c.expected_w[i], 1e-4) << "scale " << c.scale << " child " << i;
    }
    // The last child's right edge has to meet the row's. Rounding each width by itself would give
    // 3 × 33 = 99 at scale 1.
    EXPECT_FLOAT_EQ((engine.layout_bounds(children[2], c.scale).origin.x + engine.layout_bounds(children[2], c.scale).size.width).value, 100.0f)
        << "the row is filled exactly";
  }
}

// Logs every measure call and returns a fixed size whatever space it is offered. The engine takes
// ownership of the object, so the log lives with the test, which can still read it after the
// computation.
class RecordingMeasure final : public MeasureContext {
 public:
  // One call's arguments as received, plus the thread it ran on, so that the test can compare them
  // after the layout is done.
  struct Call {
    Size<std::optional<Pixels>> known;
    Size<AvailableSpace> available;
    Window* window;
    App* app;
    std::thread::id thread;
  };
  explicit RecordingMeasure(std::vector<Call>* calls, Size<Pixels> answer) : calls_(calls), answer_(answer) {}
  Size<Pixels> measure(Size<std::optional<Pixels>> known, Size<AvailableSpace> available, Window* window,
                       App* app) override {
    calls_->push_back({known, available, window, app, std::this_thread::get_id()});
    return answer_;
  }

 private:
  // Borrowed: the vector has to outlive the engine that owns this object, so the test declares it
  // before the engine.
  std::vector<Call>* calls_;
  Size<Pixels> answer_;
};

TEST(LayoutEngine, MeasuredLeavesSeeLogicalPixelsAndTheirCaller) {
  std::vector<RecordingMeasure::Call> calls;
  LayoutEngine engine;
  LayoutId text = engine.request_measured_layout(style_default(), 16, 2,
                                                 std::make_unique<RecordingMeasure>(&calls, Size<Pixels>{px(40), px(12.25f)}));
  Style column = style_default();
  column.display = Display::Flex;
  column.flex_direction = FlexDirection::Column;
  // Start alignment lets the leaf keep its measured 40 px width; stretched, it would take the
  // column's 150.
  column.align_items = AlignItems::Start;
  column.size.width = Length(px(150));
  LayoutId root = engine.request_layout(column, 16, 2, std::vector<LayoutId>{text});
  // No object lives at these addresses. They are distinct values to pass through and compare, and
  // nothing on the way may dereference them.
  auto* fake_window = reinterpret_cast<Window*>(0x1000);
  auto* fake_app = reinterpret_cast<App*>(0x2000);
  engine.compute_layout(root, definite(300, 300), 2, fake_window, fake_app);

  ASSERT_FALSE(calls.empty());
  for (const auto& call : calls) {
    EXPECT_EQ(call.window, fake_window);
    EXPECT_EQ(call.app, fake_app);
    // The measure callback has to run on the thread that called compute_layout, even if the
    // computation moved to another stack segment.
    EXPECT_EQ(call.thread, std::this_thread::get_id());
    // The solver may also probe with a width that is not definite, so the number is compared just
    // for definite ones. The column is 150 logical or 300 device pixels; a 300 here would mean
    // that the division by the scale was skipped.
    if (call.available.width.kind == AvailableSpace::Kind::Definite) {
      EXPECT_EQ(call.available.width.value, px(150)) << "device 300 divided by the scale";
    }
    // A known width is one the solver has already settled; in logical pixels it cannot exceed the
    // column.
    if (call.known.width) {
      EXPECT_LE(call.known.width->value, 150.0f);
    }
  }
  // 12.25 logical is 24.5 device, rounded to 25 device: 12.5 logical.
  EXPECT_EQ(engine.layout_bounds(text, 2), rect(0, 0, 40, 12.5f));
}

TEST(LayoutEngine, LeafWithoutMeasureIsItsPaddingAndBorder) {
  LayoutEngine engine;
  Style s = style_default();
  // With no content the leaf is its edges: 3 + 3 of padding and 1 of left border make 7 wide, 3 +
  // 3 make 6 high. Start alignment below keeps the row from stretching that height.
  s.padding = geometry::Edges<DefiniteLength>::all(DefiniteLength(px(3)));
  s.border_widths.left = FixedLength(px(1));
  LayoutId leaf = engine.request_layout(s, 16, 1, {});
  Style row = style_default();
  row.display = Display::Flex;
  row.align_items = AlignItems::Start;
  LayoutId root = engine.request_layout(row, 16, 1, std::vector<LayoutId>{leaf});
  engine.compute_layout(root, definite(100, 100), 1, nullptr, nullptr);
  EXPECT_EQ(engine.layout_bounds(leaf, 1).size, (Size<Pixels>{px(7), px(6)}));
}

TEST(LayoutEngine, ComputingARootAgainGivesFreshBounds) {
  LayoutEngine engine;
  Style half = style_default();
  half.size = {geometry::fraction_length(0.5f), Length(px(10))};
  LayoutId child = engine.request_layout(half, 16, 1, {});
  // The extra level puts the fractional child two steps below the root, so dropping cached bounds
  // for the root and its direct children alone would not be enough.
  LayoutId grandchild_holder = engine.request_layout(style_default(), 16, 1, std::vector<LayoutId>{child});
  Style root_style = style_default();
  root_style.size.width = geometry::fraction_length(1.0f);
  LayoutId root = engine.request_layout(root_style, 16, 1, std::vector<LayoutId>{grandchild_holder});
  engine.compute_layout(root, definite(100, 100), 1, nullptr, nullptr);
  // This read between the two computations matters: bounds remembered from the first pass would
  // answer 50 again after the second, where half of 200 is 100.
  EXPECT_EQ(engine.layout_bounds(child, 1).size.width, px(50));
  engine.compute_layout(root, definite(200, 100), 1, nullptr, nullptr);
  EXPECT_EQ(engine.layout_bounds(child, 1).size.width, px(100));
  EXPECT_EQ(engine.layout_bounds(root, 1).size.width, px(200));
}

TEST(LayoutEngine, ChildBoundsAddTheParentsAbsoluteOrigin) {
  LayoutEngine engine;
  LayoutId leaf = engine.request_layout(sized(10, 10), 16, 1.5f, {});
  Style middle = style_default();
  middle.padding = geometry::Edges<DefiniteLength>::all(DefiniteLength(px(5)));
  LayoutId mid = engine.request_layout(middle, 16, 1.5f, std::vector<LayoutId>{leaf});
  Style outer = style_default();
  outer.padding.top = DefiniteLength(px(7));
  LayoutId root = engine.request_layout(outer, 16, 1.5f, std::vector<LayoutId>{mid});
  engine.compute_layout(root, definite(100, 100), 1.5f, nullptr, nullptr);
  // 7 × 1.5 = 10.5 device → 11 (rounded edges), + 7.5 → 18 device edge for the leaf.
  geometry::Bounds<Pixels> b = engine.layout_bounds(leaf, 1.5f);
  // The parent's edge is 11 and the leaf's is 18, so the offset between them is 7. Rounding the
  // offsets one by one would give 11 + 8 = 19, a device pixel too low on screen. Horizontally the
  // 7.5 of padding alone rounds to 8.
  EXPECT_FLOAT_EQ(b.origin.y.value, 18.0f / 1.5f);
  EXPECT_FLOAT_EQ(b.origin.x.value, 8.0f / 1.5f);
  EXPECT_EQ(engine.layout_bounds(mid, 1.5f).origin.y.value * 1.5f, 11.0f);
}

TEST(LayoutEngineDeathTest, StaleIdsStop) {
  LayoutEngine engine;
  // The id is taken before clear and used after it, when its index no longer belongs to a node of
  // the current generation.
  LayoutId old = engine.request_layout(sized(1, 1), 16, 1, {});
  engine.clear();
  EXPECT_EQ(engine.node_count(), 0u);
  // The statement runs in a child process that is expected to end with this message, so the engine
  // here is still usable for the second check.
  EXPECT_DEATH(engine.layout_bounds(old, 1), "names no live node");
  EXPECT_DEATH(engine.compute_layout(old, definite(1, 1), 1, nullptr, nullptr), "names no live node");
}

// --- Frames that keep the previous frame's results -------------------------------------------------

// A row of leaves under a column, requested frame after frame as elements do; `widths` are the
// leaves' widths, rem-sized with the given rem.
struct Frame {
  // In request order; the row lists them in the same order, and bounds_of reads them that way.
  std::vector<LayoutId> leaves;
  LayoutId row;
  LayoutId root;
};

// Builds and computes one frame from the leaves upwards: n leaves, a flex row and a root, so n + 2
// nodes. The caller clears the engine beforehand; starting without that clear would add to the
// previous frame's nodes.
Frame request_frame(LayoutEngine& engine, std::vector<Style> leaves, float rem, float scale) {
  Frame f;
  for (const Style& s : leaves) f.leaves.push_back(engine.request_layout(s, rem, scale, {}));
  Style row = style_default();
  row.display = Display::Flex;
  row.gap.width = DefiniteLength(px(2));
  f.row = engine.request_layout(row, rem, scale, f.leaves);
  Style column = style_default();
  // The rem padding makes the root depend on the rem size: 4 logical pixels at 16, 5 at 20.
  column.padding.left = DefiniteLength(rems(0.25f));
  f.root = engine.request_layout(column, rem, scale, std::vector<LayoutId>{f.row});
  engine.compute_layout(f.root, definite(300, 100), scale, nullptr, nullptr);
  return f;
}

// Leaves, then row, then root, so that the results of two engines given the same frame compare
// element by element.
std::vector<geometry::Bounds<Pixels>> bounds_of(LayoutEngine& engine, const Frame& f, float scale) {
  std::vector<geometry::Bounds<Pixels>> out;
  for (LayoutId id : f.leaves) out.push_back(engine.layout_bounds(id, scale));
  out.push_back(engine.layout_bounds(f.row, scale));
  out.push_back(engine.layout_bounds(f.root, scale));
  return out;
}

// Runs a changing sequence of frames through one engine and checks each against an engine that has
// no previous frame. A node keeps its results when neither its own converted style nor anything
// below it changed, so changing one leaf costs that leaf, the row and the root, and the two other
// leaves remain: 2 of 5.
TEST(LayoutEngine, AKeptFrameGivesAFreshFramesBounds) {
  Style leaf = sized(10, 10);
  Style rem_leaf = style_default();
  rem_leaf.size = {Length(rems(1.5f)), Length(px(4))};
  struct Step {
    const char* name;
    // Applied to the same vector in every step, so changes add up: the width of 25 and the margin
    // are still there in the later steps.
    std::function<void(std::vector<Style>&)> change;
    float rem;
    float scale;
    std::size_t kept;  // nodes that keep the previous frame's results, of 5
  };
  // Rem 20 instead of 16 alters the rem-sized leaf and the root's padding, and through the leaf
  // the row, leaving the two pixel-sized leaves. Scale 2 changes every fixed length, so nothing is
  // kept. Dropping the last leaf leaves four nodes, of which the two remaining leaves are kept.
  const Step steps[] = {
      {"first", [](std::vector<Style>&) {}, 16, 1, 0},
      {"unchanged", [](std::vector<Style>&) {}, 16, 1, 5},
      // The same style object changed in place between frames is converted again.
      {"a width changed in place", [](std::vector<Style>& v) { v[1].size.width = Length(px(25)); }, 16, 1, 2},
      {"a margin", [](std::vector<Style>& v) { v[1].margin.left = Length(px(3)); }, 16, 1, 2},
      {"another rem size", [](std::vector<Style>&) {}, 20, 1, 2},
      {"another scale", [](std::vector<Style>&) {}, 20, 2, 0},
      {"unchanged at scale 2", [](std::vector<Style>&) {}, 20, 2, 5},
      {"a leaf dropped", [](std::vector<Style>& v) { v.pop_back(); }, 20, 2, 2},
  };
  LayoutEngine kept;
  std::vector<Style> leaves{leaf, leaf, rem_leaf};
  for (const Step& step : steps) {
    step.change(leaves);
    // Ends the previous frame. Its ids become stale, but the results it left behind can still be
    // reused by matching nodes of the next one.
    kept.clear();
    // The total belongs to no particular engine, so the test takes a difference, and checks it
    // before the fresh engine runs its own frame.
    const std::size_t before = xlayout::detail::kept_node_total();
    Frame f = request_frame(kept, leaves, step.rem, step.scale);
    EXPECT_EQ(xlayout::detail::kept_node_total() - before, step.kept) << step.name;
    LayoutEngine fresh;
    Frame g = request_frame(fresh, leaves, step.rem, step.scale);
    EXPECT_EQ(bounds_of(kept, f, step.scale), bounds_of(fresh, g, step.scale)) << step.name;
  }
}

// More distinct styles a frame than the conversions kept: every conversion is made again, and a
// frame like the last still keeps every node, while a rotated one keeps none and lays out anew.
TEST(LayoutEngine, StylesPastTheKeptConversionsKeepWhatIsUnchanged) {
  std::vector<Style> widths;
  // Six different widths, so that a rotation puts a different style in every place: 4, 6, 8, 10,
  // 12, 14 becomes 6, 8, 10, 12, 14, 4.
  for (float w : {4.0f, 6.0f, 8.0f, 10.0f, 12.0f, 14.0f}) widths.push_back(sized(w, 5));
  LayoutEngine kept;
  for (int frame = 0; frame < 6; ++frame) {
    std::vector<Style> leaves = widths;
    // frame / 2 gives rotations 0, 0, 1, 1, 2, 2, each applied to the original order rather than
    // to the last frame's.
    std::rotate(leaves.begin(), leaves.begin() + frame / 2, leaves.end());  // each order twice
    kept.clear();
    const std::size_t before = xlayout::detail::kept_node_total();
    Frame f = request_frame(kept, leaves, 16, 1);
    // Odd frames repeat the one before and keep all eight nodes, six leaves plus row and root.
    // Even frames keep none: frame 0 has no predecessor, and in frames 2 and 4 each leaf's style
    // differs from the one that stood in its place.
    EXPECT_EQ(xlayout::detail::kept_node_total() - before, frame % 2 ? leaves.size() + 2 : 0) << frame;
    LayoutEngine fresh;
    Frame g = request_frame(fresh, leaves, 16, 1);
    EXPECT_EQ(bounds_of(kept, f, 1), bounds_of(fresh, g, 1)) << frame;
  }
}

// Siblings in a row, each differing from the one before in one input the conversion reads (a
// unit, a rem size, one edge), against the solver fed each sibling's own conversion.
TEST(LayoutEngine, SiblingsDifferingInOneInputEachGetTheirOwnConversion) {
  constexpr float kScale = 1.5f;
  // Each change is applied to a new 10 × 10 style, not to the sibling before it. The rem size is
  // separate because it is an input of the conversion without being part of the style: 10 rem is
  // 160 logical pixels at 16 and 80 at 8.
  struct Leaf {
    const char* name;
    std::function<void(Style&)> change;
    float rem = 16;
  };
  const std::vector<Leaf> leaves = {
      {"plain", [](Style&) {}},
      {"the same width in rems", [](Style& s) { s.size.width = Length(rems(10)); }},
      {"rems at another rem size", [](Style& s) { s.size.width = Length(rems(10)); }, 8},
      {"plain again, past the recent ones", [](Style&) {}},
      {"a margin", [](Style& s) { s.margin.left = Length(px(3)); }},
      {"a padding", [](Style& s) { s.padding.left = DefiniteLength(px(3)); }},
      {"a border", [](Style& s) { s.border_widths.left = FixedLength(px(3)); }},
      {"a minimum width", [](Style& s) { s.min_size.width = Length(px(13)); }},
      {"a maximum width", [](Style& s) { s.max_size.width = Length(px(7)); }},
      {"a basis", [](Style& s) { s.flex_basis = Length(px(21)); }},
      {"a grow", [](Style& s) { s.flex_grow = 1; }},
      {"no display", [](Style& s) { s.display = Display::None; }},
      {"plain at the end", [](Style&) {}},
  };
  Style row = style_default();
  row.display = Display::Flex;
  row.size.width = Length(px(400));

  LayoutEngine engine;
  xlayout::Tree reference;
  // Bounds from the engine are rounded to device pixels, so the reference tree has to round too.
  reference.set_rounding(true);
  std::vector<LayoutId> ids;
  std::vector<xlayout::NodeId> nodes;
  for (const Leaf& leaf : leaves) {
    Style s = sized(10, 10);
    leaf.change(s);
    ids.push_back(engine.request_layout(s, leaf.rem, kScale, {}));
    // Converted on its own straight from the style, so a conversion wrongly shared between
    // siblings in the engine would show as a difference here.
    nodes.push_back(reference.new_leaf(style_to_layout_style(s, leaf.rem, kScale)));
  }
  LayoutId root = engine.request_layout(row, 16, kScale, ids);
  auto reference_root = reference.new_node(style_to_layout_style(row, 16, kScale), nodes);
  // new_node returns a variant, and the std::get below needs it to hold a node id; without one the
  // comparison cannot go on.
  ASSERT_TRUE(std::holds_alternative<xlayout::NodeId>(reference_root));
  engine.compute_layout(root, definite(500, 500), kScale, nullptr, nullptr);
  // The solver takes device pixels, so the space is scaled by hand: 500 × 1.5 = 750. The engine
  // gets the logical 500 and scales it itself.
  reference.compute_layout(std::get<xlayout::NodeId>(reference_root),
                           {xlayout::AvailableSpace::definite(500 * kScale), xlayout::AvailableSpace::definite(500 * kScale)});
  for (std::size_t i = 0; i < leaves.size(); ++i) {
    // The solver's location is relative to the parent. It can be compared with the engine's window
    // coordinates because the row sits at the origin and has no padding.
    const xlayout::Layout& expected = reference.layout(nodes[i]);
    const geometry::Bounds<Pixels> got = engine.layout_bounds(ids[i], kScale);
    EXPECT_FLOAT_EQ(got.origin.x.value * kScale, expected.location.x) << leaves[i].name;
    EXPECT_FLOAT_EQ(got.size.width.value * kScale, expected.size.width) << leaves[i].name;
    EXPECT_FLOAT_EQ(got.size.height.value * kScale, expected.size.height) << leaves[i].name;
  }
}

// A measured leaf measures again every frame: what it measures may have changed.
TEST(LayoutEngine, MeasuredLeavesMeasureEveryFrame) {
  struct Counting : MeasureContext {
    int* calls;
    float width;
    Counting(int* c, float w) : calls(c), width(w) {}
    Size<Pixels> measure(Size<std::optional<Pixels>>, Size<AvailableSpace>, Window*, App*) override {
      ++*calls;
      return {px(width), px(5)};
    }
  };
  LayoutEngine engine;
  int calls = 0;
  // The second 10 repeats a frame exactly and still has to measure. The 30 changes nothing in the
  // styles, so a reused result would show up as a width of 10.
  for (float width : {10.0f, 10.0f, 30.0f}) {
    engine.clear();
    const std::size_t before = xlayout::detail::kept_node_total();
    LayoutId text = engine.request_measured_layout(style_default(), 16, 1, std::make_unique<Counting>(&calls, width));
    Style row = style_default();
    row.display = Display::Flex;
    LayoutId root = engine.request_layout(row, 16, 1, std::vector<LayoutId>{text});
    engine.compute_layout(root, definite(100, 100), 1, nullptr, nullptr);
    EXPECT_EQ(engine.layout_bounds(text, 1).size.width, px(width));
    // The measured leaf keeps nothing, and neither do the row and root above it, although their
    // own styles are the same in each frame.
    EXPECT_EQ(xlayout::detail::kept_node_total() - before, 0u);
  }
  // A lower bound, since the solver may measure a leaf more than once in a computation.
  EXPECT_GE(calls, 3);
}

// A measured leaf's context is what its callback measures with while the frame lasts, in every
// computation of its root, and goes when the engine clears; a new frame's leaf measures with its own.
TEST(LayoutEngine, MeasureContextsLastUntilTheEngineClears) {
  // Counts itself in and out through `alive`, which makes the moment the engine destroys a context
  // visible to the test.
  struct Tracked : MeasureContext {
    float width;
    int* alive;
    int* calls;
    Tracked(float w, int* a, int* c) : width(w), alive(a), calls(c) { ++*alive; }
    ~Tracked() override { --*alive; }
    Size<Pixels> measure(Size<std::optional<Pixels>>, Size<AvailableSpace>, Window*, App*) override {
      ++*calls;
      return {px(width), px(5)};
    }
  };
  LayoutEngine engine;
  int alive = 0, calls = 0;
  for (float width : {12.0f, 33.0f}) {
    engine.clear();
    // Checked right after clear and before any new request, so the contexts of the previous frame
    // must be gone by then, not merely replaced later.
    EXPECT_EQ(alive, 0);
    Style row = style_default();
    row.display = Display::Flex;
    std::vector<LayoutId> texts;
    for (int i = 0; i < 3; ++i) {
      texts.push_back(engine.request_measured_layout(style_default(), 16, 1,
                                                     std::make_unique<Tracked>(width + static_cast<float>(i), &alive, &calls)));
    }
    LayoutId root = engine.request_layout(row, 16, 1, texts);
    EXPECT_EQ(alive, 3);
    // Both widths leave room for the three leaves, at most 33 + 34 + 35 = 102, so none has to
    // shrink and each keeps the width its own context reported.
    for (float space : {200.0f, 150.0f}) {
      const int before = calls;
      engine.compute_layout(root, definite(space, 100), 1, nullptr, nullptr);
      // The second computation may answer from what the first measured.
      if (space == 200.0f) {
        EXPECT_GT(calls, before);
      }
      for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(engine.layout_bounds(texts[static_cast<std::size_t>(i)], 1).size.width,
                  px(width + static_cast<float>(i)));
      }
      EXPECT_EQ(alive, 3);
    }
  }
  // The counters are declared after the engine and so end before it. Clearing here destroys the
  // remaining contexts while the counters they write to still exist.
  engine.clear();
  EXPECT_EQ(alive, 0);
}

// --- Deep trees under the stack guard ----------------------------------------------------------------

TEST(LayoutEngine, FiveThousandDeepChainUnderTheGuard) {
  constexpr int kDepth = 5000;
  // 120 KiB is too little for the recursion over 5000 levels, so the computation has to move to
  // other stack segments to finish.
  xstd::testing::on_small_stack(120 * 1024, [] {
    LayoutEngine engine;
    Style link = style_default();
    // Half a logical pixel is one whole device pixel at scale 2, so rounding loses nothing along
    // the chain and the deepest x is exactly 5000 × 0.5 = 2500.
    link.padding.left = DefiniteLength(px(0.5f));
    LayoutId current = engine.request_layout(sized(3, 2), 16, 2, {});
    LayoutId deepest = current;
    // Each pass wraps the chain so far in a new parent; after the loop `current` is the root and
    // `deepest` still names the innermost leaf.
    for (int i = 0; i < kDepth; ++i) current = engine.request_layout(link, 16, 2, std::vector<LayoutId>{current});
    // Read after the chain is built, so the difference covers the computation and not the
    // requests.
    std::size_t start = xstd::stack_guard_switch_count();
    engine.compute_layout(current, definite(4000, 100), 2, nullptr, nullptr);
    // The engine switches first (this thread's stack is below the guard's minimum), then the
    // solver whenever a segment runs low.
    EXPECT_GT(xstd::stack_guard_switch_count(), start);
    geometry::Bounds<Pixels> b = engine.layout_bounds(deepest, 2);
    EXPECT_EQ(b.origin.x, px(kDepth * 0.5f));
    EXPECT_EQ(b.size, (Size<Pixels>{px(3), px(2)}));
  });
}

}  // namespace
}  // namespace zazi
