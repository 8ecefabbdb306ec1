/*
 * Builds small Div trees, draws them into a test window and checks what comes out: painted quads,
 * hitboxes, dispatch nodes, scroll offsets, log records and click counts. Tests of pointer and
 * wheel behaviour repeat one cycle: draw a frame, dispatch an event, draw again, then read the
 * result. The redraw matters because quads describe the last drawn frame, while an event changes
 * state that the next build has to show. The element tree is built anew for each draw, so whatever
 * survives between frames has to live outside the Div, under its element id or in a scroll handle.
 * The tests near the end mostly skip drawing and check the Div value itself: how its builders,
 * copies and moves treat style refinements, rare fields, children and the frame's style.
 */
#include "zazi/elements/div.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "xlog/test_capture.h"

#include "zazi/app/test_app.h"
#include "zazi/elements/test_window.h"

namespace zazi {
namespace {

using geometry::px;
using test::ElementTestWindow;

// Three opaque colours with different hues, so a test can tell which style or which child produced
// a quad by comparing its colour alone.
Hsla red() { return Hsla{0.0f, 1.0f, 0.5f, 1.0f}; }
Hsla blue() { return Hsla{0.66f, 1.0f, 0.5f, 1.0f}; }
Hsla green() { return Hsla{0.33f, 1.0f, 0.5f, 1.0f}; }

// Fixes both axes, which keeps the expected coordinates independent of content and window size. A
// child that must overflow its parent also needs flex_shrink set to 0, or layout may squeeze it.
void sized(StyleRefinement& s, float w, float h) {
  s.size.width = geometry::Length(px(w));
  s.size.height = geometry::Length(px(h));
}

struct Rect {
  float x, y, w, h;
  // Compares floats exactly. That works here because the expected edges are small whole numbers,
  // which a float holds without rounding.
  friend bool operator==(const Rect&, const Rect&) = default;
};
// Lets a failed expectation print the four numbers of a Rect. It stands in the same namespace as
// Rect so that argument-dependent lookup finds it from inside gtest.
std::ostream& operator<<(std::ostream& os, const Rect& r) {
  return os << "(" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << ")";
}
Rect rect_of(const Quad& q) {
  return {q.bounds.origin.x.value, q.bounds.origin.y.value, q.bounds.size.width.value, q.bounds.size.height.value};
}
// The clip rectangle, as opposed to the quad's own bounds from rect_of. Its values are in scaled
// pixels: at scale 2 a clip starting after a 3 px border reads as x = 6.
Rect rect_of_mask(const Quad& q) {
  const auto& m = q.content_mask.bounds;
  return {m.origin.x.value, m.origin.y.value, m.size.width.value, m.size.height.value};
}

MouseMoveEvent move_to(float x, float y) {
  MouseMoveEvent e;
  e.position = {px(x), px(y)};
  return e;
}
MouseDownEvent press(MouseButton b, Point<Pixels> p) {
  MouseDownEvent e;
  e.button = b;
  e.position = p;
  return e;
}
MouseUpEvent release(MouseButton b, Point<Pixels> p) {
  MouseUpEvent e;
  e.button = b;
  e.position = p;
  return e;
}
// A purely vertical wheel event given in pixels. A negative dy moves the content up, so -30 takes
// a list from offset 0 to -30.
ScrollWheelEvent wheel(float x, float y, float dy) {
  ScrollWheelEvent e;
  e.position = {px(x), px(y)};
  e.delta = ScrollDelta{Point<Pixels>{px(0), px(dy)}};
  return e;
}

using DivTest = test::ElementTest;

// A quarter has an exact binary form, so adding it up thousands of times brings in no rounding
// error: 3000 steps give exactly 750.
constexpr float depth_step() { return 0.25f; }

TEST_F(DivTest, PaintsBackgroundThenChildrenThenBorderWithClampedRadii) {
  with_app([](App& app) {
    ElementTestWindow tw;
    tw.draw(app, [] {
      return into_element(div()
                              .style([](StyleRefinement& s) {
                                sized(s, 40, 100);
                                s.background = Fill(red());
                                s.border_widths.top = FixedLength(px(2));
                                s.border_widths.left = FixedLength(px(2));
                                s.border_color = blue();
                                // Larger than the box can hold. The shorter side is 40, so the
                                // radius is cut to 40 / 2 = 20, and that value also sets the depth
                                // of the border bands checked below.
                                s.corner_radii.top_left = FixedLength(px(50));
                                s.padding.left = DefiniteLength(px(10));
                                s.padding.top = DefiniteLength(px(10));
                                s.outline_color = green();
                                s.outline_width = FixedLength(px(1));
                              })
                              .child(div().style([](StyleRefinement& s) {
                                sized(s, 20, 10);
                                s.background = Fill(green());
                              })));
    });
    const auto& quads = tw.quads();
    // Background, child, the border through its four side bands, the outline over it.
    ASSERT_EQ(quads.size(), 7u);
    EXPECT_EQ(quads[0].fill.color, red());
    EXPECT_EQ(quads[1].fill.color, green());
    // The four border quads agree in colour and top width. What tells them apart is the content
    // mask, each one letting a different band show through.
    for (int i = 2; i < 6; ++i) {
      EXPECT_EQ(quads[i].border_color, blue()) << i;
      EXPECT_FLOAT_EQ(quads[i].border_widths.top.value, 2.0f) << i;
    }
    EXPECT_EQ(quads[6].border_color, green()) << "the outline comes last";
    EXPECT_FLOAT_EQ(quads[6].border_widths.right.value, 1.0f);
    // The band depth is the clamped radius (20): top, right, bottom, left (the scene sorts them by
    // what they overlap, so their order here is not the painting order).
    std::vector<Rect> bands;
    for (int i = 2; i < 6; ++i) bands.push_back(rect_of_mask(quads[i]));
    // With depth 20 on a 40 × 100 box, the top and bottom bands are 40 × 20 and the side bands
    // fill the 100 - 2 * 20 = 60 px between them. The side bands are 2 px wide, the right one too,
    // although no right border width was set.
    for (const Rect& band : {Rect{0, 0, 40, 20}, Rect{38, 20, 2, 60}, Rect{0, 80, 40, 20}, Rect{0, 20, 2, 60}})
      EXPECT_NE(std::find(bands.begin(), bands.end(), band), bands.end()) << band;
    // A border of 2 plus a padding of 10 on the same side puts the child at 12 on both axes.
    EXPECT_FLOAT_EQ(rect_of(quads[1]).x, 12.0f) << "inside the border and padding";
    EXPECT_FLOAT_EQ(rect_of(quads[1]).y, 12.0f);
    EXPECT_FLOAT_EQ(quads[0].corner_radii.top_left.value, 20.0f) << "half the shorter side";
  });
}

TEST_F(DivTest, OverflowClipsChildrenInsideTheBorderAtEveryScale) {
  with_app([](App& app) {
    for (float scale : {1.0f, 2.0f}) {
      ElementTestWindow tw({px(800), px(600)}, scale);
      tw.draw(app, [] {
        return into_element(div()
                                .style([](StyleRefinement& s) {
                                  sized(s, 50, 40);
                                  // Hides x alone and leaves y visible, so the two axes of the
                                  // clip can be checked against different limits.
                                  s.overflow.x = Overflow::Hidden;
                                  s.border_widths.left = FixedLength(px(3));
                                  s.border_color = blue();
                                })
                                .child(div().style([](StyleRefinement& s) {
                                  sized(s, 100, 100);
                                  // Keeps the child at 100 px in a box of 50. If it shrank to fit,
                                  // nothing would overflow and the clip would have nothing to cut.
                                  s.flex_shrink = 0.0f;
                                  s.background = Fill(red());
                                })));
      });
      // The parent has no background, so the child's quad is the first one and the border follows
      // it.
      const Quad& child = tw.quads().at(0);
      ASSERT_EQ(child.fill.color, red());
      // The left border takes 3 of the 50 px, which leaves a clip 47 wide. At scale 2 the expected
      // mask is x = 6, w = 94, h = 1200.
      const Rect mask = rect_of_mask(child);
      EXPECT_EQ(mask.x, 3 * scale) << "clipped at the inner border edge, scale " << scale;
      EXPECT_EQ(mask.w, 47 * scale) << scale;
      EXPECT_EQ(mask.h, 600 * scale) << "the visible axis reaches the window's edge, scale " << scale;
    }
  });
}

TEST_F(DivTest, TransparentBackgroundPaintsNothing) {
  with_app([](App& app) {
    ElementTestWindow tw;
    tw.draw(app, [] {
      return into_element(div().style([](StyleRefinement& s) {
        sized(s, 10, 10);
        // An alpha of zero has to drop the quad altogether, not paint one that cannot be seen.
        s.background = Fill(Hsla{0, 0, 0, 0});
      }));
    });
    EXPECT_TRUE(tw.quads().empty());
  });
}

// A 100 × 100 box at the top left that is red, blue while hovered and green while pressed,
// counting its clicks.
struct Button {
  // Borrowed from the test, and written to by the click listener during dispatch. The counter has
  // to outlive the draws and events that use it.
  int* clicks;
  // Called once for each draw and returns a new element, so a press can be remembered from one
  // frame to the next only through state kept outside the Div. The id is the same each time, which
  // lets that state be found again.
  AnyElement operator()() const {
    // Copies the pointer into a local so that the listener captures the pointer itself and not
    // this Button.
    int* c = clicks;
    return into_element(div()
                            .with_id(ElementId("button"))
                            .style([](StyleRefinement& s) {
                              sized(s, 100, 100);
                              s.background = Fill(red());
                            })
                            .hover([](StyleRefinement& s) { s.background = Fill(blue()); })
                            .active([](StyleRefinement& s) { s.background = Fill(green()); })
                            .on_click([c](const ClickEvent&, Window&, App&) { ++*c; }));
  }
};

TEST_F(DivTest, HoverAndActiveStylesFollowThePointer) {
  with_app([](App& app) {
    ElementTestWindow tw;
    int clicks = 0;
    Button button{&clicks};
    // Puts the pointer outside the 100 px box before the first draw, so that frame shows the base
    // colour and not the hover colour.
    tw.window.mouse_position_ = {px(500), px(500)};
    tw.draw(app, button);
    EXPECT_EQ(tw.quads().at(0).fill.color, red());
    tw.dispatch(app, move_to(50, 50));
    tw.draw(app, button);
    EXPECT_EQ(tw.quads().at(0).fill.color, blue());
    tw.dispatch(app, press(MouseButton::Left, {px(50), px(50)}));
    tw.draw(app, button);
    EXPECT_EQ(tw.quads().at(0).fill.color, green()) << "active beats hover";
    // The pointer is still at (50, 50) when the button goes up, so the next frame falls back from
    // green to blue, the hover colour, and not to red.
    tw.dispatch(app, release(MouseButton::Left, {px(50), px(50)}));
    EXPECT_EQ(clicks, 1);
    tw.draw(app, button);
    EXPECT_EQ(tw.quads().at(0).fill.color, blue());
    tw.dispatch(app, move_to(300, 50));
    tw.draw(app, button);
    EXPECT_EQ(tw.quads().at(0).fill.color, red());
  });
}

TEST_F(DivTest, ClickNeedsPressAndReleaseOverTheElement) {
  with_app([](App& app) {
    // The box covers 0 to 100 on both axes, so x = 150 is outside it and 10 and 90 are inside. A
    // click needs the left button and both ends inside, but the two ends may be different points.
    struct Case {
      const char* name;
      MouseButton button;
      Point<Pixels> down, up;
      int clicks;
    } cases[] = {
        {"press and release inside", MouseButton::Left, {px(10), px(10)}, {px(90), px(90)}, 1},
        {"release outside", MouseButton::Left, {px(10), px(10)}, {px(150), px(10)}, 0},
        {"press outside, release inside", MouseButton::Left, {px(150), px(10)}, {px(10), px(10)}, 0},
        {"right button", MouseButton::Right, {px(10), px(10)}, {px(10), px(10)}, 0},
    };
    for (const auto& c : cases) {
      // A new window and counter for each case, so that a press left over from one case cannot
      // complete a click in the next.
      ElementTestWindow tw;
      int clicks = 0;
      Button button{&clicks};
      tw.draw(app, button);
      tw.dispatch(app, press(c.button, c.down));
      // Draws between press and release on purpose: the pending press has to survive the element
      // being rebuilt.
      tw.draw(app, button);
      tw.dispatch(app, release(c.button, c.up));
      EXPECT_EQ(clicks, c.clicks) << c.name;
      tw.draw(app, button);
      // Checked for the cases without a click as well: a release outside the box must end the
      // pressed state although the listener does not run.
      EXPECT_NE(tw.quads().at(0).fill.color, green()) << c.name << ": the release clears the pressed state";
    }
  });
}

TEST_F(DivTest, ElementWithoutIdOrListenersGetsNoHitbox) {
  with_app([](App& app) {
    ElementTestWindow tw;
    tw.draw(app, [] { return into_element(div().style([](StyleRefinement& s) { sized(s, 10, 10); })); });
    EXPECT_TRUE(tw.window.rendered_frame_.hitboxes.empty());
    tw.draw(app, [] {
      return into_element(div()
                              .style([](StyleRefinement& s) { sized(s, 10, 10); })
                              .hover([](StyleRefinement& s) { s.background = Fill(red()); }));
    });
    // A hover style alone is enough to need a hitbox, even without an id, because painting it
    // depends on knowing whether the pointer is over the element.
    EXPECT_EQ(tw.window.rendered_frame_.hitboxes.size(), 1u);
  });
}

// A 100 px tall scrolling box holding ten 50 px rows, the first row red.
AnyElement scroller(const ScrollHandle* handle) {
  Div list = div()
                 .with_id(ElementId("list"))
                 .overflow_y_scroll()
                 .style([](StyleRefinement& s) {
                   sized(s, 100, 100);
                   s.flex_direction = FlexDirection::Column;
                 });
  if (handle) list = std::move(list).track_scroll(*handle);
  for (int i = 0; i < 10; ++i)
    list = std::move(list).child(div().style([i](StyleRefinement& s) {
      sized(s, 100, 50);
      // Without this the ten rows would be squeezed into the 100 px box and there would be nothing
      // left to scroll.
      s.flex_shrink = 0.0f;
      s.background = Fill(i == 0 ? red() : blue());
    }));
  return into_element(std::move(list));
}

TEST_F(DivTest, WheelScrollsAndClampsTheStoredOffset) {
  with_app([](App& app) {
    ElementTestWindow tw;
    auto build = [] { return scroller(nullptr); };
    tw.draw(app, build);
    // The first quad painted is the topmost row left inside the box's clip.
    struct Step {
      float delta;
      float first_row_y;
      bool first_row_is_row_0;
    } steps[] = {{-30, -30, true}, {-1000, 0, false}, {+5000, 0, true}};
    for (const auto& s : steps) {
      tw.dispatch(app, wheel(50, 50, s.delta));
      tw.draw(app, build);
      EXPECT_FLOAT_EQ(rect_of(tw.quads().at(0)).y, s.first_row_y) << s.delta;
      EXPECT_EQ(tw.quads().at(0).fill.color == red(), s.first_row_is_row_0) << s.delta;
      EXPECT_EQ(tw.quads().size(), s.first_row_y == 0 ? 2u : 3u) << s.delta;
    }
    // The list ends at x = 100, so this wheel at x = 500 misses it and the offset stays at the 0
    // left by the last step.
    tw.dispatch(app, wheel(500, 50, -30));
    tw.draw(app, build);
    EXPECT_FLOAT_EQ(rect_of(tw.quads().at(0)).y, 0.0f) << "a wheel outside does not scroll";
  });
}

TEST_F(DivTest, PhaseRecordsNameTheIdPath) {
  // Has to exist before the draw, since the records are written while the frame is being built.
  xlog::testing::LogCapture capture("zazi::components::interactive=debug");
  with_app([](App& app) {
    ElementTestWindow tw;
    tw.draw(app, [] { return into_element(div().with_id(ElementId("box")).child(div())); });
  });
  const std::string path = "UniqueElementId([Name(\"box\")])";
  std::vector<std::string> got = capture.messages("DEBUG");
  // Matches whole messages, so the path and the wording both have to be exact. A longer id path
  // for the same phase would not be counted.
  auto count = [&](const std::string& m) { return std::count(got.begin(), got.end(), m); };
  EXPECT_EQ(count("request_layout - unique_element_id: " + path), 1) << capture.all();
  EXPECT_EQ(count("prepaint, unique_element_id=" + path), 1);
  EXPECT_EQ(count("paint, unique_element_id=" + path), 1);
  EXPECT_EQ(count("request_layout - unique_element_id: None"), 1) << "the child has no id";
  // Two elements, each logging its text style in two phases, give 2 * 2 = 4.
  EXPECT_EQ(capture.count("style.text="), 4u) << "at request_layout and paint of each";
}

TEST_F(DivTest, ChildrenFromRangesAndOptionalValuesKeepTheirOrder) {
  with_app([](App& app) {
    std::vector<int> five{1, 2, 3, 4, 5};
    Div d = div().extend_children(five, [](int i) { return div().with_id(ElementId(i)); });
    EXPECT_EQ(d.children.size(), 5u);
    EXPECT_EQ(d.children.capacity(), 8u) << "reserved once, at the next power of two";
    // A child Div that carries an id is held as an IdentifiedDiv, so the downcast has to name that
    // type. The ids start at 1 because they come from the values of the vector, not from the
    // index.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(d.children[i].downcast<IdentifiedDiv>()->div.interactivity.element_id, ElementId(i + 1));
    Div two = div().extend_children(std::vector<int>{7, 8}, [](int i) { return div().with_id(ElementId(i)); });
    // Two children fit in the list's inline storage, so this size needs no heap block.
    EXPECT_TRUE(two.children.is_inline());
    std::optional<Div> none, some = div().with_id(ElementId("x"));
    // An empty optional adds no child at all, not even a placeholder, so of the three calls one
    // takes effect.
    Div with_optional = div().child(none).child(std::move(some)).child(none);
    ASSERT_EQ(with_optional.children.size(), 1u);
    EXPECT_EQ(with_optional.children[0].downcast<IdentifiedDiv>()->div.interactivity.element_id, ElementId("x"));
    (void)app;
  });
}

// Far deeper than the main thread's stack would allow for the three walks: each Div phase moves
// to a fresh stack segment when the stack runs low.
TEST_F(DivTest, AChainOfThreeThousandNestedDivsLaysOutPrepaintsAndPaints) {
  with_app([](App& app) {
    ElementTestWindow tw;
    tw.draw(app, [] {
      Div inner = div().with_id(ElementId("leaf")).style([](StyleRefinement& s) {
        sized(s, 10, 10);
        s.background = Fill(red());
      });
      for (int depth = 0; depth < 3000; ++depth) {
        // Moves the tree built so far into a new parent, so the chain grows from the leaf outwards
        // and the last Div made is the root.
        inner = div().style([](StyleRefinement& s) { s.padding.left = DefiniteLength(px(depth_step())); }).child(std::move(inner));
      }
      return into_element(std::move(inner));
    });
    // The wrappers have no background, which leaves the leaf's quad alone. Its x is the sum of all
    // paddings, 3000 * 0.25 = 750, so a lost level would show up here.
    ASSERT_EQ(tw.quads().size(), 1u);
    EXPECT_FLOAT_EQ(rect_of(tw.quads()[0]).x, 3000 * depth_step());
    // 3000 wrappers and the leaf.
    EXPECT_EQ(tw.window.rendered_frame_.input.dispatch_tree.node_count(), 3001u);
  });
}

// Checks the axis rule as a plain function, without a window. A wheel along an axis that does not
// scroll is handed to the one that does, unless the element restricts it. When both axes scroll,
// the larger movement by absolute value wins and the other is dropped: (-30, 20) becomes (-30, 0).
// A tie such as (10, -10) goes to vertical, giving (0, -10).
TEST(WheelScrollDelta, AxesFollowTheElementsOverflowAndFlags) {
  using O = Overflow;
  struct Case {
    const char* name;
    Point<Pixels> wheel;
    Point<O> overflow;
    bool restrict_to_axis, concurrent;
    // The delta expected back. A zero on both axes means the element leaves the wheel unused.
    Point<Pixels> moved;
  } cases[] = {
      {"vertical wheel over a horizontal scroller", {px(0), px(20)}, {O::Scroll, O::Visible}, false, false, {px(20), px(0)}},
      {"the same, restricted to its axis", {px(0), px(20)}, {O::Scroll, O::Visible}, true, false, {px(0), px(0)}},
      {"horizontal wheel over a vertical scroller", {px(7), px(0)}, {O::Hidden, O::Scroll}, false, false, {px(0), px(7)}},
      {"diagonal, both axes: the dominant one", {px(5), px(20)}, {O::Scroll, O::Scroll}, false, false, {px(0), px(20)}},
      {"diagonal, horizontal dominant", {px(-30), px(20)}, {O::Scroll, O::Scroll}, false, false, {px(-30), px(0)}},
      {"diagonal tie: vertical", {px(10), px(-10)}, {O::Scroll, O::Scroll}, false, false, {px(0), px(-10)}},
      {"diagonal with concurrent scrolling", {px(5), px(20)}, {O::Scroll, O::Scroll}, false, true, {px(5), px(20)}},
      {"a vertical wheel does not move x of a two-axis scroller", {px(0), px(20)}, {O::Scroll, O::Scroll}, false, false, {px(0), px(20)}},
      {"no scrolling axis", {px(5), px(20)}, {O::Hidden, O::Visible}, false, false, {px(0), px(0)}},
  };
  for (const Case& c : cases) {
    Point<Pixels> got = wheel_scroll_delta(c.wheel, c.overflow, c.restrict_to_axis, c.concurrent);
    EXPECT_EQ(got.x, c.moved.x) << c.name;
    EXPECT_EQ(got.y, c.moved.y) << c.name;
  }
}

TEST_F(DivTest, AVerticalWheelOverAHorizontalScrollerMovesIt) {
  with_app([](App& app) {
    ElementTestWindow tw;
    auto build = [] {
      Div row = div().with_id(ElementId("row")).style([](StyleRefinement& s) {
        sized(s, 100, 50);
        s.overflow.x = Overflow::Scroll;
      });
      // Four 50 px children make 200 px of content in a 100 px row, so x can scroll by up to 100
      // and the -30 below is not clamped.
      for (int i = 0; i < 4; ++i)
        row = std::move(row).child(div().style([i](StyleRefinement& s) {
          sized(s, 50, 50);
          s.flex_shrink = 0.0f;
          s.background = Fill(i == 0 ? red() : blue());
        }));
      // This second style call refines the first one, so the size and overflow set above stay in
      // force.
      return into_element(std::move(row).style([](StyleRefinement& s) { s.display = Display::Flex; }));
    };
    tw.draw(app, build);
    tw.dispatch(app, wheel(20, 20, -30));
    tw.draw(app, build);
    // The vertical delta of -30 has become a horizontal offset, since x is the axis that scrolls.
    EXPECT_FLOAT_EQ(rect_of(tw.quads().at(0)).x, -30.0f);
  });
}

TEST_F(DivTest, ScrollHandleSeesTheViewportLimitsAndChildren) {
  with_app([](App& app) {
    ElementTestWindow tw;
    ScrollHandle handle;
    tw.draw(app, [&] { return scroller(&handle); });
    // The limit is positive while offsets are negative: 500 of content less 100 of view gives 400,
    // matching an offset of -400. The width is 0 because the rows are exactly as wide as the list.
    EXPECT_EQ(handle.max_offset(), (Size<Pixels>{px(0), px(400)}));
    EXPECT_EQ(handle.bounds().size, (Size<Pixels>{px(100), px(100)}));
    EXPECT_EQ(handle.child_bounds().size(), 10u);
    // Far past the end; after the next draw the handle reads the clamped -400.
    handle.set_offset({px(0), px(-10000)});
    tw.draw(app, [&] { return scroller(&handle); });
    EXPECT_EQ(handle.offset().y, px(-400));
    // Row 2 starts at 2 * 50 = 100, so bringing it to the top means an offset of -100.
    handle.scroll_to_item(2, ScrollStrategy::Top);
    tw.draw(app, [&] { return scroller(&handle); });
    tw.draw(app, [&] { return scroller(&handle); });
    EXPECT_EQ(handle.offset().y, px(-100));
    handle.scroll_to_bottom();
    tw.draw(app, [&] { return scroller(&handle); });
    EXPECT_EQ(handle.offset().y, px(-400));
  });
}

// What the children-prepainted listener and a scroll handle receive of the children's bounds.
TEST_F(DivTest, ChildBoundsGoToTheScrollHandleOrElseToTheListener) {
  struct Case {
    const char* name;
    bool handle, listener, hidden;
    int rows;
    std::optional<std::size_t> listener_got;  // the list's length, none when it was not called
    std::size_t handle_got;
  } cases[] = {
      {"the listener alone gets every child", false, true, false, 3, 3u, 0u},
      {"with a handle the listener gets an empty list", true, true, false, 3, 0u, 3u},
      {"a hidden Div calls no listener", false, true, true, 3, std::nullopt, 0u},
      {"without children the listener gets an empty list", false, true, false, 0, 0u, 0u},
  };
  for (const Case& c : cases) {
    with_app([&](App& app) {
      ElementTestWindow tw;
      ScrollHandle handle;
      // Empty until the listener runs, which keeps "was not called" apart from "was called with an
      // empty list".
      std::optional<std::size_t> got;
      std::vector<float> tops;
      tw.draw(app, [&] {
        Div d = div().style([&](StyleRefinement& s) {
          sized(s, 100, 100);
          s.flex_direction = FlexDirection::Column;
          if (c.hidden) s.display = Display::None;
        });
        if (c.handle) d = std::move(d).track_scroll(handle);
        if (c.listener)
          d.children_prepainted = [&](const std::vector<Bounds<Pixels>>& b, Window&, App&) {
            got = b.size();
            for (const auto& r : b) tops.push_back(r.origin.y.value);
          };
        for (int i = 0; i < c.rows; ++i) d = std::move(d).child(div().style([](StyleRefinement& s) { sized(s, 100, 20); }));
        return into_element(std::move(d));
      });
      EXPECT_EQ(got, c.listener_got) << c.name;
      EXPECT_EQ(handle.child_bounds().size(), c.handle_got) << c.name;
      // Comparing with an empty optional is simply false, so cases without a call skip this. The
      // rows are 20 px tall and start at 0, 20 and 40.
      if (got == 3u) {
        EXPECT_EQ(tops, (std::vector<float>{0, 20, 40})) << c.name << ": in child order";
      }
    });
  }
}

// A scrolled Div whose children all went keeps their last bounds in its handle, and a request to
// scroll to an item is answered from them then (and clamped to the empty Div), not left waiting for
// the children to come back.
TEST_F(DivTest, AScrollHandleKeepsTheLastChildBoundsWhenTheChildrenGo) {
  with_app([](App& app) {
    ElementTestWindow tw;
    ScrollHandle handle;
    tw.draw(app, [&] { return scroller(&handle); });
    ASSERT_EQ(handle.child_bounds().size(), 10u);
    // Asked for while the rows are known, but answered in a later draw, by which time the list is
    // empty.
    handle.scroll_to_item(4, ScrollStrategy::Top);
    auto empty = [&] {
      return into_element(div().with_id(ElementId("list")).overflow_y_scroll().track_scroll(handle).style(
          [](StyleRefinement& s) { sized(s, 100, 100); }));
    };
    // By the kept bounds item 4 starts at 200, which would mean an offset of -200. The empty box
    // has nothing to scroll, so the result is clamped to 0.
    tw.draw(app, empty);
    EXPECT_EQ(handle.child_bounds().size(), 10u);
    EXPECT_FLOAT_EQ(handle.offset().y.value, 0.0f);
    tw.draw(app, [&] { return scroller(&handle); });
    // The rows are back, and an offset of 0 shows that the request was used up. Had it been left
    // waiting, the list would now stand at -200.
    EXPECT_FLOAT_EQ(handle.offset().y.value, 0.0f);
  });
}

TEST_F(DivTest, EachElementGetsADispatchNodeUnderItsParent) {
  with_app([](App& app) {
    ElementTestWindow tw;
    tw.draw(app, [] {
      return into_element(div().child(div()).child(div().child(div())));
    });
    const DispatchTree& tree = tw.window.rendered_frame_.input.dispatch_tree;
    ASSERT_EQ(tree.node_count(), 4u);
    // Nodes are numbered depth first, a parent before its children: 0 is the root, 1 its first
    // child, 2 its second and 3 the child of node 2.
    EXPECT_EQ(tree.node(0).parent, std::nullopt);
    EXPECT_EQ(tree.node(1).parent, std::optional<DispatchNodeId>(0));
    EXPECT_EQ(tree.node(2).parent, std::optional<DispatchNodeId>(0));
    EXPECT_EQ(tree.node(3).parent, std::optional<DispatchNodeId>(2));
  });
}

// The state refinements live in boxes of their own: builders that move the Div, results assigned
// back to the same variable, copies and moves must all keep them whole and apart.
TEST_F(DivTest, StateRefinementsSurviveBuildersCopiesAndReassignment) {
  Div d = div().hover([](StyleRefinement& s) { s.background = Fill(red()); });
  d = std::move(d).hover([](StyleRefinement& s) { s.opacity = 0.5f; });
  d = std::move(d).child(div()).group_hover("card", [](StyleRefinement& s) { s.opacity = 0.25f; });
  ASSERT_TRUE(d.interactivity.hover_style);
  EXPECT_EQ(d.interactivity.hover_style->background, std::optional<Fill>(Fill(red()))) << "the first call's field";
  EXPECT_EQ(d.interactivity.hover_style->opacity, 0.5f) << "the second call refined the same refinement";
  EXPECT_EQ(d.children.size(), 1u);
  EXPECT_FALSE(d.interactivity.active_style);
  ASSERT_TRUE(d.interactivity.extras().group_hover_style);
  EXPECT_EQ(d.interactivity.extras().group_hover_style->group.view(), "card");

  // The hover style sits behind its own box, so a copy has to duplicate the contents. If both
  // shared one box, the blue written next would show up in d as well.
  Interactivity copy = d.interactivity;
  copy.hover_style->background = Fill(blue());
  EXPECT_EQ(d.interactivity.hover_style->background, std::optional<Fill>(Fill(red()))) << "a copy owns its own";
  copy = d.interactivity;
  EXPECT_EQ(copy.hover_style, d.interactivity.hover_style);
  const Interactivity& same = copy;
  // Goes through a reference to the same object, so source and target are one. The assignment must
  // not release the box before it has read from it.
  copy = same;
  EXPECT_EQ(copy.hover_style->opacity, 0.5f) << "assigned to itself";

  Div moved = std::move(d);
  EXPECT_EQ(moved.interactivity.hover_style->opacity, 0.5f);
  // A boxed refinement can be assigned from an optional: one with a value stores it, even a
  // default one, and an empty one clears the field.
  moved.interactivity.active_style = std::optional<StyleRefinement>(StyleRefinement{});
  EXPECT_EQ(moved.interactivity.active_style, StyleRefinement{});
  moved.interactivity.active_style = std::optional<StyleRefinement>();
  EXPECT_EQ(moved.interactivity.active_style, std::nullopt);
}

// A box with only common parts set carries no extras; any rare builder creates them, and a copy
// owns its own.
TEST_F(DivTest, RareFieldsLiveInExtrasCreatedOnFirstWrite) {
  Div plain = div()
                  .with_id("plain")
                  .style([](StyleRefinement& s) { s.opacity = 0.5f; })
                  .hover([](StyleRefinement& s) { s.opacity = 1.0f; })
                  .on_click([](const ClickEvent&, Window&, App&) {})
                  .focusable()
                  .child(div());
  EXPECT_FALSE(plain.interactivity.extras_box);
  // Reading with no box allocated is allowed and yields unset fields, so callers need no check
  // before extras().
  EXPECT_FALSE(plain.interactivity.extras().group) << "reads through the empty extras";

  struct Case {
    const char* name;
    Div (*build)();
  };
  const Case cases[] = {
      {"group", [] { return div().group("g"); }},
      {"tab_index", [] { return div().tab_index(3); }},
      {"window_control", [] { return div().window_control(TitleBarArea::Drag); }},
      {"key_context", [] { return div().key_context("Editor"); }},
      {"in_focus", [] { return div().in_focus([](StyleRefinement& s) { s.opacity = 0.5f; }); }},
      {"can_drop", [] { return div().can_drop([](const DragValue&, Window&, App&) { return true; }); }},
  };
  for (const Case& c : cases) EXPECT_TRUE(c.build().interactivity.extras_box) << c.name;

  Div grouped = div().group("a").tab_index(1);
  Interactivity copy = grouped.interactivity;
  // extras_mut is the writing access. Writing through the copy must leave the "a" of the original
  // alone.
  copy.extras_mut().group = xstd::SharedString("b");
  EXPECT_EQ(grouped.interactivity.extras().group->view(), "a") << "a copy owns its own extras";
  EXPECT_EQ(copy.extras().tab_index, std::optional<std::int64_t>(1));
  Div moved = std::move(grouped);
  EXPECT_EQ(moved.interactivity.extras().group->view(), "a");
}

// Builders hand back the Div they were called on: growing a row in place assigns it to itself, and
// a Div passed as a named child is copied, text refinement and all.
TEST_F(DivTest, BuildersHandBackTheDivTheyWereCalledOn) {
  Div row = div();
  for (int i = 0; i < 5; ++i) row = std::move(row).child(div().with_id(ElementId(i)));
  ASSERT_EQ(row.children.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(row.children[i].downcast<IdentifiedDiv>()->div.interactivity.element_id, ElementId(i));
  // The builder returns a reference to row itself, not a new Div. The loop above therefore assigns
  // row to itself by move, which has to leave its children in place.
  Div&& same = std::move(row).style([](StyleRefinement& s) { s.opacity = 0.5f; });
  EXPECT_EQ(&same, &row);
  EXPECT_EQ(row.interactivity.base_style.opacity, 0.5f);

  Div named = div().with_id(ElementId("named")).style([](StyleRefinement& s) { s.text.emplace().color = red(); });
  // Passed as an lvalue, so each call copies it. The same Div can be added twice and still be used
  // afterwards.
  Div parent = div().child(named).child(named);
  ASSERT_EQ(parent.children.size(), 2u);
  Div* first = &parent.children[0].downcast<IdentifiedDiv>()->div;
  // Changes one of the three Divs that came from the same source; the original and the second
  // child must both stay red.
  first->interactivity.base_style.text->color = blue();
  EXPECT_EQ(named.interactivity.element_id, ElementId("named")) << "a named child is copied, not moved";
  EXPECT_EQ(named.interactivity.base_style.text->color, red()) << "the copy owns its own text refinement";
  EXPECT_EQ(parent.children[1].downcast<IdentifiedDiv>()->div.interactivity.base_style.text->color, red());
}

// The style kept from request_layout points into the frame's arena: it belongs to the element
// that laid out and to that frame only.
TEST_F(DivTest, AFrameStyleStaysWithItsElementAndItsFrame) {
  Interactivity laid_out;
  Style style = style_default();
  style.opacity = 0.5f;
  laid_out.frame_style.set(style);
  ASSERT_NE(laid_out.frame_style.get(), nullptr);
  EXPECT_EQ(laid_out.frame_style.get()->opacity, 0.5f);
  Interactivity copy = laid_out;
  EXPECT_EQ(copy.frame_style.get(), nullptr);
  Interactivity assigned;
  assigned.frame_style.set(style);
  // The target had a frame style of its own. Assignment must neither keep that one nor take over
  // the source's, since the copied element has not been laid out.
  assigned = laid_out;
  EXPECT_EQ(assigned.frame_style.get(), nullptr);
  // Ends the frame and with it the memory the style lives in. get() has to answer null from here
  // on, not return the old pointer.
  element_arena_clear();
  EXPECT_EQ(laid_out.frame_style.get(), nullptr) << "the next frame computes its own";
}

}  // namespace
}  // namespace zazi
