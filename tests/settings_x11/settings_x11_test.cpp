// The settings window on a real X11 window while a fake desktop portal owns the session bus's
// portal name: the desktop's colour scheme changing redraws the open window, and under the
// "System" appearance the window's theme follows it; an explicit appearance stays.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "fake_portal.h"
#include "syntax/syntax_themes.h"
#include "title_bar/glyphs.h"
#include "tovana_ai_chat/app_asset_manager/app_asset_manager.h"
#include "tovana_ai_chat/settings/settings_window.h"
#include "tovana_ai_chat/xdb/init.h"
#include "tovana_ui/xtheme/theme.h"
#include "x11_app_fixture.h"
#include "x11_readback.h"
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

class SettingsX11Test : public X11AppTest, public ::testing::WithParamInterface<tovana_ui::AppThemeMode> {
 protected:
  void SetUp() override {
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) GTEST_SKIP() << "no session bus";
    portal_.start();  // before the platform, which asks for the scheme as it starts
    X11AppTest::SetUp();
    if (!platform_) return;
    ASSERT_TRUE(pump_until([&] { return platform_->window_appearance() == zazi::WindowAppearance::Dark; },
                           std::chrono::seconds(5)))
        << "the platform never read the portal's scheme";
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
    handle_ = update([&](zazi::App& a) { return state_->read(a).settings_window; });
    ASSERT_TRUE(handle_);
    in_window(*handle_, [](zazi::Window& window, zazi::App&) {
      auto loaded = init_app_fonts(*window.text_system(), AppAssetManager());
      if (!loaded) ADD_FAILURE() << loaded.error().debug_text();
      window.refresh();
    });
    raw_ = *in_window(*handle_, [](zazi::Window& w, zazi::App&) { return w.platform_window().raw_handle(); });
    start_frame_pacing(*platform_);
    settle(*handle_);
  }
  void TearDown() override {
    if (platform_) {
      stop_frame_pacing(*platform_);
      if (cell_ && handle_) {
        send_wm_delete(*platform_, raw_);
        pump_until([&] { return update([](zazi::App& app) { return zazi::window_handles(app).empty(); }); });
      }
    }
    state_.reset();
    themes_ = {};
    zazi::element_arena_clear();
    X11AppTest::TearDown();
    portal_.stop();
  }
  tovana_ui::ThemeMode mode() {
    return update([&](zazi::App& a) { return themes_.theme_state.read(a).theme_mode; });
  }
  // The sidebar's colour as the X server shows it.
  std::uint32_t sidebar() { return window_pixel(*platform_, raw_, 100, 300).value_or(0); }
  static int brightness(std::uint32_t rgb) { return ((rgb >> 16) & 0xff) + ((rgb >> 8) & 0xff) + (rgb & 0xff); }

  FakePortal portal_;
  xstd::testing::TempDir dir_{"settings-x11"};
  xstd::testing::ScopedEnv config_home_{"XDG_CONFIG_HOME", (dir_.path() / "config").string()};
  std::optional<zazi::Entity<AppState>> state_;
  settings::SettingsThemes themes_;
  std::optional<zazi::AnyWindowHandle> handle_;
  std::uint64_t raw_ = 0;
};

TEST_P(SettingsX11Test, TheDesktopsSchemeChangeRedrawsTheWindowAndUnderSystemSetsItsTheme) {
  const bool system = GetParam() == tovana_ui::AppThemeMode::System;
  EXPECT_EQ(mode(), system ? tovana_ui::ThemeMode::Dark : tovana_ui::ThemeMode::Light);
  const std::uint32_t before = sidebar();
  portal_.emit_color_scheme(2);
  ASSERT_TRUE(pump_until([&] { return platform_->window_appearance() == zazi::WindowAppearance::Light; }));
  pump_until([] { return false; }, std::chrono::milliseconds(100));
  settle(*handle_);
  EXPECT_EQ(mode(), tovana_ui::ThemeMode::Light);
  const std::uint32_t after = sidebar();
  if (system) {
    EXPECT_GT(brightness(after), brightness(before) + 60) << std::hex << before << " -> " << after;
  } else {
    EXPECT_TRUE(near_colour(after, before)) << std::hex << before << " -> " << after;
  }
}

INSTANTIATE_TEST_SUITE_P(Stored, SettingsX11Test,
                         ::testing::Values(tovana_ui::AppThemeMode::System, tovana_ui::AppThemeMode::Light),
                         [](const auto& info) {
                           return info.param == tovana_ui::AppThemeMode::System ? std::string("System") : std::string("Light");
                         });

}  // namespace
}  // namespace x11test
