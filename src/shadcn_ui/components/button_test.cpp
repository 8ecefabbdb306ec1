// The shadcn button, select trigger, item and content: sizes on the compact and normal scales,
// colours by variant and state in both modes, the content's panel and separator.
#include "shadcn_ui/components/button.h"

#include <gmock/gmock.h>

#include <limits>

#include "radix_themes/test_support.h"
#include "zazi/elements/svg.h"

namespace shadcn_ui {
namespace {

using radix_themes::button_new;
using radix_themes::test::fill_of;
using radix_themes::test::px;
using zazi::StyleRefinement;
using V = ButtonVariant;

// Clearing the normal spacing flag makes the space scale the compact one, 0.875 times the base.
// Radii and font sizes come from other scales and do not change with it.
Theme installed() { return shadcn_theme_with_spacing(shadcn_theme_new(), false); }

// The compact numbers are the normal ones times 0.875: height 32 becomes 28, side padding 12
// becomes 10.5 and gap 8 becomes 7. The corner radius of 4 and the 16 px text are compared
// unscaled, so a spacing factor that leaked into either would fail here.
TEST(ShadcnButton, ADefaultButtonOnTheCompactAndTheNormalScale) {
  const Theme compact = installed();
  const ThemePolychromy& c = shadcn_theme_mode_color(compact);
  headless::ButtonBase b = shadcn_button_render(button_new("b").child("Go"), compact);
  EXPECT_FLOAT_EQ(px(b.style.size.height), 28);
  EXPECT_FLOAT_EQ(px(b.style.padding.left), 10.5f);
  EXPECT_FLOAT_EQ(px(b.style.gap.width), 7);
  EXPECT_EQ(px(b.style.corner_radii.top_left), 4);
  EXPECT_EQ(fill_of(b.style), c.primary());
  EXPECT_EQ(px(b.style.text->font_size), 16);
  EXPECT_EQ(*b.style.text->color, c.primary_text());
  headless::ButtonBase n = shadcn_button_render(button_new("b").child("Go"), shadcn_theme_new());
  EXPECT_EQ(px(n.style.size.height), 32);
  EXPECT_EQ(px(n.style.padding.right), 12);
  EXPECT_EQ(px(n.style.gap.height), 8);
  // Size 3 shares its 16 px text with the default size, so the type steps stop growing there.
  headless::ButtonBase big = shadcn_button_render(button_new("b").with_size(3).child("Go"), compact);
  EXPECT_EQ(px(big.style.text->font_size), 16);
  // The only child is an svg, which takes the icon-only path: the minimum width is 16 * 0.875 =
  // 14.
  headless::ButtonBase icon = shadcn_button_render(button_new("b").with_size(0).child(zazi::svg()), compact);
  EXPECT_FLOAT_EQ(px(icon.style.min_size.width), 14);
}

// With a Medium radius of 4, Small gives 4 * 0.5 = 2 and Large gives 4 * 2 = 8. Theme gives 4
// because the built-in theme's own choice is Medium.
TEST(ShadcnButton, RadiiUseTheirOwnFactors) {
  const Theme t = installed();
  struct Case {
    radix_themes::RadiusKind kind;
    float radius;
  };
  using radix_themes::RadiusKind;
  // Full is the largest float rather than a measured half height, so the expected value does not
  // depend on the button's size.
  for (const Case& c : {Case{RadiusKind::None, 0}, Case{RadiusKind::Small, 2}, Case{RadiusKind::Medium, 4},
                        Case{RadiusKind::Large, 8}, Case{RadiusKind::Theme, 4},
                        Case{RadiusKind::Full, std::numeric_limits<float>::max()}}) {
    EXPECT_EQ(shadcn_radius({c.kind, 0}, t), c.radius) << int(c.kind);
  }
  // Custom is the one kind whose own number is the result; the 0 passed with the kinds above does
  // not reach theirs.
  EXPECT_EQ(shadcn_radius({RadiusKind::Custom, 5.5f}, t), 5.5f);
}

TEST(ShadcnButton, StatesByVariantInBothModes) {
  for (bool dark : {false, true}) {
    Theme t = installed();
    // The mode has to be set before the colour set is fetched below, because that call returns a
    // reference to whichever set the flag selects at that moment.
    t.is_dark = dark;
    const ThemePolychromy& c = shadcn_theme_mode_color(t);
    // Ghost fills move away from the page: darker in light mode, lighter in dark mode.
    const float sign = dark ? 1.0f : -1.0f;
    // The lightness shifts first, then the alpha drops, so an opaque secondary ends at alpha 0.8.
    // Hover shifts by 0.1 and the pressed look by 0.2.
    const Hsla ghost_hover = color::adjust_alpha(color::adjust_lightness(c.secondary(), 0.1f * sign), -0.2f);
    const Hsla ghost_press = color::adjust_alpha(color::adjust_lightness(c.secondary(), 0.2f * sign), -0.2f);
    using O = std::optional<Hsla>;
    // An empty optional means that the state sets no fill of its own.
    struct Case {
      V variant;
      O rest, hover, pressed, disabled;
      Hsla text;
    };
    // Classic keeps its rest fill in every state, and the two link-coloured variants react only to
    // a press, with the same fill as Ghost.
    const Case cases[] = {
        {V::Classic, c.primary(), {}, {}, {}, c.primary_text()},
        {V::Solid, c.primary(), c.primary_hover(), c.primary_pressed(), color::adjust_alpha(c.primary(), -0.85f),
         c.primary_text()},
        {V::Surface, c.secondary(), c.secondary_hover(), c.secondary_pressed(), c.secondary(), c.secondary_text()},
        {V::Soft, c.secondary(), c.secondary_hover(), c.secondary_pressed(), c.secondary(), c.secondary_text()},
        {V::Outline, {}, c.secondary_hover(), c.secondary_pressed(), {}, c.secondary_text()},
        {V::Ghost, {}, ghost_hover, ghost_press, {}, c.secondary_text()},
        {V::Underline, {}, {}, ghost_press, {}, c.link()},
        {V::Text, {}, {}, ghost_press, {}, c.link()},
    };
    // A missing refinement and a refinement without a background both come back empty, so the
    // table does not tell them apart. A background that is not a plain colour makes std::get
    // throw, which fails the test.
    auto fill = [](const std::optional<StyleRefinement>& s) {
      return s && s->background ? O(std::get<Hsla>(*s->background)) : O();
    };
    for (const Case& k : cases) {
      SCOPED_TRACE(std::to_string(static_cast<int>(k.variant)) + (dark ? " dark" : " light"));
      headless::ButtonBase b = shadcn_button_render(button_new("b").with_variant(k.variant).child("Go"), t);
      EXPECT_EQ(fill(b.style), k.rest);
      EXPECT_EQ(fill(b.hover_style), k.hover);
      EXPECT_EQ(fill(b.active_style), k.pressed);
      EXPECT_EQ(fill(b.disabled_style), k.disabled);
      EXPECT_EQ(*b.style.text->color, k.text);
      EXPECT_EQ(b.style.text->underline.has_value(), radix_themes::is_text_variant(k.variant));
    }
    // An opaque secondary stays opaque disabled; the solid one fades to 0.15.
    EXPECT_FLOAT_EQ(color::adjust_alpha(c.secondary(), 0.5f).a, 1.0f);
    // A tolerance is used because 1 - 0.85 is not exact in float.
    EXPECT_NEAR(color::adjust_alpha(c.primary(), -0.85f).a, 0.15f, 1e-6);
  }
}

TEST(ShadcnSelect, TriggerContentSeparatorAndItems) {
  const Theme t = installed();
  const ThemePolychromy& c = shadcn_theme_mode_color(t);
  // Neither children nor a placeholder are given, the barest trigger that can be rendered.
  radix_themes::SelectTrigger empty{button_new("t"), std::nullopt};
  headless::ButtonBase trigger = shadcn_select_trigger_render(std::move(empty), t);
  // This must be an assertion that stops the test, since the lines below index both children.
  ASSERT_EQ(trigger.children.size(), 2u);
  EXPECT_FALSE(trigger.hover_style);
  EXPECT_FALSE(trigger.disabled_style);
  // The children are type-erased, so the cast also checks which kind of element was built; it
  // yields null for any other kind.
  auto* value = dynamic_cast<zazi::WindowElement<zazi::Div>*>(&trigger.children[0].object());
  ASSERT_TRUE(value);
  EXPECT_TRUE(value->element().children.empty());
  // The placeholder colour is set even though there is no placeholder text to draw.
  EXPECT_EQ(*value->element().interactivity.base_style.text->color, c.placeholder());
  auto* chevron = dynamic_cast<zazi::WindowElement<zazi::Svg>*>(&trigger.children[1].object());
  ASSERT_TRUE(chevron);
  EXPECT_EQ(chevron->element().path->view(), "lucide-icons/chevron-down.svg");
  // A lone svg does not turn a trigger into a square: it keeps the text button's side padding of
  // 12 * 0.875 = 10.5.
  radix_themes::SelectTrigger icon{button_new("t").child(zazi::svg()), std::nullopt};
  EXPECT_FLOAT_EQ(px(shadcn_select_trigger_render(std::move(icon), t).style.padding.left), 10.5f);

  struct Case {
    std::uint8_t size;
    float padding, radius;
  };
  // Padding follows the compact scale, 4 * 0.875 = 3.5 and 8 * 0.875 = 7, while the radii 6 and 8
  // are not scaled.
  for (const Case& k : {Case{0, 3.5f, 6}, Case{1, 3.5f, 8}, Case{2, 7, 8}}) {
    StyleRefinement s;
    shadcn_select_content_xstyle(s, k.size, t);
    EXPECT_FLOAT_EQ(px(s.padding.left), k.padding) << int(k.size);
    EXPECT_EQ(px(s.corner_radii.top_left), k.radius) << int(k.size);
  }
  StyleRefinement panel;
  shadcn_content_panel_style(panel, t);
  EXPECT_EQ(fill_of(panel), c.popup());
  ASSERT_EQ(panel.box_shadow->size(), 2u);
  EXPECT_FALSE(panel.box_shadow->at(0).inset);
  EXPECT_EQ(panel.box_shadow->at(1).spread_radius, geometry::Pixels(-2));
  EXPECT_EQ(*panel.border_color, c.border());
  StyleRefinement sep;
  shadcn_select_separator_xstyle(sep, t);
  EXPECT_EQ(px(sep.size.height), 1);
  // The negative margin cancels the 3.5 padding of the smaller contents, so the line reaches the
  // panel's edges.
  EXPECT_FLOAT_EQ(px(sep.margin.left), -3.5f);
  EXPECT_EQ(fill_of(sep), *panel.border_color);

  radix_themes::SelectItem item;
  item.selected_ix = 0;
  headless::SelectItem out = shadcn_select_item_prepare(std::move(item), t);
  EXPECT_FLOAT_EQ(px(out.style.size.height), 28);
  EXPECT_EQ(*out.style.text->color, c.secondary_text());
  // The highlight of an item hangs on its focused style, not on a hover style.
  EXPECT_EQ(fill_of(*out.styles.focused), c.secondary_hover());
}

}  // namespace
}  // namespace shadcn_ui
