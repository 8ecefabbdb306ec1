/*
 * Checks the lookup of embedded code fonts and then their effect on a real text system. The first
 * case covers listing and loading by path; the second registers the fonts and asks for faces by
 * family name, using glyph widths and metrics to tell which face came back.
 */
#include "syntax/fonts/syntax_asset_manager.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "zazi/text/embedded_fonts.h"
#include "zazi/text/font.h"

namespace syntax {
namespace {

// The comparison with list depends on order. Names sort by byte, and '.' comes before 'I', so
// Bold.ttf stands ahead of BoldItalic.ttf.
const std::vector<std::string_view> kPaths = {
    "fonts/lilex/Lilex-Bold.ttf",       "fonts/lilex/Lilex-BoldItalic.ttf", "fonts/lilex/Lilex-ExtraLight.ttf",
    "fonts/lilex/Lilex-ExtraLightItalic.ttf", "fonts/lilex/Lilex-Italic.ttf", "fonts/lilex/Lilex-Medium.ttf",
    "fonts/lilex/Lilex-MediumItalic.ttf", "fonts/lilex/Lilex-Regular.ttf", "fonts/lilex/Lilex-Thin.ttf",
    "fonts/lilex/Lilex-ThinItalic.ttf",
};

TEST(SyntaxAssetManager, ListsAndLoads) {
  EXPECT_EQ(SyntaxAssetManager::list("fonts"), kPaths);
  EXPECT_EQ(SyntaxAssetManager::list(""), kPaths);
  EXPECT_EQ(SyntaxAssetManager::list("fonts/lilex/Lilex-Bold"),
            (std::vector<std::string_view>{"fonts/lilex/Lilex-Bold.ttf", "fonts/lilex/Lilex-BoldItalic.ttf"}));
  // Prefixes are case-sensitive, so a capital F matches nothing.
  EXPECT_TRUE(SyntaxAssetManager::list("Fonts").empty());

  auto regular = SyntaxAssetManager::load("fonts/lilex/Lilex-Regular.ttf");
  ASSERT_TRUE(regular);
  EXPECT_GT(regular->size(), 10000u);
  auto backslashed = SyntaxAssetManager::load("fonts\\lilex\\Lilex-Regular.ttf");
  ASSERT_TRUE(backslashed);
  EXPECT_EQ(backslashed->data(), regular->data());  // the same bytes, not a copy
  EXPECT_FALSE(SyntaxAssetManager::load("fonts/lilex/lilex-regular.ttf"));
  // A directory is no entry of its own; only a full file path loads.
  EXPECT_FALSE(SyntaxAssetManager::load("fonts/lilex"));
  for (std::string_view p : kPaths) EXPECT_TRUE(SyntaxAssetManager::load(p)) << p;
}

TEST(LoadCodeFonts, TheCodeFamilyResolvesToTheRegisteredFaces) {
  auto platform = zazi::linux_text_system_new();
  ASSERT_TRUE(platform) << platform.error().message();
  // Only the UI fonts first, so that the code font can come from nowhere but this call.
  ASSERT_TRUE((*platform)->add_fonts(zazi::embedded_font_data("fonts/ibm-plex-sans/")));
  auto sans = (*platform)->font_id(zazi::font("IBM Plex Sans"));
  ASSERT_TRUE(sans);
  auto names = (*platform)->all_font_names();
  // The mono family must be absent at this point, otherwise finding it later would prove nothing
  // about load_code_fonts.
  ASSERT_EQ(std::find(names.begin(), names.end(), "IBM Plex Mono"), names.end());

  // The wrapper shares the platform object, so fonts added through it show up in the platform's
  // own list of names.
  zazi::TextSystem text(*platform);
  ASSERT_TRUE(load_code_fonts(text));
  names = (*platform)->all_font_names();
  EXPECT_NE(std::find(names.begin(), names.end(), "IBM Plex Mono"), names.end());
  auto code = text.font_id(zazi::font("Lilex"));
  auto mono = text.font_id(zazi::font("IBM Plex Mono"));
  ASSERT_TRUE(code && mono);
  // The code family is the registered monospaced face, not the UI font it fell back to before.
  EXPECT_EQ(text.font_metrics(*code), text.font_metrics(*mono));
  EXPECT_NE(text.font_metrics(*code), text.font_metrics(*sans));
  auto advance = [&](zazi::FontId id, char32_t c) {
    auto g = (*platform)->glyph_for_char(id, c);
    EXPECT_TRUE(g);
    return (*platform)->advance(id, *g)->width;
  };
  // A narrow 'i' as wide as a broad 'M' marks a monospaced face. The sans face has to differ,
  // which shows that the measurement can tell the two apart.
  EXPECT_EQ(advance(*code, U'i'), advance(*code, U'M'));
  EXPECT_NE(advance(*sans, U'i'), advance(*sans, U'M'));
  // Faces beyond the UI's own embedded set: the thin weight.
  zazi::Font thin = zazi::font("Lilex");
  thin.weight = zazi::FontWeight{100};
  auto thin_id = text.font_id(thin);
  ASSERT_TRUE(thin_id);
  // Equal widths show that the thin request also lands on a monospaced face and not on the sans
  // one.
  EXPECT_EQ(advance(*thin_id, U'i'), advance(*thin_id, U'M'));
}

}  // namespace
}  // namespace syntax
