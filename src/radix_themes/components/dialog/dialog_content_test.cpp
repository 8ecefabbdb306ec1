// The radix dialog, drawer and toast: their panel styles and text styles, and on a window the
// dismissal through the themed entity (Escape or the close button, the exit, one completion, and
// again after reopening), a drawer following a resize, and the headless entity released with the
// themed one.
#include "radix_themes/components/dialog/dialog_content.h"

#include <gmock/gmock.h>

#include "headless/components/popper/overlay_actions.h"
#include "headless/components/popper/popper_backdrop.h"
#include "headless/components/popper/popper_root.h"
#include "headless/components/toaster/toaster.h"
#include "radix_themes/components/xtoaster/toast.h"
#include "radix_themes/test_support.h"

namespace radix_themes {
namespace {

using namespace std::chrono_literals;
using test::fill_of;
using test::px;
using test::rem;
using zazi::StyleRefinement;

// Padding climbs with each size while the radius steps once, between sizes 1 and 2. The white fill
// is the panel colour of the default theme.
TEST(RadixDialog, PaddingAndRadiiBySizeOnThePanelAtShadowLevelTwo) {
  const Theme theme = radix_default_theme();
  struct Case {
    std::uint8_t size;
    float padding, radius;
  };
  for (const Case& c : {Case{0, 12, 8}, Case{1, 16, 8}, Case{2, 24, 12}, Case{3, 32, 12}}) {
    StyleRefinement s;
    dialog_content_xstyle(s, c.size, theme);
    // The size is streamed as an int because a uint8_t would print as a character.
    EXPECT_EQ(px(s.padding.left), c.padding) << int(c.size);
    EXPECT_EQ(px(s.padding.top), c.padding) << int(c.size);
    EXPECT_EQ(px(s.corner_radii.bottom_left), c.radius) << int(c.size);
    EXPECT_EQ(fill_of(s), color::white());
    EXPECT_EQ(*s.box_shadow, theme_shadows(theme.colors).level(2));
  }
}

// The two axes use different units: the extent across the edge is in rems and the length along it
// is the viewport's in pixels. A right drawer takes the 600 px height and is 20 rem wide; a bottom
// one takes the 800 px width and is 48.75 rem high. The unequal viewport sides would expose
// swapped axes.
TEST(RadixDrawer, ExtentByPlacementAndSizeOnThePanelAtShadowLevelFive) {
  const Theme theme = radix_default_theme();
  const geometry::Size<geometry::Pixels> viewport{geometry::Pixels(800), geometry::Pixels(600)};
  const StyleRefinement right = drawer_content_xstyle(headless::DrawerPlacement::Right, 0, viewport, theme);
  EXPECT_EQ(px(right.padding.left), 4);
  EXPECT_EQ(px(right.size.height), 600);
  EXPECT_EQ(rem(right.size.width), 20);
  const StyleRefinement bottom = drawer_content_xstyle(headless::DrawerPlacement::Bottom, 4, viewport, theme);
  EXPECT_EQ(px(bottom.padding.left), 8);
  EXPECT_EQ(px(bottom.size.width), 800);
  EXPECT_EQ(rem(bottom.size.height), 48.75f);
  EXPECT_EQ(*bottom.box_shadow, theme_shadows(theme.colors).level(5));
}

TEST(RadixDialog, TextStyles) {
  zazi::TestApp t;
  // The text styles read the theme from the app's globals, so it must be installed before any of
  // them is called.
  t.update([](zazi::App& app) { app.set_global(radix_default_theme()); });
  const Hsla gray12 = theme_gray_scale(radix_default_theme().colors).step(12);
  t.update([&](zazi::App& app) {
    const StyleRefinement title = radix_xstyle_dialog_title(app);
    EXPECT_EQ(px(title.margin.bottom), 12);
    EXPECT_EQ(px(title.text->font_size), 20);
    EXPECT_EQ(px(title.text->line_height), 28);
    EXPECT_EQ(title.text->font_weight->value, 700);
    EXPECT_EQ(*title.text->color, gray12);
    const StyleRefinement p = radix_xstyle_dialog_p(app);
    EXPECT_EQ(px(p.margin.bottom), 16);
    EXPECT_EQ(px(p.text->font_size), 14);
    // Unset, so a paragraph inherits its weight from around it.
    EXPECT_FALSE(p.text->font_weight);
    const StyleRefinement drawer_title = radix_xstyle_drawer_title(app);
    EXPECT_EQ(drawer_title.justify_content, zazi::AlignContent::SpaceBetween);
    EXPECT_EQ(drawer_title.text->font_weight->value, 700);
    const StyleRefinement drawer_p = radix_xstyle_drawer_p(app);
    StyleRefinement only_margin;
    only_margin.margin.bottom = geometry::Length(geometry::Pixels(16));
    // Comparing the whole refinement proves that no font, colour or other field was set besides
    // the margin.
    EXPECT_EQ(drawer_p, only_margin);
    const StyleRefinement label = radix_xstyle_form_label(app);
    EXPECT_EQ(px(label.padding.bottom), 8);
    EXPECT_FALSE(label.margin.bottom);
    EXPECT_EQ(label.text->font_weight->value, 500);
    EXPECT_EQ(px(label.text->line_height), 24);
  });
}

// Full radius and Compact spacing are the settings most likely to leak into the box. The results
// stay at 20 rem wide, 0.5 by 1 rem padding and 8 px corners, so the toast takes its measures from
// neither.
TEST(RadixToast, TheSameBoxWhateverTheRadiusAndSpacing) {
  Theme theme = theme_with_radius(radix_default_theme(), RadiusKind::Full, 0);
  theme.spacing = SpacingMode::Compact;
  StyleRefinement s;
  toast_box_style(s, theme);
  toast_surface_style(s, theme);
  EXPECT_EQ(rem(s.size.width), 20);
  EXPECT_EQ(rem(s.padding.top), 0.5f);
  EXPECT_EQ(rem(s.padding.left), 1);
  EXPECT_EQ(px(s.corner_radii.top_left), 8);
  EXPECT_EQ(px(s.border_widths.bottom), 1);
  // The border has a width but no colour of its own from these two styles.
  EXPECT_FALSE(s.border_color);
  EXPECT_EQ(*s.box_shadow, theme_shadows(theme.colors).level(3));
  const Theme dark = test::theme_in(Appearance::Dark);
  StyleRefinement d;
  toast_surface_style(d, dark);
  EXPECT_EQ(fill_of(d), theme_gray_scale(dark.colors).step(2));
  EXPECT_EQ(*d.box_shadow, theme_shadows(dark.colors).level(3));
}

// A window with a popper root whose content is one kept themed dialog or drawer.
template <class Themed>
struct OverlayWindow {
  // Empty until the first render, since an entity can only be made inside the app. Later renders
  // and reopenings reuse this same entity.
  std::optional<zazi::Entity<Themed>> content;
  std::vector<std::string> events;
  // Declared last so that it is destroyed first: its callbacks capture this and use the two
  // members above. For the same reason an OverlayWindow must stay where it was built.
  std::unique_ptr<zazi::test::HeadlessElementWindow> w;

