// The kit gallery on a real X11 window while a fake desktop portal owns the session bus's portal
// name: the desktop going dark and back light turns the page dark and back, as the X server shows
// it, without handing a setting on to store; a stored Light appearance keeps the page light.
#include <gmock/gmock.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "syntax/fonts/syntax_asset_manager.h"
#include "tovana_ui/gallery/kit_gallery.h"
#include "x11_portal_fixture.h"

namespace x11test {
namespace {

using tovana_ui::AppThemeMode;
using tovana_ui::ThemeMode;

// org.freedesktop.appearance color-scheme: no preference, prefers dark.
constexpr std::uint32_t kNoPreference = 0;
constexpr std::uint32_t kPrefersDark = 1;

struct Stored {
  const char* name;
  std::optional<AppThemeMode> mode;  // none: a first start, nothing in the configuration
  bool follows_desktop;
};
void PrintTo(const Stored& stored, std::ostream* os) { *os << stored.name; }

class KitGalleryX11Test : public X11PortalAppTest, public ::testing::WithParamInterface<Stored> {
 protected:
  KitGalleryX11Test() : X11PortalAppTest(kNoPreference) {}
  void SetUp() override {
    X11PortalAppTest::SetUp();
    if (!platform_ || HasFatalFailure()) return;
    const std::optional<zazi::AnyWindowHandle> handle = update([&](zazi::App& a) -> std::optional<zazi::AnyWindowHandle> {
      gallery_ = tovana_ui::gallery::install_kit_gallery(a, {.stored_theme_mode = GetParam().mode});
      auto opened = zazi::open_window(a, tovana_ui::gallery::kit_gallery_window(*gallery_, 760, 560));
      if (!opened) {
        ADD_FAILURE() << opened.error().debug_text();
        return std::nullopt;
      }
      return *opened;
    });
    ASSERT_TRUE(handle);
    in_window(*handle, [](zazi::Window& window, zazi::App&) {
      auto loaded = syntax::load_code_fonts(*window.text_system());
      if (!loaded) ADD_FAILURE() << loaded.error().debug_text();
      window.refresh();
    });
    show(*handle);
  }
  void TearDown() override {
    close_window();
    gallery_.reset();
    zazi::element_arena_clear();
    X11PortalAppTest::TearDown();
  }
  // The page's own background, in its bottom-right corner, clear of every control.
  std::uint32_t page() { return pixel(740, 540); }
  ThemeMode mode() {
    return update([&](zazi::App& a) { return gallery_->read(a).theme_state.read(a).theme_mode; });
  }
  // What the page handed its settings writer (the application stores that in app_config.json).
  std::vector<std::string> handed_on() {
    return update([&](zazi::App& a) { return gallery_->read(a).choices; });
  }

  std::optional<zazi::Entity<tovana_ui::gallery::KitGallery>> gallery_;
};

TEST_P(KitGalleryX11Test, TheDesktopTurnsThePageDarkAndBackUnlessLightIsStored) {
  const bool follows = GetParam().follows_desktop;
  const std::uint32_t light = page();
  EXPECT_GT(brightness(light), 700) << std::hex << light;
  EXPECT_EQ(mode(), ThemeMode::Light);

  ASSERT_TRUE(change_scheme(kPrefersDark));
  const std::uint32_t dark = page();
  EXPECT_EQ(mode(), follows ? ThemeMode::Dark : ThemeMode::Light);
  if (follows) {
    EXPECT_LT(brightness(dark), 150) << std::hex << light << " -> " << dark;
  } else {
    EXPECT_TRUE(near_colour(dark, light)) << std::hex << light << " -> " << dark;
  }

  ASSERT_TRUE(change_scheme(kNoPreference));
  EXPECT_EQ(mode(), ThemeMode::Light);
  EXPECT_TRUE(near_colour(page(), light)) << std::hex << light << " -> " << page();
  // A desktop report is no choice of the user's: nothing to write back.
  EXPECT_THAT(handed_on(), ::testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Appearance, KitGalleryX11Test,
                         ::testing::Values(Stored{"NothingStored", std::nullopt, true},
                                           Stored{"System", AppThemeMode::System, true},
                                           Stored{"Light", AppThemeMode::Light, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace x11test
