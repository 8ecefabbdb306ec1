/*
 * Drives scrollbars through a test window: draw an element tree, dispatch pointer and wheel
 * events, then read back the painted quads, the scroll offset and the bar's state. BarFixture is
 * both the test data and the render callback. Its Div tracks the handle directly while its bar
 * goes through a CountingSource around the same handle, so a scroll made by either shows in
 * handle.offset(). The bar works from the geometry of an earlier prepaint, so tests draw twice
 * before they send events, and once more to see an event's effect in the quads. The tests at the
 * end use scrollable elements, which bring a bar of their own.
 */
#include "zazi/elements/scrollbar.h"

#include <gtest/gtest.h>

#include "zazi/elements/div.h"
#include "zazi/elements/scrollable_element.h"
#include "zazi/elements/test_events.h"
#include "zazi/elements/test_window.h"

namespace zazi {
namespace {
// Carries no data: the auto-hide test needs only an entity whose id it can give the bar and which
// it can observe.
struct BarOwner {};
}  // namespace
}  // namespace zazi

XSTD_TYPE_NAME(zazi::BarOwner, "zazi::elements::scrollbar_test::BarOwner");

namespace zazi {
namespace {

using geometry::px;

// A handle's source that counts the drags it saw.
class CountingSource final : public ScrollSource {
 public:
  explicit CountingSource(std::shared_ptr<ScrollSource> inner) : inner_(std::move(inner)) {}
  Size<Pixels> max_offset() const override { return inner_->max_offset(); }
  void set_offset(Point<Pixels> p) override { inner_->set_offset(p); }
  Point<Pixels> offset() const override { return inner_->offset(); }
  Bounds<Pixels> viewport() const override { return inner_->viewport(); }
  // Drag notices stop here and are not passed to inner_, while offsets and geometry are, so a drag
  // counted here still moves the real handle.
  void drag_started() override { ++started; }
  void drag_ended() override { ++ended; }
  std::string debug_string() const override { return "CountingSource"; }
  int started = 0;
  int ended = 0;

 private:
  std::shared_ptr<ScrollSource> inner_;
};

// A 100 × 200 scrolling Div over `content_height` of content, and a vertical bar beside it
// (x 100..112): the viewport is 200 px, so 1000 px of content scroll 800 px, the track is 180 px
// from y 5 and the thumb 40 px long (36 px on the track).
struct BarFixture {
  // The bar's state is made once here and reused by every draw, so hover, drag and hide state last
  // from frame to frame.
  explicit BarFixture(float content = 1000) : content_height(content) {
    source = std::make_shared<CountingSource>(handle.as_source());
    state = new_scrollbar_state(source);
  }
  float content_height;
  ScrollHandle handle;
  std::shared_ptr<CountingSource> source;
  ScrollbarState state;
  // Setting this requires setting app too, before the first draw: operator() dereferences app
  // whenever an owner id is present.
  std::optional<EntityId> auto_hide;
  App* app = nullptr;

  // Two frames: the bar reads the handle as the first one's prepaint left it.
  void ready(test::ElementTestWindow& tw, App& a) {
    // std::ref makes the window call this very fixture, so the handle and bar state the test
    // inspects are the ones that were drawn.
    tw.draw(a, std::ref(*this));
    tw.draw(a, std::ref(*this));
  }

