// The settings entry on the headless window layer: the centred bounds, one window for two presses,
// a new one after closing, a stale handle cleared and replaced; and the sidebar's tab buttons.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "tovana_ui/components/settings_entry.h"
#include "tovana_ui/xtheme/theme.h"
#include "xlog/test_capture.h"
#include "zazi/window/headless/window_test_support.h"

namespace tovana_ui {
namespace {

using geometry::Pixels;

// A display that reports exactly the bounds it was built with. Its id and uuid are constants, so a
// case varies nothing but geometry.
struct FixedDisplay final : zazi::PlatformDisplay {
  geometry::Bounds<Pixels> b;
  explicit FixedDisplay(geometry::Bounds<Pixels> bounds) : b(bounds) {}
  std::string debug_string() const override { return "FixedDisplay"; }
  zazi::DisplayId id() const override { return zazi::DisplayId{1}; }
  zazi::DisplayUuid uuid() const override { return {}; }
  geometry::Bounds<Pixels> bounds() const override { return b; }
};

// x and y are the display's origin on the desktop, w and h its size. A non-zero origin stands for
// a second display beside the first.
std::shared_ptr<zazi::PlatformDisplay> display(float x, float y, float w, float h) {
  return std::make_shared<FixedDisplay>(geometry::Bounds<Pixels>{{Pixels(x), Pixels(y)}, {Pixels(w), Pixels(h)}});
}

// The origin is the display's own origin plus half of what 800 × 500 leaves over. On 1920 × 1080
// that is (1920 − 800) / 2 = 560 and (1080 − 500) / 2 = 290. The second display adds its offset:
// 1920 + (1280 − 800) / 2 = 2160. A display smaller than the window gives negative values: (640 −
// 800) / 2 = −80.
TEST(SettingsWindowBounds, CentredOnTheDisplay) {
  struct Case {
    std::shared_ptr<zazi::PlatformDisplay> on;
    float x, y;
  } cases[] = {
      {display(0, 0, 1920, 1080), 560, 290},
      {display(1920, 0, 1280, 1024), 2160, 262},
      {display(0, 0, 640, 480), -80, -10},  // never clamped
      {nullptr, 0, 0},
  };
  for (const Case& c : cases) {
    const zazi::WindowBounds b = settings_window_bounds(c.on);
    EXPECT_EQ(b.kind, zazi::WindowBoundsKind::Windowed);
    EXPECT_EQ(b.bounds.origin.x, Pixels(c.x));
    EXPECT_EQ(b.bounds.origin.y, Pixels(c.y));
    EXPECT_EQ(b.bounds.size.width, Pixels(800));
    EXPECT_EQ(b.bounds.size.height, Pixels(500));
  }
}

// The application's side as the settings window keeps it: the handle stored by the window's root
// and, unless a test leaves it out, cleared by a close observer for that window only.
class SettingsEntry : public ::testing::Test {
 protected:
  // The display is set before any window opens, since the bounds are worked out from it. The kit
  // is initialised once here for all the presses of a test.
  SettingsEntry() {
    app.t.platform().set_displays({display(0, 0, 1920, 1080)});
    app.t.update([](zazi::App& a) { kit_init(a); });
  }
  // Optional, so that a test can choose between a handle cleared on closing and one that outlives
  // its window. It must run before the window closes.
  void clear_on_close() {
    app.t.update([&](zazi::App& a) {
      zazi::add_window_closed_observer(a, [stored = stored](zazi::Window& window, zazi::App&) {
        // The comparison matters: closing some other window must leave the settings handle in
        // place.
        if (*stored == window.handle()) stored->reset();
      }).detach();
    });
  }
  // A fresh entry for every press, but its callbacks copy the fixture's shared pointers. A handle
  // stored through one entry is therefore what the next entry reads.
  SettingsWindowEntry entry() {
    SettingsWindowEntry e;
    e.read_handle = [stored = stored](zazi::App&) { return *stored; };
    e.clear_handle = [stored = stored](zazi::App&) { stored->reset(); };
    // Runs once per window built, so `built` tells a reused window from a new one. Storing the
    // handle here fulfils what the entry expects of its root view.
    e.root_view = [stored = stored, built = built](zazi::Window& window, zazi::App& a) {
      *stored = window.handle();
      ++*built;
      auto view = a.new_entity<zazi::TestView>([](zazi::Context<zazi::TestView>&) {
        return zazi::TestView{[](zazi::Window&, zazi::App&) { return zazi::into_element(zazi::div()); }};
      });
      return zazi::AnyView::from(view);
    };
    return e;
  }
  // The press is a whole update of its own. A queued open happens when that update ends, so the
  // window can be checked as soon as this returns.
  void press_settings() {
    app.t.update([&](zazi::App& a) { open_settings_window(a, entry()); });
  }
  // app.windows keeps closed windows in its list, so count() alone cannot tell how many are live.
  // Each `open` flag adds 0 or 1.
  std::size_t open_windows() {
    std::size_t n = 0;
    for (std::size_t i = 0; i < app.windows.count(); ++i) n += app.windows.at(i).open;
    return n;
  }
  // A destructor's body runs before the members are destroyed, so the arena is emptied while `app`
  // still exists.
  ~SettingsEntry() override { zazi::element_arena_clear(); }

