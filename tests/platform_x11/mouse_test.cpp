// Pointer input injected with XTest: wheel buttons 4-7 with and without shift, the extra buttons
// Back and Forward, click counts, and the caption buttons a window draws itself.
#include <gmock/gmock.h>

#include "x11_fixture.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace x11test {
namespace {

// Injects pointer motion and button presses through XTest and checks the typed events a window
// passes to on_input, as well as what its self-drawn caption buttons do. Each helper ends in
// settle, so the resulting events are in events_ when it returns; tests then filter them with take
// or walk them in order. The window's hit test reads area_ at the moment it is asked, which lets a
// test choose the caption area under the pointer without moving it. Moves are logged only while
// record_moves_ is set.
class MouseTest : public X11Test {
 protected:
  void SetUp() override {
    X11Test::SetUp();
    if (IsSkipped()) return;
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(dpy(), &event, &error, &major, &minor)) GTEST_SKIP() << "no XTest";
    // No title bar options: the window draws its own, so the caption buttons are its to handle.
    window_ = &open(params(20, 20, 300, 200));
    window_->on_input([this](zazi::InputEvent e) {
      if (!std::holds_alternative<zazi::MouseMoveEvent>(e) || record_moves_) events_.push_back(std::move(e));
      return zazi::InputOutcome{};
    });
    // Reads the member afresh on each call, so a new area_ takes effect at the next hit test.
    window_->on_hit_test_title_bar([this] { return area_; });
    window_->activate();
    ASSERT_TRUE(pump_until([&] { return window_->is_active(); }));
    // A known start inside the window: the wheel test expects its events at exactly (100, 50).
    move_to(100, 50);
  }
  void TearDown() override {
    // Nothing stays pressed for the next test.
    XTestFakeKeyEvent(dpy(), XKeysymToKeycode(dpy(), XK_Shift_L), False, CurrentTime);
    X11Test::TearDown();
  }

  // Window coordinates: the window sits at (20, 20) on the root.
  void move_to(int x, int y) {
    // XTest takes root coordinates, so move_to(110, 60) sends the pointer to (130, 80).
    XTestFakeMotionEvent(dpy(), DefaultScreen(dpy()), 20 + x, 20 + y, CurrentTime);
    settle();
  }
  void button(unsigned int b, bool down) {
    XTestFakeButtonEvent(dpy(), b, down ? True : False, CurrentTime);
    settle();
  }
  void click(unsigned int b) {
    button(b, true);
    button(b, false);
  }
  void shift(bool down) {
    XTestFakeKeyEvent(dpy(), XKeysymToKeycode(dpy(), XK_Shift_L), down ? True : False, CurrentTime);
    settle();
  }
  // XSync makes the server process the injected input, and the pump then lets the platform read
  // and dispatch it. Neither step alone would fill events_.
  void settle() {
    XSync(dpy(), False);
    pump_for(std::chrono::milliseconds(15));
  }
  // Returns the events of one type in arrival order but empties the whole log, so events of other
  // types are lost and a second call for them finds nothing.
  template <class E>
  std::vector<E> take() {
    std::vector<E> out;
    for (auto& e : events_) {
      if (auto* typed = std::get_if<E>(&e)) out.push_back(*typed);
    }
    events_.clear();
    return out;
  }

  zazi::X11Window* window_ = nullptr;
  std::vector<zazi::InputEvent> events_;
  std::optional<zazi::TitleBarArea> area_;
  bool record_moves_ = false;
};

TEST_F(MouseTest, WheelButtonsScrollLinesAndShiftTurnsTheVerticalWheelSideways) {
  struct Case {
    unsigned int button;
    bool shift;
    float x, y;
  };
  // Up and left are positive; tilting right (button 7) gives a negative x.
  const Case cases[] = {{4, false, 0, 3}, {5, false, 0, -3}, {4, true, 3, 0}, {5, true, -3, 0},
                        {6, false, 3, 0}, {7, false, -3, 0}, {6, true, 3, 0}, {7, true, -3, 0}};
  // Shift moves a vertical notch to the x axis with its sign kept: button 4 gives (0, 3) alone and
  // (3, 0) with shift. Buttons 6 and 7 are already sideways and give the same result either way.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "button " << c.button << (c.shift ? " with shift" : ""));
    if (c.shift) shift(true);
    // Cleared after shift goes down, so the log starts with the notch itself.
    events_.clear();
    click(c.button);
    if (c.shift) shift(false);
    auto wheels = take<zazi::ScrollWheelEvent>();
    ASSERT_EQ(wheels.size(), 1u) << "one event per notch, none for the release";
    // The delta is a variant, so a null pointer here means the scroll came in some other unit than
    // lines.
    const auto* lines = std::get_if<geometry::Point<float>>(&wheels[0].delta.delta);
    ASSERT_NE(lines, nullptr) << "wheel notches are lines";
    EXPECT_EQ(lines->x, c.x);
    EXPECT_EQ(lines->y, c.y);
    EXPECT_EQ(wheels[0].modifiers.shift, c.shift);
    EXPECT_EQ(wheels[0].position, (geometry::Point<geometry::Pixels>{geometry::Pixels(100), geometry::Pixels(50)}));
    EXPECT_EQ(wheels[0].touch_phase, zazi::TouchPhase::Moved);
  }
}

