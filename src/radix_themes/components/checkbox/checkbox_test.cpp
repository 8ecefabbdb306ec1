// The themed checkbox: sizes and looks by variant, state and colour, and in a window a click that
// shows at once, a read-only box that shows its value whatever is clicked, and one state per key.
#include "radix_themes/components/checkbox/checkbox.h"

#include <gmock/gmock.h>

#include "radix_themes/test_support.h"
#include "zazi/elements/component.h"
#include "zazi/elements/svg.h"

namespace radix_themes {
namespace {

using headless::CheckboxCheck;
using test::fill_of;
using test::px;
using zazi::StyleRefinement;

// Sizes are checked on the style function alone, with no window.
TEST(RadixCheckbox, SizesFollowSpaceFourAndRadiusOne) {
  Theme normal = radix_default_theme();
  Theme compact = normal;
  compact.spacing = SpacingMode::Compact;
  struct Case {
    const Theme* theme;
    std::uint8_t size;
    float side, radius;
  };
  // In the default theme the side is 16 and the radius 3, so size 0 gives 16 * 0.875 = 14 and 3 *
  // 0.875 = 2.625. Size 7 takes the last factor, 1.25, like size 2. Compact multiplies the side by
  // 0.825 and leaves the radius at 3.
  for (const Case& c : {Case{&normal, 0, 14, 2.625f}, Case{&normal, 1, 16, 3}, Case{&normal, 2, 20, 3.75f},
                        Case{&normal, 7, 20, 3.75f}, Case{&compact, 1, 16 * 0.825f, 3}}) {
    StyleRefinement s;
    checkbox_size_style(s, radix_checkbox_default().with_size(c.size), *c.theme);
    EXPECT_FLOAT_EQ(px(s.size.width), c.side) << int(c.size);
    EXPECT_FLOAT_EQ(px(s.size.height), c.side) << int(c.size);
    EXPECT_FLOAT_EQ(px(s.corner_radii.top_left), c.radius) << int(c.size);
  }
}

TEST(RadixCheckbox, LooksByVariantAndState) {
  const Theme theme = radix_default_theme();
  const ThemeColorScale& a = color_scale_of(RadixColor::Theme, theme.colors);
  const ThemeColorScale& g = theme_gray_scale(theme.colors);
  struct Case {
    CheckboxVariant variant;
    bool high_contrast;
    Hsla rest;
    // Number of shadows at rest; 0 also stands for a list that was never set, as on Soft.
    std::size_t shadows;
    Hsla checked, mark;
  };
  // High contrast may change the checked fill only: the rest fill and the mark stay equal within
  // each pair of rows. The cast value 9 fits the enum's byte and has to look like Surface.
  const Case cases[] = {
      {CheckboxVariant::Soft, false, a.alpha(5), 0, a.alpha(5), a.alpha(11)},
      {CheckboxVariant::Soft, true, a.alpha(5), 0, a.alpha(6), a.alpha(11)},
      {CheckboxVariant::Classic, false, a.surface(), 4, a.step(9), a.contrast()},
      {CheckboxVariant::Classic, true, a.surface(), 4, a.step(12), a.contrast()},
      {CheckboxVariant::Surface, false, a.surface(), 1, a.step(9), a.contrast()},
      {static_cast<CheckboxVariant>(9), false, a.surface(), 1, a.step(9), a.contrast()},
  };
  for (const Case& c : cases) {
    // Gives each row its own number in a failure message: Soft is 2 and 3, Classic 0 and 1,
    // Surface 4, and the value 9 gives 18.
    SCOPED_TRACE(static_cast<int>(c.variant) * 2 + c.high_contrast);
    Checkbox box = radix_checkbox_default().with_variant(c.variant).with_high_contrast(c.high_contrast);
    StyleRefinement rest, checked, mark;
    checkbox_base_style(rest, box, theme);
    checkbox_checked_style(checked, box, theme);
    checkbox_indicator_color(mark, box, theme);
    EXPECT_EQ(fill_of(rest), c.rest);
    EXPECT_EQ(rest.box_shadow ? rest.box_shadow->size() : 0u, c.shadows);
    EXPECT_EQ(fill_of(checked), c.checked);
    // The list must be set and empty. Left unset, it would let the resting shadows show through on
    // a checked box, and the next line would have nothing to read.
    ASSERT_TRUE(checked.box_shadow);
    EXPECT_TRUE(checked.box_shadow->empty());
    EXPECT_EQ(*mark.text->color, c.mark);
  }
  // Classic's shadows are inset; Surface's one ring is outside the box.
  StyleRefinement classic, surface;
  checkbox_base_style(classic, radix_checkbox_default().with_variant(CheckboxVariant::Classic), theme);
  checkbox_base_style(surface, radix_checkbox_default().with_variant(CheckboxVariant::Surface), theme);
  // Shadows are read by position, so reordering the list in checkbox_base_style breaks these lines
  // even if the same four remain.
  EXPECT_EQ(classic.box_shadow->at(3).color, theme.colors.black(2));
  EXPECT_EQ(classic.box_shadow->at(2).offset.y, geometry::Pixels(1.5f));
  EXPECT_TRUE(classic.box_shadow->at(0).inset);
  EXPECT_FALSE(surface.box_shadow->at(0).inset);
  EXPECT_EQ(surface.box_shadow->at(0).color, g.alpha(7));
  // A colour of its own wins over the accent.
  StyleRefinement ruby;
  // The variant stays at its default, Soft, hence A5 of the ruby scale.
  checkbox_base_style(ruby, radix_checkbox_default().with_color(RadixColor::Ruby), theme);
  EXPECT_EQ(fill_of(ruby), theme.colors.slot(ColorSlot::Ruby).alpha(5));
}

TEST(RadixCheckbox, PreparedRecordCarriesTheLooksAndAMarkColouredByTheDisabledFlag) {
  const Theme theme = radix_default_theme();
  const ThemeColorScale& g = theme_gray_scale(theme.colors);
  // No check state is given: checkbox_prepare does not read it, so this works without a window.
  headless::Checkbox on = checkbox_prepare(radix_checkbox_default(), theme);
  EXPECT_FLOAT_EQ(px(on.style.size.width), 16);
  EXPECT_EQ(fill_of(on.style), color_scale_of(RadixColor::Theme, theme.colors).alpha(5));
  // Soft sets no shadows, so the field stays unset here, unlike in the checked style, where it is
  // an empty list.
  EXPECT_FALSE(on.style.box_shadow);
  EXPECT_EQ(fill_of(*on.disabled_style), g.alpha(3));
  ASSERT_EQ(on.children.size(), 1u);
  headless::Checkbox off = checkbox_prepare(radix_checkbox_default().disabled(true), theme);
  // The child is held type-erased; the cast gives null if the mark is ever wrapped in another
  // element, and the assertion stops the test before it is read.
  auto* mark = dynamic_cast<zazi::WindowElement<zazi::Svg>*>(&off.children.front().object());
  ASSERT_TRUE(mark);
  // The mark's colour is settled while preparing, from the disabled flag alone, and replaces the
  // variant's own mark colour.
  EXPECT_EQ(*mark->element().interactivity.base_style.text->color, g.alpha(8));
  EXPECT_EQ(mark->element().path->view(), "radix-icons/check.svg");
  EXPECT_FLOAT_EQ(px(mark->element().interactivity.base_style.size.width), 16);
}

// Two 20 px checkboxes in a row at (10, 10) and (40, 10): a kept one ("kept") and one that shows
// `value` read-only.
struct CheckboxWindow {
  // The builder reads these fields again on each frame, so a test changes one and then asks for a
  // frame.
  CheckboxCheck value = CheckboxCheck::Checked;
  CheckboxCheck initial = CheckboxCheck::Unchecked;
  bool two_on_one_key = false;
  Theme theme = radix_default_theme();
  // Declared last, so it is destroyed first, while the fields its builder reads still exist.
  std::unique_ptr<zazi::test::HeadlessElementWindow> w;

