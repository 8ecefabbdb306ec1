// The themed button: its sizes, the looks of its nine variants at rest, under the pointer, pressed,
// selected and disabled, the colour and radius rules, and the same looks in a window.
#include "radix_themes/components/button/button.h"

#include <gmock/gmock.h>

#include <limits>

#include "radix_themes/test_support.h"
#include "zazi/elements/component.h"
#include "zazi/elements/svg.h"

namespace radix_themes {
namespace {

using zazi::StyleRefinement;
using V = ButtonVariant;

// Reads a plain colour fill. A missing background is reported and gives a zero colour, so the test
// runs on; a gradient makes std::get throw, which is why Classic's pressed look is read in another
// way.
Hsla fill_of(const StyleRefinement& s) {
  EXPECT_TRUE(s.background.has_value());
  return s.background ? std::get<Hsla>(*s.background) : Hsla{};
}
Hsla fill_of(const std::optional<StyleRefinement>& s) {
  EXPECT_TRUE(s.has_value());
  return s ? fill_of(*s) : Hsla{};
}
using test::px;

// The scales returned are references into this theme, so the fixture has to outlive them. render
// takes the button by value and leaves the theme unchanged, so one fixture serves many buttons.
struct Fixture {
  Theme theme = radix_default_theme();
  const ThemeColorScale& gray() const { return theme_gray_scale(theme.colors); }
  const ThemeColorScale& accent() const { return theme_color_scale(theme.colors, ColorRole::Accent); }
  headless::ButtonBase render(Button b) const { return button_render(std::move(b), theme); }
};

TEST(RadixButton, ADefaultButtonIsSolidGraySizeTwo) {
  Fixture f;
  headless::ButtonBase b = f.render(button_new("Send").child("Send"));
  EXPECT_EQ(b.interactivity.element_id, zazi::ElementId("Send"));
  const StyleRefinement& s = b.style;
  EXPECT_EQ(px(s.size.height), 32);
  EXPECT_EQ(px(s.padding.left), 12);
  EXPECT_EQ(px(s.padding.right), 12);
  EXPECT_EQ(px(s.gap.width), 8);
  EXPECT_EQ(px(s.text->font_size), 16);
  EXPECT_EQ(s.text->white_space, zazi::WhiteSpace::Nowrap);
  EXPECT_EQ(*s.text->color, f.gray().contrast());
  EXPECT_EQ(fill_of(s), f.gray().alpha(9));
  EXPECT_EQ(px(s.corner_radii.top_left), 4);
  EXPECT_EQ(px(s.corner_radii.bottom_right), 4);
  EXPECT_EQ(s.display, zazi::Display::Flex);
  EXPECT_EQ(s.align_items, zazi::AlignItems::Center);
  EXPECT_EQ(s.justify_content, zazi::AlignContent::Center);
  // The focus ring: 2 px of the scale's A8, 1 px inside.
  EXPECT_EQ(px(b.focus_style->outline_width), 2);
  EXPECT_EQ(*b.focus_style->outline_color, f.gray().alpha(8));
  // The negative offset is what draws the ring inside the button's edge.
  EXPECT_EQ(px(b.focus_style->outline_offset), -1);
}

TEST(RadixButton, SizesTextAndIconOnly) {
  Fixture f;
  struct Case {
    std::uint8_t size;
    float height, padding, gap, font;
  };
  // The columns are size, height, side padding, gap and font size. The gap does not grow at each
  // step: sizes 1 and 2 share 8 px.
  for (const Case& c : {Case{0, 16, 4, 4, 12}, Case{1, 24, 8, 8, 14}, Case{2, 32, 12, 8, 16}, Case{3, 40, 16, 12, 20}}) {
    headless::ButtonBase text = f.render(button_new("b").with_size(c.size).child("Go"));
    EXPECT_EQ(px(text.style.size.height), c.height) << int(c.size);
    EXPECT_EQ(px(text.style.padding.left), c.padding) << int(c.size);
    EXPECT_EQ(px(text.style.gap.width), c.gap) << int(c.size);
    EXPECT_EQ(px(text.style.text->font_size), c.font) << int(c.size);
    headless::ButtonBase icon = f.render(button_new("i").with_size(c.size).child(zazi::svg()));
    // An icon-only button is held square by its minimum and maximum sizes and leaves size.height
    // unset, so the height that the text button shows must not be looked for there.
    EXPECT_EQ(px(icon.style.min_size.width), c.height) << int(c.size);
    EXPECT_EQ(px(icon.style.max_size.height), c.height) << int(c.size);
    EXPECT_FALSE(icon.style.size.height) << int(c.size);
  }
}

TEST(RadixButton, TheIconPresetIsA33PixelGhostSquare) {
  Fixture f;
  headless::ButtonBase b = f.render(icon_button_preset("New").child(zazi::svg()));
  // Compact spacing takes size 3 from the 40 px of the theme's default spacing down to 33. The
  // comparison allows for float rounding, since the value comes out of a scale.
  EXPECT_FLOAT_EQ(px(b.style.min_size.width), 33.0f);
  EXPECT_FLOAT_EQ(px(b.style.max_size.height), 33.0f);
  // Ghost has no background at rest, not a transparent one; the hover and pressed fills below are
  // its first.
  EXPECT_FALSE(b.style.background);
  EXPECT_EQ(fill_of(b.hover_style), f.gray().alpha(3));
  EXPECT_EQ(fill_of(b.active_style), f.gray().alpha(4));
}

TEST(RadixButton, OnlyASingleIconMakesASquare) {
  EXPECT_TRUE(button_has_only_svg_child(button_new("a").child(zazi::svg())));
  EXPECT_FALSE(button_has_only_svg_child(button_new("b").child(zazi::svg()).child("Copy")));
  EXPECT_FALSE(button_has_only_svg_child(button_new("c").child("Copy")));
  // A button without children is not icon-only, so it keeps the ordinary height and side padding.
  EXPECT_FALSE(button_has_only_svg_child(button_new("d")));
  // Only the direct child is looked at: an icon wrapped in a div does not count.
  EXPECT_FALSE(button_has_only_svg_child(button_new("e").child(zazi::div().child(zazi::svg()))));
}

// Every variant's fill (none: nullopt) at rest, under the pointer, pressed and selected, with the
// number of its shadows at rest, on the accent.
TEST(RadixButton, LooksByVariant) {
  Fixture f;
  const ThemeColorScale& a = f.accent();
  using O = std::optional<Hsla>;
  // An empty colour means that no background is set. For the pressed column it means that there is
  // no pressed style at all, except for Classic, whose gradient is not a plain colour and is
  // checked apart.
  struct Case {
    V variant;
    O rest;
    std::size_t shadows;
    O hover, active, selected;
  };
  // Computed with the same nested calls as the button uses, so the expected value is compared
  // exactly and without a tolerance.
  const Hsla solid_pressed = color::adjust_saturation(color::adjust_lightness(a.alpha(10), -0.08f), -0.1f);
  const Case cases[] = {
      {V::Underline, {}, 0, {}, {}, a.alpha(9)},
      {V::HoverUnderline, {}, 0, {}, {}, a.alpha(9)},
      {V::Text, {}, 0, {}, {}, a.alpha(9)},
      {V::Classic, a.alpha(9), 5, a.alpha(10), {}, a.alpha(11)},  // pressed: a gradient
      {V::Solid, a.alpha(9), 0, a.alpha(10), solid_pressed, a.alpha(11)},
      {V::Surface, a.surface(), 1, a.surface(), a.alpha(3), a.alpha(9)},
      {V::Soft, a.alpha(3), 0, a.alpha(4), a.alpha(5), a.alpha(9)},
      {V::Outline, {}, 1, a.alpha(2), a.alpha(3), a.alpha(9)},
      {V::Ghost, {}, 0, a.alpha(3), a.alpha(4), a.alpha(9)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.variant));
    Button b = button_new("b").with_role(ColorRole::Accent).with_variant(c.variant).child("Go");
    headless::ButtonBase rest = f.render(std::move(b));
    // Wrapping both sides in an optional lets one comparison catch a wrong colour, a missing fill
    // and a fill that should not be there.
    EXPECT_EQ(rest.style.background ? O(std::get<Hsla>(*rest.style.background)) : O(), c.rest);
    // No shadow list counts as zero shadows, so Solid, Soft, Ghost and the text variants need no
    // case of their own.
    EXPECT_EQ(rest.style.box_shadow ? rest.style.box_shadow->size() : 0u, c.shadows);
    EXPECT_EQ(rest.hover_style->background ? O(std::get<Hsla>(*rest.hover_style->background)) : O(), c.hover);
    // This branch has to come first: Classic's row has an empty pressed colour and would otherwise
    // reach the check that no pressed style exists.
    if (c.variant == V::Classic) {
      ASSERT_TRUE(rest.active_style);
      EXPECT_TRUE(std::holds_alternative<zazi::LinearGradientFill>(*rest.active_style->background));
    } else if (c.active) {
      EXPECT_EQ(fill_of(rest.active_style), *c.active);
    } else {
      EXPECT_FALSE(rest.active_style);
    }
    // A second render is needed because selected_style is built only when the flag is set; the
    // first button has none to read.
    headless::ButtonBase selected =
        f.render(button_new("b").with_role(ColorRole::Accent).with_variant(c.variant).selected(true).child("Go"));
    EXPECT_EQ(fill_of(selected.selected_style), *c.selected);
    EXPECT_EQ(*selected.selected_style->text->color, a.contrast());
    // The text: the contrast colour on a fill, A11 elsewhere.
    const bool on_fill = c.variant == V::Classic || c.variant == V::Solid;
    EXPECT_EQ(*rest.style.text->color, on_fill ? a.contrast() : a.alpha(11));
  }
}

TEST(RadixButton, TheTextVariantsUnderlineAtRestUnderThePointerOrNever) {
  Fixture f;
  struct Case {
    V variant;
    bool rest, hover, hand;
  };
  // The columns are an underline at rest, an underline under the pointer and the pointing hand.
  // Underline keeps its line in both states without the hand; only HoverUnderline brings the hand.
  for (const Case& c : {Case{V::Underline, true, true, false}, Case{V::HoverUnderline, false, true, true},
                        Case{V::Text, false, false, false}}) {
    SCOPED_TRACE(static_cast<int>(c.variant));
    headless::ButtonBase b = f.render(button_new("l").with_variant(c.variant).child("Open"));
    EXPECT_EQ(b.style.text->underline.has_value(), c.rest);
    if (c.rest) {
      EXPECT_EQ(b.style.text->underline->thickness, geometry::Pixels(1.0f));
    }
    // The text part can be read even for Text, because the hover style sets its A12 colour there
    // before any underline.
    EXPECT_EQ(b.hover_style->text->underline.has_value(), c.hover);
    EXPECT_EQ(*b.hover_style->text->color, f.gray().alpha(12));
    EXPECT_EQ(b.hover_style->mouse_cursor == zazi::CursorStyle::PointingHand, c.hand);
  }
}

TEST(RadixButton, VariantTextDecorationKeepsAColourSetBefore) {
  StyleRefinement s;
  // Starts from a wavy 3 px line with its own colour. Of the three only the thickness changes, to
  // 1 px.
  s.text.emplace().underline = zazi::UnderlineStyle{geometry::Pixels(3.0f), Hsla{0.5f, 1, 0.5f, 1}, true};
  variant_text_decoration(s, V::Underline);
  EXPECT_EQ(s.text->underline->thickness, geometry::Pixels(1.0f));
  EXPECT_EQ(s.text->underline->color, (Hsla{0.5f, 1, 0.5f, 1}));
  EXPECT_TRUE(s.text->underline->wavy);
  EXPECT_FALSE(s.mouse_cursor);
  // Starting from nothing, the underline is created without a colour, so none is forced on it.
  StyleRefinement hand;
  variant_text_decoration(hand, V::HoverUnderline);
  EXPECT_EQ(hand.mouse_cursor, zazi::CursorStyle::PointingHand);
  EXPECT_FALSE(hand.text->underline->color);
  StyleRefinement none;
  variant_text_decoration(none, V::Text);
  variant_text_decoration(none, V::Ghost);
  // Comparing with a fresh refinement also shows that no empty text part was left behind by the
  // two calls.
  EXPECT_EQ(none, StyleRefinement{});
}

TEST(RadixButton, ADisabledClassicButtonKeepsItsRaisedShadowsWithoutTheRing) {
  Fixture f;
  headless::ButtonBase b = f.render(button_new("b").with_variant(V::Classic).disabled(true).child("Go"));
  ASSERT_TRUE(b.style.box_shadow);
  // The raised look has five shadows, and four once the colour's ring is left out.
  ASSERT_EQ(b.style.box_shadow->size(), 4u);
  for (const zazi::BoxShadow& s : *b.style.box_shadow) {
    EXPECT_TRUE(s.inset);
    // The default role is gray, so the ring left out would have been gray A9; none of the four may
    // have that colour.
    EXPECT_NE(s.color, f.gray().alpha(9));
  }
  EXPECT_FALSE(b.style.background);
  EXPECT_EQ(fill_of(b.disabled_style), f.gray().alpha(3));
  EXPECT_EQ(*b.disabled_style->text->color, f.gray().alpha(8));
  EXPECT_EQ(b.disabled_style->mouse_cursor, zazi::CursorStyle::OperationNotAllowed);
  EXPECT_EQ(*b.disabled_focus_style->outline_color, f.gray().alpha(8));
  // The enabled focus ring sets an offset of -1 px, while the disabled one leaves the offset
  // unset.
  EXPECT_FALSE(b.disabled_focus_style->outline_offset);
  // Nothing of the enabled states is built for a disabled button.
  EXPECT_FALSE(b.hover_style);
  // A press style left over here would let a disabled button react to the pointer's press.
  EXPECT_FALSE(b.active_style);
}

TEST(RadixButton, DisabledFillsAndRings) {
  Fixture f;
  const Hsla g3 = f.gray().alpha(3);
  struct Case {
    V variant;
    Hsla disabled_fill;
    std::optional<Hsla> ring;
  };
  for (const Case& c : {Case{V::Solid, g3, {}}, Case{V::Soft, g3, {}}, Case{V::Surface, g3, f.gray().alpha(6)},
                        Case{V::Outline, g3, f.gray().alpha(7)}, Case{V::Ghost, color::transparent_white(), {}},
                        Case{V::Text, color::transparent_white(), {}}}) {
    SCOPED_TRACE(static_cast<int>(c.variant));
    headless::ButtonBase b = f.render(button_new("b").with_variant(c.variant).disabled(true).child("Go"));
    EXPECT_EQ(fill_of(b.disabled_style), c.disabled_fill);
    if (c.ring) {
      ASSERT_TRUE(b.style.box_shadow);
      // The gray ring belongs to the resting style, not to disabled_style, which is where the fill
      // above is read. It is the only shadow of Surface and Outline, hence index 0.
      EXPECT_EQ(b.style.box_shadow->at(0).color, *c.ring);
    }
  }
}

TEST(RadixButton, TheClassicPressedLookIsAGradientUnderSevenShadows) {
  Fixture f;
  headless::ButtonBase b = f.render(button_new("b").with_variant(V::Classic).with_role(ColorRole::Accent).child("Go"));
  // std::get throws if the background is a plain colour, so this line also checks that the fill is
  // a gradient.
  const auto& g = std::get<zazi::LinearGradientFill>(*b.active_style->background);
  EXPECT_EQ(g.angle, 0.0f);
  EXPECT_EQ(g.color_stops[0].position, 0.0f);
  EXPECT_EQ(g.color_stops[0].color, color::adjust_alpha(f.accent().step(9), 0.3f));
  EXPECT_EQ(g.color_stops[1].position, 1.0f);
  EXPECT_EQ(g.color_stops[1].color, f.accent().step(9));
  ASSERT_EQ(b.active_style->box_shadow->size(), 7u);
  // The shadows are read by position, so reordering the list in button_active_style breaks these
  // checks. Entry 0 is the upper shade with offset 4 and spread -2, entry 3 the colour's ring,
  // entry 5 the white ring and entry 6 the white line at the lower edge.
  const auto& s = *b.active_style->box_shadow;
  EXPECT_EQ(s[0].offset.y, geometry::Pixels(4.0f));
  EXPECT_EQ(s[0].spread_radius, geometry::Pixels(-2.0f));
  EXPECT_EQ(s[3].color, f.accent().alpha(9));
  EXPECT_EQ(s[5].color, f.theme.colors.white(7));
  EXPECT_EQ(s[6].offset.y, geometry::Pixels(-2.0f));
}

TEST(RadixButton, ASelectedButtonHasNoPressedLookAndKeepsItsFillUnderThePointer) {
  Fixture f;
  headless::ButtonBase b = f.render(button_new("b").with_variant(V::Ghost).selected(true).child("Tab"));
  // button_render still builds hover and pressed styles for a selected button. Which of them apply
  // is settled in this call, so the checks read the resulting div and not the record: the selected
  // A9 fill appears at rest and under the pointer, and Ghost's hover A3 does not.
  zazi::Div div = headless::render_button_base(std::move(b));
  EXPECT_FALSE(div.interactivity.active_style);
  EXPECT_EQ(fill_of(div.interactivity.hover_style), f.gray().alpha(9));
  EXPECT_EQ(*div.interactivity.hover_style->text->color, f.gray().contrast());
  EXPECT_EQ(fill_of(div.interactivity.base_style), f.gray().alpha(9));
}

TEST(RadixButton, ColourRolesAndRadii) {
  Fixture f;
  const ThemeColors& k = f.theme.colors;
  struct Case {
    ColorRole role;
    RadixColor color;
    ColorSlot slot;
  };
  // A role that names a colour uses that colour. Accent follows the button's own colour when one
  // is given and the theme's accent, Indigo here, when it is not. Gray ignores the button's
  // colour: Ruby is set in the last case and the fill is still Slate.
  for (const Case& c : {Case{ColorRole::Ruby, RadixColor::Theme, ColorSlot::Ruby},
                        Case{ColorRole::Accent, RadixColor::Theme, ColorSlot::Indigo},
                        Case{ColorRole::Accent, RadixColor::Ruby, ColorSlot::Ruby},
                        Case{ColorRole::Gray, RadixColor::Ruby, ColorSlot::Slate}}) {
    headless::ButtonBase b = f.render(button_new("b").with_role(c.role).with_color(c.color).child("Go"));
    EXPECT_EQ(fill_of(b.style), k.slot(c.slot).alpha(9)) << int(c.role) << " " << int(c.color);
  }
  headless::ButtonBase full = f.render(button_new("b").with_radius({RadiusKind::Full, 0}).child("Go"));
  // Full is stored as the largest float, not worked out from the height, so it does not depend on
  // the button's size.
  EXPECT_EQ(px(full.style.corner_radii.top_left), std::numeric_limits<float>::max());
  headless::ButtonBase custom = f.render(button_new("b").with_radius({RadiusKind::Custom, 7.5f}).child("Go"));
  EXPECT_EQ(px(custom.style.corner_radii.bottom_left), 7.5f);
  Theme large = theme_with_radius(f.theme, RadiusKind::Large, 0);
  // The same button has 4 px corners in the default theme, so the Large setting makes them half as
  // large again.
  EXPECT_EQ(px(button_render(button_new("b").child("Go"), large).style.corner_radii.top_right), 6.0f);
}

TEST(RadixButton, TheCallersOwnBaseStyleWins) {
  Fixture f;
  Button b = button_new("b").child("Go");
  // Only the height is set by the caller; the padding checked below has to come from the theme
  // still.
  b.base.style.size.height = geometry::Length(geometry::Pixels(50));
  headless::ButtonBase out = f.render(std::move(b));
  EXPECT_EQ(px(out.style.size.height), 50);
  EXPECT_EQ(px(out.style.padding.left), 12);
}

// A 100 × 32 solid accent button at (10, 10) on white, and the colours its states paint.
struct ButtonWindow {
  bool selected = false;
  bool disabled = false;
  int clicks = 0;
  std::unique_ptr<zazi::test::HeadlessElementWindow> w;
  Theme theme = radix_default_theme();

