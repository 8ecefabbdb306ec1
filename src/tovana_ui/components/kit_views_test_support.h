/*
 * Opens a single headless window around an element builder and drives it for a test. The
 * constructor sets up the kit globals, opens the window, loads fonts, starts the theme state and
 * then applies the simulated appearance and scale, so a test begins with a window that has already
 * been asked for a frame. The input and clock helpers change something and then request one frame,
 * which lets a test read entities or pixels straight afterwards. The options are read during
 * construction only, and the theme state entity is shared between the window's root, the tests and
 * the builder.
 */
#pragma once
// For the kit views' tests: a headless window whose root is the kit window root over what the test
// builds, on the fake clock, with the kit set up, the tabler and radix icons as the asset source,
// the code fonts loaded and the appearance following a stored setting.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "syntax/fonts/syntax_asset_manager.h"
#include "radix_icons/asset_manager.h"
#include "tabler_icons/asset_manager.h"
#include "tovana_ui/window_root.h"
#include "tovana_ui/xtheme/theme.h"
#include "tovana_ui/xtheme/theme_state.h"
#include "zazi/elements/headless_test_window.h"
#include "zazi/elements/img_assets.h"
#include "zazi/image/asset_source.h"
#include "zazi/renderer/golden_test_support.h"
#include "zazi/window/headless/window_test_support.h"
#include "zazi/window/headless/golden_frame_test_support.h"

namespace tovana_ui::test {

class IconAssets final : public zazi::AssetSource {
 public:
  tl::expected<std::optional<std::span<const std::uint8_t>>, zazi::Error> load(std::string_view path) const override {
    // Tabler is asked first, so a path known to both icon sets resolves to the tabler icon.
    for (auto* load : {&tabler_icons::tabler_icons_load, &radix_icons::radix_icons_load}) {
      if (auto document = load(path)) {
        // The span borrows the loader's bytes without copying them, so it is valid only as long as
        // they are.
        return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(document->data()), document->size());
      }
    }
    // An unknown path is a successful result with no value, which keeps "not there" apart from a
    // load error.
    return std::nullopt;
  }
  tl::expected<std::vector<xstd::SharedString>, zazi::Error> list(std::string_view) const override {
    return std::vector<xstd::SharedString>{};
  }
};

struct KitViewOptions {
  std::optional<AppThemeMode> stored_theme_mode;
  // Light is taken as the window's starting appearance: the constructor simulates a change only
  // for another value.
  zazi::WindowAppearance appearance = zazi::WindowAppearance::Light;
  float width = 600.0f;
  float height = 400.0f;
  float scale = 1.0f;
  ThemeFamily family = ThemeFamily::RadixThemes;
  // Filled with the window's theme state before the window is built (its build may read it).
  std::optional<zazi::Entity<ThemeState>>* theme_state_out = nullptr;
};

class KitViewWindow {
 public:
  using Build = std::function<zazi::AnyElement(zazi::Window&, zazi::App&)>;

  explicit KitViewWindow(Build build, KitViewOptions options = {}) {
    // The order inside matters: kit_init comes before the Theme global is modified, and
    // theme_state is filled before open_window because the root's build dereferences it.
    handle = app.t.update([&](zazi::App& a) {
      kit_init(a);
      if (options.family != ThemeFamily::RadixThemes) a.global_mut<Theme>().family = options.family;
      zazi::set_app_asset_source(a, std::make_shared<IconAssets>());
      theme_state = new_theme_state(a);
      if (options.theme_state_out) *options.theme_state_out = theme_state;
      // The root builder captures this and writes to members, so the object has to stay at its
      // address while the window can still run the builder.
      zazi::WindowBuilder builder =
          zazi::WindowBuilder::for_root<zazi::WindowRoot>([this, build = std::move(build)](zazi::Window& window, zazi::App& a2) {
            auto content = a2.new_entity<zazi::TestView>([&](zazi::Context<zazi::TestView>&) { return zazi::TestView{build}; });
            // Held in a member so the subscription lives as long as this object. The callback does
            // nothing; tests read the resulting mode from theme_state.
            appearance = observe_window_appearance(window, *theme_state, [](ThemeMode, zazi::App&) {});
            return zazi::AnyView::from(
                kit_window_root(zazi::AnyView::from(content), xstd::SharedString::from_static(kUiFontFamily), window, a2));
          });
      builder.window_bounds =
          zazi::WindowBounds::windowed({{geometry::Pixels(0), geometry::Pixels(0)}, {geometry::Pixels(options.width), geometry::Pixels(options.height)}});
      auto opened = zazi::open_window(a, std::move(builder));
      // Without a window there is no handle to return, so a failed open ends the run here.
      if (!opened) xstd::fatal(opened.error().debug_text());
      return *opened;
    });
    app.update_window(handle, [](zazi::Window& window, zazi::App&) {
      auto loaded = syntax::load_code_fonts(*window.text_system());
      // A font failure marks the test as failed but lets construction go on.
      if (!loaded) ADD_FAILURE() << loaded.error().debug_text();
    });
    // Started before the appearance is simulated, so a stored System mode sees the change arrive:
    // System with a Dark window ends as ThemeMode::Dark.
    app.t.update([&](zazi::App& a) { theme_state_start(*theme_state, options.stored_theme_mode, a); });
    if (options.appearance != zazi::WindowAppearance::Light) app.windows.last().simulate_appearance(options.appearance);
    if (options.scale != 1.0f) app.windows.last().simulate_scale_factor(options.scale);
    app.update_window(handle, [](zazi::Window& window, zazi::App&) { window.refresh(); });
    app.windows.last().request_frame();
  }
  // A destructor's body runs before its members are destroyed, so the arena is cleared while app
  // still exists.
  ~KitViewWindow() { zazi::element_arena_clear(); }

  zazi::HeadlessWindowControl& control() { return app.windows.last(); }
  void frame() { control().request_frame(); }
  template <class F>
  auto with_window(F&& f) {
    return app.update_window(handle, std::forward<F>(f));
  }
  template <class F>
  auto update(F&& f) {
    return app.t.update(std::forward<F>(f));
  }
  void send(zazi::InputEvent event) {
    control().simulate_input(std::move(event));
    frame();
  }
  void move(float x, float y) { send(zazi::test::move_to(x, y)); }
  void press(float x, float y) { send(zazi::test::press_at(x, y, zazi::MouseButton::Left)); }
  void release(float x, float y) { send(zazi::test::release_at(x, y, zazi::MouseButton::Left)); }
  // Draws two frames, one after the press and one after the release, so the release meets what the
  // press caused to be drawn.
  void click(float x, float y) {
    press(x, y);
    release(x, y);
  }
  // Draws one frame after the jump in time. Work that this frame itself sets off may need a
  // further frame().
  void advance(std::chrono::milliseconds d) {
    app.t.advance_clock(d);
    frame();
  }
  void check_golden(const std::string& name) {
    frame();
    zazi::test::expect_golden_frame(control(), name);
  }

  // Declared first and therefore destroyed last, after the entity handle and the subscription that
  // belong to it.
  zazi::WindowTestApp app;
  zazi::AnyWindowHandle handle;
  std::optional<zazi::Entity<ThemeState>> theme_state;
  zazi::Subscription appearance;
};

}  // namespace tovana_ui::test