  AnyElement operator()() {
    // Copied to a local so that the style lambda captures the number by value and not the fixture.
    const float h = content_height;
    Scrollbar bar = new_scrollbar(state, Axis::Vertical);
    if (auto_hide) bar = std::move(bar).auto_hide(*auto_hide, *app);
    return into_element(div()
                            .style([](StyleRefinement& s) {
                              s.display = Display::Flex;
                              s.size = {geometry::Length(px(112)), geometry::Length(px(200))};
                            })
                            .child(div()
                                       .with_id(ElementId("content"))
                                       .style([](StyleRefinement& s) {
                                         s.size = {geometry::Length(px(100)), geometry::Length(px(200))};
                                       })
                                       .overflow_y_scroll()
                                       .track_scroll(handle)
                                       .child(div().style([h](StyleRefinement& s) {
                                         s.size = {geometry::Length(px(100)), geometry::Length(px(h))};
                                         // The fill makes the content paint a quad of its own. It
                                         // comes before the bar among the children, so tests read
                                         // it as quads()[0] and follow the scrolling by its y.
                                         s.background = Fill(Hsla{0.3f, 0.5f, 0.5f, 1.0f});
                                       })))
                            .child(std::move(bar)));
  }
};

// The thumb is the quad painted right of the content.
const Quad* thumb_quad(const test::ElementTestWindow& tw) {
  // The content's quad starts at x 0 and is passed over. The result points into the window's
  // quads, so look it up again after a draw and do not keep it.
  for (const Quad& q : tw.quads())
    if (q.bounds.origin.x.value >= 100.0f) return &q;
  return nullptr;
}

using test::move_to;
using test::press_at;
using test::release_at;
using test::wheel_pixels;

using ScrollbarElementTest = test::ElementTest;

TEST_F(ScrollbarElementTest, PaintsTheThumbFromTheSourcesLastPrepaint) {
  with_app([](App& app) {
    test::ElementTestWindow tw;
    BarFixture bar;
    tw.draw(app, std::ref(bar));
    EXPECT_EQ(thumb_quad(tw), nullptr) << "nothing was laid out yet: no thumb";
    tw.draw(app, std::ref(bar));
    const Quad* q = thumb_quad(tw);
    ASSERT_NE(q, nullptr);
    EXPECT_FLOAT_EQ(q->bounds.origin.x.value, 100.0f);
    EXPECT_FLOAT_EQ(q->bounds.origin.y.value, 5.0f);
    EXPECT_FLOAT_EQ(q->bounds.size.width.value, 8.0f);
    // The viewport shows 200 of 1000 px, a fifth of the content, and a fifth of the 180 px track
    // is 36. With its top at 5 the thumb ends at y 41, which decides where later tests press.
    EXPECT_FLOAT_EQ(q->bounds.size.height.value, 36.0f);
    EXPECT_FLOAT_EQ(q->corner_radii.top_left.value, 4.0f);
    EXPECT_FLOAT_EQ(q->corner_radii.bottom_right.value, 4.0f);
    EXPECT_EQ(q->fill.color, scrollbar_thumb_color(false));
  });
}

TEST_F(ScrollbarElementTest, NothingToScrollPaintsAndListensToNothing) {
  with_app([](App& app) {
    test::ElementTestWindow tw;
    // 150 px of content fit in the 200 px viewport, so there is no distance to scroll.
    BarFixture bar(150);
    bar.ready(tw, app);
    EXPECT_EQ(thumb_quad(tw), nullptr);
    tw.dispatch(app, press_at(104, 100));
    tw.dispatch(app, wheel_pixels(104, 100, -30));
    EXPECT_EQ(bar.handle.offset(), (Point<Pixels>{}));
    EXPECT_EQ(bar.source->started, 0);
  });
}

TEST_F(ScrollbarElementTest, DraggingTheThumbMovesTheContent) {
  with_app([](App& app) {
    test::ElementTestWindow tw;
    BarFixture bar;
    bar.ready(tw, app);
    tw.dispatch(app, press_at(104, 10));  // 5 px into the thumb
    EXPECT_EQ(bar.source->started, 1);
    EXPECT_EQ(bar.handle.offset().y, px(0)) << "pressing the thumb does not move it";
    // The grab point stays 5 px below the thumb's top, so the top goes to 82 - 5 = 77, which is 72
    // px down the track. The free track is 180 - 36 = 144 px, and 72 / 144 of 800 px gives 400.
    tw.dispatch(app, move_to(104, 82, MouseButton::Left));  // thumb top at 77: half the free track
    EXPECT_EQ(bar.handle.offset().y, px(-400));
    EXPECT_TRUE(tw.window.dirty()) << "a drag step draws again";
    tw.draw(app, std::ref(bar));
    EXPECT_FLOAT_EQ(tw.quads()[0].bounds.origin.y.value, -400.0f) << "the content moved";
    ASSERT_NE(thumb_quad(tw), nullptr);
    EXPECT_FLOAT_EQ(thumb_quad(tw)->bounds.origin.y.value, 77.0f);
    // Unclamped, the thumb's top would be at 395; the offset stops at the full 800 px.
    tw.dispatch(app, move_to(104, 400, MouseButton::Left));  // past the end of the track
    EXPECT_EQ(bar.handle.offset().y, px(-800));
    // The pointer is over the content here, not the bar: a drag ends wherever the button is
    // released.
    tw.dispatch(app, release_at(50, 50));
    EXPECT_EQ(bar.source->ended, 1);
    EXPECT_TRUE(std::holds_alternative<ThumbIdle>(*bar.state.thumb_state->borrow())) << "released off the thumb";
  });
}

TEST_F(ScrollbarElementTest, ADragWhoseReleaseWasLostEndsOnTheNextPlainMove) {
  with_app([](App& app) {
    test::ElementTestWindow tw;
    BarFixture bar;
    bar.ready(tw, app);
    tw.dispatch(app, press_at(104, 10));
    tw.dispatch(app, move_to(104, 20));  // no button: the release went elsewhere
    EXPECT_EQ(bar.source->ended, 1);
    // At y 20 the pointer is still within the thumb (5 to 41), so the ended drag leaves it hovered
    // and not idle. The offset below stays 0: this move ends the drag without counting as a step
    // of it.
    EXPECT_TRUE(std::holds_alternative<ThumbHovered>(*bar.state.thumb_state->borrow()));
    EXPECT_EQ(bar.handle.offset().y, px(0));
  });
}

TEST_F(ScrollbarElementTest, PressingTheTrackCentresTheThumbUnderThePointer) {
  // Half the thumb is 18 px and the free track 144 px. A press at 150 puts the thumb's top 127 px
  // down the track, so the offset is -800 * 127 / 144, about -705.6. At 198 it would be 175 px,
  // past 144, hence the clamp. The products start from a float, so the division by 144 is not an
  // integer one.
  struct Case {
    float y;
    float offset;
  } cases[] = {
      {150, -800.0f * (150 - 5 - 18) / 144},  // the thumb's centre under the pointer
      {198, -800},                            // clamped at the end
      {60, -800.0f * (60 - 5 - 18) / 144},
  };
  with_app([&](App& app) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.y);
      test::ElementTestWindow tw;
      // A new fixture for each case starts at offset 0 with the thumb at 5 to 41, so all three
      // presses land on the track below it.
      BarFixture bar;
      bar.ready(tw, app);
      tw.dispatch(app, press_at(106, c.y));
      EXPECT_NEAR(bar.handle.offset().y.value, c.offset, 0.01f);
      // A press on the track jumps at once and is not reported to the source as a drag.
      EXPECT_EQ(bar.source->started, 0);
      EXPECT_TRUE(tw.window.dirty());
    }
  });
}

