// Scrolling on the test platform's headless window: wheel and scrollbar input through the window's
// own dispatch and frame cycle, and golden frames of a scrolled list with its bar.
#include <gtest/gtest.h>

#include <string>

#include "zazi/elements/div.h"
#include "zazi/elements/list.h"
#include "zazi/elements/list_test_support.h"
#include "zazi/elements/scrollbar.h"
#include "zazi/elements/test_events.h"
#include "zazi/elements/uniform_list.h"
#include "zazi/renderer/golden_test_support.h"
#include "zazi/window/headless/window_test_support.h"

namespace zazi {
namespace {

using geometry::px;
using test::TestItems;

using test::press_at;
using test::release_at;

// A negative dy scrolls towards the end of the content.
ScrollWheelEvent wheel_at(float x, float y, float dy) { return test::wheel_pixels(x, y, dy); }
MouseMoveEvent drag_to(float x, float y) { return test::move_to(x, y, MouseButton::Left); }

// Asks for a redraw even though no input arrived, then runs the frame. Tests need this where the
// bar has to pick up measurements made during the previous frame.
void draw_again(WindowTestApp& w, AnyWindowHandle handle) {
  auto refreshed = w.update_window(handle, [](Window& window, App&) { window.refresh(); });
  ASSERT_TRUE(refreshed);
  w.windows.last().request_frame();
}

TEST(ScrollWindowTest, WheelOnAHundredThousandRowUniformListLaysOutOnlyTheVisibleRows) {
  WindowTestApp w;
  // Each range of rows the list asks for, in order; the row callback fills it, and it outlives the
  // frames because the callback captures it by reference.
  std::vector<std::pair<std::size_t, std::size_t>> asked;
  auto handle = new_uniform_list_scroll_handle();
  w.open(
      [&](Window&, App&) {
        UniformList list = uniform_list(ElementId("rows"), 100'000, [&](std::size_t start, std::size_t end, Window&,
                                                                         App&) {
          asked.emplace_back(start, end);
          std::vector<AnyElement> rows;
          for (std::size_t i = start; i < end; ++i)
            rows.push_back(into_element(div().style([](StyleRefinement& s) {
              s.size = {geometry::Length(px(100)), geometry::Length(px(20))};
            })));
          return rows;
        });
        return into_element(std::move(list)
                                .style([](StyleRefinement& s) {
                                  s.size = {geometry::Length(px(100)), geometry::Length(px(200))};
                                })
                                .track_scroll(handle));
      },
      100, 200);
  auto& control = w.windows.last();
  control.request_frame();
  for (int i = 0; i < 50; ++i) {
    // Cleared before each wheel step so that the sum below counts a single frame's rows.
    asked.clear();
    // 2000 px is 100 rows of 20 px, ten times the viewport, so no row in view carries over from
    // the frame before.
    control.simulate_input(wheel_at(50, 100, -2000));
    control.request_frame();
    ASSERT_FALSE(asked.empty()) << "frame " << i << " drew the list again";
    std::size_t laid_out = 0;
    for (const auto& [start, end] : asked) laid_out += end - start;
    EXPECT_LE(laid_out, 12u) << "ten rows in view, one measured at layout and one at prepaint";
  }
  // Fifty steps of 2000 px make 100,000 px, which is row 5000, and 200 px of viewport hold ten
  // rows. The last range asked for is the one for the visible rows.
  EXPECT_EQ(asked.back(), (std::pair<std::size_t, std::size_t>{5000, 5010}));
  // The content is 2,000,000 px tall, so this offset is far from the end and no clamping hides a
  // wrong sum.
  EXPECT_EQ(handle->borrow()->base_handle.offset().y, px(-100'000));
}

// A list 100 × 200 with a bar beside it (x 100..112) over the list's state.
struct ListWithBar {
  // The order of these members matters: the state is built from the item count and the bar from
  // the state, and members are initialised as declared.
  std::shared_ptr<TestItems> items;
  ListState state;
  ScrollbarState bar;

  // The overdraw decides how much of the list is measured beyond the viewport, and with it the
  // content height the bar works from.
  explicit ListWithBar(std::vector<float> heights, float overdraw = 1000)
      : items(TestItems::of_heights(std::move(heights))),
        state(new_list_state(items->items.size(), ListAlignment::Top, px(overdraw))),
        bar(new_scrollbar_state(state.as_source())) {}

  // Runs again for each frame, so whatever must last between frames lives in the members and the
  // tree is rebuilt around it.
  AnyElement build() {
    return into_element(div()
                            .style([](StyleRefinement& s) {
                              // Flex places the two side by side: 100 px of list and 12 px of bar
                              // fill the 112 px window.
                              s.display = Display::Flex;
                              s.size = {geometry::Length(px(112)), geometry::Length(px(200))};
                              s.background = Fill(Hsla{0.0f, 0.0f, 0.97f, 1.0f});
                            })
                            .child(list(state, items->render()).with_style([](StyleRefinement& s) {
                              s.size = {geometry::Length(px(100)), geometry::Length(px(200))};
                            }))
                            .child(new_scrollbar(bar, Axis::Vertical)));
  }
};

TEST(ScrollWindowTest, WheelOnTheListElementScrollsItAndDrawsAgain) {
  WindowTestApp w;
  ListWithBar lwb(std::vector<float>(1000, 50));
  w.open([&](Window&, App&) { return lwb.build(); }, 112, 200);
  auto& control = w.windows.last();
  control.request_frame();
  // Counted after the first frame, so the later comparison can only be met by a frame drawn
  // because of the wheel.
  const std::size_t frames = control.presented_frames;
  control.simulate_input(wheel_at(50, 100, -120));
  control.request_frame();
  EXPECT_GT(control.presented_frames, frames) << "the notified view drew a new frame";
  // 120 px is two rows of 50 px and 20 px into the third.
  EXPECT_EQ(lwb.state.logical_scroll_top(), (ListOffset{2, px(20)}));
  EXPECT_EQ(lwb.state.inner().borrow()->last_layout_bounds->size.height, px(200));
  // Another 120 px makes 240 in total: four rows and 40 px.
  control.simulate_input(wheel_at(106, 100, -120));  // over the bar: the bar moves the list
  control.request_frame();
  EXPECT_EQ(lwb.state.logical_scroll_top(), (ListOffset{4, px(40)}));
}

TEST(ScrollWindowTest, DraggingTheBarMovesTheList) {
  WindowTestApp w;
  ListWithBar lwb(std::vector<float>(1000, 50));
  AnyWindowHandle handle = w.open([&](Window&, App&) { return lwb.build(); }, 112, 200);
  auto& control = w.windows.last();
  control.request_frame();
  draw_again(w, handle);  // the bar reads the list as its first prepaint left it
  // 1200 px measured in a 200 px viewport: a 33⅓ px thumb, 30 px of the 180 px track; 150 px free.
  control.simulate_input(press_at(104, 15));
  // From 15 to 90 is 75 of the 150 px the thumb can travel. The list can scroll 1200 - 200 = 1000
  // px, so half of that is 500 px, the start of row 10.
  control.simulate_input(drag_to(104, 90));  // half the free track
  control.request_frame();
  EXPECT_EQ(lwb.state.logical_scroll_top(), (ListOffset{10, px(0)}));
  EXPECT_TRUE(lwb.state.inner().borrow()->drag_start_height.has_value()) << "the drag is still on";
  // The button is still held, so this continues the same drag; the pointer is below the window,
  // and the list must stop at its end.
  control.simulate_input(drag_to(104, 240));  // past the end of the track
  {
    // The block drops the borrow before the next frame, which needs the list's state itself.
    auto s = lwb.state.inner().borrow();
    // The height is read from the list because drawing at a new position can measure more rows and
    // change the total.
    EXPECT_EQ(s->scroll_top_pixels(), s->items.total_height() - px(200)) << "the end of the content measured so far";
  }
  control.request_frame();
  // Letting go ends the drag even with the pointer outside the window, and clears the height saved
  // for it.
  control.simulate_input(release_at(104, 240));
  EXPECT_FALSE(lwb.state.inner().borrow()->drag_start_height.has_value());
}

// The name serves both as the test's suffix, so it is limited to letters, digits and underscores,
// and as part of the golden frame's file name.
struct GoldenCase {
  std::string name;
  float scale;
};

class ScrolledListGolden : public ::testing::TestWithParam<GoldenCase> {};

// A list of rows of three heights scrolled into its fourth row, its bar beside it.
TEST_P(ScrolledListGolden, ListWithItsScrollbar) {
  const GoldenCase& c = GetParam();
  WindowTestApp w;
  std::vector<float> heights;
  // Heights repeat as 30, 45, 60, so a row drawn at the wrong index shows up in the image.
  for (int i = 0; i < 40; ++i) heights.push_back(std::vector<float>{30, 45, 60}[i % 3]);
  ListWithBar lwb(heights, 400);
  // Rows 0 to 2 take 135 px and row 3 is 30 px tall, so the view starts 150 px down with half of
  // that row cut off. It is set before the window opens, so the first frame already draws there.
  lwb.state.set_logical_scroll_top(ListOffset{3, px(15)});
  AnyWindowHandle handle = w.open([&](Window&, App&) { return lwb.build(); }, 112, 200);
  auto& control = w.windows.last();
  // The scale is changed before the first frame, so both draws use it.
  if (c.scale != 1.0f) control.simulate_scale_factor(c.scale);
  control.request_frame();
  // The second draw lets the bar show the list as the first one measured it; the image is read
  // only after that.
  draw_again(w, handle);
  auto image = control.read_frame();
  // Stops here on failure, since the image is dereferenced next.
  ASSERT_TRUE(image) << image.error().debug_text();
  auto checked = check_golden(*image, golden_frame_path("elements_" + c.name), 2);
  EXPECT_TRUE(checked) << checked.error().debug_text();
}

// The same scene is drawn at scale 1 and 2, each against its own golden frame, and the lambda
// names the tests after the case instead of by number.
INSTANTIATE_TEST_SUITE_P(Frames, ScrolledListGolden,
                         ::testing::Values(GoldenCase{"scrolled_list", 1.0f}, GoldenCase{"scrolled_list_2x", 2.0f}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace zazi

