// Dialogs, drawers and toasts on the headless window: their 150 ms exits on the fake clock, the
// backdrop, focus coming back, and toasts leaving on their timeout or their close button.
#include <gmock/gmock.h>

#include <array>
#include <memory>
#include <vector>

#include "headless/components/dialog/dialog_content.h"
#include "headless/components/drawer/refine_drawer_content.h"
#include "headless/components/popper/overlay_actions.h"
#include "headless/components/popper/popper_backdrop.h"
#include "headless/components/popper/popper_root.h"
#include "headless/components/toaster/test_toast.h"
#include "headless/components/toaster/toaster.h"
#include "headless/components/tooltip/tooltip_elements.h"
#include "xlog/test_capture.h"
#include "zazi/elements/headless_test_window.h"

namespace headless {
namespace {

using namespace std::chrono_literals;
using zazi::test::box;
using zazi::test::HeadlessElementWindow;
using zazi::test::near;

ContentChildren blue_box(float w, float h) {
  return std::make_shared<const std::function<zazi::AnyElement(zazi::Window&, zazi::App&)>>(
      [w, h](zazi::Window&, zazi::App&) {
        return zazi::into_element(zazi::div().style([&](auto& s) { box(s, w, h, zazi::test::kBlue); }));
      });
}

zazi::Div red_trigger() {
  return zazi::div().style([](auto& s) { box(s, 40, 20, zazi::test::kRed); });
}

template <class C>
zazi::Entity<C> new_modal(zazi::App& app) {
  if constexpr (std::is_same_v<C, DialogContent>) {
    return new_dialog_content(app);
  } else {
    return new_drawer_content(app);
  }
}

// A dialog root or a drawer root at the top-left of a 400 × 300 window.
template <class C>
struct ModalWindow {
  std::vector<zazi::WeakEntity<C>> opened;
  std::function<void(C&, zazi::Window&)> setup;
  HeadlessElementWindow w;

