// The settings window on a real X11 window while a fake desktop portal owns the session bus's
// portal name: the desktop's colour scheme changing redraws the open window, and under the
// "System" appearance the window's theme follows it; an explicit appearance stays. The window draws
// its own title bar: it asks the window manager for no decorations, names itself to the desktop, and
// XTest presses on its caption buttons maximise, restore, minimise and close it.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "syntax/syntax_themes.h"
#include "title_bar/glyphs.h"
#include "tovana_ai_chat/app_asset_manager/app_asset_manager.h"
#include "tovana_ai_chat/settings/settings_window.h"
#include "tovana_ai_chat/xdb/init.h"
#include "tovana_ui/components/settings_entry.h"
#include "tovana_ui/xtheme/theme.h"
#include "x11_portal_fixture.h"
#include "x11_window_props.h"
#include "xtest_pointer.h"
#include "xkeychain/keychain.h"
#include "xruntime/io_runtime.h"
#include "xstd/test_env.h"
#include "xstd/test_temp_dir.h"
#include "zazi/elements/img_assets.h"

namespace x11test {
namespace {

using namespace tovana_ai_chat;

class Assets final : public zazi::AssetSource {
 public:
  tl::expected<std::optional<std::span<const std::uint8_t>>, zazi::Error> load(std::string_view path) const override {
    if (auto glyph = title_bar::title_bar_glyphs_load(path)) {
      return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(glyph->data()), glyph->size());
    }
    return app_assets_.load(path);
  }
  tl::expected<std::vector<xstd::SharedString>, zazi::Error> list(std::string_view path) const override {
    return app_assets_.list(path);
  }

 private:
  AppAssetManager app_assets_;
};

class SettingsX11Test : public X11PortalAppTest, public ::testing::WithParamInterface<tovana_ui::AppThemeMode> {
 protected:
  SettingsX11Test() : X11PortalAppTest(1) {}
  void SetUp() override {
    X11PortalAppTest::SetUp();
    if (!platform_ || HasFatalFailure()) return;
    update([&](zazi::App& a) {
      xruntime::init(a);
      tovana_ui::kit_init(a);
      zazi::set_app_asset_source(a, std::make_shared<Assets>());
      a.set_global<xkeychain::Keychain>(xkeychain::Keychain::file(dir_.path() / "keys.json"));
      a.set_global(tovana_ai_chat::xdb::MainDb(dir_.path() / "main.sqlite"));
      state_ = new_app_state(a, nullptr);
      themes_.theme_state = tovana_ui::new_theme_state(a);
      tovana_ui::theme_state_start(themes_.theme_state, GetParam(), a);
      themes_.syntax_theme_state =
          tovana_ui::new_syntax_theme_state(a, syntax::github_light_theme(), syntax::github_dark_theme(),
                                            syntax::syntax_themes(), themes_.theme_state.read(a).theme_mode);
      settings::open_settings_window(*state_, themes_, a);
    });
    // The window opens as the update that asked for it ends.
    const std::optional<zazi::AnyWindowHandle> handle = update([&](zazi::App& a) { return state_->read(a).settings_window; });
    ASSERT_TRUE(handle);
    in_window(*handle, [](zazi::Window& window, zazi::App&) {
      auto loaded = init_app_fonts(*window.text_system(), AppAssetManager());
      if (!loaded) ADD_FAILURE() << loaded.error().debug_text();
      window.refresh();
    });
    show(*handle);
  }
  void TearDown() override {
    close_window();
    state_.reset();
    themes_ = {};
    zazi::element_arena_clear();
    X11PortalAppTest::TearDown();
  }
  tovana_ui::ThemeMode mode() {
    return update([&](zazi::App& a) { return themes_.theme_state.read(a).theme_mode; });
  }
  // The sidebar's colour as the X server shows it.
  std::uint32_t sidebar() { return pixel(100, 300); }