TEST_F(ScrollbarElementTest, WheelOverTheBarScrollsTheSourceOnce) {
  with_app([](App& app) {
    test::ElementTestWindow tw;
    BarFixture bar;
    bar.ready(tw, app);
    tw.dispatch(app, wheel_pixels(106, 100, -30));
    // -60 here would mean that the bar and the Div had both applied the same wheel event.
    EXPECT_EQ(bar.handle.offset().y, px(-30));
    tw.draw(app, std::ref(bar));
    tw.dispatch(app, wheel_pixels(50, 100, -30));  // over the content: the Div scrolls itself
    EXPECT_EQ(bar.handle.offset().y, px(-60));
  });
}

TEST_F(ScrollbarElementTest, HoverRecoloursTheThumb) {
  with_app([](App& app) {
    test::ElementTestWindow tw;
    BarFixture bar;
    bar.ready(tw, app);
    tw.dispatch(app, move_to(104, 20));
    EXPECT_TRUE(tw.window.dirty());
    tw.draw(app, std::ref(bar));
    EXPECT_EQ(thumb_quad(tw)->fill.color, scrollbar_thumb_color(true));
    // y 100 is still on the bar but below the thumb's end at 41: the colour follows the thumb, not
    // the whole bar.
    tw.dispatch(app, move_to(104, 100));
    tw.draw(app, std::ref(bar));
    EXPECT_EQ(thumb_quad(tw)->fill.color, scrollbar_thumb_color(false));
  });
}

// The hide cycle runs on the App's clock: shown when first drawn, hidden a second after the last
// reveal, and the owner is told each time it hides.
TEST_F(ScrollbarElementTest, AnAutoHidingBarFadesASecondAfterTheLastReveal) {
  // These live outside with_app because the clock is advanced between its calls. sub is declared
  // after notified and so destroyed before it, which keeps the counter alive for as long as the
  // observer that refers to it.
  test::ElementTestWindow tw;
  BarFixture bar;
  std::optional<Entity<BarOwner>> owner;
  int notified = 0;
  Subscription sub;
  with_app([&](App& app) {
    owner = app.new_entity<BarOwner>([](Context<BarOwner>&) { return BarOwner{}; });
    sub = app.observe(*owner, [&notified](App&) {
      ++notified;
      // The same observer has to count the second hide as well, at the end of the test.
      return true;
    });
    bar.app = &app;
    bar.auto_hide = owner->entity_id();
    tw.draw(app, std::ref(bar));
    tw.draw(app, std::ref(bar));
    EXPECT_NE(thumb_quad(tw), nullptr);
  });
  auto advance = [&](int ms) {
    app_.advance_clock(std::chrono::milliseconds(ms));
    app_.run_until_parked();
  };
  advance(900);
  with_app([&](App& app) { tw.dispatch(app, move_to(50, 50)); });  // over the viewport: a fresh second
  advance(900);
  EXPECT_FALSE(bar.state.is_invisible());
  EXPECT_EQ(notified, 0);
  with_app([&](App& app) { tw.dispatch(app, move_to(300, 300)); });  // outside it: no reveal
  // The last reveal was the move at 900 ms. Two advances later the clock is at 1950 ms, 1050 ms
  // after it, so the bar hides. Had the move to (300, 300) counted as a reveal, only 150 ms would
  // have passed.
  advance(150);
  EXPECT_TRUE(bar.state.is_invisible());
  EXPECT_EQ(notified, 1);
  with_app([&](App& app) {
    tw.draw(app, std::ref(bar));
    EXPECT_EQ(thumb_quad(tw), nullptr) << "hidden";
    tw.dispatch(app, press_at(104, 10));  // listeners stay while hidden: a drag shows the thumb
    tw.draw(app, std::ref(bar));
    EXPECT_NE(thumb_quad(tw), nullptr);
    tw.dispatch(app, release_at(104, 10));
    tw.dispatch(app, move_to(50, 50));
    EXPECT_FALSE(bar.state.is_invisible()) << "shown again over the viewport";
  });
  // Exactly one second after the last reveal is enough to hide the bar.
  advance(1000);
  EXPECT_TRUE(bar.state.is_invisible());
  EXPECT_EQ(notified, 2);
}

