// Input meets the frame the window would show now: a window changed since its last draw draws
// before the event is dispatched, and leaves presenting that frame to the next frame request.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "zazi/input/keystroke.h"
#include "zazi/window/headless/window_test_support.h"

namespace zazi {
namespace {

// A row whose target box sits at x 0..50, or at x 100..150 once `moved`; a press on the target
// records whether the pointer was over the target's hitbox.
struct MovingTarget {
  WindowTestApp w;
  AnyWindowHandle handle;
  bool moved = false;
  int renders = 0;
  std::vector<std::string> presses;

  MovingTarget() {
    handle = w.open(
        [this](Window&, App&) {
          ++renders;
          TestBox root;
          root.style = sized_style(160, 40);
          root.style.display = Display::Flex;
          TestBox spacer;
          spacer.style = sized_style(moved ? 100.0f : 0.0f, 40);
          TestBox target;
          target.style = sized_style(50, 40);
          target.color = Hsla{0.6f, 0.8f, 0.5f, 1.0f};
          target.on_mouse = [this](const InputEvent& event, DispatchPhase phase, const Hitbox& hitbox, Window& window,
                                   App&) {
            if (phase != DispatchPhase::Bubble || !std::holds_alternative<MouseDownEvent>(event)) return;
            presses.push_back(window.is_hitbox_hovered(hitbox.id) ? "over" : "away");
          };
          root.children.push_back(AnyElement::make(std::move(spacer)));
          root.children.push_back(AnyElement::make(std::move(target)));
          return AnyElement::make(std::move(root));
        },
        160, 40);
    w.windows.last().request_frame();
  }
  void move_target() {
    moved = true;
    w.t.update([&](App& app) { app.notify(w.view->entity_id()); });
  }
  void press_at(float x) {
    MouseDownEvent down;
    down.position = {Pixels(x), Pixels(20)};
    w.windows.last().simulate_input(down);
  }
};

TEST(InputOnAChangedWindow, APressHitTestsTheFrameOfTheChangeNotTheOneOnScreen) {
  MovingTarget t;
  std::size_t presented = t.w.windows.last().presented_frames;
  t.move_target();
  t.press_at(120);
  EXPECT_EQ(t.presses, std::vector<std::string>{"over"});
  EXPECT_EQ(t.renders, 2);
  // Drawn, not shown yet: the next frame request presents it without drawing again.
  EXPECT_EQ(t.w.windows.last().presented_frames, presented);
  t.w.windows.last().request_frame();
  EXPECT_EQ(t.w.windows.last().presented_frames, presented + 1);
  EXPECT_EQ(t.renders, 2);
}

TEST(InputOnAChangedWindow, EveryKindOfInputDrawsFirstOnlyWhenTheWindowChanged) {
  struct Case {
    const char* name;
    InputEvent event;
  };
  const Case cases[] = {
      {"mouse move", MouseMoveEvent{{Pixels(10), Pixels(10)}, std::nullopt, Modifiers{}}},
      {"key down", KeyDownEvent{*keystroke_parse("a")}},
      {"key up", KeyUpEvent{*keystroke_parse("a")}},
      {"modifiers", ModifiersChangedEvent{Modifiers{.shift = true}, false}},
  };
  for (const Case& c : cases) {
    MovingTarget t;
    t.w.windows.last().simulate_input(c.event);
    EXPECT_EQ(t.renders, 1) << c.name << ": an unchanged window does not draw for input";
    t.move_target();
    t.w.windows.last().simulate_input(c.event);
    EXPECT_EQ(t.renders, 2) << c.name;
    t.w.windows.last().simulate_input(c.event);
    EXPECT_EQ(t.renders, 2) << c.name << ": drawn once, clean again";
  }
}

}  // namespace
}  // namespace zazi
