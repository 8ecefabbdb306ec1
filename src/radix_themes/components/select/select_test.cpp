// The radix select and menu: the popup's panel, top section and separators by size and spacing, the
// trigger's value area and chevron, the items' rows, highlights and check-mark column, and a select
// opened in a window through its themed content.
#include "radix_themes/components/select/select.h"

#include <gmock/gmock.h>

#include "headless/components/popper/overlay_actions.h"
#include "headless/components/popper/popper_backdrop.h"
#include "headless/components/popper/popper_root.h"
#include "radix_themes/components/menu/menu.h"
#include "radix_themes/test_support.h"
#include "zazi/elements/component.h"
#include "zazi/elements/svg.h"

namespace radix_themes {
namespace {

using test::fill_of;
using test::px;
using zazi::StyleRefinement;

// Differs from the default theme in the spacing mode alone, so any number that changes between the
// two comes from spacing.
Theme compact_theme() {
  Theme t = radix_default_theme();
  t.spacing = SpacingMode::Compact;
  return t;
}

// Padding follows both the size and the theme's spacing mode, while the corner radius follows the
// size only.
TEST(RadixSelect, ContentPaddingAndRadiusBySizeAndSpacing) {
  const Theme normal = radix_default_theme();
  const Theme compact = compact_theme();
  struct Case {
    const Theme* theme;
    std::uint8_t size;
    float padding, radius;
  };
  // Size 0 pads by 4 px and sizes 1 and 2 share 8 px. Compact multiplies these by 0.825, giving
  // 3.3 and 6.6, and leaves the radii at 6 and 8.
  for (const Case& c : {Case{&normal, 0, 4, 6}, Case{&normal, 1, 8, 8}, Case{&normal, 2, 8, 8},
                        Case{&compact, 0, 3.3f, 6}, Case{&compact, 1, 6.6f, 8}}) {
    const PopupStyles s = select_popup_styles(c.size, *c.theme);
    EXPECT_FLOAT_EQ(px(s.content.padding.left), c.padding) << int(c.size);
    EXPECT_FLOAT_EQ(px(s.content.padding.bottom), c.padding) << int(c.size);
    EXPECT_FLOAT_EQ(px(s.content.corner_radii.top_right), c.radius) << int(c.size);
    EXPECT_EQ(fill_of(s.content), color::white());
    EXPECT_EQ(*s.content.box_shadow, theme_shadows(c.theme->colors).level(5));
  }
  // In the dark the panel is no longer white but step 2 of the gray scale.
  const Theme dark = test::theme_in(Appearance::Dark);
  EXPECT_EQ(fill_of(select_popup_styles(1, dark).content), theme_gray_scale(dark.colors).step(2));
}

// The top section's side margins of -8 cancel the panel's padding of 8 at size 1, so the section
// reaches both edges of the panel. A change to that padding has to be matched here.
TEST(RadixSelect, TopSectionAndSeparators) {
  const Theme theme = radix_default_theme();
  const PopupStyles one = select_popup_styles(1, theme);
  EXPECT_EQ(px(one.top_section.padding.bottom), 8);
  EXPECT_EQ(px(one.top_section.margin.bottom), 8);
  EXPECT_EQ(px(one.top_section.margin.left), -8);
  EXPECT_EQ(px(one.top_section.margin.right), -8);
  struct Case {
    std::uint8_t size;
    float select_left, select_right, menu_side;
  };
  // The select's left margin is the check-mark column plus the right margin: 16 + 8 = 24 at size 0
  // and 24 + 12 = 36 at sizes 1 and 2. The menu has equal sides, which widen only at size 2.
  for (const Case& c : {Case{0, 24, 8, 8}, Case{1, 36, 12, 8}, Case{2, 36, 12, 12}}) {
    const StyleRefinement select = select_popup_styles(c.size, theme).separator;
    const StyleRefinement menu = menu_popup_styles(c.size, theme).separator;
    for (const StyleRefinement* s : {&select, &menu}) {
      EXPECT_EQ(px(s->size.height), 1);
      EXPECT_EQ(px(s->margin.top), 8);
      EXPECT_EQ(px(s->margin.bottom), 8);
      EXPECT_EQ(fill_of(*s), theme_gray_scale(theme.colors).alpha(6));
    }
    EXPECT_EQ(px(select.margin.left), c.select_left) << int(c.size);
    EXPECT_EQ(px(select.margin.right), c.select_right) << int(c.size);
    EXPECT_EQ(px(menu.margin.left), c.menu_side) << int(c.size);
    EXPECT_EQ(px(menu.margin.right), c.menu_side) << int(c.size);
  }
}

// Counts the children of a type-erased div. Any other element gives 99, which matches none of the
// expected counts, so a wrong element type fails the comparison instead of dereferencing null.
std::size_t child_count(const zazi::AnyElement& e) {
  auto* d = dynamic_cast<zazi::WindowElement<zazi::Div>*>(&e.object());
  return d ? d->element().children.size() : 99;
}
bool is_svg(const zazi::AnyElement& e) { return dynamic_cast<zazi::WindowElement<zazi::Svg>*>(&e.object()) != nullptr; }

TEST(RadixSelect, TriggerShowsItsChildrenOrThePlaceholderThenTheChevron) {
  const Theme theme = radix_default_theme();
  auto trigger = [](bool children, bool placeholder) {
    SelectTrigger t{button_new("Model"), std::nullopt};
    if (children) t.button = std::move(t.button).child("GPT");
    if (placeholder) t.placeholder = xstd::SharedString("Choose");
    return t;
  };
  struct Case {
    bool children, placeholder;
    std::size_t in_value_area;
  };
  // Children win over a placeholder, so having both still gives one entry, not two. With neither,
  // the value area is empty but still present, which keeps the chevron at index 1.
  for (const Case& c : {Case{true, true, 1}, Case{false, true, 1}, Case{false, false, 0}}) {
    headless::ButtonBase b = select_trigger_render(trigger(c.children, c.placeholder), theme);
    // An assertion rather than an expectation, because the next lines index both children and must
    // not run on a shorter list.
    ASSERT_EQ(b.children.size(), 2u);
    EXPECT_EQ(child_count(b.children[0]), c.in_value_area);
    EXPECT_TRUE(is_svg(b.children[1]));
    EXPECT_FALSE(b.hover_style);
    EXPECT_FALSE(b.active_style);
    EXPECT_TRUE(b.focus_style);
    EXPECT_TRUE(b.disabled_style);
  }
  // An icon as its only child sizes it as text; its own Compact spacing is not read.
  SelectTrigger icon{button_new("i").child(zazi::svg()).with_spacing(SpacingMode::Compact), std::nullopt};
  headless::ButtonBase b = select_trigger_render(std::move(icon), theme);
  // Normal spacing gives 32 and 12; had the button's Compact mode been read, these would be scaled
  // by 0.825 to 26.4 and 9.9. The unset minimum width shows that a lone icon does not turn the
  // trigger into a square.
  EXPECT_EQ(px(b.style.size.height), 32);
  EXPECT_EQ(px(b.style.padding.left), 12);
  EXPECT_FALSE(b.style.min_size.width);
}

// The index is fixed at 0, so `selected` alone decides the state: 0 selects the item, while 3 or
// none leaves it unselected. The optional builder yields exactly one child, which makes anything
// added by the wrapper countable.
SelectItem item(std::optional<std::size_t> selected, bool with_content) {
  SelectItem i;
  i.ix = 0;
  i.selected_ix = selected;
  if (with_content) {
    i.content = std::make_shared<const std::function<zazi::Children(zazi::Window&, zazi::App&)>>(
        [](zazi::Window&, zazi::App&) {
          zazi::Children c;
          c.push_back(zazi::into_element(xstd::SharedString("GPT")));
          return c;
        });
  }
  return i;
}

TEST(RadixSelect, ItemsRowsAndHighlights) {
  const Theme theme = radix_default_theme();
  const Theme compact = compact_theme();
  const ThemeColorScale& g = theme_gray_scale(theme.colors);
  struct Case {
    std::uint8_t size;
    float height, right, font, line;
  };
  // The right padding is 16, 24 or 32 by size. The left one stays 0 because the check-mark column
  // already takes up that side.
  for (const Case& c : {Case{0, 24, 16, 12, 16}, Case{1, 32, 24, 14, 20}, Case{2, 40, 32, 16, 24}}) {
    SelectItem i = item({}, false);
    i.size_step = c.size;
    const headless::SelectItem out = select_item_prepare(std::move(i), theme);
    EXPECT_EQ(px(out.style.size.height), c.height) << int(c.size);
    EXPECT_EQ(px(out.style.padding.left), 0) << int(c.size);
    EXPECT_EQ(px(out.style.padding.right), c.right) << int(c.size);
    EXPECT_EQ(px(out.style.text->font_size), c.font) << int(c.size);
    EXPECT_EQ(px(out.style.text->line_height), c.line) << int(c.size);
    EXPECT_EQ(*out.style.text->color, g.alpha(12));
    EXPECT_EQ(*out.styles.disabled->text->color, g.alpha(8));
  }
  // The item's own Compact spacing is read.
  SelectItem tight = item({}, false);
  // The theme passed in is the normal one, so 32 * 0.825 = 26.4 can only come from the item's own
  // mode. The trigger above does the opposite and ignores its button's mode.
  tight.spacing = SpacingMode::Compact;
  EXPECT_FLOAT_EQ(px(select_item_prepare(std::move(tight), theme).style.size.height), 32 * 0.825f);
  (void)compact;
  // Highlight variant 1 is solid on the select, 0 on the menu.
  SelectItem solid = item({}, false);
  solid.variant = 1;
  // The item is passed by value, so `solid` survives each call and can be prepared again with
  // another variant.
  EXPECT_EQ(fill_of(*select_item_prepare(solid, theme).styles.focused), g.step(9));
  EXPECT_EQ(*select_item_prepare(solid, theme).styles.focused->text->color, g.contrast());
  solid.variant = 0;
  EXPECT_EQ(fill_of(*select_item_prepare(solid, theme).styles.focused), g.alpha(4));
  MenuItem m;
  m.variant = 1;
  EXPECT_EQ(fill_of(menu_item_prepare(m, theme).highlight_style), g.alpha(4));
  EXPECT_EQ(*menu_item_prepare(m, theme).highlight_style.text->color, g.alpha(11));
  m.variant = 0;
  // The role picks the scale of the solid highlight: ruby's step 9 here in place of gray's.
  m.color_role = static_cast<std::uint8_t>(ColorRole::Ruby);
  EXPECT_EQ(fill_of(menu_item_prepare(m, theme).highlight_style), theme.colors.slot(ColorSlot::Ruby).step(9));
  // A menu item keeps 12 px on the left, where a select item has 0.
  EXPECT_EQ(px(menu_item_prepare(m, theme).style.padding.left), 12);
}

TEST(RadixSelect, TheCheckColumnLeadsTheContentAndHoldsTheMarkOnlyWhenSelected) {
  // The window shows nothing; it exists because the content builder can only be called with a live
  // window and app.
  auto w = test::themed_window([](zazi::Window&, zazi::App&) { return zazi::into_element(zazi::Empty{}); }, 40, 40);
  const Theme theme = radix_default_theme();
  struct Case {
    std::optional<std::size_t> selected;
    bool content;
    std::size_t children;
    std::size_t in_column;
  };
  // With the item at index 0, a choice of 0 puts one mark in the column, while 3 or none leaves
  // the column empty but still in front, so the text does not shift. The last case has no builder,
  // and its two counts are never compared.
  for (const Case& c : {Case{0, true, 2, 1}, Case{3, true, 2, 0}, Case{{}, true, 2, 0}, Case{0, false, 0, 0}}) {
    headless::SelectItem out = select_item_prepare(item(c.selected, c.content), theme);
    // A missing builder has to stay missing; wrapping it anyway would give an item that shows only
    // a check mark.
    if (!c.content) {
      EXPECT_FALSE(out.content);
      continue;
    }
    zazi::Children built = *w->with_window([&](zazi::Window& window, zazi::App& app) { return (*out.content)(window, app); });
    ASSERT_EQ(built.size(), c.children);
    EXPECT_EQ(child_count(built[0]), c.in_column);
  }
}

// A select of three items opened through a popper root whose content is a kept themed content.
struct SelectWindow {
  // Empty until the first build, since creating the entity needs the app. It is the strong handle
  // that keeps the select alive between frames, and a test may reset it.
  std::optional<zazi::Entity<SelectContent<SelectItem>>> content;
  std::vector<std::string> events;
  // Declared last so that it is destroyed first: the window's closures use `content` and `events`
  // through `this`. For the same reason a SelectWindow must not be moved once constructed.
  std::unique_ptr<zazi::test::HeadlessElementWindow> w;

