// The framework's window on a real X11 window under Xvfb: opened through the window layer, drawn
// and presented, redrawn at a new size, and closed by the window manager's close message.
#include <gmock/gmock.h>

#include <cstdio>

#include "x11_app_fixture.h"
#include "zazi/app/app.h"
#include "zazi/text/text_test_support.h"
#include "zazi/window/headless/window_test_support.h"
#include "zazi/window/window_layer.h"

namespace x11test {
namespace {

using namespace zazi;

using X11WindowLayerTest = X11AppTest;

// Follows one window from opening to release. The view notes the viewport size at each render, so
// the tests of size below read what was drawn and not just what was asked for.
TEST_F(X11WindowLayerTest, OpensDrawsResizesAndClosesThroughTheWindowManagerMessage) {
  std::vector<geometry::Size<Pixels>> rendered_at;
  std::vector<AnyWindowHandle> closed;
  Subscription closing = update([&](App& app) {
    return add_window_closed_observer(app, [&](Window& window, App&) { closed.push_back(window.handle()); });
  });
  auto started = std::chrono::steady_clock::now();
  AnyWindowHandle handle = update([&](App& app) {
    auto builder = WindowBuilder::for_root<TestView>([&](Window&, App& app) {
      view_ = app.new_entity<TestView>([&](Context<TestView>&) {
        return TestView{[&](Window& window, App&) {
          rendered_at.push_back(window.viewport_size());
          TestBox root;
          // The root box fills the viewport, so the width of its quad in the scene later tells
          // which size the frame was drawn at.
          root.style = sized_style(window.viewport_size().width.value, window.viewport_size().height.value);
          root.color = Hsla{0.6f, 0.5f, 0.5f, 1.0f};
          return AnyElement::make(std::move(root));
        }};
      });
      return AnyView::from(*view_);
    });
    builder.window_bounds = WindowBounds::windowed({{Pixels(20), Pixels(20)}, {Pixels(320), Pixels(200)}});
    auto opened = open_window(app, std::move(builder));
    EXPECT_TRUE(opened) << (opened ? "" : opened.error().debug_text());
    return *opened;
  });
  // Nothing has pumped the loop since open_window, so this one render was made by the opening
  // itself.
  ASSERT_EQ(rendered_at.size(), 1u);
  EXPECT_EQ(rendered_at[0].width.value, 320.0f);
  // True once the window has no drawn frame left to present.
  auto presented = [&] { return !*in_window(handle, [](Window& w, App&) { return w.needs_present(); }); };
  ASSERT_TRUE(pump_until(presented));
  auto first_frame = std::chrono::steady_clock::now() - started;
  // The time is printed and not compared with a limit, so a slow machine does not fail the test.
  std::printf("open_window to first presented frame: %.2f ms\n",
              std::chrono::duration<double, std::milli>(first_frame).count());

  in_window(handle, [](Window& w, App&) { w.platform_window().resize({Pixels(400), Pixels(300)}); });
  // The new size takes effect through the event loop, so the test waits for a render at width 400
  // before it looks at the height or the scene.
  ASSERT_TRUE(pump_until([&] { return !rendered_at.empty() && rendered_at.back().width.value == 400.0f; }));
  EXPECT_EQ(rendered_at.back().height.value, 300.0f);
  // Reads the finished frame: a viewport of 400 with a scene still laid out for 320 would fail
  // here.
  auto size = in_window(handle, [](Window& w, App&) {
    return w.rendered_frame().scene.quads().at(0).bounds.size.width.value;
  });
  EXPECT_EQ(*size, 400.0f);

  // Taken while the window is alive, because after the close in_window no longer reaches it.
  auto raw = *in_window(handle, [](Window& w, App&) { return w.platform_window().raw_handle(); });
  send_wm_delete(*platform_, raw);
  ASSERT_TRUE(pump_until([&] { return !closed.empty(); }));
  EXPECT_THAT(closed, ::testing::ElementsAre(handle));
  EXPECT_TRUE(update([](App& app) { return window_handles(app).empty(); }));
  // The handle outlives its window as a plain value; using it now gives an error and does not run
  // the body.
  auto released = in_window(handle, [](Window&, App&) {});
  ASSERT_FALSE(released);
  EXPECT_EQ(released.error().message(), "window is released");
}

// A GPU reset found by a draw: the renderer is rebuilt on a later turn of the loop and the window
// draws a forced frame, every view rendering again into the emptied atlas.
TEST_F(X11WindowLayerTest, AContextLostInADrawIsRecoveredAndTheWindowDrawsAFreshFrame) {
  int renders = 0;
  AnyWindowHandle handle = update([&](App& app) {
    auto builder = WindowBuilder::for_root<TestView>([&](Window&, App& app) {
      view_ = app.new_entity<TestView>([&](Context<TestView>&) {
        return TestView{[&](Window& window, App&) {
          ++renders;
          TestBox root;
          root.style = sized_style(window.viewport_size().width.value, window.viewport_size().height.value);
          root.color = Hsla{0.3f, 0.5f, 0.5f, 1.0f};
          return AnyElement::make(std::move(root));
        }};
      });
      return AnyView::from(*view_);
    });
    builder.window_bounds = WindowBounds::windowed({{Pixels(10), Pixels(10)}, {Pixels(160), Pixels(120)}});
    return *open_window(app, std::move(builder));
  });
  auto presented = [&] { return !*in_window(handle, [](Window& w, App&) { return w.needs_present(); }); };
  ASSERT_TRUE(pump_until(presented));
  auto raw = *in_window(handle, [](Window& w, App&) { return w.platform_window().raw_handle(); });
  // The recovery is counted from here, since the number of renders needed to open the window does
  // not matter.
  int before = renders;

  // The loss is set before the refresh and the expose, so that the draw they bring about is the
  // one that meets it.
  simulate_context_loss(*platform_, raw);
  in_window(handle, [](Window& w, App&) { w.refresh(); });
  expose(*platform_, raw);
  // The draw that meets the reset renders once, the forced frame after the recovery once more.
  ASSERT_TRUE(pump_until([&] { return renders >= before + 2; }));
  EXPECT_FALSE(renderer_context_lost(*platform_, raw));
  EXPECT_TRUE(pump_until(presented));

  // Recovered for good: the next change draws once, without another recovery.
  int after = renders;
  in_window(handle, [](Window& w, App&) { w.refresh(); });
  expose(*platform_, raw);
  // Exactly one more render: if the recovery left the count at 3, this waits for 4.
  ASSERT_TRUE(pump_until([&] { return renders == after + 1; }));
  // The condition is never true, so this pumps for the full 100 ms and gives a surplus draw time
  // to show up in the count below.
  x11test::pump_until(*platform_, [] { return false; }, std::chrono::milliseconds(100));
  EXPECT_EQ(renders, after + 1);
  EXPECT_FALSE(renderer_context_lost(*platform_, raw));
  send_wm_delete(*platform_, raw);
  // The view's render function refers to the local `renders`, so the window has to be gone before
  // the test returns.
  EXPECT_TRUE(pump_until([&] { return update([](App& app) { return window_handles(app).empty(); }); }));
}

}  // namespace
}  // namespace x11test
