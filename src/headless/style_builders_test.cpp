// The style presets and conditional steps the components build with.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "headless/style_builders.h"
#include "zazi/elements/headless_test_window.h"

namespace headless {
namespace {

using geometry::Length;
using geometry::Pixels;
using zazi::test::box;
using zazi::test::HeadlessElementWindow;

// A style with just a background, so whole refinements can be compared and the colour tells which
// style was applied.
zazi::StyleRefinement filled(zazi::Hsla color) {
  zazi::StyleRefinement s;
  s.background = zazi::Fill(color);
  return s;
}

// Each preset is applied to a fresh div, so a field found set can only come from that preset or
// from the div's own defaults.
TEST(StyleBuilders, PresetsSetTheirFields) {
  zazi::StyleRefinement row = center_row(zazi::div()).interactivity.base_style;
  EXPECT_EQ(row.display, zazi::Display::Flex);
  EXPECT_EQ(row.flex_direction, zazi::FlexDirection::Row);
  EXPECT_EQ(row.align_items, zazi::AlignItems::Center);
  EXPECT_EQ(row.justify_content, zazi::AlignContent::Center);
  EXPECT_EQ(center_column(zazi::div()).interactivity.base_style.flex_direction, zazi::FlexDirection::Column);

  zazi::StyleRefinement clamped = clamp_lines(zazi::div(), 2).interactivity.base_style;
  EXPECT_EQ(clamped.text->line_clamp, 2u);
  EXPECT_EQ(clamped.overflow.x, geometry::Overflow::Hidden);
  EXPECT_EQ(clamped.overflow.y, geometry::Overflow::Hidden);
  // The text refinement does not exist on a fresh div, so reading through it also relies on the
  // preset having created it.
  EXPECT_EQ(ellipsis_overflow(zazi::div()).interactivity.base_style.text->text_overflow->ellipsis.view(), "…");

  zazi::Div shadowed = zazi::div();
  // Starts with three shadows so that the outcomes differ: replacing leaves 2, appending would
  // leave 5.
  shadowed.interactivity.base_style.box_shadow = std::vector<zazi::BoxShadow>(3);
  ASSERT_EQ(tooltip_shadow(std::move(shadowed)).interactivity.base_style.box_shadow->size(), 2u)
      << "an earlier list is replaced";
  EXPECT_EQ(tooltip_margin(zazi::div()).interactivity.base_style.margin.left, Length(geometry::Rems(0.75f)));

  zazi::StyleRefinement bottom = pin_to_bottom_edge(zazi::div()).interactivity.base_style;
  EXPECT_EQ(bottom.inset.bottom, Length(Pixels(0)));
  // Unset is not the same as 0 here: a top inset of 0 would tie the bar to the top edge as well.
  EXPECT_EQ(bottom.inset.top, std::nullopt);
  zazi::StyleRefinement right = pin_to_right_edge(zazi::div()).interactivity.base_style;
  EXPECT_EQ(right.inset.right, Length(Pixels(0)));
  EXPECT_EQ(right.inset.left, std::nullopt);

  // Bottom and right are the two placements that need a reversed direction.
  EXPECT_EQ(drawer_flex_direction(zazi::div(), DrawerPlacement::Bottom).interactivity.base_style.flex_direction,
            zazi::FlexDirection::ColumnReverse);
  EXPECT_EQ(drawer_flex_direction(zazi::div(), DrawerPlacement::Right).interactivity.base_style.flex_direction,
            zazi::FlexDirection::RowReverse);

  EXPECT_EQ(rule_across(zazi::div(), true).interactivity.base_style.size.height, Length(Pixels(1)));
  EXPECT_EQ(rule_along(zazi::div(), true).interactivity.base_style.size.width, Length(Pixels(1)));
  // Comparing with a default refinement covers every field at once, so a cleared flag must leave
  // no trace.
  EXPECT_EQ(rule_along(zazi::div(), false).interactivity.base_style, zazi::StyleRefinement{});

  EXPECT_EQ(bold_text().font_weight->value, 700.0f);
  EXPECT_EQ(italic_text().font_style, zazi::FontStyle::Italic);
  EXPECT_EQ(strikethrough_text().strikethrough->thickness, Pixels(1));
}

TEST(StyleBuilders, ADisabledSelectItemShowsOnlyTheDisabledStyleAndTakesNoClick) {
  // The order is disabled, selected, focused, hence red, green and blue.
  SelectItemStyles styles{filled(zazi::test::kRed), filled(zazi::test::kGreen), filled(zazi::test::kBlue)};
  // The value 3 is both selected and focused, so both styles would apply if the disabled branch
  // did not return first.
  zazi::Div disabled = select_item_styles(zazi::div(), true, styles, 3, std::optional<int>(3), std::optional<int>(3),
                                          [](zazi::Window&, zazi::App&) {});
  EXPECT_EQ(disabled.interactivity.base_style, filled(zazi::test::kRed));
  // A callback was passed, so an empty list shows that it was dropped.
  EXPECT_TRUE(disabled.interactivity.click_listeners.empty());
  // The focused value is 4, not 3, which leaves the selected style to act alone.
  zazi::Div selected = select_item_styles(zazi::div(), false, styles, 3, std::optional<int>(3), std::optional<int>(4),
                                          [](zazi::Window&, zazi::App&) {});
  EXPECT_EQ(selected.interactivity.base_style, filled(zazi::test::kGreen));
  EXPECT_EQ(selected.interactivity.click_listeners.size(), 1u);
  // Both styles match and both set the background, so the colour that remains reveals the order
  // they were applied in.
  zazi::Div focused = select_item_styles(zazi::div(), false, styles, 3, std::optional<int>(3), std::optional<int>(3),
                                         [](zazi::Window&, zazi::App&) {});
  EXPECT_EQ(focused.interactivity.base_style, filled(zazi::test::kBlue)) << "the focused style comes last";
}

// Goes through a real press and release in a test window, because the order of the callbacks can
// only be seen by running the listener.
TEST(StyleBuilders, AMenuItemClickRunsTheSecondCallbackThenTheFirst) {
  // Declared before the window, so it is destroyed after it; the callbacks hold it by reference.
  std::vector<std::string> calls;
  HeadlessElementWindow w(
      [&](zazi::Window&, zazi::App&) {
        zazi::Div item = zazi::div().with_id(zazi::ElementId("item")).style([](zazi::StyleRefinement& s) {
          // The box must cover the point (10, 10) that is pressed below, or no click reaches the
          // item.
          box(s, 40, 40, zazi::test::kRed);
        });
        return zazi::into_element(menu_item_click(
            std::move(item), true, [&](zazi::Window&, zazi::App&) { calls.push_back("first"); },
            [&](zazi::Window&, zazi::App&) { calls.push_back("second"); }));
      },
      100, 60);
  w.press(10, 10);
  w.release(10, 10);
  // ElementsAre checks the count as well as the order, so each callback must have run exactly
  // once.
  EXPECT_THAT(calls, ::testing::ElementsAre("second", "first"));
  // The empty braces make an empty second callback. With enabled false, even the usable first one
  // must not bring in a listener.
  EXPECT_TRUE(menu_item_click(zazi::div(), false, [](zazi::Window&, zazi::App&) {}, {})
                  .interactivity.click_listeners.empty());
}

}  // namespace
}  // namespace headless
