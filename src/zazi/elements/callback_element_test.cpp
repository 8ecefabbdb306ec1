// CallbackElement: laid out by its style as a leaf; the prepaint callback's value reaches the paint
// callback, which is painted inside the style (background, then the callback, then the border);
// without either callback nothing is painted at all.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "zazi/elements/callback_element.h"
#include "zazi/elements/div.h"
#include "zazi/elements/test_window.h"

namespace zazi {
namespace {

using geometry::px;

const Hsla kBackground{0.0f, 0.0f, 0.9f, 1.0f};
const Hsla kInk{0.6f, 1.0f, 0.4f, 1.0f};
const Hsla kBorder{0.0f, 1.0f, 0.5f, 1.0f};

StyleRefinement styled(float radius) {
  StyleRefinement s;
  s.size.width = geometry::Length(px(100));
  s.size.height = geometry::Length(px(40));
  s.background = Fill(kBackground);
  s.border_widths.top = s.border_widths.right = s.border_widths.bottom = s.border_widths.left = FixedLength(px(1));
  s.border_color = kBorder;
  s.corner_radii.top_left = s.corner_radii.top_right = s.corner_radii.bottom_right = s.corner_radii.bottom_left =
      FixedLength(px(radius));
  return s;
}

TEST(CallbackElement, TheValueOfPrepaintReachesPaintInsideTheStyle) {
  TestApp app;
  test::ElementTestWindow w;
  auto seen = std::make_shared<std::vector<std::string>>();
  app.with_app([&](App& a) {
    w.draw(a, [&] {
      auto el = callback_element(
          styled(50),
          [seen](Bounds<Pixels> b, Window&, App&) {
            seen->push_back("prepaint " + std::to_string(int(b.size.width.value)));
            return 7;
          },
          [seen](Bounds<Pixels> b, int& value, Window& window, App&) {
            seen->push_back("paint " + std::to_string(value));
            window.paint_quad(fill({b.origin, {px(10), px(10)}}, kInk));
          });
      return into_element(div().style([](StyleRefinement& s) { s.padding.left = DefiniteLength(px(5)); }).child(std::move(el)));
    });
  });
  EXPECT_EQ(*seen, (std::vector<std::string>{"prepaint 100", "paint 7"}));
  const auto& quads = w.quads();
  // Background, the callback's quad, then the border (four side bands of one quad).
  ASSERT_GE(quads.size(), 3u);
  EXPECT_EQ(quads[0].fill, background_solid(kBackground));
  EXPECT_EQ(quads[0].bounds.origin.x.value, 5.0f);
  // The radius of 50 is limited to half the shorter side (40 / 2).
  EXPECT_EQ(quads[0].corner_radii.top_left.value, 20.0f);
  EXPECT_EQ(quads[0].corner_radii.bottom_right.value, 20.0f);
  EXPECT_EQ(quads[1].fill, background_solid(kInk));
  EXPECT_EQ(quads.back().border_color, kBorder);
}

TEST(CallbackElement, WithoutEitherCallbackNothingIsPaintedNotEvenTheBackground) {
  struct Case {
    const char* name;
    bool prepaint;
    bool paint;
    std::size_t quads;
  } cases[] = {
      {"both", true, true, 6},  // background, the callback's quad and four border bands
      {"no prepaint callback", false, true, 0},
      {"no paint callback", true, false, 0},
  };
  for (const Case& c : cases) {
    TestApp app;
    test::ElementTestWindow w;
    int painted = 0;
    app.with_app([&](App& a) {
      w.draw(a, [&] {
        CallbackElement<int> el;
        el.style = styled(4);
        if (c.prepaint) el.prepaint_callback = [](Bounds<Pixels>, Window&, App&) { return 1; };
        if (c.paint) {
          el.paint_callback = [&painted](Bounds<Pixels> b, int&, Window& window, App&) {
            ++painted;
            window.paint_quad(fill(b, kInk));
          };
        }
        return into_element(std::move(el));
      });
    });
    EXPECT_EQ(w.quads().size(), c.quads) << c.name;
    EXPECT_EQ(painted, c.prepaint && c.paint ? 1 : 0) << c.name;
  }
}

}  // namespace
}  // namespace zazi
