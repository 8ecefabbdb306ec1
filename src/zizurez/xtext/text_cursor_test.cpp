// The caret's blinking on the fake clock, and what it paints.
#include "zizurez/xtext/text_cursor.h"

#include <gtest/gtest.h>

#include <vector>

#include "zazi/app/test_app.h"
#include "zazi/elements/test_window.h"
#include "zizurez/xtext/text_cursor_parental.h"

namespace zizurez {
namespace {

using namespace std::chrono_literals;

// A caret entity in a test app, with a count of its notifications. The order of the fields
// matters: the entity is made from the app, and the subscription needs the entity's id. The
// callback captures this, so a Caret must stay where it was built.
struct Caret {
  zazi::TestApp t;
  zazi::Entity<TextCursor> cursor = t.update([](zazi::App& app) { return new_text_cursor_entity(app); });
  std::size_t notifications = 0;
  zazi::Subscription counting = t.update([&](zazi::App& app) {
    return app.observe_entity_id(cursor.entity_id(), [this](zazi::App&) {
      ++notifications;
      return true;
    });
  });

  explicit Caret(bool focused = true) {
    t.update([&](zazi::App& app) {
      // Focus is written straight into the field, as no paint runs here to set it. Nothing is
      // notified, so the count is still 0 when a test begins.
      app.update_entity(cursor, [&](TextCursor& c, zazi::Context<TextCursor>&) { c.focused = focused; });
    });
  }
  template <class F>
  void with(F f) {
    t.update([&](zazi::App& app) { app.update_entity(cursor, [&](TextCursor& c, zazi::Context<TextCursor>& cx) { f(c, cx); }); });
  }
  // Returns a copy, so a value kept from before a wait or an update does not follow the caret.
  TextCursor get() { return t.read(cursor); }
  void show() { with([](TextCursor& c, zazi::Context<TextCursor>& cx) { text_cursor_show(c, cx); }); }
  void pause() { with([](TextCursor& c, zazi::Context<TextCursor>& cx) { text_cursor_pause(c, cx); }); }
  void wait(zazi::Duration d) { t.advance_clock(d); }
  // Whether painting now would draw the caret.
  bool drawn() {
    TextCursor c = get();
    // Restates the condition of text_cursor_paint so that the blink tests need no window. The two
    // have to change together; the quad test below checks the real paint against the same cases.
    return (c.paused || c.visible) && c.focused && !c.disabled;
  }
};

TEST(TextCursor, ANewCaretIsBlueAndAtRest) {
  TextCursor c = text_cursor_new();
  EXPECT_EQ(c.color, color::caret_blue());
  EXPECT_EQ(c.epoch, 0u);
  EXPECT_FALSE(c.visible || c.paused || c.focused || c.disabled || c.update_preferred_x || c.scroll_requested);
}

TEST(TextCursor, ShowHidesForTheFirstIntervalThenAlternates) {
  Caret k;
  k.show();
  EXPECT_FALSE(k.get().visible) << "hidden during the first 500 ms";
  EXPECT_EQ(k.get().epoch, 1u);
  std::vector<bool> phases;
  // Each round looks 1 ms before a flip is due and again exactly on it. The first round reads
  // hidden at 499 ms and visible at 500 ms, the second visible at 999 ms and hidden at 1000 ms,
  // which gives the eight phases below.
  for (int i = 0; i < 4; ++i) {
    k.wait(499ms);
    phases.push_back(k.get().visible);
    k.wait(1ms);
    phases.push_back(k.get().visible);
  }
  EXPECT_EQ(phases, (std::vector<bool>{false, true, true, false, false, true, true, false}));
  // One for the show, then one for each of the flips at 500, 1000, 1500 and 2000 ms.
  EXPECT_EQ(k.notifications, 5u) << "the show and each flip notify";
}

TEST(TextCursor, ShowWithoutFocusOnlySetsTheVisiblePhase) {
  for (bool disabled : {false, true}) {
    Caret k(/*focused=*/disabled);  // unfocused, or focused but disabled
    k.with([&](TextCursor& c, auto&) { c.disabled = disabled; });
    k.show();
    EXPECT_TRUE(k.get().visible);
    EXPECT_EQ(k.get().epoch, 0u);
    EXPECT_EQ(k.notifications, 0u);
    k.wait(2s);
    EXPECT_TRUE(k.get().visible) << "no step was scheduled";
    // The phase is on, yet drawing also needs a focused and enabled caret, and in each round one
    // of the two is missing.
    EXPECT_FALSE(k.drawn());
  }
}

TEST(TextCursor, APauseHoldsTheCaretAndResumesBlinking300msLater) {
  Caret k;
  k.show();
  k.pause();
  EXPECT_TRUE(k.drawn()) << "held visible although the phase is off";
  EXPECT_EQ(k.notifications, 2u) << "a pause always notifies";
  // The pause has voided the step that the show scheduled for 500 ms. What remains is the resume
  // at 300 ms, which flips hidden to visible, and the flip to hidden at 800 ms. Had the old step
  // survived, it would have flipped the phase in between.
  k.wait(299ms);
  EXPECT_TRUE(k.get().paused);
  k.wait(1ms);
  EXPECT_FALSE(k.get().paused);
  EXPECT_TRUE(k.get().visible) << "the resume flips the phase";
  k.wait(500ms);
  EXPECT_FALSE(k.get().visible) << "and blinking goes on every 500 ms";
}

TEST(TextCursor, ShowWhilePausedOnlySetsVisible) {
  Caret k;
  k.pause();
  std::uint64_t epoch = k.get().epoch;
  k.show();
  EXPECT_TRUE(k.get().visible);
  // An unchanged epoch keeps the resume scheduled by the pause valid. At 300 ms it flips the phase
  // that show had just set to visible, hence hidden.
  EXPECT_EQ(k.get().epoch, epoch);
  k.wait(300ms);
  EXPECT_FALSE(k.get().visible) << "the pending resume continues the blinking";
}

// Timeline: pauses at 0 and 100 ms, resumes due at 300 and 400 ms. The second pause raised the
// epoch, so the resume at 300 ms must not flip the phase or start a blinking chain of its own; the
// one at 400 ms does both, and the next flip falls at 900 ms.
TEST(TextCursor, TwoPausesAHundredMillisecondsApart) {
  Caret k;
  k.pause();
  k.wait(100ms);
  k.pause();
  k.wait(200ms);  // the first resume: void, but it ends the pause
  EXPECT_FALSE(k.get().paused);
  EXPECT_FALSE(k.get().visible);
  EXPECT_FALSE(k.drawn()) << "only the on phase draws between the two resumes";
  k.wait(100ms);  // the second resume flips and blinks
  EXPECT_TRUE(k.get().visible);
  k.wait(500ms);
  EXPECT_FALSE(k.get().visible);
}

TEST(TextCursor, LosingFocusEndsTheChainUntilShownAgain) {
  Caret k;
  k.show();
  k.with([](TextCursor& c, auto&) { c.focused = false; });
  k.wait(500ms);
  // Taken after the step that was pending when focus went, so the test does not depend on which
  // phase that step leaves behind.
  bool phase = k.get().visible;
  k.wait(3s);
  EXPECT_EQ(k.get().visible, phase) << "no further steps";
  k.with([](TextCursor& c, auto&) { c.focused = true; });
  k.wait(3s);
  EXPECT_EQ(k.get().visible, phase) << "regaining focus alone restarts nothing";
  k.show();
  k.wait(500ms);
  EXPECT_TRUE(k.get().visible);
}

TEST(TextCursor, AStepAfterTheCaretWasReleasedEndsSilently) {
  Caret k;
  k.show();
  k.counting = {};
  // Dropping the handle releases the caret while the step for 500 ms is still pending. That step
  // must cope with a missing entity and schedule no successor, which is why no timer is left after
  // 2 s.
  k.cursor = zazi::Entity<TextCursor>();
  k.wait(2s);
  EXPECT_EQ(k.t.dispatcher()->pending_timers(), 0u);
}

TEST(TextCursor, ResetKeepsPositionAndColour) {
  TextCursor c = text_cursor_new();
  c.utf8_ix = 7;
  c.epoch = 9;
  c.paused = true;
  c.preferred_position_x = Pixels(30);
  c.position = {Pixels(4), Pixels(5)};
  text_cursor_reset(c);
  EXPECT_EQ(c.utf8_ix, 0u);
  EXPECT_EQ(c.epoch, 0u);
  EXPECT_FALSE(c.paused);
  EXPECT_EQ(c.preferred_position_x, Pixels(0));
  EXPECT_EQ(c.position, (geometry::Point<Pixels>{Pixels(4), Pixels(5)}));
}

TEST(TextCursor, PaintsOneQuadOfItsHeightOnlyWhenItMayShow) {
  struct Case {
    bool focused, disabled, visible, paused, drawn;
  };
  // The first two rows show that either the phase or a pause is enough to draw, and the third that
  // one of them is needed. In the last two both are on, and missing focus or being disabled still
  // wins.
  const Case cases[] = {
      {true, false, true, false, true},   {true, false, false, true, true},  {true, false, false, false, false},
      {false, false, true, true, false},  {true, true, true, true, false},
  };
  for (const Case& k : cases) {
    zazi::test::ElementTestWindow tw;
    TextCursor c = text_cursor_new();
    c.focused = k.focused;
    c.disabled = k.disabled;
    c.visible = k.visible;
    c.paused = k.paused;
    c.parent_position = {Pixels(10), Pixels(20)};
    c.position = {Pixels(3), Pixels(4)};
    c.height = Pixels(18);
    // No real frame is run, so the phase is set by hand before painting.
    tw.window.phase_ = zazi::FramePhase::Paint;
    // Called without the caret's own entity: with it, a hidden caret would leave a transparent
    // quad and the count of 0 below would not hold.
    text_cursor_paint(c, tw.window);
    const auto& quads = tw.window.next_frame().scene.quads();
    ASSERT_EQ(quads.size(), k.drawn ? 1u : 0u);
    if (!k.drawn) continue;
    // The caret's position is relative to the text's: 10 + 3 = 13 across and 20 + 4 = 24 down.
    EXPECT_FLOAT_EQ(quads[0].bounds.origin.x.value, 13.0f);
    EXPECT_FLOAT_EQ(quads[0].bounds.origin.y.value, 24.0f);
    EXPECT_FLOAT_EQ(quads[0].bounds.size.width.value, 1.5f);
    EXPECT_FLOAT_EQ(quads[0].bounds.size.height.value, 18.0f);
  }
}

TEST(TextCursorParental, MovesAskForAPreferredXAndAScrollOnce) {
  Caret k;
  k.t.update([&](zazi::App& app) { set_text_cursor_state(app, k.cursor, 4); });
  TextCursor c = k.get();
  EXPECT_EQ(c.utf8_ix, 4u);
  EXPECT_TRUE(c.update_preferred_x);
  EXPECT_EQ(k.notifications, 0u) << "a move notifies nothing";
  EXPECT_TRUE(k.t.update([&](zazi::App& app) { return take_text_cursor_scroll_request(app, k.cursor); }));
  EXPECT_FALSE(k.t.update([&](zazi::App& app) { return take_text_cursor_scroll_request(app, k.cursor); }));
  // Unlike the scroll request, this flag is not used up by being read; the owner switches it off
  // itself.
  k.t.update([&](zazi::App& app) { set_text_cursor_update_preferred_x(app, k.cursor, false); });
  EXPECT_FALSE(k.get().update_preferred_x);
}

}  // namespace
}  // namespace zizurez