  ButtonWindow(bool sel, bool dis) : selected(sel), disabled(dis) {
    // The window is made in the constructor's body because it takes the theme, which is declared
    // after w and is ready only by then. The closures hold this, so the object has to stay where
    // it was built while the window is in use.
    w = test::themed_window(
        [this](zazi::Window&, zazi::App&) {
          // The button is made anew each time the closure runs, since rendering consumes it; the
          // click count therefore lives in the struct and not in the button.
          Button b = button_new("Go").with_role(ColorRole::Accent).selected(selected).disabled(disabled).on_click(
              [this](const zazi::ClickEvent&, zazi::Window&, zazi::App&) { ++clicks; });
          b.base.style.size.width = geometry::Length(geometry::Pixels(100));
          return zazi::into_element(zazi::div()
                                        .style([](StyleRefinement& s) {
                                          // The outer div fills the 200 by 60 window, and its 10
                                          // px padding puts the button's corner at (10, 10).
                                          s.size.width = s.size.height = geometry::fraction_length(1.0f);
                                          s.background = zazi::Fill(color::white());
                                          set_padding_all(s);
                                        })
                                        .child(zazi::component(std::move(b))));
        },
        200, 60, theme);
  }
  static void set_padding_all(StyleRefinement& s) {
    const zazi::DefiniteLength ten(geometry::Pixels(10));
    s.padding = {ten, ten, ten, ten};
  }
  // The button covers x 10 to 110 and y 10 to 42. The point (15, 26) is halfway down and 5 px in
  // from the left, past the 4 px corners, so it shows the plain fill.
  zazi::test::Rgb at_button() { return w->rgb_at(15, 26); }
  const ThemeColorScale& accent() const { return theme_color_scale(theme.colors, ColorRole::Accent); }
};

TEST(RadixButtonWindow, RestHoverAndPressShowTheirFills) {
  ButtonWindow b(false, false);
  EXPECT_TRUE(zazi::test::near(b.at_button(), test::rgb_on_white(b.accent().alpha(9)))) << b.at_button();
  // The colours come in the order of a real click. Each step depends on the one before: the press
  // is made where the pointer already rests, and the release at the same point completes the
  // click.
  b.w->move(15, 26);
  EXPECT_TRUE(zazi::test::near(b.at_button(), test::rgb_on_white(b.accent().alpha(10)))) << b.at_button();
  b.w->press(15, 26);
  const Hsla pressed = color::adjust_saturation(color::adjust_lightness(b.accent().alpha(10), -0.08f), -0.1f);
  EXPECT_TRUE(zazi::test::near(b.at_button(), test::rgb_on_white(pressed))) << b.at_button();
  b.w->release(15, 26);
  EXPECT_EQ(b.clicks, 1);
  // The point (180, 50) lies right of and below the button, so the hover fill has to give way to
  // the resting A9.
  b.w->move(180, 50);
  EXPECT_TRUE(zazi::test::near(b.at_button(), test::rgb_on_white(b.accent().alpha(9)))) << b.at_button();
}

TEST(RadixButtonWindow, SelectedKeepsItsFillPressedAndHovered) {
  ButtonWindow b(true, false);
  // A11 is the selected fill of a Solid button. An unselected one would show A10 under the
  // pointer, so an unchanged colour proves that the hover and pressed looks are held back.
  const zazi::test::Rgb want = test::rgb_on_white(b.accent().alpha(11));
  EXPECT_TRUE(zazi::test::near(b.at_button(), want)) << b.at_button();
  b.w->move(15, 26);
  EXPECT_TRUE(zazi::test::near(b.at_button(), want)) << b.at_button();
  b.w->press(15, 26);
  EXPECT_TRUE(zazi::test::near(b.at_button(), want)) << b.at_button();
}

TEST(RadixButtonWindow, DisabledShowsGrayAndTakesNoClick) {
  ButtonWindow b(false, true);
  // The role is Accent, but the expected colour is gray: the disabled fill does not follow the
  // button's own scale.
  const zazi::test::Rgb want = test::rgb_on_white(theme_gray_scale(b.theme.colors).alpha(3));
  EXPECT_TRUE(zazi::test::near(b.at_button(), want)) << b.at_button();
  b.w->move(15, 26);
  b.w->press(15, 26);
  EXPECT_TRUE(zazi::test::near(b.at_button(), want)) << b.at_button();
  // The release is needed for the check below to mean something, because a press alone would not
  // have counted as a click on an enabled button either.
  b.w->release(15, 26);
  EXPECT_EQ(b.clicks, 0);
}

}  // namespace
}  // namespace radix_themes
