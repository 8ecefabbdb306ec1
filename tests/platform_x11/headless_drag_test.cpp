// Drags of the headless controls with the real pointer of the X server (XTest): a boundary drag
// released outside the window still ends once, and a thumb dragged past the window's edge stops at
// the slider's maximum.
#include <gmock/gmock.h>

#include <vector>

#include "headless/components/resizable/resizable.h"
#include "headless/components/slider/slider.h"
#include "headless/components/tooltip/tooltip_elements.h"
#include "headless/refine.h"
#include "x11_app_fixture.h"
#include "x11_readback.h"
#include "xtest_pointer.h"

namespace x11test {
namespace {

using namespace zazi;
using geometry::Pixels;

class HeadlessDragTest : public X11AppTest {
 protected:
  void SetUp() override {
    X11AppTest::SetUp();
    if (!platform_) return;
    if (!xtest_available(*platform_)) GTEST_SKIP() << "no XTest";
    // The thumb's tooltip comes up while the pointer rests on it.
    update([](App& app) { app.set_global(headless::TooltipElements{}); });
    start_frame_pacing(*platform_);
  }
  void TearDown() override {
    if (platform_) stop_frame_pacing(*platform_);
    X11AppTest::TearDown();
  }
  // A 400 × 100 window at (20, 20) drawing `build`; answers its handle once the first frame is on
  // screen.
  AnyWindowHandle open(std::function<AnyElement(Window&, App&)> build) {
    AnyWindowHandle handle = update([&](App& app) {
      auto builder = WindowBuilder::for_root<TestView>([&](Window&, App& app) {
        view_ = app.new_entity<TestView>([&](Context<TestView>&) { return TestView{build}; });
        return AnyView::from(*view_);
      });
      builder.window_bounds = WindowBounds::windowed({{Pixels(20), Pixels(20)}, {Pixels(400), Pixels(100)}});
      auto opened = open_window(app, std::move(builder));
      EXPECT_TRUE(opened) << (opened ? "" : opened.error().debug_text());
      return *opened;
    });
    settle(handle);
    raw_ = *in_window(handle, [](Window& w, App&) { return w.platform_window().raw_handle(); });
    return handle;
  }
  // Until the window has shown everything it was asked to draw.
  void settle(AnyWindowHandle handle) {
    pump_until([] { return false; }, std::chrono::milliseconds(30));
    const bool settled =
        pump_until([&] { return !*in_window(handle, [](Window& w, App&) { return w.needs_present() || w.dirty(); }); });
    EXPECT_TRUE(settled) << "the window kept asking for frames";
  }
  bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(3)) {
    return x11test::pump_until(*platform_, done, timeout);
  }
  void move(AnyWindowHandle handle, int x, int y) {
    xtest_move(*platform_, raw_, x, y);
    settle(handle);
  }
  void button(AnyWindowHandle handle, bool down) {
    xtest_left_button(*platform_, down);
    settle(handle);
  }

  std::uint64_t raw_ = 0;
};

TEST_F(HeadlessDragTest, ABoundaryDragReleasedOutsideTheWindowEndsWithOneCompletion) {
  std::optional<Entity<headless::ResizableGroup>> group;
  std::vector<std::pair<std::size_t, float>> completed;
  Subscription sub;
  AnyWindowHandle handle = open([&](Window&, App& app) {
    if (!group) {
      group = headless::new_resizable_group(app, ElementId("Group"), headless::Axis::Horizontal);
      sub = app.subscribe(*group, [&](const headless::ResizableGroupEvent& e, App&) {
        completed.emplace_back(e.resizing_ix, e.size.value);
      });
    }
    group->update(app, [](headless::ResizableGroup& g, auto&) {
      headless::Resizable first = headless::resizable_panel_default();
      first.default_size = Pixels(150);
      headless::push_resizable(g, std::move(first));
      headless::push_resizable(g, headless::resizable_panel_default());
    });
    return into_element(*group);
  });
  move(handle, 150, 50);
  button(handle, true);
  move(handle, 156, 50);  // the drag starts
  move(handle, 220, 50);
  EXPECT_EQ(update([&](App& app) { return group->read(app).sizes[0]; }), Pixels(220));
  move(handle, 470, 50);  // beyond the window's right edge: panel 1 keeps its minimum
  button(handle, false);
  EXPECT_THAT(completed, ::testing::ElementsAre(std::pair<std::size_t, float>{0, 280.0f}));
  move(handle, 300, 50);
  EXPECT_EQ(completed.size(), 1u);
}

TEST_F(HeadlessDragTest, AThumbDraggedPastTheWindowsEdgeStopsAtTheMaximum) {
  std::optional<Entity<headless::Slider>> slider;
  AnyWindowHandle handle = open([&](Window&, App& app) {
    if (!slider) {
      slider = headless::new_slider(app);
      auto s = headless::slider_state_mut(slider->read(app));
      s->style.size.height = geometry::Length(Pixels(40));
      s->style.padding.left = s->style.padding.right = DefiniteLength(Pixels(20));
      s->track_style = headless::refine_slider_track({}, headless::Axis::Horizontal, {6, 10});
      s->thumb_style.size.width = s->thumb_style.size.height = geometry::Length(Pixels(16));
      s->thumb_style.background = Fill(Hsla{0.66f, 1, 0.5f, 1});
    }
    return into_element(div()
                            .style([](StyleRefinement& s) {
                              s.display = zazi::Display::Flex;
                              s.size.width = geometry::Length(Pixels(240));
                            })
                            .child(*slider));
  });
  auto value = [&] { return update([&](App& app) { return slider->read(app).state->borrow()->value; }); };
  move(handle, 20, 20);  // on the thumb at 0
  button(handle, true);
  move(handle, 26, 20);
  move(handle, 120, 20);
  EXPECT_EQ(value(), 50);
  move(handle, 600, 20);  // past the window's right edge
  EXPECT_EQ(value(), 100);
  button(handle, false);
  EXPECT_EQ(value(), 100);
}

}  // namespace
}  // namespace x11test