  SelectWindow() {
    w = test::themed_window(
        [this](zazi::Window&, zazi::App& app) {
          // The builder can run for many frames, but the state, the select and the subscription
          // are made once. Without the guard, each frame would replace the select and add another
          // subscription.
          if (!content) {
            auto state = headless::new_select_content_state<SelectItem>(app);
            for (int i = 0; i < 3; ++i) headless::select_content_push_item(*state->borrow_mut(), item({}, true));
            content = SelectContent<SelectItem>::create(app, headless::new_select_content<SelectItem>(app, state));
            // Subscribes to the themed entity, not the headless one inside it, so an event is
            // recorded only if the wrapper passes it on. Detaching keeps the subscription without
            // a handle to store.
            app.subscribe_to<headless::DismissCompletedEvent>(
                   *content, [this](auto, const headless::DismissCompletedEvent&, zazi::App&) {
                     events.push_back("completed");
                   })
                .detach();
          }
          return zazi::into_element(headless::popper_root<SelectContent<SelectItem>>("Root")
                                        .anchor(headless::trigger_popper_anchor())
                                        .trigger(zazi::div().style([](StyleRefinement& s) {
                                          zazi::test::box(s, 60, 20, color::black());
                                        }))
                                        .content([this](zazi::Window&, zazi::App&) { return content; }));
        },
        200, 200);
    w->app.t.update([](zazi::App& app) {
      zazi::bind_keys(app, headless::overlay_key_bindings());
      app.set_global(headless::PopperElements());  // what headless_init installs
    });
  }
  // Popup layers are counted as the children of the window's root: one while the select is open,
  // none once it is closed.
  std::size_t layers() {
    return w->app.t.update([&](zazi::App& app) { return app.read_entity(*w->root).children.size(); });
  }
};

TEST(RadixSelectWindow, EscapeClosesThroughTheThemedContentAndItOpensAgain) {
  SelectWindow s;
  // The second round shows that a dismissed select can be opened again with the same entity.
  // Events add up across rounds, hence one after the first and two after the second.
  for (int round = 0; round < 2; ++round) {
    // The point lies inside the 60 by 20 trigger; the pixel read below, at y 40, lies under it.
    s.w->press(10, 10);
    ASSERT_EQ(s.layers(), 1u) << round;
    // The panel's white shows under the trigger.
    EXPECT_TRUE(zazi::test::near(s.w->rgb_at(30, 40), {255, 255, 255})) << s.w->rgb_at(30, 40);
    s.w->key_down("escape");
    s.w->frame();
    EXPECT_EQ(s.layers(), 0u) << round;
    EXPECT_EQ(s.events.size(), static_cast<std::size_t>(round + 1));
  }
}

TEST(RadixSelectWindow, DroppingTheThemedContentReleasesTheHeadlessOne) {
  SelectWindow s;
  // Both handles are weak so that the test itself does not keep alive the entities whose release
  // it checks.
  zazi::WeakEntity<headless::SelectContent<SelectItem>> inner =
      s.w->app.t.update([&](zazi::App& app) { return app.read_entity(*s.content).content.downgrade(); });
  zazi::WeakEntity<SelectContent<SelectItem>> outer = s.content->downgrade();
  s.content.reset();
  // An empty update gives the app a cycle in which to release the dropped entities before the weak
  // handles are tried.
  s.w->app.t.update([](zazi::App&) {});
  EXPECT_FALSE(inner.upgrade());
  EXPECT_FALSE(outer.upgrade());
}

}  // namespace
}  // namespace radix_themes
