/*
 * Drives a headless window with simulated file-drop and mouse input and checks three results: the
 * App's active drag, the events a listener heard, and the quads of the rendered frame. DragWindow
 * supplies the window, the event log and a coloured preview that can be found again among the
 * quads. Tests draw a first frame before sending input, and draw another before looking for quads,
 * since those are read from the rendered frame.
 */
#include "zazi/window/drag.h"

#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "zazi/window/headless/window_test_support.h"

namespace zazi {
namespace {

using ::testing::ElementsAre;

// The preview is recognised by this colour alone, so it must differ from the backdrop's.
const Hsla kPreview{0.6f, 1.0f, 0.5f, 1.0f};
const Hsla kBackdrop{0.0f, 0.0f, 0.9f, 1.0f};

geometry::Point<Pixels> at(float x, float y) { return {Pixels(x), Pixels(y)}; }

// A window of one 200x100 box whose listener writes down every mouse event it hears (bubble
// phase only, so each event appears once).
struct DragWindow {
  WindowTestApp t;
  std::vector<std::string> heard;
  AnyWindowHandle handle;

  DragWindow() {
    // The callback and the listener inside it capture this and write to heard, so a DragWindow
    // must stay at one address while its window lives. A fresh box is built per call because
    // elements last one frame in the arena.
    handle = t.open([this](Window&, App&) {
      TestBox box;
      box.style = sized_style(200, 100);
      box.color = kBackdrop;
      box.on_mouse = [this](const InputEvent& e, DispatchPhase phase, const Hitbox&, Window&, App&) {
        if (phase == DispatchPhase::Bubble) heard.push_back(debug_string(e));
      };
      return AnyElement::make(std::move(box));
    });
  }
  HeadlessWindowControl& control() { return t.windows.last(); }
  // The pointer leads into the App's own drag slot. Fetch it again after input or a frame: ending
  // the drag empties the slot, and drawing the preview takes the drag out and puts it back.
  const ActiveDrag* drag() {
    return t.t.update([](App& app) { return active_drag(app); });
  }
  // A preview view: a 20x10 box of kPreview.
  AnyView preview(App& app) {
    Entity<TestView> view = app.new_entity<TestView>([](Context<TestView>&) {
      return TestView{[](Window&, App&) {
        TestBox box;
        box.style = sized_style(20, 10);
        box.color = kPreview;
        return AnyElement::make(std::move(box));
      }};
    });
    return AnyView::from(view);
  }
  // The preview's quad in the rendered frame, and whether it is drawn above every other quad.
  std::optional<Quad> preview_quad(bool* on_top = nullptr) {
    // Leaves on_top untouched when no preview quad is found, so callers initialise it. The
    // comparison waits until the loop has seen every quad, and a tie for the highest order still
    // counts as on top.
    std::optional<Quad> found;
    t.update_window(handle, [&](Window& w, App&) {
      DrawOrder highest = 0;
      for (const Quad& q : w.rendered_frame().scene.quads()) {
        highest = std::max(highest, q.order);
        if (q.fill.color == kPreview) found = q;
      }
      if (on_top && found) *on_top = found->order == highest;
    });
    return found;
  }
};

// Only entering files need paths here, as the drag keeps those it started with; the other kinds
// use the empty default.
FileDropEvent file_drop(FileDropKind kind, geometry::Point<Pixels> position, std::vector<std::filesystem::path> paths = {}) {
  return FileDropEvent{kind, position, std::move(paths)};
}

TEST(ExternalFileDrag, EntersAsADragOfItsPathsMovesAsLeftDragsAndEndsAtTheDrop) {
  DragWindow w;
  w.control().request_frame();
  w.control().simulate_input(file_drop(FileDropKind::Entered, at(30, 20), {"/tmp/a.txt", "/tmp/b c"}));
  const ActiveDrag* drag = w.drag();
  ASSERT_NE(drag, nullptr);
  const ExternalPaths* paths = drag->value.get<ExternalPaths>();
  ASSERT_NE(paths, nullptr);
  EXPECT_THAT(paths->paths, ElementsAre("/tmp/a.txt", "/tmp/b c"));
  // A drag of files takes its entry position as the cursor offset.
  EXPECT_EQ(drag->cursor_offset, at(30, 20));
  EXPECT_FALSE(drag->cursor_style.has_value());
  EXPECT_TRUE(AnyEntity(drag->view.entity()).downcast<ExternalPaths>().has_value());

  w.control().simulate_input(file_drop(FileDropKind::Hovering, at(40, 25)));
  // The preview of dragged files shows nothing: the frame holds the box alone.
  w.control().request_frame();
  w.t.update_window(w.handle, [](Window& window, App&) {
    EXPECT_EQ(window.rendered_frame().scene.quads().size(), 1u);
    EXPECT_EQ(window.mouse_position(), at(40, 25));
  });
  w.control().simulate_input(file_drop(FileDropKind::Dropped, at(41, 26)));
  EXPECT_EQ(w.drag(), nullptr);
  // Entering and hovering are heard as moves with the left button held, and the drop as a left
  // mouse-up with one click. That mouse-up is what makes drag_follow_up take the drag.
  EXPECT_THAT(w.heard,
              ElementsAre("MouseMove { position: Point { x: 30 px, y: 20 px }, pressed_button: "
                          "Some(Left), modifiers: Modifiers { control: false, alt: false, shift: false, platform: "
                          "false, function: false } }",
                          "MouseMove { position: Point { x: 40 px, y: 25 px }, pressed_button: "
                          "Some(Left), modifiers: Modifiers { control: false, alt: false, shift: false, platform: "
                          "false, function: false } }",
                          "MouseUp { button: Left, position: Point { x: 41 px, y: 26 px }, modifiers: "
                          "Modifiers { control: false, alt: false, shift: false, platform: false, function: false }, "
                          "click_count: 1 }"));
}

TEST(ExternalFileDrag, LeavingTheWindowEndsTheDragAndReachesListenersAsItself) {
  DragWindow w;
  w.control().request_frame();
  w.control().simulate_input(file_drop(FileDropKind::Entered, at(30, 20), {"/tmp/a.txt"}));
  ASSERT_NE(w.drag(), nullptr);
  w.control().simulate_input(file_drop(FileDropKind::Exited, {}));
  EXPECT_EQ(w.drag(), nullptr);
  // The first event is the move made from entering; the exit follows under its own name, not as a
  // mouse event.
  ASSERT_EQ(w.heard.size(), 2u);
  EXPECT_EQ(w.heard[1], "FileDrop(Exited)");
}

TEST(ExternalFileDrag, FilesEnteringDuringAnotherDragLeaveThatDragAlone) {
  DragWindow w;
  w.control().request_frame();
  // The value is an int, so asking for ExternalPaths below must give null: DragValue compares type
  // ids before casting.
  w.t.t.update([&](App& app) { set_active_drag(app, ActiveDrag{w.preview(app), DragValue::of(7), at(1, 2), {}}); });
  w.control().simulate_input(file_drop(FileDropKind::Entered, at(30, 20), {"/tmp/a.txt"}));
  const ActiveDrag* drag = w.drag();
  ASSERT_NE(drag, nullptr);
  ASSERT_NE(drag->value.get<int>(), nullptr);
  EXPECT_EQ(*drag->value.get<int>(), 7);
  EXPECT_EQ(drag->value.get<ExternalPaths>(), nullptr);
}

TEST(DragPreview, DrawnLastWithItsCursorOffsetUnderThePointerFollowingItUntilTheMouseUp) {
  DragWindow w;
  w.control().request_frame();
  MouseMoveEvent move;
  move.position = at(50, 40);
  move.pressed_button = MouseButton::Left;
  // Sent before the drag exists, so it only sets the pointer position from which the preview is
  // placed.
  w.control().simulate_input(move);
  w.t.t.update([&](App& app) { set_active_drag(app, ActiveDrag{w.preview(app), DragValue::of(1), at(5, 3), {}}); });
  // set_active_drag does not refresh the window itself, so the test asks for the redraw.
  w.t.update_window(w.handle, [](Window& window, App&) { window.refresh(); });
  w.control().request_frame();
  bool on_top = false;
  std::optional<Quad> quad = w.preview_quad(&on_top);
  ASSERT_TRUE(quad.has_value());
  EXPECT_TRUE(on_top);
  // Origin is pointer minus cursor offset: 50 - 5 = 45 across and 40 - 3 = 37 down.
  EXPECT_EQ(quad->bounds.origin.x.value, 45.0f);
  EXPECT_EQ(quad->bounds.origin.y.value, 37.0f);
  EXPECT_EQ(quad->bounds.size.width.value, 20.0f);

  // A move during the drag draws the preview at the new place.
  move.position = at(120, 70);
  w.control().simulate_input(move);
  // Checked before the next frame is drawn: drag_follow_up must have refreshed the window because
  // of the move alone.
  w.t.update_window(w.handle, [](Window& window, App&) { EXPECT_TRUE(window.dirty()); });
  w.control().request_frame();
  quad = w.preview_quad();
  ASSERT_TRUE(quad.has_value());
  // The offset stays (5, 3), so 120 - 5 = 115 and 70 - 3 = 67.
  EXPECT_EQ(quad->bounds.origin.x.value, 115.0f);
  EXPECT_EQ(quad->bounds.origin.y.value, 67.0f);

  // A mouse-up that no drop target took ends the drag; the next frame shows no preview.
  MouseUpEvent up;
  up.position = at(120, 70);
  w.control().simulate_input(up);
  EXPECT_EQ(w.drag(), nullptr);
  w.control().request_frame();
  EXPECT_FALSE(w.preview_quad().has_value());
}

TEST(DragPreview, APromptHidesThePreviewWithoutEndingTheDrag) {
  DragWindow w;
  w.control().request_frame();
  w.t.t.update([&](App& app) { set_active_drag(app, ActiveDrag{w.preview(app), DragValue::of(1), at(0, 0), {}}); });
  std::optional<PromptAnswer> answer;
  w.t.update_window(w.handle, [&](Window& window, App& app) {
    // The answer is held outside the lambda so that it lives on while the frame below is drawn.
    answer = window.prompt(PromptLevel::Info, "Sure?", std::nullopt, {PromptButton{PromptButton::Kind::Ok, "OK"}}, app);
  });
  w.control().request_frame();
  EXPECT_FALSE(w.preview_quad().has_value());
  EXPECT_NE(w.drag(), nullptr);  // hidden, not ended
}

}  // namespace
}  // namespace zazi
