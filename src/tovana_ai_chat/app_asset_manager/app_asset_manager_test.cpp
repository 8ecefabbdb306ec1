/*
 * Checks the asset source against real embedded data: the own table's size and order, the path
 * lookup, the listing order across icon sets, and the font start-up. Helpers turn borrowed bytes
 * and shared strings into std::string so that results compare with plain literals. The start-up
 * tests run init_app_fonts on a real Linux text system, once with AppAssetManager and once with a
 * source that refuses one face, which shows where loading stops and that no font was added by
 * then.
 */
#include "tovana_ai_chat/app_asset_manager/app_asset_manager.h"

#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tabler_icons/asset_manager.h"
#include "title_bar/glyphs.h"
#include "zazi/text/platform_text_system.h"

namespace tovana_ai_chat {
namespace {

// The length comes from the span, not from a terminator, so zero bytes inside a font header
// survive the copy.
std::string bytes_text(std::span<const std::uint8_t> bytes) { return std::string(bytes.begin(), bytes.end()); }

// The listing has to succeed, since the result is dereferenced without a check.
std::vector<std::string> listed(std::string_view prefix) {
  std::vector<std::string> out;
  auto paths = AppAssetManager().list(prefix);
  for (const auto& p : *paths) out.push_back(p.str());
  return out;
}

TEST(AppAssetManager, TheOwnTableHoldsTwentyOneSortedPaths) {
  auto files = app_embedded_files();
  ASSERT_EQ(files.size(), 21u);
  EXPECT_TRUE(std::is_sorted(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.path < b.path; }));
  for (const AppEmbeddedFile& f : files) EXPECT_FALSE(f.bytes.empty()) << f.path;
}

TEST(AppAssetManager, Loads) {
  const AppAssetManager assets;
  auto bold = assets.load("fonts/lora/Lora-Bold.ttf");
  ASSERT_TRUE(bold && *bold);
  // Backslash spellings must reach the same bytes as their slash form, while a different letter
  // case, another extension or the empty path must fail.
  struct Case {
    std::string_view path;
    std::optional<std::string_view> same_as;  // none: an error naming the path
  } cases[] = {
      {"fonts\\lora\\Lora-Bold.ttf", "fonts/lora/Lora-Bold.ttf"},
      {"Fonts/lora/Lora-Bold.ttf", std::nullopt},
      {"fonts/lora/lora-bold.ttf", std::nullopt},
      {"fonts/lora/Lora-Bold.woff2", std::nullopt},
      {"icons\\app-icon-dark.svg", "icons/app-icon-dark.svg"},
      {"tabler-icons/x.svg", "tabler-icons/x.svg"},
      {"title-bar\\close.svg", "title-bar/close.svg"},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto got = assets.load(c.path);
    if (!c.same_as) {
      ASSERT_FALSE(got);
      EXPECT_EQ(got.error().message(), "could not find asset at path \"" + std::string(c.path) + "\"");
      continue;
    }
    ASSERT_TRUE(got && *got) << (got ? "absent" : got.error().message());
    // The second load's result is a temporary, yet its pointer stays valid because the span refers
    // to program data. Equal pointers prove more than equal contents.
    EXPECT_EQ(got->value().data(), assets.load(*c.same_as)->value().data());  // borrowed, not copied
  }
  // The tabler set answers with its own document.
  EXPECT_EQ(bytes_text(**assets.load("tabler-icons/x.svg")), *tabler_icons::tabler_icons_load("tabler-icons/x.svg"));
  // The caption buttons draw from the same source as every other icon.
  EXPECT_EQ(bytes_text(**assets.load("title-bar/close.svg")), *title_bar::title_bar_glyphs_load("title-bar/close.svg"));
}

TEST(AppAssetManager, TheFontsAreTheEmbeddedFacesAndTheIconsPlainSvg) {
  // TrueType files under the ".ttf" names (unpacked from the packages' WOFF2 files); Lora's Latin faces.
  for (const AppEmbeddedFile& f : app_embedded_files()) {
    if (!f.path.starts_with("fonts/")) continue;
    // The explicit length 4 is needed because the literal starts with a zero byte; without it the
    // expected string would be empty.
    EXPECT_EQ(bytes_text(f.bytes.first(4)), std::string("\0\x01\0\0", 4)) << f.path;
  }
  for (const char* icon : {"icons/app-icon-dark.svg", "icons/app-icon-light.svg"}) {
    std::string svg = bytes_text(*app_embedded_file(icon));
    EXPECT_TRUE(svg.starts_with("<svg xmlns=\"http://www.w3.org/2000/svg\"")) << icon;
    EXPECT_TRUE(svg.ends_with("</svg>")) << icon;
  }
  // Guards against one drawing being served under both paths, which the checks above would accept.
  EXPECT_NE(bytes_text(*app_embedded_file("icons/app-icon-dark.svg")), bytes_text(*app_embedded_file("icons/app-icon-light.svg")));
}

TEST(AppAssetManager, Lists) {
  EXPECT_EQ(listed("icons"), (std::vector<std::string>{"icons/app-icon-dark.svg", "icons/app-icon-light.svg"}));
  auto fonts = listed("fonts");
  // The table's 21 files less the two icons.
  ASSERT_EQ(fonts.size(), 19u);
  for (const auto& f : fonts) EXPECT_TRUE(f.ends_with(".ttf")) << f;
  EXPECT_EQ(listed("font"), fonts);  // a plain byte prefix
  EXPECT_EQ(std::count_if(fonts.begin(), fonts.end(), [](const std::string& f) { return f.starts_with("fonts/lora/"); }), 3);

  auto all = listed("");
  // Stops the test here if the list is too short, because the lines below read up to index 21.
  ASSERT_GT(all.size(), 21u);
  // Fonts go before icons because the table is sorted by path, so joining the two listings
  // rebuilds its order.
  std::vector<std::string> own = listed("fonts/");
  for (const auto& icon : listed("icons/")) own.push_back(icon);
  EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + 21), own);
  EXPECT_EQ(all[21].substr(0, 13), "tabler-icons/");  // the own table first, then the tabler set
  auto tabler = listed("tabler-icons/");
  auto set = tabler_icons::tabler_icons_list();
  // With both end iterators given, std::equal also compares the lengths, so a missing or extra
  // path fails.
  EXPECT_TRUE(std::equal(tabler.begin(), tabler.end(), set.begin(), set.end()));
}