TEST_F(MouseTest, ExtraButtonsAreBackAndForwardAndShowWhileDragging) {
  record_moves_ = true;
  for (auto [x_button, expected] : {std::pair{8u, zazi::MouseButton::Back}, std::pair{9u, zazi::MouseButton::Forward}}) {
    SCOPED_TRACE(x_button);
    events_.clear();
    button(x_button, true);
    move_to(110, 60);
    button(x_button, false);
    // Moving with the button up must count as a plain move, and it also returns the pointer to the
    // start for the next button.
    move_to(100, 50);
    std::vector<std::string> kinds;
    for (const auto& e : events_) {
      if (auto* d = std::get_if<zazi::MouseDownEvent>(&e)) {
        EXPECT_EQ(d->button, expected);
        kinds.push_back("down");
      } else if (auto* u = std::get_if<zazi::MouseUpEvent>(&e)) {
        EXPECT_EQ(u->button, expected);
        kinds.push_back("up");
      } else if (auto* m = std::get_if<zazi::MouseMoveEvent>(&e)) {
        // An empty pressed_button equals no button, so it falls through to "move"; "other drag"
        // means a button was reported, but the wrong one.
        kinds.push_back(m->pressed_button == expected ? "drag" : m->pressed_button ? "other drag" : "move");
      }
    }
    EXPECT_THAT(kinds, testing::ElementsAre("down", "drag", "up", "move"));
  }
}

TEST_F(MouseTest, ClicksCountUpAndTheReleaseCarriesTheCount) {
  auto counts = [&] {
    std::vector<std::string> out;
    for (const auto& e : events_) {
      if (auto* d = std::get_if<zazi::MouseDownEvent>(&e)) out.push_back("down " + std::to_string(d->click_count));
      if (auto* u = std::get_if<zazi::MouseUpEvent>(&e)) out.push_back("up " + std::to_string(u->click_count));
    }
    // Only the log is emptied. The window's own click count carries on into the next group of
    // clicks.
    events_.clear();
    return out;
  };
  click(1);
  click(1);
  click(1);
  // A different button starts again at 1, even though the pointer has not moved.
  click(3);
  EXPECT_THAT(counts(), testing::ElementsAre("down 1", "up 1", "down 2", "up 2", "down 3", "up 3", "down 1", "up 1"));
  // The second click of button 3 in the same place, so it counts 2 although the log was emptied in
  // between.
  click(3);
  move_to(140, 50);  // beyond the double-click distance
  click(3);
  EXPECT_THAT(counts(), testing::ElementsAre("down 2", "up 2", "down 1", "up 1"));
}

TEST_F(MouseTest, ACaptionButtonActsOnlyWhenReleasedOverItself) {
  // The pointer stays still; only the hit test's answer changes between press and release. The
  // final reset leaves no area set for later hit tests.
  auto released_over = [&](zazi::TitleBarArea pressed, std::optional<zazi::TitleBarArea> released) {
    area_ = pressed;
    button(1, true);
    area_ = released;
    button(1, false);
    area_.reset();
  };
  int close_asked = 0;
  window_->on_should_close([&] {
    ++close_asked;
    // Refusing the close keeps the window alive for the checks that follow, while the counter
    // shows it was asked.
    return false;
  });
  // Each of these four pairs ends somewhere other than where it began, with another button, no
  // area or the drag area, so none may act.
  released_over(zazi::TitleBarArea::Close, zazi::TitleBarArea::Maximize);
  released_over(zazi::TitleBarArea::Maximize, zazi::TitleBarArea::Minimize);
  released_over(zazi::TitleBarArea::Minimize, std::nullopt);
  released_over(zazi::TitleBarArea::Maximize, zazi::TitleBarArea::Drag);
  EXPECT_EQ(close_asked, 0);
  EXPECT_FALSE(window_->is_maximized());
  EXPECT_TRUE(window_->is_active()) << "nothing minimised it";

  released_over(zazi::TitleBarArea::Close, zazi::TitleBarArea::Close);
  EXPECT_EQ(close_asked, 1);
  released_over(zazi::TitleBarArea::Maximize, zazi::TitleBarArea::Maximize);
  // The maximised state is waited for because it need not be set by the time the release has been
  // handled.
  ASSERT_TRUE(pump_until([&] { return window_->is_maximized(); }));
  // Every press and release still reached the window's input first.
  EXPECT_EQ(take<zazi::MouseDownEvent>().size(), 6u);
}

}  // namespace
}  // namespace x11test
