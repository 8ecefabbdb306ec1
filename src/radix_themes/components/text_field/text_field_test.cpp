// The themed text field and area: the six looks from the option bytes and the theme (geometry by
// size and spacing, variants in both appearances, colours, radii), the looks written on each
// render and followed by a theme change, and the events re-emitted from the themed entity.
#include "radix_themes/components/text_field/text_field.h"

#include <gmock/gmock.h>

#include <limits>

#include "headless/components/text_input/text_input_actions.h"
#include "radix_themes/components/xstyle.h"
#include "radix_themes/test_support.h"
#include "zazi/window/window_focus.h"

namespace radix_themes {
namespace {

using test::fill_of;
using test::px;
using zazi::StyleRefinement;
using ::testing::ElementsAre;

// Any kind that is neither Change nor Focus comes out as "Blur", so a further alternative in the
// event's variant would be logged under that name until it gets a branch here.
std::string event_text(const headless::TextInputEvent& e) {
  if (const auto* change = std::get_if<headless::TextInputEvent::Change>(&e.kind)) return "Change(" + change->text.str() + ")";
  if (std::holds_alternative<headless::TextInputEvent::Focus>(e.kind)) return "Focus";
  return "Blur";
}

// A themed field (or area) in a headless window over the default theme; its events are logged as
// "headless …" and "themed …".
template <class Themed>
class Fixture {
 public:
  // The draw closure makes the entities on its first run, because making them needs the live
  // window and app. `inner` doubles as the mark that this has happened: after a test resets
  // `themed`, it is still set, so the next frame draws the bare headless input instead of making a
  // second pair. The tests read `themed` right after construction and so rely on a first draw
  // inside themed_window. The closure holds `this`, so a fixture must stay where it was built.
  explicit Fixture(Theme theme = radix_default_theme()) {
    w = test::themed_window(
        [this](zazi::Window& window, zazi::App& app) {
          if (!inner) make(window, app);
          return zazi::into_element(zazi::div()
                                        .style([](StyleRefinement& s) { s.size.width = geometry::Length(geometry::Pixels(200)); })
                                        .child(themed ? zazi::AnyView::from(*themed).into_element()
                                                      : inner()));
        },
        240, 200, theme, [](zazi::App& app) { zazi::bind_keys(app, headless::text_input_key_bindings()); });
  }

  // Reads through `themed`, which must still hold an entity. A test that drops the themed entity
  // has to fetch the cell first; the cell it gets is the one the headless input works on.
  headless::TextInputStateCell cell() {
    return w->app.t.read(*themed, [](const Themed& t) { return t.state; });
  }
  // The looks computed from the state as it stands, under `theme`.
  TextInputStyles styles(const Theme& theme) {
    // The borrow is mutable because text_input_styles also writes the selection's highlight colour
    // into the state. The returned looks are not written back, so those in the state remain what
    // the last render put there.
    auto c = cell();
    return text_input_styles(*c->borrow_mut(), theme, std::is_same_v<Themed, TextArea>);
  }
  // Changes option bytes directly in the shared state, with no redraw. The changes last, so later
  // steps of a test start from whatever earlier ones left. The borrow is held while `f` runs, so
  // `f` should use the reference it is given and not borrow the cell again.
  template <class F>
  void set(F f) {
    auto c = cell();
    f(*c->borrow_mut());
  }
  void focus() {
    // The id is taken in a statement of its own, so the borrow of the state has ended before the
    // window changes focus and draws a frame.
    const zazi::FocusId id = cell()->borrow()->focus_handle.id();
    w->with_window([&](zazi::Window& window, zazi::App&) { zazi::window_focus(window, id); });
    w->frame();
  }
  void blur() {
    w->with_window([](zazi::Window& window, zazi::App&) { zazi::window_blur(window); });
    w->frame();
  }
  // Sends one char per call and draws a frame after each, so every char gives its own Change with
  // the whole text so far: "ab" logs Change(a), then Change(ab). The split is by byte, which
  // limits it to ASCII. The input handler is fetched anew each time, and the tests focus the input
  // first.
  void type(std::string_view text) {
    for (char c : text) {
      w->control().input_handler->replace_text_in_range(std::nullopt, std::string(1, c));
      w->frame();
    }
  }

