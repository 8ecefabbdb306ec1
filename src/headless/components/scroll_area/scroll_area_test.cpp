// The scroll area on a headless window: it shows what its owner handed it for the frame, keeps its
// offset across frames, and its style sizes the scroll container.
#include "headless/components/scroll_area/scroll_area.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "zazi/elements/headless_test_window.h"

namespace headless {
namespace {

using namespace zazi::test;

zazi::AnyElement band(zazi::Hsla color) {
  return zazi::into_element(zazi::div().style([color](zazi::StyleRefinement& s) { box(s, 120, 60, color); }));
}

TEST(ScrollAreaWindow, ShowsTheChildrenOfTheFrameAndKeepsItsOffset) {
  std::optional<zazi::Entity<ScrollArea>> area;
  // What the owner hands the area before the next render; nothing when empty.
  std::function<void(zazi::Children&)> supply;
  HeadlessElementWindow w(
      [&](zazi::Window&, zazi::App& app) {
        if (!area) {
          area = new_scroll_area_entity(app);
          area->update(app, [](ScrollArea& a, auto&) {
            a.style.size.width = geometry::Length(geometry::px(150));
            a.style.size.height = geometry::Length(geometry::px(80));
          });
        }
        if (supply) area->update(app, [&](ScrollArea& a, auto&) { supply(*a.children); });
        return zazi::into_element(zazi::div().style([](zazi::StyleRefinement& s) { box(s, 200, 100, kBlue); }).child(*area));
      },
      200, 100);
  auto redraw = [&w] {
    w.with_window([](zazi::Window& window, zazi::App&) { window.refresh(); });
    w.frame();
  };
  EXPECT_TRUE(near(w.rgb_at(10, 10), kBlueRgb)) << "nothing handed in: an empty container";

  supply = [](zazi::Children& c) {
    c.push_back(band(kRed));
    c.push_back(band(kGreen));
  };
  redraw();
  EXPECT_TRUE(near(w.rgb_at(10, 10), kRedRgb)) << w.rgb_at(10, 10);
  EXPECT_TRUE(near(w.rgb_at(10, 70), kGreenRgb)) << "in the order they were added";
  EXPECT_TRUE(near(w.rgb_at(10, 90), kBlueRgb)) << "the style sizes the container and clips the content";

  w.send(wheel_pixels(20, 20, -50));
  EXPECT_TRUE(near(w.rgb_at(10, 20), kGreenRgb)) << "scrolled by 50 px";
  redraw();
  redraw();
  EXPECT_TRUE(near(w.rgb_at(10, 20), kGreenRgb)) << "the offset outlives the frames";
  EXPECT_TRUE(near(w.rgb_at(10, 5), kRedRgb));

  supply = nullptr;
  redraw();
  EXPECT_TRUE(near(w.rgb_at(10, 20), kBlueRgb)) << "a frame without new children shows none";
}

}  // namespace
}  // namespace headless