  ModalWindow(PopperAnchor anchor, std::function<void(C&, zazi::Window&)> s, float width = 400, float height = 300)
      : setup(std::move(s)),
        w(
            [this, anchor](zazi::Window&, zazi::App&) {
              return zazi::into_element(zazi::div().style([](auto& s) {
                s.size.width = geometry::fraction_length(1.0f);
                s.size.height = geometry::fraction_length(1.0f);
                s.background = zazi::Fill(zazi::Hsla{0, 0, 1, 1});
              }).child(popper_root<C>("ModalRoot").anchor(anchor).trigger(red_trigger()).content(
                  [this](zazi::Window& win, zazi::App& app) -> std::optional<zazi::Entity<C>> {
                    zazi::Entity<C> c = new_modal<C>(app);
                    app.update_entity(c, [&](C& v, zazi::Context<C>&) { setup(v, win); });
                    opened.push_back(c.downgrade());
                    return c;
                  })));
            },
            width, height) {
    w.app.t.update([](zazi::App& app) {
      zazi::bind_keys(app, overlay_key_bindings());
      app.set_global(PopperElements());  // what headless_init installs
    });
  }
  std::size_t layers() {
    return w.app.t.update([&](zazi::App& app) { return app.read_entity(*w.root).children.size(); });
  }
  // Moves the fake clock and draws.
  void after(std::chrono::milliseconds d) {
    w.app.t.advance_clock(d);
    w.frame();
  }
};

using DialogWindow = ModalWindow<DialogContent>;
using DrawerWindow = ModalWindow<DrawerContent>;

void centred_box(DialogContent& d, zazi::Window&) {
  auto s = d.state->borrow_mut();
  s->children = blue_box(100, 50);
  s->center_width = geometry::Pixels(100);
}

TEST(DialogWindow, StaysForItsExitWhileTheBackdropFadesThenFocusReturns) {
  DialogWindow m(center_popper_anchor(), centred_box);
  m.w.press(10, 10);
  m.after(200ms);
  EXPECT_EQ(m.layers(), 1u);
  EXPECT_TRUE(near(m.w.rgb_at(200, 150), zazi::test::kBlueRgb)) << m.w.rgb_at(200, 150);  // centred
  const zazi::test::Rgb dimmed = m.w.rgb_at(300, 250);
  EXPECT_LT(dimmed.r, 200);  // the backdrop darkens the white window
  m.w.key_down("escape");
  m.after(75ms);
  EXPECT_EQ(m.layers(), 1u);
  const zazi::test::Rgb halfway = m.w.rgb_at(300, 250);
  EXPECT_GT(halfway.r, dimmed.r);  // fading out
  m.after(80ms);
  m.w.frame();
  EXPECT_EQ(m.layers(), 0u);
  EXPECT_FALSE(m.opened[0].upgrade());
  EXPECT_TRUE(near(m.w.rgb_at(300, 250), {255, 255, 255}));
}

TEST(DialogWindow, BackdropClickClosesAndAClickInsideDoesNot) {
  DialogWindow m(center_popper_anchor(), centred_box);
  m.w.press(10, 10);
  m.after(200ms);
  m.w.press(200, 150);  // inside the content
  m.w.release(200, 150);
  m.after(200ms);
  EXPECT_EQ(m.layers(), 1u);
  m.w.press(20, 280);
  m.w.release(20, 280);
  m.after(200ms);
  m.w.frame();
  EXPECT_EQ(m.layers(), 0u);
}

TEST(DrawerWindow, SitsAtItsEdgeWithItsExtentAndLeavesOnEscape) {
  DrawerWindow m(drawer_popper_anchor(), [](DrawerContent& d, zazi::Window& win) {
    auto s = d.state->borrow_mut();
    s->size = 4;
    s->content_size = win.viewport_size();
    s->style = refine_drawer_content({}, DrawerPlacement::Right, 4, s->content_size, {geometry::Pixels(0), geometry::Pixels(0)});
    s->style.background = zazi::Fill(zazi::test::kBlue);
  }, 1000, 300);
  m.w.press(10, 10);
  m.after(200ms);
  // 48.75 rem of 16 px is 780 px, under 80 % of 1000: the drawer spans x 220 to 1000.
  EXPECT_TRUE(near(m.w.rgb_at(225, 150), zazi::test::kBlueRgb)) << m.w.rgb_at(225, 150);
  EXPECT_FALSE(near(m.w.rgb_at(215, 150), zazi::test::kBlueRgb));
  m.w.key_down("escape");
  m.after(75ms);
  EXPECT_EQ(m.layers(), 1u);
  m.after(80ms);
  m.w.frame();
  EXPECT_EQ(m.layers(), 0u);
}

TEST(DrawerWindow, EightyPercentCapsTheExtent) {
  DrawerWindow m(drawer_popper_anchor(), [](DrawerContent& d, zazi::Window& win) {
    auto s = d.state->borrow_mut();
    s->content_size = win.viewport_size();
    s->style = refine_drawer_content({}, DrawerPlacement::Right, 4, s->content_size, {geometry::Pixels(0), geometry::Pixels(0)});
    s->style.background = zazi::Fill(zazi::test::kBlue);
  }, 900, 300);
  m.w.press(10, 10);
  m.after(200ms);
  // 80 % of 900 is 720 px: x 180 to 900.
  EXPECT_TRUE(near(m.w.rgb_at(185, 150), zazi::test::kBlueRgb)) << m.w.rgb_at(185, 150);
  EXPECT_FALSE(near(m.w.rgb_at(175, 150), zazi::test::kBlueRgb));
}

// A toaster of styled toasts drawn over a 300 × 200 window, top right.
using test::StyledToast;

struct ToasterWindow {
  std::optional<zazi::Entity<Toaster<StyledToast>>> toaster;
  HeadlessElementWindow w;

  ToasterWindow()
      : w(
            [this](zazi::Window&, zazi::App& app) {
              if (!toaster) toaster = new_toaster<StyledToast>(app, ToasterPlacement::TopRight);
              return zazi::AnyView::from(*toaster).into_element();
            },
            300, 200) {}

