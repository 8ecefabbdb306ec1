// A resizable group on the headless window: the handles' cursors, a boundary drag and its one
// completion event, and a window of controls at rest that draws nothing.
#include <gmock/gmock.h>

#include <memory>
#include <vector>

#include "headless/components/checkbox/checkbox.h"
#include "headless/components/resizable/resizable.h"
#include "headless/components/slider/slider.h"
#include "xlog/test_capture.h"
#include "zazi/elements/component.h"
#include "zazi/elements/headless_test_window.h"

namespace headless {
namespace {

using namespace std::chrono_literals;
using geometry::Pixels;
using zazi::test::HeadlessElementWindow;

// An 800 × 100 window filled by a group of `count` panels (two at first), the first 300 px at
// the start.
struct Panels {
  // The group is made on the first draw, where the app is at hand, and the same entity serves the
  // later draws, so its sizes last. The callbacks hold this, so a Panels object must stay where it
  // was built.
  explicit Panels(Axis axis) {
    w = std::make_unique<HeadlessElementWindow>(
        [this, axis](zazi::Window&, zazi::App& app) {
          if (!group) {
            group = new_resizable_group(app, zazi::ElementId("Group"), axis);
            completed = app.subscribe(*group, [this](const ResizableGroupEvent& e, zazi::App&) {
              events.emplace_back(e.resizing_ix, e.size.value);
            });
          }
          // Each draw hands over a new list, since the group's render takes the old one. count is
          // read here, which is how set_count takes effect.
          group->update(app, [&](ResizableGroup& g, auto&) {
            Resizable first = resizable_panel_default();
            first.default_size = Pixels(300);
            push_resizable(g, std::move(first));
            for (std::size_t i = 1; i < count; ++i) push_resizable(g, resizable_panel_default());
          });
          return zazi::into_element(*group);
        },
        axis == Axis::Horizontal ? 800 : 100, axis == Axis::Horizontal ? 100 : 800);
    w->frame();  // the panels' first sizes lay them out again
  }
  std::vector<float> sizes() {
    return w->app.t.read(*group, [](const ResizableGroup& g) {
      std::vector<float> out;
      for (Pixels p : g.sizes) out.push_back(p.value);
      return out;
    });
  }
  const std::vector<zazi::CursorStyle>& cursors() { return w->app.t.platform().cursor_styles(); }

  // A move with the left button held, as the platform sends them during a drag.
  void drag(float x, float y) { w->send(zazi::test::move_to(x, y, zazi::MouseButton::Left)); }
  // The first frame draws the new number of panels and stores their bounds; the second lays them
  // out again at the sizes stored.
  void set_count(std::size_t n) {
    count = n;
    w->app.t.update([&](zazi::App& app) { app.notify(group->entity_id()); });
    w->frame();
    w->frame();
  }