  // Declared first and therefore destroyed last: the entity handles, the element closure and the
  // subscriptions below are released while the window and its app still exist.
  std::unique_ptr<zazi::test::HeadlessElementWindow> w;
  std::optional<zazi::Entity<Themed>> themed;
  std::function<zazi::AnyElement()> inner;  // drawn once the themed entity is dropped
  std::vector<std::string> log;
  std::vector<zazi::Subscription> subscriptions;

 private:
  // The order fixes the expected logs. The headless listener is subscribed before the themed
  // entity is made, and the themed listener comes last, so each event appears as a "headless" line
  // followed by its "themed" line.
  void make(zazi::Window& window, zazi::App& app) {
    if constexpr (std::is_same_v<Themed, TextArea>) {
      auto area = headless::new_text_area_entity(window, app);
      listen(area, "headless", app);
      // The closure owns a handle to the headless input, which keeps that input alive and drawable
      // after the themed entity is gone.
      inner = [area] { return zazi::into_element(area); };
      themed = radix_text_area_new(area, app);
    } else {
      auto field = headless::new_text_field_entity(window, app);
      listen(field, "headless", app);
      inner = [field] { return zazi::into_element(field); };
      themed = radix_text_field_new(field, app);
    }
    listen(*themed, "themed", app);
  }
  template <class E>
  void listen(const zazi::Entity<E>& e, std::string who, zazi::App& app) {
    // The subscription is stored so that it lasts as long as the fixture; its handler writes to
    // `log` through `this`.
    subscriptions.push_back(app.subscribe(e, [this, who](const headless::TextInputEvent& ev, zazi::App&) {
      log.push_back(who + " " + event_text(ev));
    }));
  }
};

Hsla with_alpha(Hsla c, float a) {
  c.a = a;
  return c;
}

// No option byte is touched, so this pins the state's own defaults. Size byte 2 takes space step 3
// for the sides (12 px) and step 6 for the height (32 px).
TEST(RadixTextField, TheDefaultsAreASurfaceFieldOfSizeTwo) {
  Fixture<TextField> f;
  const Theme theme = radix_default_theme();
  const ThemeColorScale& gray = theme_gray_scale(theme.colors);
  const ThemeColorScale& accent = theme_color_scale(theme.colors, ColorRole::Accent);
  const TextInputStyles s = f.styles(theme);
  // A fixed height is given as equal minimum and maximum heights, so both are checked.
  EXPECT_EQ(px(s.base.min_size.height), 32);
  EXPECT_EQ(px(s.base.max_size.height), 32);
  EXPECT_EQ(px(s.base.padding.left), 12);
  EXPECT_EQ(px(s.base.padding.right), 12);
  EXPECT_EQ(px(s.base.corner_radii.top_left), 4);
  EXPECT_EQ(px(s.base.corner_radii.bottom_right), 4);
  EXPECT_EQ(s.base.display, zazi::Display::Flex);
  EXPECT_EQ(s.base.align_items, zazi::AlignItems::Center);
  EXPECT_EQ(px(s.base.border_widths.top), 1);
  EXPECT_EQ(px(s.base.border_widths.left), 1);
  EXPECT_EQ(*s.base.border_color, gray.alpha(7));
  // White at alpha byte D9, which is 217/255 or about 0.85. Both sides go through the same
  // conversion, so exact equality holds.
  EXPECT_EQ(fill_of(s.base), color::rgba_to_hsla(color::rgba(0xFFFFFFD9)));
  EXPECT_FALSE(s.base.box_shadow);
  EXPECT_EQ(px(s.base.text->font_size), 16);
  EXPECT_EQ(px(s.base.text->line_height), 20);
  EXPECT_EQ(*s.base.text->color, gray.step(12));
  EXPECT_EQ(*s.placeholder.text->color, with_alpha(gray.step(12), 0.6f));
  // The highlight is not among the six returned looks, so it is read from the state. It uses the
  // accent scale although the outline of the same default field is gray.
  EXPECT_EQ(f.cell()->borrow()->selection->borrow()->color, accent.alpha(5));
  EXPECT_EQ(px(s.focus.outline_width), 2);
  EXPECT_EQ(*s.focus.outline_color, gray.alpha(8));
  EXPECT_EQ(px(s.focus.outline_offset), -1);
  EXPECT_EQ(fill_of(s.disabled), gray.alpha(3));
  EXPECT_EQ(*s.disabled.text->color, gray.alpha(6));
  EXPECT_EQ(px(s.disabled_focus.outline_width), 2);
  EXPECT_EQ(*s.disabled_focus.outline_color, gray.alpha(8));
  // Only the focus look moves its outline inwards by 1 px; the disabled one leaves the offset
  // unset.
  EXPECT_FALSE(s.disabled_focus.outline_offset);
  EXPECT_EQ(fill_of(s.transform), gray.alpha(3));
  EXPECT_EQ(*s.transform.text->color, gray.alpha(9));
}

TEST(RadixTextField, SizesUnderNormalAndCompactSpacing) {
  struct Case {
    std::uint8_t size;
    float side, height, font, line;
  };
  Fixture<TextField> f;
  Theme compact = radix_default_theme();
  compact.spacing = SpacingMode::Compact;
  // Compact spacing multiplies padding and height by 0.825 but leaves the type alone. Size 1 goes
  // from 8 and 24 px to 6.6 and 19.8 px, with its font still at 14 px. The products are rounded
  // floats, hence the tolerant comparison.
  for (const Case& c : {Case{0, 8, 16, 12, 16}, Case{1, 8, 24, 14, 16}, Case{2, 12, 32, 16, 20}, Case{3, 12, 40, 18, 20}}) {
    f.set([&](headless::TextInputState& s) { s.size = c.size; });
    const TextInputStyles normal = f.styles(radix_default_theme());
    EXPECT_EQ(px(normal.base.padding.left), c.side) << int(c.size);
    EXPECT_EQ(px(normal.base.min_size.height), c.height) << int(c.size);
    EXPECT_EQ(px(normal.base.text->font_size), c.font) << int(c.size);
    EXPECT_EQ(px(normal.base.text->line_height), c.line) << int(c.size);
    const TextInputStyles small = f.styles(compact);
    EXPECT_FLOAT_EQ(px(small.base.padding.left), c.side * 0.825f) << int(c.size);
    EXPECT_FLOAT_EQ(px(small.base.max_size.height), c.height * 0.825f) << int(c.size);
    EXPECT_EQ(px(small.base.text->font_size), c.font) << "type sizes stay";
  }
  // The same rule with its results written out for size 2: 32 × 0.825 = 26.4 and 12 × 0.825 = 9.9.
  f.set([](headless::TextInputState& s) { s.size = 2; });
  EXPECT_FLOAT_EQ(px(f.styles(compact).base.min_size.height), 26.4f);
  EXPECT_FLOAT_EQ(px(f.styles(compact).base.padding.right), 9.9f);
}

TEST(RadixTextField, VariantsColoursAndRoles) {
  Fixture<TextField> f;
  const Theme light = radix_default_theme();
  const Theme dark = test::theme_in(Appearance::Dark);
  const ThemeColorScale& accent = theme_color_scale(light.colors, ColorRole::Accent);
  const ThemeColorScale& ruby = light.colors.slot(ColorSlot::Ruby);
  const ThemeColorScale& gray = theme_gray_scale(light.colors);

  f.set([](headless::TextInputState& s) { s.color_role = static_cast<std::uint8_t>(ColorRole::Accent); });
  EXPECT_EQ(*f.styles(light).focus.outline_color, accent.alpha(8));
  // The role is still Accent from the step before, so this shows an explicit colour replacing the
  // theme's accent scale.
  f.set([](headless::TextInputState& s) { s.color = static_cast<std::uint8_t>(RadixColor::Ruby); });
  EXPECT_EQ(*f.styles(light).focus.outline_color, ruby.alpha(8));
  f.set([](headless::TextInputState& s) { s.color_role = static_cast<std::uint8_t>(ColorRole::Gray); });
  EXPECT_EQ(*f.styles(light).focus.outline_color, gray.alpha(8)) << "the gray role keeps gray";

  // Clearing the colour leaves the role at Gray. The soft look is nevertheless expected in accent,
  // for its fill as well as its text, so the gray role does not reach it.
  f.set([](headless::TextInputState& s) {
    s.color.reset();
    s.variant = static_cast<std::uint8_t>(TextFieldVariant::Soft);
  });
  TextInputStyles soft = f.styles(light);
  EXPECT_EQ(fill_of(soft.base), accent.alpha(3));
  EXPECT_FALSE(soft.base.border_color);
  EXPECT_EQ(*soft.base.text->color, accent.step(12));
  EXPECT_EQ(*soft.placeholder.text->color, with_alpha(accent.step(12), 0.6f));

  // The dark theme is used here, so the fill and the shadow must come from the dark set. The text
  // returns to gray step 12, unlike the soft variant's accent.
  f.set([](headless::TextInputState& s) { s.variant = static_cast<std::uint8_t>(TextFieldVariant::Classic); });
  TextInputStyles classic = f.styles(dark);
  EXPECT_EQ(fill_of(classic.base), color::rgba_to_hsla(color::rgba(0x00000040)));
  ASSERT_TRUE(classic.base.box_shadow);
  EXPECT_EQ(*classic.base.box_shadow, theme_shadows(dark.colors).level(1));
  EXPECT_EQ(*classic.base.text->color, theme_gray_scale(dark.colors).step(12));

  f.set([](headless::TextInputState& s) { s.variant = static_cast<std::uint8_t>(TextFieldVariant::None); });
  TextInputStyles none = f.styles(light);
  EXPECT_FALSE(none.base.background);
  EXPECT_FALSE(none.base.border_color);
  EXPECT_FALSE(none.base.box_shadow);
}

TEST(RadixTextField, Radii) {
  Fixture<TextField> f;
  struct Case {
    RadiusKind kind;
    float custom;
    float expected;
  };
  // Each fixed choice brings its own step 2: 3 px for Small and 6 px for Large, against 4 px in
  // the untouched default. Full is the largest float, and Custom takes radius_px as it stands.
  for (const Case& c : {Case{RadiusKind::None, 0, 0}, Case{RadiusKind::Small, 0, 3}, Case{RadiusKind::Large, 0, 6},
                        Case{RadiusKind::Full, 0, std::numeric_limits<float>::max()}, Case{RadiusKind::Custom, 7, 7}}) {
    f.set([&](headless::TextInputState& s) {
      s.radius_kind = static_cast<std::uint32_t>(c.kind);
      s.radius_px = c.custom;
    });
    EXPECT_EQ(px(f.styles(radix_default_theme()).base.corner_radii.top_right), c.expected)
        << static_cast<int>(c.kind);
  }
  // radius_px still holds 7 from the last case, so a result of 10 proves that the Theme choice
  // reads the theme's radius and ignores the input's own number.
  f.set([](headless::TextInputState& s) { s.radius_kind = static_cast<std::uint32_t>(RadiusKind::Theme); });
  EXPECT_EQ(px(f.styles(theme_with_radius(radix_default_theme(), RadiusKind::Custom, 10)).base.corner_radii.bottom_left), 10);
}

TEST(RadixTextArea, PaddingsBySizeLessTheBorderAndNoFixedHeight) {
  Fixture<TextArea> f;
  struct Case {
    std::uint8_t size;
    float side, end;
  };
  // The numbers already have the border taken off: at size 2 the sides are 8 − 1 = 7 and the ends
  // 6 − 1 = 5. Sizes 0 and 1 share one set of paddings.
  for (const Case& c : {Case{0, 5, 3}, Case{1, 5, 3}, Case{2, 7, 5}, Case{3, 11, 7}}) {
    f.set([&](headless::TextInputState& s) { s.size = c.size; });
    const TextInputStyles s = f.styles(radix_default_theme());
    EXPECT_EQ(px(s.base.padding.left), c.side) << int(c.size);
    EXPECT_EQ(px(s.base.padding.top), c.end) << int(c.size);
    EXPECT_EQ(px(s.base.padding.bottom), c.end) << int(c.size);
    EXPECT_FALSE(s.base.min_size.height);
    EXPECT_FALSE(s.base.max_size.height);
    EXPECT_EQ(px(s.base.corner_radii.top_left), 4);
  }
}

TEST(RadixTextField, EachRenderWritesTheLooksAndAThemeChangeShowsOnTheNextFrame) {
  Fixture<TextField> f;
  // This cell is kept for the whole test. What is checked is what rendering stored in it, not
  // looks worked out by the fixture's styles().
  const headless::TextInputStateCell cell = f.cell();
  EXPECT_TRUE(cell->borrow()->focus_style);
  EXPECT_TRUE(cell->borrow()->placeholder_style);
  EXPECT_TRUE(cell->borrow()->masked_style);
  EXPECT_EQ(px(cell->borrow()->style.min_size.height), 32);
  // The theme's type reaches the laid-out text: a 20 px line at size 2, 16 px at size 0.
  EXPECT_EQ(cell->borrow()->line_height.value, 20.0f);
  EXPECT_EQ(cell->borrow()->bounds.size.height.value, 20.0f);
  // Setting the byte and the theme alters no look by itself. The refresh and the frame that follow
  // make the themed field render again, which is when 16 × 0.825 = 13.2 px lands in the state.
  f.set([](headless::TextInputState& s) { s.size = 0; });
  f.w->app.t.update([](zazi::App& app) { app.global_mut<Theme>().spacing = SpacingMode::Compact; });
  f.w->with_window([](zazi::Window& window, zazi::App&) { window.refresh(); });
  f.w->frame();
  EXPECT_EQ(cell->borrow()->line_height.value, 16.0f);
  EXPECT_FLOAT_EQ(px(cell->borrow()->style.min_size.height), 16.0f * 0.825f);
  f.w->app.t.update([](zazi::App& app) { theme_set_appearance(app.global_mut<Theme>(), Appearance::Dark); });
  f.w->with_window([](zazi::Window& window, zazi::App&) { window.refresh(); });
  f.w->frame();
  EXPECT_EQ(fill_of(cell->borrow()->style), color::rgba_to_hsla(color::rgba(0x00000040)));
}

TEST(RadixTextField, ATextInputEventIsEmittedAgainOnceFromTheThemedField) {
  Fixture<TextField> f;
  f.focus();
  f.type("ab");
  f.blur();
  // The exact list checks the order and also that nothing is forwarded twice.
  EXPECT_THAT(f.log, ElementsAre("headless Focus", "themed Focus", "headless Change(a)", "themed Change(a)",
                                 "headless Change(ab)", "themed Change(ab)", "headless Blur", "themed Blur"));
}

TEST(RadixTextArea, ATextInputEventIsEmittedAgainOnceFromTheThemedArea) {
  Fixture<TextArea> f;
  f.focus();
  f.type("x");
  f.blur();
  EXPECT_THAT(f.log, ElementsAre("headless Focus", "themed Focus", "headless Change(x)", "themed Change(x)",
                                 "headless Blur", "themed Blur"));
}

TEST(RadixTextField, DroppingTheThemedFieldEndsTheForwarding) {
  Fixture<TextField> f;
  f.focus();
  // Fetched before the reset, since cell() needs the themed entity.
  const headless::TextInputStateCell cell = f.cell();
  // The window keeps drawing the headless field; the themed one goes.
  f.themed.reset();
  // This frame switches the window to the bare headless field before any typing. The field keeps
  // its focus, so "z" still arrives, but no "themed" line may follow it.
  f.w->frame();
  f.type("z");
  EXPECT_EQ(cell->borrow()->text.str(), "z");
  EXPECT_THAT(f.log, ElementsAre("headless Focus", "themed Focus", "headless Change(z)"));
}

}  // namespace
}  // namespace radix_themes