  explicit OverlayWindow(float width = 300, float height = 200) {
    w = test::themed_window(
        [this](zazi::Window&, zazi::App& app) {
          // Runs at any render that finds no content, so resetting the member makes the next
          // render create a new entity.
          if (!content) make(app);
          auto root = headless::popper_root<Themed>("Root")
                          .anchor(std::is_same_v<Themed, DrawerContent> ? headless::drawer_popper_anchor()
                                                                        : headless::center_popper_anchor())
                          .trigger(zazi::div().style([](StyleRefinement& s) { zazi::test::box(s, 40, 20, color::black()); }))
                          .content([this](zazi::Window&, zazi::App&) { return content; });
          return zazi::into_element(std::move(root));
        },
        width, height);
    // Escape reaches the overlay through these bindings, so they must be in place before a test
    // presses the key.
    w->app.t.update([](zazi::App& app) {
      zazi::bind_keys(app, headless::overlay_key_bindings());
      app.set_global(headless::PopperElements());  // what headless_init installs
    });
  }
  void make(zazi::App& app) {
    if constexpr (std::is_same_v<Themed, DrawerContent>) {
      content = DrawerContent::create(app, headless::new_drawer_content(app));
    } else {
      content = DialogContent::create(app, headless::new_dialog_content(app));
    }
    // The subscription is on the themed entity, not the headless one, so an event is recorded only
    // if the relay carried the completion back out. Detaching keeps it alive without a handle to
    // store.
    app.subscribe_to<headless::DismissCompletedEvent>(*content, [this](auto, const headless::DismissCompletedEvent&,
                                                                       zazi::App&) { events.push_back("completed"); })
        .detach();
  }
  // Counts the root's children: 1 while the overlay is open or still leaving, 0 once it is gone.
  std::size_t layers() {
    return w->app.t.update([&](zazi::App& app) { return app.read_entity(*w->root).children.size(); });
  }
  // Moving the clock draws nothing by itself; the frame lets the animations see the new time.
  void settle(std::chrono::milliseconds d) {
    w->app.t.advance_clock(d);
    w->frame();
  }
  // Returns a copy, so the borrow ends inside the update and the caller can go on drawing frames.
  headless::DrawerContentState drawer_state() {
    return w->app.t.update([&](zazi::App& app) { return *app.read_entity(*content).state->borrow(); });
  }
};

// Runs open, Escape and exit twice on one kept entity. The second round depends on
// popper_set_anchor clearing closing and completion_sent at opening; without that the entity would
// come back still in its finished exit. The event count goes from 0 to 1 in the first round and
// from 1 to 2 in the second, so a doubled or lost completion fails.
template <class Themed>
void escape_closes_twice() {
  OverlayWindow<Themed> o;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // The point lies inside the 40 by 20 px trigger, and the wait after it lets the entrance
    // finish.
    o.w->press(10, 10);
    o.settle(200ms);
    ASSERT_EQ(o.layers(), 1u);
    o.w->key_down("escape");
    // Halfway through the exit: the layer must still be there and no completion may have been sent
    // for this round.
    o.settle(100ms);
    EXPECT_EQ(o.layers(), 1u);  // still leaving
    EXPECT_TRUE(o.events.size() == static_cast<std::size_t>(round));
    o.settle(100ms);
    // One more frame after the one that ends the exit, so that the root's removal of the layer is
    // counted.
    o.w->frame();
    EXPECT_EQ(o.layers(), 0u);
    EXPECT_EQ(o.events.size(), static_cast<std::size_t>(round + 1));
  }
}

TEST(RadixOverlayWindow, ADialogClosesOnEscapeAfterItsExitAndAgainAfterReopening) { escape_closes_twice<DialogContent>(); }
TEST(RadixOverlayWindow, ADrawerClosesOnEscapeAfterItsExitAndAgainAfterReopening) { escape_closes_twice<DrawerContent>(); }

TEST(RadixOverlayWindow, TheDialogKeepsSpaceFourFromTheWindowEdges) {
  OverlayWindow<DialogContent> o;
  o.w->press(10, 10);
  o.settle(200ms);
  // The themed render writes center_px into the content's state, but this reads it from the anchor
  // cell handed over at opening. The check therefore also covers the headless content passing the
  // value on.
  const auto center = o.w->app.t.update([&](zazi::App& app) {
    return app.read_entity(*o.content).state->borrow()->anchor->borrow()->center_px;
  });
  ASSERT_TRUE(center);
  EXPECT_EQ(*center, geometry::Pixels(16));
}

// The drawer stays open across the resize, and one frame with no clock movement must be enough:
// its height goes from 200 to 320 because each render reads the window's size again.
TEST(RadixOverlayWindow, ADrawerFollowsTheWindowsSize) {
  OverlayWindow<DrawerContent> o(300, 200);
  o.w->press(10, 10);
  o.settle(200ms);
  EXPECT_EQ(o.drawer_state().content_size.height, geometry::Pixels(200));
  EXPECT_EQ(px(o.drawer_state().style.size.height), 200);
  o.w->control().simulate_resize({geometry::Pixels(400), geometry::Pixels(320)});
  o.w->frame();
  EXPECT_EQ(px(o.drawer_state().style.size.height), 320);
}

// The dialog is never opened here, so the member is the handle under test. Both handles taken are
// weak and keep nothing alive; a relay holding either side strongly would leave an upgrade
// succeeding.
TEST(RadixOverlayWindow, DroppingAThemedOverlayReleasesItsHeadlessEntity) {
  OverlayWindow<DialogContent> o;
  auto inner = o.w->app.t.update([&](zazi::App& app) { return app.read_entity(*o.content).content.downgrade(); });
  auto outer = o.content->downgrade();
  o.content.reset();
  // An empty update gives the app a turn in which to release dropped entities. No frame is drawn,
  // as the window's builder would then make a new dialog.
  o.w->app.t.update([](zazi::App&) {});
  EXPECT_FALSE(inner.upgrade());
  EXPECT_FALSE(outer.upgrade());
}

// A toaster of themed toasts.
struct ToastWindow {
  std::optional<zazi::Entity<headless::Toaster<Toast>>> toaster;
  std::vector<std::string> events;
  // Last for the same reason as in OverlayWindow: its builder captures this and uses the toaster.
  std::unique_ptr<zazi::test::HeadlessElementWindow> w;