  zazi::WindowTestApp app;
  // The pointer itself is never null; "no window" is the empty optional inside it. Hence **stored
  // is valid only after has_value() has been checked.
  std::shared_ptr<std::optional<zazi::AnyWindowHandle>> stored = std::make_shared<std::optional<zazi::AnyWindowHandle>>();
  std::shared_ptr<int> built = std::make_shared<int>(0);
};

// Opening does not count as an activation, so the counter goes from 0 to 1 on the second press
// alone. `built` staying at 1 shows that the root view was not built again.
TEST_F(SettingsEntry, TwoPressesOpenOneWindowAndTheSecondBringsItForward) {
  clear_on_close();
  press_settings();
  ASSERT_EQ(app.windows.count(), 1u);
  ASSERT_TRUE(stored->has_value()) << "the root stored its window";
  const zazi::WindowBounds opened{zazi::WindowBoundsKind::Windowed,
                                  {{Pixels(560), Pixels(290)}, {Pixels(800), Pixels(500)}}};
  EXPECT_EQ(app.windows.last().params.bounds, opened.bounds);
  EXPECT_EQ(app.windows.last().activations, 0u);
  press_settings();
  EXPECT_EQ(app.windows.count(), 1u);
  EXPECT_EQ(app.windows.last().activations, 1u);
  EXPECT_EQ(*built, 1);
}

TEST_F(SettingsEntry, TheWindowLeavesItsTitleBarToTheFrameworkAndIsNamedSettings) {
  press_settings();
  ASSERT_EQ(app.windows.count(), 1u);
  const std::optional<zazi::TitleBarOptions>& options = app.windows.last().params.titlebar;
  ASSERT_TRUE(options);
  EXPECT_TRUE(options->appears_transparent) << "the platform would keep its own caption";
  EXPECT_EQ(options->title, std::optional<std::string>("Settings"));
}

// The observer empties the handle on closing, so the second press takes the path without a handle.
// Two windows are then listed, one of them open.
TEST_F(SettingsEntry, AfterClosingANewWindowOpens) {
  clear_on_close();
  press_settings();
  const zazi::AnyWindowHandle first = **stored;
  app.windows.last().simulate_close();
  EXPECT_FALSE(stored->has_value());
  press_settings();
  EXPECT_EQ(open_windows(), 1u);
  EXPECT_EQ(app.windows.count(), 2u);
  ASSERT_TRUE(stored->has_value());
  EXPECT_NE(**stored, first);
  EXPECT_EQ(*built, 2);
}

TEST_F(SettingsEntry, AStaleHandleIsClearedAndANewWindowOpens) {
  // No close observer: the handle outlives its window.
  press_settings();
  const zazi::AnyWindowHandle first = **stored;
  app.windows.last().simulate_close();
  ASSERT_TRUE(stored->has_value());
  // Capturing starts after the close, so the single expected error belongs to the next press.
  xlog::testing::LogCapture log("error");
  press_settings();
  EXPECT_EQ(log.count("window is released"), 1u);
  EXPECT_EQ(open_windows(), 1u) << "a new window in place of the gone one";
  ASSERT_TRUE(stored->has_value());
  EXPECT_NE(**stored, first);
  EXPECT_EQ(*built, 2);
  // A third press tells a live replacement from another stale handle: it must activate the new
  // window and open nothing.
  press_settings();
  EXPECT_EQ(open_windows(), 1u);
  EXPECT_EQ(app.windows.last().activations, 1u) << "the new handle is live";
}

TEST(SettingsTabs, LabelsInOrder) {
  std::vector<std::string> labels;
  for (SettingsContentTab tab : kSettingsContentTabs) labels.emplace_back(settings_tab_label(tab));
  EXPECT_EQ(labels, (std::vector<std::string>{"General", "AI Providers", "Prompts"}));
}

}  // namespace
}  // namespace tovana_ui