  // The builder keeps `this`, so the struct must stay where it was made. Padding 10, boxes of 20
  // and a gap of 10 put the boxes at x 10 to 30 and 40 to 60, both at y 10 to 30; their centres
  // are x 20 and 50.
  CheckboxWindow() {
    w = test::themed_window(
        [this](zazi::Window&, zazi::App&) {
          Checkbox kept = radix_checkbox_default().with_size(2).with_variant(CheckboxVariant::Classic).checked(initial);
          kept.base.interactivity.element_id = zazi::ElementId("kept");
          Checkbox shown = radix_checkbox_default().with_size(2).with_variant(CheckboxVariant::Classic);
          shown.base.interactivity.element_id = zazi::ElementId(two_on_one_key ? "kept" : "shown");
          // With both boxes on one key the second must stay unfixed, since a fixed box asks for no
          // state and the keys would not meet.
          if (!two_on_one_key) shown.base.fixed_check = value;
          return zazi::into_element(zazi::div()
                                        .style([](StyleRefinement& s) {
                                          s.size.width = s.size.height = geometry::fraction_length(1.0f);
                                          s.display = zazi::Display::Flex;
                                          s.gap.width = zazi::DefiniteLength(geometry::Pixels(10));
                                          const zazi::DefiniteLength ten(geometry::Pixels(10));
                                          s.padding = {ten, ten, ten, ten};
                                          s.background = zazi::Fill(color::white());
                                        })
                                        .child(zazi::component(std::move(kept)))
                                        .child(zazi::component(std::move(shown))));
        },
        100, 40, theme);
  }
  // `x` is a box's centre, 20 or 50; y 20 is the middle of both.
  void click(float x) {
    w->press(x, 20);
    w->release(x, 20);
  }
  // Near the box's corner, clear of the mark.
  zazi::test::Rgb box_at(float x) { return w->rgb_at(x - 8, 12); }
  Hsla checked_fill() const { return color_scale_of(RadixColor::Theme, theme.colors).step(9); }
};

TEST(RadixCheckboxWindow, AClickShowsTheNewStateAtOnceAndAgainBack) {
  CheckboxWindow c;
  // Sampled instead of computed, because Classic's inset shadows tint the fill near the edge. The
  // last check compares against this same pixel.
  const auto unchecked = c.box_at(20);
  EXPECT_FALSE(zazi::test::near(unchecked, test::rgb_on_white(c.checked_fill()))) << unchecked;
  c.click(20);
  // No refresh or frame is asked for here: the click itself has to bring the redraw.
  EXPECT_TRUE(zazi::test::near(c.box_at(20), test::rgb_on_white(c.checked_fill()))) << c.box_at(20);
  c.click(20);
  EXPECT_TRUE(zazi::test::near(c.box_at(20), unchecked)) << c.box_at(20);
}

TEST(RadixCheckboxWindow, TheInitialStateCountsOnlyTheFirstFrame) {
  CheckboxWindow c;
  c.initial = CheckboxCheck::Checked;  // not seen: the box exists already
  // Setting a field redraws nothing, so the window is marked for refresh and a frame is run. That
  // frame passes Checked as the default, and the state already kept under the key wins.
  c.w->with_window([](zazi::Window& window, zazi::App&) { window.refresh(); });
  c.w->frame();
  EXPECT_FALSE(zazi::test::near(c.box_at(20), test::rgb_on_white(c.checked_fill()))) << c.box_at(20);
}

TEST(RadixCheckboxWindow, AReadOnlyBoxShowsItsValueAndIgnoresClicks) {
  CheckboxWindow c;
  const zazi::test::Rgb checked = test::rgb_on_white(c.checked_fill());
  EXPECT_TRUE(zazi::test::near(c.box_at(50), checked)) << c.box_at(50);
  // The value shown is Checked, so a click that toggled the box would show up as a lost fill.
  c.click(50);
  EXPECT_TRUE(zazi::test::near(c.box_at(50), checked)) << c.box_at(50);
  // Nothing is kept for this box, so the new value shows on the next frame.
  c.value = CheckboxCheck::Unchecked;
  c.w->with_window([](zazi::Window& window, zazi::App&) { window.refresh(); });
  c.w->frame();
  EXPECT_FALSE(zazi::test::near(c.box_at(50), checked)) << c.box_at(50);
}

#ifndef NDEBUG
// The window's first frame is built with separate keys; only the second, after the flag is set,
// puts both boxes on one. The statement runs in a child process, and the text is matched against
// its error output.
TEST(RadixCheckboxDeathTest, TwoCheckboxesOnOneKeyInAFrameStop) {
  EXPECT_DEATH(
      {
        CheckboxWindow c;
        c.two_on_one_key = true;
        c.w->with_window([](zazi::Window& window, zazi::App&) { window.refresh(); });
        c.w->frame();
      },
      "under one key in a frame");
}
#endif

}  // namespace
}  // namespace radix_themes
