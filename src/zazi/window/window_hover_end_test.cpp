// The pointer leaving the window, or the window going inactive, ends every hover: the hit test is
// empty until the next mouse event, and the listeners see a move to nowhere; a button held then puts
// that off until its release, so a drag going on never sees a move without its button.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "zazi/window/headless/window_test_support.h"

namespace zazi {
namespace {

struct HoverWindow {
  WindowTestApp w;
  AnyWindowHandle handle;
  // Each move a listener saw: "over" or "away" (the target's hitbox hovered or not), then "+left"
  // when it carried the left button.
  std::vector<std::string> moves;

  HoverWindow() {
    handle = w.open(
        [this](Window&, App&) {
          TestBox box;
          box.style = sized_style(50, 40);
          box.on_mouse = [this](const InputEvent& event, DispatchPhase phase, const Hitbox& hitbox, Window& window,
                                App&) {
            const auto* move = std::get_if<MouseMoveEvent>(&event);
            if (phase != DispatchPhase::Bubble || move == nullptr) return;
            moves.push_back(std::string(window.is_hitbox_hovered(hitbox.id) ? "over" : "away") +
                            (move->pressed_button ? "+left" : ""));
          };
          return AnyElement::make(std::move(box));
        },
        100, 40);
    control().request_frame();
  }
  HeadlessWindowControl& control() { return w.windows.last(); }
  // The box's hitbox in the frame on screen (its only one) under the window's last hit test.
  bool hovered() {
    return *w.update_window(handle, [&](Window& window, App&) {
      return !window.rendered_frame().hitboxes.empty() && window.is_hitbox_hovered(window.rendered_frame().hitboxes.back().id);
    });
  }
  void move(float x, std::optional<MouseButton> pressed = std::nullopt) {
    control().simulate_input(MouseMoveEvent{{Pixels(x), Pixels(20)}, pressed, Modifiers{}});
  }
  void button(bool down, float x) {
    if (down) {
      MouseDownEvent e;
      e.position = {Pixels(x), Pixels(20)};
      e.click_count = 1;
      control().simulate_input(e);
    } else {
      MouseUpEvent e;
      e.position = {Pixels(x), Pixels(20)};
      e.click_count = 1;
      control().simulate_input(e);
    }
  }
};

TEST(HoverEnd, LeavingOrDeactivatingEmptiesTheHitTestAndTellsTheListenersOnce) {
  for (const bool deactivate : {false, true}) {
    SCOPED_TRACE(deactivate ? "deactivated" : "left");
    HoverWindow t;
    t.move(10);
    ASSERT_TRUE(t.hovered());
    deactivate ? t.control().simulate_active(false) : t.control().simulate_hover(false);
    EXPECT_FALSE(t.hovered());
    t.control().request_frame();
    EXPECT_FALSE(t.hovered()) << "a frame drawn meanwhile keeps it so";
    deactivate ? t.control().simulate_active(false) : t.control().simulate_hover(false);
    EXPECT_EQ(t.moves, (std::vector<std::string>{"over", "away"})) << "ended once";
    // Coming back is not enough: the pointer has to move.
    deactivate ? t.control().simulate_active(true) : t.control().simulate_hover(true);
    t.control().request_frame();
    EXPECT_FALSE(t.hovered());
    t.move(12);
    EXPECT_TRUE(t.hovered());
  }
}

TEST(HoverEnd, AHeldButtonPutsTheEndOffUntilItsRelease) {
  HoverWindow t;
  t.move(10);
  t.button(true, 10);
  t.control().simulate_hover(false);
  EXPECT_TRUE(t.hovered()) << "the press goes on";
  t.move(150, MouseButton::Left);  // dragged on outside the window
  t.button(false, 150);
  EXPECT_FALSE(t.hovered());
  EXPECT_EQ(t.moves, (std::vector<std::string>{"over", "away+left", "away"}))
      << "no move without the button while it was held";

  // Released back inside after the pointer came back: nothing ends.
  HoverWindow u;
  u.move(10);
  u.button(true, 10);
  u.control().simulate_hover(false);
  u.control().simulate_hover(true);
  u.button(false, 10);
  EXPECT_TRUE(u.hovered());
}

}  // namespace
}  // namespace zazi