// A scrollable element: content in a wrapper that scrolls through its handle, the bar drawn over it.
TEST_F(ScrollbarElementTest, ScrollableElementDrawsItsBarOverTheContent) {
  with_app([](App& app) {
    // The window is only as wide as the content, so the bar has to lie over it, unlike in
    // BarFixture where it has 12 px of its own.
    test::ElementTestWindow tw({px(100), px(200)});
    ScrollHandle handle;
    auto build = [&] {
      return into_element(scrollable(div().style([](StyleRefinement& s) {
                                       s.size = {geometry::Length(px(100)), geometry::Length(px(1000))};
                                       s.background = Fill(Hsla{0.3f, 0.5f, 0.5f, 1.0f});
                                     }),
                                     handle));
    };
    tw.draw(app, build);
    tw.draw(app, build);
    // The content's quad comes first and the thumb's second, so the thumb is painted on top.
    ASSERT_EQ(tw.quads().size(), 2u);
    EXPECT_FLOAT_EQ(tw.quads()[1].bounds.origin.x.value, 88.0f) << "the bar hugs the right edge";
    tw.dispatch(app, wheel_pixels(92, 100, -30));
    EXPECT_EQ(handle.offset().y, px(-30)) << "the bar took the wheel; the content under it did not add its own";
    // At offset -30 the thumb's top is at 5 + 144 * 30 / 800 = 10.4, so the press at y 10 would
    // miss it. Resetting and drawing again puts the top back at 5.
    handle.set_offset({});
    tw.draw(app, build);
    tw.dispatch(app, press_at(92, 10));
    tw.dispatch(app, move_to(92, 82, MouseButton::Left));
    EXPECT_EQ(handle.offset().y, px(-400));
    tw.dispatch(app, release_at(92, 82));
    tw.draw(app, build);
    EXPECT_FLOAT_EQ(tw.quads()[0].bounds.origin.y.value, -400.0f);
  });
}

#ifndef NDEBUG
// A plain TEST that makes its TestApp inside the death statement, so the app exists only in the
// process that is expected to die.
TEST(ScrollableElementDeathTest, SiblingsWithoutKeysAreFatal) {
  EXPECT_DEATH(
      {
        TestApp t;
        t.with_app([](App& app) {
          test::ElementTestWindow tw;
          tw.draw(app, [] {
            return into_element(div()
                                    .child(scrollable(div()))
                                    .child(scrollable(div())));
          });
        });
      },
      "two scrollable elements share one id path");
}

TEST_F(ScrollbarElementTest, SiblingsWithKeysKeepTheirOwnState) {
  with_app([](App& app) {
    test::ElementTestWindow tw;
    auto build = [] {
      return into_element(div()
                              .child(scrollable(div()).with_key(ElementId("a")))
                              .child(scrollable(div()).with_key(ElementId("b"))));
    };
    // Each key gives its element a path of its own, kept across frames.
    auto state_paths = [&] {
      std::vector<ElementId> last;
      // The window holds states of other types too, so they are filtered by type. Only the last
      // part of the id path is kept, the part that the key decides.
      for (const auto& [key, holder] : tw.window.rendered_frame_.element_states)
        if (key.type == type_id<ScrollableElementState>()) last.push_back(key.id.back());
      return last;
    };
    tw.draw(app, build);
    std::vector<ElementId> first = state_paths();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_NE(first[0], first[1]);
    // The order of the states is not relied on: both ids are among the two expected and they
    // differ, so each key is present once.
    for (const ElementId& id : first) {
      EXPECT_TRUE(id == ElementId::named_child(ElementId("a"), "ScrollableElement") ||
                  id == ElementId::named_child(ElementId("b"), "ScrollableElement"));
    }
    tw.draw(app, build);
    // Still two: the second frame neither dropped a state nor added one under a new path.
    EXPECT_EQ(state_paths().size(), 2u) << "both states carried into the next frame";
  });
}
#endif

}  // namespace
}  // namespace zazi
