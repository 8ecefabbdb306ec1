// Golden frames of the overlays, without a theme, at scale 1 and 2: a select under its trigger
// with a focused and a selected item, a context menu shifted in at the bottom-right, a dialog over
// its backdrop at rest and 75 ms into its exit, drawers from the right and the bottom, and three toasts
// (one with a close button, one 75 ms into its entry), and the default tooltip frame around a long
// text on one line.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "headless/components/dialog/dialog_content.h"
#include "headless/components/drawer/refine_drawer_content.h"
#include "headless/components/menu/menu_content.h"
#include "headless/components/popper/overlay_actions.h"
#include "headless/components/popper/popper_backdrop.h"
#include "headless/components/popper/popper_root.h"
#include "headless/components/select/select_content.h"
#include "headless/components/toaster/test_toast.h"
#include "headless/components/toaster/toaster.h"
#include "headless/components/tooltip/tooltip.h"
#include "headless/components/tooltip/tooltip_elements.h"
#include "headless/components/tooltip/tooltip_frame.h"
#include "zazi/elements/headless_test_window.h"
#include "zazi/renderer/golden_test_support.h"
#include "zazi/window/headless/golden_frame_test_support.h"

namespace headless {
namespace {

using namespace std::chrono_literals;
using geometry::Pixels;
using zazi::test::HeadlessElementWindow;

const zazi::Hsla kInk{0.62f, 0.5f, 0.25f, 1.0f};
const zazi::Hsla kPaper{0.0f, 0.0f, 1.0f, 1.0f};
const zazi::Hsla kMist{0.6f, 0.2f, 0.9f, 1.0f};
const zazi::Hsla kLine{0.6f, 0.1f, 0.7f, 1.0f};

// Shared frame for the select, menu, dialog and toast scenes. It replaces the background, border,
// padding and radii but leaves the size alone, so a caller can set its width or height before or
// after. The drawers take their style from refine_drawer_content instead.
void panel(zazi::StyleRefinement& s) {
  s.background = zazi::Fill(kPaper);
  const geometry::FixedLength one(Pixels(1));
  s.border_widths = {one, one, one, one};
  s.border_color = kLine;
  const geometry::DefiniteLength pad = Pixels(4);
  s.padding = {pad, pad, pad, pad};
  s.corner_radii = {geometry::FixedLength(Pixels(4)), geometry::FixedLength(Pixels(4)),
                    geometry::FixedLength(Pixels(4)), geometry::FixedLength(Pixels(4))};
}

// The builder captures the bare pointer, not the characters, and runs later, when the item is
// drawn. The text must therefore outlive the window. The callers pass string literals, which do;
// the c_str() of a local string would dangle.
ContentBuilder text_content(const char* text) {
  return std::make_shared<const std::function<zazi::Children(zazi::Window&, zazi::App&)>>(
      [text](zazi::Window&, zazi::App&) {
        zazi::Children c;
        c.push_back(zazi::into_element(xstd::SharedString(std::string_view(text))));
        return c;
      });
}

zazi::Div trigger(float w, float h) {
  return zazi::div().style([w, h](zazi::StyleRefinement& s) {
    zazi::test::box(s, w, h, kMist);
  });
}

// The whole window: a light page with the root at its top-left, padded 10 px.
zazi::AnyElement page(zazi::AnyElement root) {
  // The padding fixes the coordinates the tests press. A trigger starts at (10, 10), so the press
  // at (20, 20) lands 10 px inside it, even for the 24 px high triggers.
  return zazi::into_element(zazi::div()
                                .style([](zazi::StyleRefinement& s) {
                                  s.size.width = geometry::fraction_length(1.0f);
                                  s.size.height = geometry::fraction_length(1.0f);
                                  s.background = zazi::Fill(zazi::Hsla{0.0f, 0.0f, 0.97f, 1.0f});
                                  const geometry::DefiniteLength pad = Pixels(10);
                                  s.padding = {pad, pad, pad, pad};
                                })
                                .child(std::move(root)));
}

using Select = SelectContent<SelectItem>;
using Menu = MenuContent<MenuItem>;

zazi::AnyElement select_scene(zazi::Window&, zazi::App&) {
  return page(zazi::into_element(
      popper_root<Select>("SelectRoot")
          .anchor(trigger_popper_anchor())
          .corner(Corner::BottomLeft)
          .trigger(trigger(90, 24))
          .content([](zazi::Window&, zazi::App& app) -> std::optional<zazi::Entity<Select>> {
            // The state is filled first and handed to new_select_content afterwards. The inner
            // block ends the mutable borrow before that call, so the new content is free to borrow
            // the same state.
            auto state = new_select_content_state<SelectItem>(app);
            {
              auto s = state->borrow_mut();
              panel(s->style);
              s->separator_style.size.height = geometry::Length(Pixels(1));
              s->separator_style.background = zazi::Fill(kLine);
              for (const char* name : {"Alpha", "Beta", "-", "Gamma", "Delta"}) {
                if (name[0] == '-') {
                  // A separator goes straight into entries, while an item goes through
                  // select_content_push_item. The rows keep the order of the name list, with the
                  // separator between Beta and Gamma.
                  s->entries.push_back({PopupSeparator{}});
                  continue;
                }
                SelectItem item;
                item.style.padding = {Pixels(2), Pixels(8), Pixels(2), Pixels(8)};
                // The selected and focused styles are optional, so each must be given an empty
                // refinement before its background can be written through the arrow. A menu item's
                // highlight_style is a plain member and needs no such step.
                item.styles.selected = zazi::StyleRefinement{};
                item.styles.selected->background = zazi::Fill(zazi::Hsla{0.35f, 0.6f, 0.8f, 1.0f});
                item.styles.focused = zazi::StyleRefinement{};
                item.styles.focused->background = zazi::Fill(zazi::Hsla{0.15f, 0.9f, 0.8f, 1.0f});
                item.content = text_content(name);
                select_content_push_item(*s, std::move(item));
              }
              // The two indexes differ so that the selected and the focused backgrounds appear on
              // separate rows of one frame. Equal indexes would leave one of the two styles out of
              // the golden image or mix them.
              s->selected_ix = 1;
              s->focused_ix = 3;
            }
            return new_select_content<SelectItem>(app, state);
          })));
}

zazi::AnyElement menu_scene(zazi::Window&, zazi::App&) {
  return page(zazi::into_element(
      popper_root<Menu>("MenuRoot")
          .anchor(position_popper_anchor())
          .trigger(trigger(220, 140))
          .content([](zazi::Window&, zazi::App& app) -> std::optional<zazi::Entity<Menu>> {
            zazi::Entity<Menu> menu = new_menu_content<MenuItem>(app);
            // The borrow lasts until the lambda returns. Code added here that borrows the same
            // menu state again would meet the live mutable borrow.
            auto s = app.read_entity(menu).state->borrow_mut();
            panel(s->style);
            for (const char* name : {"Copy", "Rename", "Delete"}) {
              MenuItem item;
              item.style.padding = {Pixels(2), Pixels(8), Pixels(2), Pixels(8)};
              item.highlight_style.background = zazi::Fill(zazi::Hsla{0.15f, 0.9f, 0.8f, 1.0f});
              item.content = text_content(name);
              s->entries.push_back({std::move(item)});
            }
            s->focused_ix = 1;
            return menu;
          })));
}

// Counterpart of text_content for dialogs and drawers, whose children are a single element rather
// than a list. The captured pointer has the same lifetime rule.
ContentChildren dialog_text(const char* text) {
  return std::make_shared<const std::function<zazi::AnyElement(zazi::Window&, zazi::App&)>>(
      [text](zazi::Window&, zazi::App&) {
        return zazi::into_element(zazi::div().child(xstd::SharedString(std::string_view(text))));
      });
}

zazi::AnyElement dialog_scene(zazi::Window&, zazi::App&) {
  return page(zazi::into_element(
      popper_root<DialogContent>("DialogRoot")
          .anchor(center_popper_anchor())
          .trigger(trigger(40, 24))
          .content([](zazi::Window&, zazi::App& app) -> std::optional<zazi::Entity<DialogContent>> {
            zazi::Entity<DialogContent> dialog = new_dialog_content(app);
            auto s = dialog_content_state_mut(app.read_entity(dialog));
            panel(s->style);
            s->style.size.height = geometry::Length(Pixels(60));
            // At a 16 px rem, 12 rem is 192 px, which equals the 240 px window less 24 px on both
            // sides. The wanted width and the available room agree here, so changing the window or
            // either number makes the smaller one decide.
            s->center_width = geometry::Rems(12);
            s->center_px = Pixels(24);
            s->children = dialog_text("Delete this thread?");
            return dialog;
          })));
}

// The placement is a template argument so that an instantiation is a plain function without
// captures, which can be passed as the window's render callback just like the other scenes.
template <DrawerPlacement P>
zazi::AnyElement drawer_scene(zazi::Window&, zazi::App&) {
  return page(zazi::into_element(
      popper_root<DrawerContent>("DrawerRoot")
          .anchor(drawer_popper_anchor())
          .trigger(trigger(40, 24))
          .content([](zazi::Window& win, zazi::App& app) -> std::optional<zazi::Entity<DrawerContent>> {
            zazi::Entity<DrawerContent> drawer = new_drawer_content(app);
            auto s = drawer_content_state_mut(app.read_entity(drawer));
            s->placement = P;
            s->size = 0;
            // The viewport size has to be stored before the next statement, which passes it to
            // refine_drawer_content. The placement and the size 0 likewise appear both in the
            // state and in that call, and the pairs must stay equal.
            s->content_size = win.viewport_size();
            s->style = refine_drawer_content({}, P, 0, s->content_size, {Pixels(8), Pixels(12)});
            // This must follow the assignment above, which replaces the whole style and would
            // discard a background set earlier.
            s->style.background = zazi::Fill(kPaper);
            s->children = dialog_text("Thread");
            return drawer;
          })));
}

using test::StyledToast;

// Keeps the toaster between frames. Creating it needs an App, so that waits for the first draw,
// and later draws reuse the same entity. A test may dereference toaster only after a frame has
// been drawn; scale() takes care of that.
struct ToastScene {
  std::optional<zazi::Entity<Toaster<StyledToast>>> toaster;
  zazi::AnyElement operator()(zazi::Window&, zazi::App& app) {
    if (!toaster) toaster = new_toaster<StyledToast>(app, ToasterPlacement::TopRight);
    return page(zazi::AnyView::from(*toaster).into_element());
  }
};

// With close false the button function stays empty, which stands for a toast without a close
// button. Toasts join the toaster in call order, and their entry runs begin when a later frame
// draws them.
void add_toast(zazi::App& app, const zazi::Entity<Toaster<StyledToast>>& toaster, const char* text, bool close) {
  std::function<zazi::AnyElement()> button;
  if (close) button = [] { return zazi::into_element(zazi::div().child(xstd::SharedString("\u00d7"))); };
  zazi::Entity<StyledToast> toast = test::new_styled_toast(app, text, button, [](ToastState& s) {
    panel(s.style);
    s.style.size.width = geometry::Length(Pixels(170));
  });
  app.update_entity(toaster, [&](Toaster<StyledToast>& t, zazi::Context<Toaster<StyledToast>>& cx) {
    toaster_add_toast(t, cx, toast);
  });
}

// The name becomes the suffix of the test's name and plays no part in choosing the image; that
// depends on the scale.
struct GoldenCase {
  std::string name;
  float scale;
};

class OverlayGolden : public ::testing::TestWithParam<GoldenCase> {
 protected:
  // At scale 1, "overlay_select" is compared as it stands; at scale 2 it becomes
  // "overlay_select_2x". A third scale would need its own suffix, or it would share the 2x images.
  void check(HeadlessElementWindow& w, const std::string& name) {
    zazi::test::expect_golden_frame(w.control(), GetParam().scale == 1.0f ? name : name + "_2x");
  }
  // Call this once per window, before input and before check(). The popper elements must be
  // installed before a popup opens, and the closing frame lays out the trigger that the following
  // press has to hit.
  void scale(HeadlessElementWindow& w) {
    w.app.t.update([](zazi::App& app) { app.set_global(PopperElements()); });  // what headless_init installs
    // Exact comparison works because the scales are the literals 1.0f and 2.0f, never computed
    // values.
    if (GetParam().scale != 1.0f) w.control().simulate_scale_factor(GetParam().scale);
    w.frame();
  }
  // Advances the fake clock, then draws, so the frame shows the state at the new time. 200 ms is
  // past a 150 ms run and gives a popup at rest; 75 ms is half of it.
  static void settle(HeadlessElementWindow& w, std::chrono::milliseconds d) {
    w.app.t.advance_clock(d);
    w.frame();
  }
};

TEST_P(OverlayGolden, SelectUnderItsTrigger) {
  HeadlessElementWindow w(select_scene, 200, 200);
  scale(w);
  w.press(20, 20);
  settle(w, 200ms);
  check(w, "overlay_select");
}

TEST_P(OverlayGolden, ContextMenuShiftedInAtTheBottomRight) {
  HeadlessElementWindow w(menu_scene, 200, 160);
  scale(w);
  // The pointer is 10 px from both the right and the bottom edge of the 200 × 160 window, so the 8
  // px window margin leaves almost nothing for the menu on those sides.
  w.press(190, 150, zazi::MouseButton::Right);
  settle(w, 200ms);
  check(w, "overlay_context_menu");
}

TEST_P(OverlayGolden, DialogAtRestAndIntoItsExit) {
  HeadlessElementWindow w(dialog_scene, 240, 160);
  // Without the bindings, escape would not map to the overlay's dismiss action, and the second
  // image would show the dialog still at rest.
  w.app.t.update([](zazi::App& app) { zazi::bind_keys(app, overlay_key_bindings()); });
  scale(w);
  w.press(20, 20);
  settle(w, 200ms);
  check(w, "overlay_dialog");
  w.key_down("escape");
  // Halfway through the 150 ms exit the dialog is still drawn and its backdrop partly faded. From
  // 150 ms on there would be no exit left to capture.
  settle(w, 75ms);
  check(w, "overlay_dialog_exit");
}

// The blocks destroy the first window before the second is built, so the two drawers share no app,
// clock or popup state.
TEST_P(OverlayGolden, DrawersFromTheRightAndTheBottom) {
  {
    HeadlessElementWindow w(drawer_scene<DrawerPlacement::Right>, 480, 160);
    scale(w);
    w.press(20, 20);
    settle(w, 200ms);
    check(w, "overlay_drawer_right");
  }
  {
    HeadlessElementWindow w(drawer_scene<DrawerPlacement::Bottom>, 240, 400);
    scale(w);
    w.press(20, 20);
    settle(w, 200ms);
    check(w, "overlay_drawer_bottom");
  }
}

TEST_P(OverlayGolden, ThreeToastsOneEntering) {
  // The window keeps a callback while the test needs the toaster that the callback creates.
  // Sharing the scene through a pointer lets both see one object; a scene copied into the callback
  // would leave the test's own toaster empty.
  auto scene = std::make_shared<ToastScene>();
  HeadlessElementWindow w([scene](zazi::Window& win, zazi::App& app) { return (*scene)(win, app); }, 240, 200);
  scale(w);
  w.app.t.update([&](zazi::App& app) {
    add_toast(app, *scene->toaster, "Saved", false);
    add_toast(app, *scene->toaster, "Copied to the clipboard", true);
  });
  // This draw starts the entry runs of the first two toasts. Advancing the clock before it would
  // use up the 200 ms before the runs had begun. The frame after the third toast serves the same
  // purpose.
  w.frame();
  settle(w, 200ms);
  w.app.t.update([&](zazi::App& app) { add_toast(app, *scene->toaster, "Screen capture is not supported", false); });
  w.frame();
  // The third toast is 75 ms into its entry, while the first two finished theirs during the
  // earlier 200 ms.
  settle(w, 75ms);
  check(w, "overlay_toasts");
}

// As a tooltip shows: the pointer rests on its element for 500 ms.
TEST_P(OverlayGolden, DefaultTooltipFrameKeepsALongTextOnOneLine) {
  HeadlessElementWindow w(
      [](zazi::Window&, zazi::App& app) {
        // The callback runs again on later frames, so the check installs the tooltip frame once,
        // on the first draw, well before the pointer has rested long enough to need it.
        if (!app.has_global<TooltipElements>()) {
          TooltipElements elements;
          elements.set_render(std::make_shared<const std::function<zazi::Div(zazi::Window&, zazi::App&)>>(
              render_default_tooltip_frame));
          app.set_global(std::move(elements));
        }
        return page(zazi::into_element(
            trigger(40, 24).with_id(zazi::ElementId("Copy")).tooltip([](zazi::Window&, zazi::App& a) {
              return text_tooltip(a, xstd::SharedString("Copy the whole conversation to the clipboard as Markdown"));
            })));
      },
      520, 80);
  scale(w);
  // A move without a press, since a tooltip follows hovering. The 40 × 24 trigger spans (10, 10)
  // to (50, 34), so (20, 20) is over it.
  w.move(20, 20);
  settle(w, 500ms);
  check(w, "overlay_tooltip");
}

// GoogleTest appends the returned name, giving for example
// Frames/OverlayGolden.SelectUnderItsTrigger/scale1. Such names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Frames, OverlayGolden,
                         ::testing::Values(GoldenCase{"scale1", 1.0f}, GoldenCase{"scale2", 2.0f}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace headless