  zazi::Entity<StyledToast> add(std::optional<std::chrono::nanoseconds> timeout, bool close_button) {
    return w.app.t.update([&](zazi::App& app) {
      std::function<zazi::AnyElement()> close;
      if (close_button) {
        close = [] { return zazi::into_element(zazi::div().style([](auto& st) { box(st, 20, 20, zazi::test::kRed); })); };
      }
      zazi::Entity<StyledToast> toast = test::new_styled_toast(app, "", close, [&](ToastState& s) {
        s.timeout = timeout;
        box(s.style, 100, 30, zazi::test::kBlue);
      });
      app.update_entity(*toaster, [&](Toaster<StyledToast>& t, zazi::Context<Toaster<StyledToast>>& cx) {
        toaster_add_toast(t, cx, toast);
      });
      return toast;
    });
  }
  std::size_t count() {
    return w.app.t.update([&](zazi::App& app) { return app.read_entity(*toaster).toast_entities.size(); });
  }
  void after(std::chrono::milliseconds d) {
    w.app.t.advance_clock(d);
    w.frame();
  }
};

TEST(ToasterWindow, ATimedToastLeavesAfterItsTimeoutAndTheExit) {
  ToasterWindow m;
  m.add(1s, false);
  m.w.frame();  // the entry run starts with the first frame that draws the toast
  m.after(200ms);
  EXPECT_EQ(m.count(), 1u);
  EXPECT_TRUE(near(m.w.rgb_at(250, 20), zazi::test::kBlueRgb)) << m.w.rgb_at(250, 20);
  m.after(800ms);  // the timeout: the exit run starts
  EXPECT_EQ(m.count(), 1u);
  m.after(75ms);
  EXPECT_EQ(m.count(), 1u);
  m.after(80ms);
  m.w.frame();
  EXPECT_EQ(m.count(), 0u);
}

TEST(ToasterWindow, ACloseButtonClosesItsToastOnly) {
  ToasterWindow m;
  m.add(std::nullopt, true);
  zazi::Entity<StyledToast> second = m.add(std::nullopt, true);
  m.w.frame();
  m.after(200ms);
  ASSERT_EQ(m.count(), 2u);
  // The older toast is on top; its close button sits at the row's right end, 8 px inside the window.
  m.w.press(282, 22);
  m.w.release(282, 22);
  m.after(100ms);  // the exit run
  m.after(100ms);
  m.w.frame();
  EXPECT_EQ(m.count(), 1u);
  EXPECT_EQ(m.w.app.t.update([&](zazi::App& app) { return app.read_entity(*m.toaster).toast_entities[0]; }), second);
}

// Resting on a close button for 500 ms shows the "Close" tooltip in the installed frame.
TEST(ToasterWindow, TheCloseButtonsTooltipSaysCloseAfterHalfASecond) {
  ToasterWindow m;
  m.w.app.t.update([](zazi::App& app) {
    TooltipElements elements;
    elements.set_render(std::make_shared<const std::function<zazi::Div(zazi::Window&, zazi::App&)>>(
        [](zazi::Window&, zazi::App&) {
          return zazi::div().style([](zazi::StyleRefinement& s) {
            s.background = zazi::Fill(zazi::test::kYellow);
            s.text.emplace();
            s.text->font_family = xstd::SharedString("IBM Plex Sans");
          });
        }));
    app.set_global(std::move(elements));
  });
  m.add(std::nullopt, true);
  m.w.frame();
  m.after(200ms);
  auto glyphs = [&] {
    return *m.w.with_window(
        [](zazi::Window& window, zazi::App&) { return window.rendered_frame().scene.monochrome_sprites().size(); });
  };
  m.w.move(282, 22);
  m.after(499ms);
  EXPECT_EQ(glyphs(), 0u) << "not yet";
  m.after(1ms);
  EXPECT_EQ(glyphs(), 5u) << "C, l, o, s, e";
}

// The dismiss timer holds its toast weakly: a timed toast dismissed early is released once its exit
// has ended, not when the timer fires.
TEST(ToasterWindow, ATimedToastDismissedEarlyIsReleasedAtOnce) {
  ToasterWindow m;
  zazi::Entity<StyledToast> toast = m.add(10s, false);
  const zazi::WeakEntity<StyledToast> weak = toast.downgrade();
  m.w.frame();
  m.after(200ms);
  m.w.app.t.update([&](zazi::App& app) {
    app.emit<DismissEvent>(toast.entity_id(), {});
    app.notify(toast.entity_id());
  });
  toast = zazi::Entity<StyledToast>();
  m.after(100ms);  // the exit run starts
  m.after(200ms);
  m.w.frame();
  ASSERT_EQ(m.count(), 0u);
  m.w.app.t.run_until_parked();
  EXPECT_FALSE(weak.upgrade().has_value());
  m.after(10s);  // the timer fires on a toast that is gone
  EXPECT_EQ(m.count(), 0u);
}

TEST(ToasterWindow, ADismissedToastThatIsNotShownGoesAtOnce) {
  ToasterWindow m;
  std::vector<zazi::Entity<StyledToast>> toasts;
  for (int i = 0; i < 7; ++i) toasts.push_back(m.add(std::nullopt, false));
  m.w.frame();
  m.after(200ms);
  m.w.app.t.update([&](zazi::App& app) { app.emit<DismissEvent>(toasts[0].entity_id(), {}); });
  EXPECT_EQ(m.count(), 6u);
  m.w.app.t.update([&](zazi::App& app) {
    app.emit<DismissEvent>(toasts[6].entity_id(), {});
    app.notify(toasts[6].entity_id());
  });
  m.after(100ms);  // the exit run starts
  EXPECT_EQ(m.count(), 6u);
  m.after(200ms);
  m.w.frame();
  EXPECT_EQ(m.count(), 5u);
}

// The toaster's records, under its own target: each addition with its id and timeout, the count
// drawn (at most five) at each render, the timer's dismissal and the removal after the exit.
TEST(ToasterWindow, DebugRecordsOfAdditionsRendersAndRemovals) {
  ToasterWindow m;
  xlog::testing::LogCapture logs("headless::components::toaster::toaster::toaster=debug");
  m.add(1s, false);
  m.w.frame();
  m.after(200ms);
  std::vector<std::string> lines = logs.lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_THAT(lines[0], ::testing::ContainsRegex(" - DEBUG - toast_id=.+, timeout=Some\\(1\\.0s\\)"));
  EXPECT_GT(logs.count("toast_entities.len=1"), 0u) << logs.all();
  EXPECT_EQ(logs.count("dismiss, toast_id="), 0u);
  m.after(800ms);  // the timeout
  EXPECT_EQ(logs.count(" - DEBUG - dismiss, toast_id="), 1u) << logs.all();
  m.after(200ms);  // the exit run
  m.w.frame();
  EXPECT_EQ(m.count(), 0u);
  EXPECT_EQ(logs.count(" - DEBUG - on_dismiss, toast_id="), 1u) << logs.all();
  EXPECT_TRUE(logs.lines().back().ends_with("toast_entities.len=0\n")) << logs.all();
  logs.clear();
  for (int i = 0; i < 7; ++i) m.add(std::nullopt, false);
  m.w.frame();
  EXPECT_EQ(logs.count("timeout=None"), 7u) << logs.all();
  EXPECT_TRUE(logs.lines().back().ends_with("toast_entities.len=5\n")) << logs.all();
  EXPECT_EQ(logs.count("toast_entities.len=6") + logs.count("toast_entities.len=7"), 0u);
}

// Six toasts of six colours, the newest five shown, oldest on top. Once one that is shown has left,
// the list draws the newest five of the rest: the hidden oldest comes into the top row and those
// below the removed one move up.
TEST(ToasterWindow, AfterARemovalTheNewestFiveOfTheRestAreDrawnInOrder) {
  const std::array<zazi::Hsla, 6> colours = {zazi::test::kRed, zazi::test::kGreen, zazi::test::kBlue, zazi::test::kYellow,
                                             zazi::Hsla{0.5f, 1.0f, 0.5f, 1.0f}, zazi::Hsla{5.0f / 6.0f, 1.0f, 0.5f, 1.0f}};
  const std::array<zazi::test::Rgb, 6> pixels = {zazi::test::kRedRgb,    zazi::test::kGreenRgb,
                                                 zazi::test::kBlueRgb,   zazi::test::kYellowRgb,
                                                 zazi::test::Rgb{0, 255, 255}, zazi::test::Rgb{255, 0, 255}};
  struct Case {
    std::size_t removed;
    std::vector<std::size_t> drawn;  // top to bottom
  };
  for (const Case& c : {Case{1, {0, 2, 3, 4, 5}}, Case{3, {0, 1, 2, 4, 5}}, Case{5, {0, 1, 2, 3, 4}}}) {
    SCOPED_TRACE(c.removed);
    ToasterWindow m;
    std::vector<zazi::Entity<StyledToast>> toasts;
    m.w.app.t.update([&](zazi::App& app) {
      for (const zazi::Hsla& colour : colours) {
        zazi::Entity<StyledToast> toast =
            test::new_styled_toast(app, "", {}, [&](ToastState& s) { box(s.style, 100, 20, colour); });
        app.update_entity(*m.toaster, [&](Toaster<StyledToast>& t, zazi::Context<Toaster<StyledToast>>& cx) {
          toaster_add_toast(t, cx, toast);
        });
        toasts.push_back(toast);
      }
    });
    m.w.frame();
    m.after(200ms);
    // The rows, 20 px toasts 12 px apart from 8 px below the top.
    auto row = [&](std::size_t i) { return m.w.rgb_at(250, 18 + 32 * static_cast<float>(i)); };
    for (std::size_t i = 0; i < 5; ++i) ASSERT_TRUE(near(row(i), pixels[i + 1])) << "before, row " << i << ": " << row(i);
    m.w.app.t.update([&](zazi::App& app) {
      app.emit<DismissEvent>(toasts[c.removed].entity_id(), {});
      app.notify(toasts[c.removed].entity_id());
    });
    m.after(100ms);  // the exit run
    m.after(200ms);
    m.w.frame();
    ASSERT_EQ(m.count(), 5u);
    m.after(200ms);  // the newcomer's entry
    for (std::size_t i = 0; i < 5; ++i) {
      EXPECT_TRUE(near(row(i), pixels[c.drawn[i]])) << "row " << i << ": " << row(i);
    }
  }
}

}  // namespace
}  // namespace headless