  std::size_t count = 2;
  std::unique_ptr<HeadlessElementWindow> w;
  std::optional<zazi::Entity<ResizableGroup>> group;
  zazi::Subscription completed;
  // The resizing_ix and size of each completion, in the order of arrival.
  std::vector<std::pair<std::size_t, float>> events;
};

TEST(ResizableWindow, TheHandlesShowTheResizeCursorOfTheirAxis) {
  Panels row(Axis::Horizontal);
  // The boundary is at 300 and the strip reaches 4 px to either side, so 302 is inside it and 500
  // is not.
  row.w->move(302, 50);
  ASSERT_FALSE(row.cursors().empty());
  EXPECT_EQ(row.cursors().back(), zazi::CursorStyle::ResizeColumn);
  row.w->move(500, 50);
  EXPECT_NE(row.cursors().back(), zazi::CursorStyle::ResizeColumn);

  Panels column(Axis::Vertical);
  // 298 is on the other side of the boundary, still within the strip from 296 to 304.
  column.w->move(50, 298);
  EXPECT_EQ(column.cursors().back(), zazi::CursorStyle::ResizeRow);
}

// Runs the whole path of a drag: the press on the strip, the start that sets resizing_ix, the
// moves that resize panel 0, and the release that emits its size.
TEST(ResizableWindow, ADragMovesTheBoundaryAndEndsWithOneCompletion) {
  Panels t(Axis::Horizontal);
  EXPECT_THAT(t.sizes(), ::testing::ElementsAre(300.0f, 500.0f));
  xlog::testing::LogCapture log("headless=debug");
  t.w->press(300, 50);
  t.drag(304, 50);  // the drag starts
  t.drag(350, 50);
  t.drag(400, 50);
  // The pointer is at 400 and panel 0 starts at 0, so it gets 400 and panel 1 drops from 500 to
  // 400.
  EXPECT_THAT(t.sizes(), ::testing::ElementsAre(400.0f, 400.0f));
  EXPECT_TRUE(t.events.empty()) << "nothing is reported while the boundary moves";
  t.w->release(400, 50);
  EXPECT_EQ(t.events, (std::vector<std::pair<std::size_t, float>>{{0, 400.0f}}));
  EXPECT_THAT(log.messages("DEBUG"), ::testing::Contains("resize_completed, resizing_ix=0, size=400px"));
  // The panels are laid out at their new sizes.
  EXPECT_EQ(t.w->app.t.read(*t.group, [](const ResizableGroup& g) { return g.panels[1].bounds.origin.x; }),
            Pixels(400));
  // 600 is well away from the boundary, now at 400, so no drag starts and resizing_ix stays empty.
  t.w->press(600, 50);
  t.w->release(600, 50);
  EXPECT_EQ(t.events.size(), 1u) << "a release with no drag emits nothing";
}

TEST(ResizableWindow, AfterAPanelGoesADragFollowsThePointerAndReportsTheSizeItMade) {
  Panels t(Axis::Horizontal);
  t.set_count(3);
  ASSERT_EQ(t.sizes().size(), 3u);
  // Were the third panel's record kept, its length would still count in the total, and the growing
  // first panel would be cut short of the pointer.
  t.set_count(2);
  EXPECT_EQ(t.sizes().size(), 2u) << "the records follow the panels rendered";
  t.w->press(300, 50);
  t.drag(304, 50);
  t.drag(350, 50);
  t.drag(420, 50);
  EXPECT_THAT(t.sizes(), ::testing::ElementsAre(420.0f, 380.0f));
  t.w->release(420, 50);
  EXPECT_EQ(t.events, (std::vector<std::pair<std::size_t, float>>{{0, 420.0f}}));
}

TEST(ResizableWindow, ADragWhoseReleaseWasLostEndsAtTheNextMoveWithoutTheButton) {
  Panels t(Axis::Horizontal);
  t.w->press(300, 50);
  t.drag(304, 50);
  t.drag(350, 50);
  ASSERT_THAT(t.sizes(), ::testing::ElementsAre(350.0f, 450.0f));
  // The release went elsewhere (a broken pointer grab); the pointer then moves with no button.
  t.w->move(500, 50);
  // The move before has cleared resizing_ix, so this one neither resizes nor emits again.
  t.w->move(550, 50);
  EXPECT_THAT(t.sizes(), ::testing::ElementsAre(350.0f, 450.0f)) << "the boundary stays where the drag left it";
  EXPECT_EQ(t.events, (std::vector<std::pair<std::size_t, float>>{{0, 350.0f}})) << "the drag ends once";
  // A later drag elsewhere in the window leaves the boundary alone.
  t.w->press(600, 50);
  // The strip is around 350 now, so the press at 600 missed it and this move has no boundary to
  // drag.
  t.drag(650, 50);
  t.w->release(650, 50);
  EXPECT_THAT(t.sizes(), ::testing::ElementsAre(350.0f, 450.0f));
  EXPECT_EQ(t.events.size(), 1u);
}

// Counts the draws of a window with a group, a slider and a checkbox. A panel report that notified
// each frame with unchanged bounds would show up here as a rising count.
TEST(ResizableWindow, AWindowOfControlsAtRestDrawsNoFrame) {
  int draws = 0;
  std::optional<zazi::Entity<ResizableGroup>> group;
  std::optional<zazi::Entity<Slider>> slider;
  HeadlessElementWindow w(
      [&](zazi::Window&, zazi::App& app) {
        ++draws;
        if (!group) {
          group = new_resizable_group(app, zazi::ElementId("Group"), Axis::Horizontal);
          slider = new_slider(app);
          auto s = slider_state_mut(slider->read(app));
          s->thumb_style.size.width = s->thumb_style.size.height = geometry::Length(Pixels(12));
          (void)set_value(*s, 37);
        }
        group->update(app, [&](ResizableGroup& g, auto&) {
          Resizable left = resizable_panel_default();
          push_resizable_child(left, *slider);
          push_resizable(g, std::move(left));
          Resizable right = resizable_panel_default();
          Checkbox box;
          box.interactivity.element_id = zazi::ElementId("box");
          box.default_check = CheckboxCheck::Checked;
          box.style.size.width = box.style.size.height = geometry::Length(Pixels(20));
          push_resizable_child(right, zazi::component(std::move(box)));
          push_resizable(g, std::move(right));
        });
        return zazi::into_element(*group);
      },
      400, 100);
  for (int settle = 0; settle < 3; ++settle) {
    w.app.t.advance_clock(200ms);  // past the indicator's fade
    w.frame();
  }
  // Taken after the settling frames, so that the draws for the first sizes and the fade are not
  // counted.
  const int before = draws;
  // 125 frames of 16 ms make up 2000 ms of the test clock.
  for (int frame = 0; frame < 125; ++frame) {
    w.app.t.advance_clock(16ms);
    w.frame();
  }
  EXPECT_EQ(draws, before) << "2 s at rest";
}

}  // namespace
}  // namespace headless
