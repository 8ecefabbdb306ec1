// Golden frames of the kit gallery, light and dark at scale 1 and 2: the page, and its select,
// model select, menu, dialog and drawer open.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "tovana_ui/gallery/gallery_places.h"
#include "tovana_ui/gallery/gallery_test_support.h"

namespace tovana_ui::gallery {
namespace {

using test::GalleryWindow;

// The suffix ends both the golden's name and the test instance's name, so two cases must not share
// one: Light at 1 gives "light", Dark at 2 gives "dark_2x".
struct GoldenCase {
  AppThemeMode mode;
  float scale;
  std::string suffix() const {
    // Any scale other than exactly 1 becomes "_2x", so a third scale would need a suffix of its
    // own.
    return std::string(mode == AppThemeMode::Dark ? "dark" : "light") + (scale == 1.0f ? "" : "_2x");
  }
};

class KitGalleryGolden : public ::testing::TestWithParam<GoldenCase> {
 protected:
  // Built anew for each test with its case's mode already stored, so the first frame has the right
  // theme.
  GalleryWindow w{GalleryOptions{.stored_theme_mode = GetParam().mode}, GetParam().scale};
  // `name` brings its own trailing underscore: "menu_" in the dark at 2 gives
  // "kit_gallery_menu_dark_2x".
  void check(const std::string& name) { w.check_golden("kit_gallery_" + name + GetParam().suffix()); }
};

TEST_P(KitGalleryGolden, Page) { check(""); }

TEST_P(KitGalleryGolden, OpenSelect) {
  w.press(places::kReasoningTrigger);
  // Lets the entrance run out, so the frame doesn't catch the popup halfway.
  w.settle();
  check("select_");
}

TEST_P(KitGalleryGolden, OpenModelSelect) {
  w.press(places::kModelSelectTrigger);
  w.settle();
  check("model_select_");
}

TEST_P(KitGalleryGolden, OpenMenu) {
  w.press(places::kConversationMenuTrigger);
  w.settle();
  check("menu_");
}

TEST_P(KitGalleryGolden, OpenDialog) {
  w.press(places::kDialogTrigger);
  w.settle();
  check("dialog_");
}

TEST_P(KitGalleryGolden, OpenDrawer) {
  w.press(places::kDrawerTrigger);
  w.settle();
  check("drawer_");
}

INSTANTIATE_TEST_SUITE_P(Frames, KitGalleryGolden,
                         ::testing::Values(GoldenCase{AppThemeMode::Light, 1.0f}, GoldenCase{AppThemeMode::Light, 2.0f},
                                           GoldenCase{AppThemeMode::Dark, 1.0f}, GoldenCase{AppThemeMode::Dark, 2.0f}),
                         [](const auto& info) { return info.param.suffix(); });

}  // namespace
}  // namespace tovana_ui::gallery