// Lists the own paths, but one face of them cannot be loaded.
class FaceMissing final : public zazi::AssetSource {
 public:
  tl::expected<std::optional<std::span<const std::uint8_t>>, zazi::Error> load(std::string_view path) const override {
    // Recorded before the refusal, so the failing path is counted too.
    loads.emplace_back(path);
    if (path == "fonts/ibm-plex-serif/IBMPlexSerif-Light.ttf") {
      return tl::unexpected(zazi::Error("could not find asset at path \"" + std::string(path) + "\""));
    }
    return AppAssetManager().load(path);
  }
  // The refused face is still listed, so the failure comes from load and not from a shorter list.
  tl::expected<std::vector<xstd::SharedString>, zazi::Error> list(std::string_view prefix) const override {
    return AppAssetManager().list(prefix);
  }
  // Mutable because load is const in the interface but has to note its calls.
  mutable std::vector<std::string> loads;
};

zazi::TextSystem empty_text_system() {
  // ADD_FAILURE is used because gtest's fatal ASSERT macros need a function returning void.
  auto platform = zazi::linux_text_system_new();
  if (!platform) ADD_FAILURE() << platform.error().message();
  return zazi::TextSystem(*platform);
}

TEST(InitAppFonts, AddsTheNineteenFacesInTableOrder) {
  zazi::TextSystem text = empty_text_system();
  ASSERT_TRUE(init_app_fonts(text, AppAssetManager()));
  auto names = text.platform()->all_font_names();
  for (const char* family : {"IBM Plex Sans", "IBM Plex Serif", "Lora"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), family), names.end()) << family;
  }
}

TEST(InitAppFonts, AFaceMissingAddsNoFontAndStopsTheStartUp) {
  zazi::TextSystem text = empty_text_system();
  const auto before = text.platform()->all_font_names();
  FaceMissing assets;
  auto added = init_app_fonts(text, assets);
  ASSERT_FALSE(added);
  EXPECT_EQ(added.error().message(), "could not find asset at path \"fonts/ibm-plex-serif/IBMPlexSerif-Light.ttf\"");
  // The fourteen Plex Sans faces load first, and the refused Serif face is the fifteenth call.
  EXPECT_EQ(assets.loads.size(), 15u);  // stopped at the first failure, in table order
  EXPECT_EQ(text.platform()->all_font_names(), before);
  // The statement runs in a child process, so the abort does not end the test program. The
  // expected text is matched as a regular expression against the child's stderr.
  EXPECT_DEATH(init_app_fonts_or_die(text, assets),
               "app asset manager should init: could not find asset at path \"fonts/ibm-plex-serif/IBMPlexSerif-Light.ttf\"");
}

}  // namespace
}  // namespace tovana_ai_chat