  ToastWindow() {
    w = test::themed_window(
        [this](zazi::Window&, zazi::App& app) {
          if (!toaster) toaster = headless::new_toaster<Toast>(app, headless::ToasterPlacement::TopRight);
          return zazi::AnyView::from(*toaster).into_element();
        },
        400, 200);
  }
  // The completion is subscribed to before the toast joins the toaster, so none can be missed. The
  // returned handle keeps the toast alive after the toaster has dropped it, which the second
  // dismissal below relies on.
  zazi::Entity<Toast> add(const char* text) {
    return w->app.t.update([&](zazi::App& app) {
      zazi::Entity<Toast> toast = Toast::create(app, headless::new_toast(app), xstd::SharedString(std::string_view(text)),
                                                zazi::svg().svg_path(xstd::SharedString("radix-icons/cross-2.svg")));
      app.subscribe_to<headless::DismissCompletedEvent>(
             toast, [this](auto, const headless::DismissCompletedEvent&, zazi::App&) { events.push_back("completed"); })
          .detach();
      app.update_entity(*toaster, [&](headless::Toaster<Toast>& t, zazi::Context<headless::Toaster<Toast>>& cx) {
        headless::toaster_add_toast(t, cx, toast);
      });
      return toast;
    });
  }
  // A toast that is still leaving counts too; it goes from the list when its exit completes.
  std::size_t shown() {
    return w->app.t.update([&](zazi::App& app) { return app.read_entity(*toaster).toast_entities.size(); });
  }
  void settle(std::chrono::milliseconds d) {
    w->app.t.advance_clock(d);
    w->frame();
  }
};

TEST(RadixToastWindow, DismissingTheThemedToastRunsTheExitThenCompletesOnce) {
  ToastWindow t;
  zazi::Entity<Toast> toast = t.add("Saved");
  t.w->frame();
  t.settle(200ms);
  // As the toaster's timer does it: the request, and a redraw of the toast.
  t.w->app.t.update([&](zazi::App& app) {
    // Sent to the themed entity, so the relay has to pass it inward before any exit can start.
    app.emit<headless::DismissEvent>(toast.entity_id(), {});
    app.notify(toast.entity_id());
  });
  t.w->frame();
  // The request alone removes nothing: the toast stays listed while its exit runs.
  EXPECT_EQ(t.shown(), 1u);
  t.settle(200ms);
  t.w->frame();
  EXPECT_EQ(t.shown(), 0u);
  EXPECT_EQ(t.events, (std::vector<std::string>{"completed"}));
  // The relays outlive one use: a second dismissal reaches the headless toast again.
  bool again = false;
  // The headless entity is fetched so that the listener sits on the far side of the relay.
  auto inner = t.w->app.t.update([&](zazi::App& app) { return app.read_entity(toast).content; });
  // An update of its own, so the subscription is in place before the next one emits.
  t.w->app.t.update([&](zazi::App& app) {
    app.subscribe_to<headless::DismissEvent>(inner, [&](auto, const headless::DismissEvent&, zazi::App&) { again = true; })
        .detach();
  });
  t.w->app.t.update([&](zazi::App& app) { app.emit<headless::DismissEvent>(toast.entity_id(), {}); });
  EXPECT_TRUE(again);
}

// The themed toast puts its message and close button into the shared state at each render, and the
// headless toast moves them out as it draws. If they were left there, messages would pile up frame
// after frame.
TEST(RadixToastWindow, TheCloseButtonClosesAndEachFrameShowsOneMessage) {
  ToastWindow t;
  zazi::Entity<Toast> toast = t.add("Copied");
  t.w->frame();
  t.settle(200ms);
  t.w->frame();
  auto state = t.w->app.t.update([&](zazi::App& app) { return app.read_entity(toast).state; });
  // The headless toast took this frame's message and close button.
  EXPECT_TRUE(state->borrow()->children.empty());
  EXPECT_FALSE(state->borrow()->close_button);
  // The close button: a 32 px square at the right end, inside the toast's 1 rem padding; the toast
  // is 20 rem wide at the window's top right, 8 px in.
  t.w->press(359, 33);
  // Press and release fall on the same point, the button's centre. In a 400 px window the toast's
  // right edge is at 392; less the 1 px border and 16 px padding that leaves 375, so the square
  // spans 343 to 375 with its middle at 359. Downwards, 8 + 1 + 8 puts its top at 17 and its
  // middle at 33.
  t.w->release(359, 33);
  t.settle(200ms);
  t.w->frame();
  EXPECT_EQ(t.shown(), 0u);
  EXPECT_EQ(t.events, (std::vector<std::string>{"completed"}));
}

}  // namespace
}  // namespace radix_themes
