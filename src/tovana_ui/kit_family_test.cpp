// What each kit piece does under the shadcn family, drawn in a headless window: the pieces with a
// shadcn form draw it, the others stop the program; a render-once piece rendered twice stops too.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "headless/components/popper/popper_root.h"
#include "tovana_ui/components/button.h"
#include "tovana_ui/components/data_grid.h"
#include "tovana_ui/components/dialog.h"
#include "tovana_ui/components/menu.h"
#include "tovana_ui/components/select.h"
#include "tovana_ui/components/slider.h"
#include "tovana_ui/components/text_field.h"
#include "tovana_ui/components/toast.h"
#include "tovana_ui/components/tooltip.h"
#include "tovana_ui/xtheme/theme.h"
#include "zazi/elements/component.h"
#include "zazi/elements/headless_test_window.h"

namespace tovana_ui {
namespace {

using Build = std::function<zazi::AnyElement(zazi::Window&, zazi::App&)>;

// A window that draws nothing until the kit is set up, then `build` under `family`.
std::unique_ptr<zazi::test::HeadlessElementWindow> kit_window(Build build, ThemeFamily family) {
  // Shared with the draw callback, which keeps its own handle and so sees the later change. Until
  // it is true the window draws an empty element, because reading the kit's theme before it is set
  // up stops the program.
  auto ready = std::make_shared<bool>(false);
  auto w = std::make_unique<zazi::test::HeadlessElementWindow>(
      [build = std::move(build), ready](zazi::Window& window, zazi::App& app) {
        if (!*ready) return zazi::into_element(zazi::Empty{});
        return build(window, app);
      },
      300, 200);
  w->app.t.update([&](zazi::App& app) {
    // Has to come first: it creates the theme global whose family the next line overwrites.
    kit_init(app);
    app.global_mut<Theme>().family = family;
  });
  *ready = true;
  // Only asks for a redraw. The first drawing of `build` is left to the caller's frame, so a piece
  // that stops the program does so inside the caller's death check and not here.
  w->with_window([](zazi::Window& window, zazi::App&) { window.refresh(); });
  return w;
}

// Makes the entity at the first drawing and shows the same one in later frames. Making it on each
// draw would lose its state between frames. It sits behind a shared pointer because the callback
// is const and may be copied.
template <class E>
Build view_of(std::function<zazi::Entity<E>(zazi::App&)> make) {
  auto held = std::make_shared<std::optional<zazi::Entity<E>>>();
  return [make = std::move(make), held](zazi::Window&, zazi::App& app) {
    if (!*held) *held = make(app);
    return zazi::AnyView::from(**held).into_element();
  };
}

// The same for pieces whose constructor also needs the window, which exists only once drawing has
// begun.
template <class E>
Build view_in_window(zazi::Entity<E> (*make)(zazi::Window&, zazi::App&)) {
  auto held = std::make_shared<std::optional<zazi::Entity<E>>>();
  return [make, held](zazi::Window& window, zazi::App& app) {
    if (!*held) *held = make(window, app);
    return zazi::AnyView::from(**held).into_element();
  };
}

struct FatalCase {
  std::string name;
  Build build;
  // Matched as a pattern against what the dying process writes to its error output.
  std::string message;
};

// Both tests below run this one list: every entry has to stop under shadcn and draw under radix.
// Each call builds new callbacks, so no entity passes from one test to the other.
std::vector<FatalCase> fatal_cases() {
  return {
      {"Slider", view_of<Slider>(&new_kit_slider), "not yet implemented"},
      {"TextField", view_in_window<TextField>(&new_kit_text_field), "not yet implemented"},
      {"TextArea", view_in_window<TextArea>(&new_kit_text_area), "not yet implemented"},
      {"DialogContent", view_of<DialogContent>(&new_kit_dialog_content), "not yet implemented"},
      {"DrawerContent", view_of<DrawerContent>(&new_kit_drawer_content), "not yet implemented"},
      {"MenuContent", view_of<KitMenuContent>(&kit_menu_content_new<MenuItem>), "not yet implemented"},
      {"MenuItem",
       [](zazi::Window&, zazi::App&) { return zazi::component(menu_item_content(menu_item_with_id(0), "Rename")); },
       "not yet implemented"},
      {"Tooltip", [](zazi::Window& w, zazi::App& a) { return zazi::into_element(kit_tooltip_render(w, a)); },
       "not yet implemented"},
      {"DataGrid", view_of<DataGrid>(&new_kit_data_grid), "not yet implemented"},
      {"Toast", view_of<Toast>(&kit_toast_new), "not implemented"},
  };
}

TEST(KitFamilies, PiecesWithoutAShadcnFormStop) {
  for (const FatalCase& c : fatal_cases()) {
    SCOPED_TRACE(c.name);
    auto w = kit_window(c.build, ThemeFamily::ShadcnUi);
    // The frame runs in a child process, so the stop doesn't end the loop. The window is built
    // outside the check, so a failure in the set-up can't pass for the expected one.
    EXPECT_DEATH(w->frame(), c.message);
  }
}

TEST(KitFamilies, EveryPieceDrawsUnderRadix) {
  for (const FatalCase& c : fatal_cases()) {
    SCOPED_TRACE(c.name);
    auto w = kit_window(c.build, ThemeFamily::RadixThemes);
    // Nothing is compared: the case passes if the frame returns instead of stopping the program.
    w->frame();
  }
}

TEST(KitFamilies, ButtonsAndSelectsDrawTheirShadcnForms) {
  auto build = [](zazi::Window&, zazi::App&) {
    Button b = button_new("Send");
    b->base.children.push_back(zazi::into_element(xstd::SharedString("Send")));
    return zazi::into_element(
        zazi::div()
            .child(zazi::component(std::move(b)))
            .child(headless::popper_root<KitSelectContent>("Select")
                       .anchor(headless::trigger_popper_anchor())
                       .trigger(zazi::div().child(zazi::component(select_trigger_new("Trigger", "Light"))))
                       .content([](zazi::Window&, zazi::App& app) {
                         // The content is built anew for an opening and handed to the popper, here
                         // with a single row.
                         auto s = kit_select_content_new<SelectItem>(app);
                         app.update_entity(s, [](KitSelectContent& c, auto&) {
                           select_content_push_item(c, select_item_label(select_item_with_id("Light"), "Light"));
                         });
                         return std::optional(s);
                       })));
  };
  // The same page and the same press run under both families, so the forms may look different but
  // must open alike.
  for (ThemeFamily family : {ThemeFamily::RadixThemes, ThemeFamily::ShadcnUi}) {
    auto w = kit_window(build, family);
    w->frame();
    w->press(10, 45);  // the trigger, under the button
    // Moves past the entrance before the second frame, so the open popup is drawn as well as the
    // trigger.
    w->app.t.advance_clock(std::chrono::milliseconds(200));
    w->frame();
    // The press must leave exactly one child on the root.
    EXPECT_EQ(w->app.t.update([&](zazi::App& app) { return app.read_entity(*w->root).children.size(); }), 1u);
  }
}

TEST(KitFamilies, ARenderOnceButtonRenderedTwiceStops) {
  // The window itself draws nothing; it only supplies a window and an app with the kit set up.
  auto w = kit_window([](zazi::Window&, zazi::App&) { return zazi::into_element(zazi::Empty{}); }, ThemeFamily::RadixThemes);
  // The first rendering takes the button's content out, so the second finds none and stops. The
  // button is made inside the statement, so both renderings happen in the child process.
  EXPECT_DEATH(w->with_window([](zazi::Window& window, zazi::App& app) {
    Button b = button_new("Twice");
    (void)kit_button_render(b, window, app);
    (void)kit_button_render(b, window, app);
  }),
               "take, backtrace=");
}

}  // namespace
}  // namespace tovana_ui