  xstd::testing::TempDir dir_{"settings-x11"};
  xstd::testing::ScopedEnv config_home_{"XDG_CONFIG_HOME", (dir_.path() / "config").string()};
  std::optional<zazi::Entity<AppState>> state_;
  settings::SettingsThemes themes_;
};

TEST_P(SettingsX11Test, TheDesktopsSchemeChangeRedrawsTheWindowAndUnderSystemSetsItsTheme) {
  const bool system = GetParam() == tovana_ui::AppThemeMode::System;
  EXPECT_EQ(mode(), system ? tovana_ui::ThemeMode::Dark : tovana_ui::ThemeMode::Light);
  const std::uint32_t before = sidebar();
  ASSERT_TRUE(change_scheme(2));
  EXPECT_EQ(mode(), tovana_ui::ThemeMode::Light);
  const std::uint32_t after = sidebar();
  if (system) {
    EXPECT_GT(brightness(after), brightness(before) + 60) << std::hex << before << " -> " << after;
  } else {
    EXPECT_TRUE(near_colour(after, before)) << std::hex << before << " -> " << after;
  }
}

class SettingsCaptionX11Test : public SettingsX11Test {
 protected:
  // The centre of the caption button as the window last drew it, in window pixels.
  std::optional<geometry::Point<int>> control(zazi::TitleBarArea area) {
    return *in_window(*handle_, [&](zazi::Window& w, zazi::App&) -> std::optional<geometry::Point<int>> {
      for (const zazi::WindowControlHitbox& c : w.rendered_frame().window_control_hitboxes) {
        if (c.area != area) continue;
        const auto& b = c.hitbox.bounds;
        return geometry::Point<int>{static_cast<int>(b.origin.x.value + b.size.width.value / 2),
                                    static_cast<int>(b.origin.y.value + b.size.height.value / 2)};
      }
      return std::nullopt;
    });
  }
  // A press and a release over the button, the pointer arriving first as a hand's does.
  void click(zazi::TitleBarArea area) {
    const std::optional<geometry::Point<int>> at = control(area);
    ASSERT_TRUE(at) << "no caption button " << static_cast<int>(area);
    xtest_move(*platform_, raw_, at->x, at->y);
    pump_until([] { return false; }, std::chrono::milliseconds(30));
    xtest_left_button(*platform_, true);
    pump_until([] { return false; }, std::chrono::milliseconds(10));
    xtest_left_button(*platform_, false);
  }
  bool maximized() { return *in_window(*handle_, [](zazi::Window& w, zazi::App&) { return w.is_maximized(); }); }
  float width() { return *in_window(*handle_, [](zazi::Window& w, zazi::App&) { return w.viewport_size().width.value; }); }
};

TEST_P(SettingsCaptionX11Test, TheDesktopNamesItAndItsOwnCaptionButtonsMaximiseMinimiseAndClose) {
  ASSERT_TRUE(xtest_available(*platform_));
  // Motif hints: decorations only, and none of them.
  EXPECT_EQ(window_long_property(*platform_, raw_, "_MOTIF_WM_HINTS"), (std::vector<long>{2, 0, 0, 0, 0}));
  EXPECT_EQ(window_text_property(*platform_, raw_, "_NET_WM_NAME"), std::optional<std::string>("Settings"));
  EXPECT_EQ(window_text_property(*platform_, raw_, "WM_NAME"), std::optional<std::string>("Settings"));

  ASSERT_FALSE(maximized());
  click(zazi::TitleBarArea::Maximize);
  ASSERT_TRUE(pump_until([&] { return maximized() && width() > tovana_ui::kSettingsWindowWidth; })) << "not maximised";
  settle(*handle_);
  click(zazi::TitleBarArea::Maximize);  // now the restore button
  ASSERT_TRUE(pump_until([&] { return !maximized() && width() == tovana_ui::kSettingsWindowWidth; })) << "not restored";
  settle(*handle_);

  click(zazi::TitleBarArea::Minimize);
  ASSERT_TRUE(pump_until([&] { return !window_viewable(*platform_, raw_); })) << "not minimised";
  in_window(*handle_, [](zazi::Window& w, zazi::App&) { w.activate(); });
  ASSERT_TRUE(pump_until([&] { return window_viewable(*platform_, raw_); }));
  settle(*handle_);

  click(zazi::TitleBarArea::Close);
  ASSERT_TRUE(pump_until([&] { return update([](zazi::App& a) { return zazi::window_handles(a).empty(); }); }))
      << "not closed";
  EXPECT_FALSE(update([&](zazi::App& a) { return state_->read(a).settings_window.has_value(); }));
  handle_.reset();  // nothing left for the teardown to close
}

INSTANTIATE_TEST_SUITE_P(Stored, SettingsCaptionX11Test, ::testing::Values(tovana_ui::AppThemeMode::Light),
                         [](const auto&) { return std::string("Light"); });

INSTANTIATE_TEST_SUITE_P(Stored, SettingsX11Test,
                         ::testing::Values(tovana_ui::AppThemeMode::System, tovana_ui::AppThemeMode::Light),
                         [](const auto& info) {
                           return info.param == tovana_ui::AppThemeMode::System ? std::string("System") : std::string("Light");
                         });

}  // namespace
}  // namespace x11test
