// The button base on the headless window: which state style shows when, and what disabled removes.
#include <gmock/gmock.h>

#include "headless/components/button/button_base.h"
#include "zazi/elements/component.h"
#include "zazi/elements/headless_test_window.h"
#include "zazi/elements/svg.h"

namespace headless {
namespace {

using zazi::test::box;
using zazi::test::HeadlessElementWindow;
using zazi::test::near;
using zazi::test::Rgb;

// A lightness of 0.5 is 127.5 on the 0 to 255 scale, hence 128 below.
const zazi::Hsla kGrey{0.0f, 0.0f, 0.5f, 1.0f};
const Rgb kGreyRgb{128, 128, 128};

// Sets the background alone, so refining a button with it changes the colour and keeps the 40 × 40
// size.
zazi::StyleRefinement filled(zazi::Hsla color) {
  zazi::StyleRefinement s;
  s.background = zazi::Fill(color);
  return s;
}

// A 40 × 40 button: white at rest, red hovered, blue pressed, green selected, grey disabled.
ButtonBase button(bool disabled, bool selected, int* clicks) {
  ButtonBase b;
  b.interactivity.element_id = zazi::ElementId("button");
  // The pointer is dereferenced when a click arrives, not here, so a test that sends no clicks may
  // pass nullptr.
  b.interactivity.on_click([clicks](const zazi::ClickEvent&, zazi::Window&, zazi::App&) { ++*clicks; });
  box(b.style, 40, 40, zazi::Hsla{0, 0, 1, 1});
  b.hover_style = filled(zazi::test::kRed);
  b.active_style = filled(zazi::test::kBlue);
  b.selected_style = filled(zazi::test::kGreen);
  b.disabled_style = filled(kGrey);
  b.disabled = disabled;
  b.selected = selected;
  return b;
}

TEST(ButtonBase, ShowsEachStateStyleWhenItApplies) {
  struct Case {
    const char* name;
    bool disabled, selected;
    Rgb at_rest, hovered, pressed;
    int clicks;
  };
  const Rgb white{255, 255, 255};
  const Case cases[] = {
      {"enabled", false, false, white, zazi::test::kRedRgb, zazi::test::kBlueRgb, 1},
      {"selected: never the active style", false, true, zazi::test::kGreenRgb, zazi::test::kGreenRgb,
       zazi::test::kGreenRgb, 1},
      {"disabled: no listener runs, no hover", true, false, kGreyRgb, kGreyRgb, kGreyRgb, 0},
  };
  for (const Case& c : cases) {
    // Declared before the window, so it outlives the listeners that point to it.
    int clicks = 0;
    // Builds a new button on every call, because rendering consumes the record.
    HeadlessElementWindow w(
        [&](zazi::Window&, zazi::App&) { return zazi::component(button(c.disabled, c.selected, &clicks)); }, 100, 60);
    // Parks the pointer outside the button, so the first sample shows the resting colour without
    // hover.
    w.move(90, 50);
    EXPECT_TRUE(near(w.rgb_at(20, 20), c.at_rest)) << c.name << " at rest: " << w.rgb_at(20, 20);
    w.move(20, 20);
    EXPECT_TRUE(near(w.rgb_at(20, 20), c.hovered)) << c.name << " hovered: " << w.rgb_at(20, 20);
    // The pressed colour is sampled before the release, since the active style applies while the
    // button is held; the click is counted after it.
    w.press(20, 20);
    EXPECT_TRUE(near(w.rgb_at(20, 20), c.pressed)) << c.name << " pressed: " << w.rgb_at(20, 20);
    w.release(20, 20);
    EXPECT_EQ(clicks, c.clicks) << c.name;
  }
}

TEST(ButtonBase, TheFocusStyleNeedsAFocusHandle) {
  ButtonBase b = button(false, false, nullptr);
  b.focus_style = filled(zazi::test::kYellow);
  zazi::Div without = render_button_base(std::move(b));
  // A focus style was supplied, but the record has no focus handle, so rendering leaves it out.
  EXPECT_EQ(without.interactivity.focus_style, std::nullopt);
  EXPECT_EQ(without.interactivity.element_id, zazi::ElementId("button")) << "the element keeps its id";
  EXPECT_EQ(without.interactivity.click_listeners.size(), 1u);

  ButtonBase d = button(true, false, nullptr);
  d.disabled_focus_style = filled(zazi::test::kYellow);
  zazi::Div disabled = render_button_base(std::move(d));
  EXPECT_TRUE(disabled.interactivity.click_listeners.empty());
  // The disabled focus style takes another path: it is set without looking for a focus handle, and
  // this button has none.
  EXPECT_EQ(disabled.interactivity.focus_style, filled(zazi::test::kYellow));
}

TEST(ButtonBase, OneIconAloneMakesAnIconOnlyButton) {
  zazi::Children icon;
  icon.push_back(zazi::into_element(zazi::svg()));
  EXPECT_TRUE(button_is_icon_only(icon));
  // Two icons and an empty list fail on the count, while a single text child passes the count and
  // fails on its type.
  icon.push_back(zazi::into_element(zazi::svg()));
  EXPECT_FALSE(button_is_icon_only(icon));
  zazi::Children text;
  text.push_back(zazi::into_element("Send"));
  EXPECT_FALSE(button_is_icon_only(text));
  EXPECT_FALSE(button_is_icon_only({}));
  zazi::element_arena_clear();
}

}  // namespace
}  // namespace headless
