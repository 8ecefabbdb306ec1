/*
 * Checks the caching and fallback order of TextSystem against a fake platform built from a set of
 * family names. The fake counts lookups by family and metrics calls, and these counters tell a
 * cached answer from a repeated question.
 */
#include "zazi/text/text_system.h"

#include <gtest/gtest.h>

#include "zazi/text/fake_platform_text_system.h"

namespace zazi {
namespace {

TEST(TextSystemTest, LookupsAreCachedFailuresIncluded) {
  auto platform = std::make_shared<FakePlatformTextSystem>(std::set<std::string>{"Present"});
  TextSystem text(platform);
  EXPECT_TRUE(text.font_id(font("Present")).has_value());
  EXPECT_TRUE(text.font_id(font("Present")).has_value());
  auto missing = text.font_id(font("Missing"));
  auto again = text.font_id(font("Missing"));
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(again.error().message(), missing.error().message());
  EXPECT_EQ(platform->lookups["Present"], 1);
  EXPECT_EQ(platform->lookups["Missing"], 1);
  // Weight is part of the key.
  Font bold = font("Present");
  bold.weight = FontWeight{700};
  // The fake counts by family name alone, so the bold lookup adds to the regular one: 1 + 1 = 2.
  text.font_id(bold);
  EXPECT_EQ(platform->lookups["Present"], 2);
}

TEST(TextSystemTest, ResolutionTakesTheFirstFallbackThatExists) {
  auto platform = std::make_shared<FakePlatformTextSystem>(std::set<std::string>{"Cantarell", "DejaVu Sans"});
  TextSystem text(platform);
  // Asked of the platform directly, past the cache, which adds to Cantarell's own counter; the
  // loop below leaves that family out.
  FontId cantarell = *platform->font_id(font("Cantarell"));
  EXPECT_EQ(text.resolve_font(font("Missing")), cantarell);
  // The second resolution walks the same families again, but from the cache.
  EXPECT_EQ(text.resolve_font(font("Missing")), cantarell);
  // Every family before Cantarell was asked once in the life of the text system.
  for (const char* family : {"Missing", "Vud Plex Mono", "Helvetica", "Segoe UI", "Ubuntu", "Adwaita Sans"}) {
    EXPECT_EQ(platform->lookups[family], 1) << family;
  }
  // Noto Sans stands after Cantarell in the stack, so the search ended before it.
  EXPECT_EQ(platform->lookups["Noto Sans"], 0);
}

TEST(TextSystemDeathTest, NoFontAtAllIsFatal) {
  auto platform = std::make_shared<FakePlatformTextSystem>(std::set<std::string>{});
  TextSystem text(platform);
  // The statement runs in a child process, and the text is matched as a regular expression against
  // its error output.
  EXPECT_DEATH(text.resolve_font(font("Nowhere")),
               "failed to resolve font 'Nowhere' or any of the fallbacks: Vud Plex Mono, Helvetica, Segoe UI, "
               "Ubuntu, Adwaita Sans, Cantarell, Noto Sans, DejaVu Sans, Arial");
}

TEST(TextSystemTest, BoundingBoxIsScaledFromTheCachedMetrics) {
  auto platform = std::make_shared<FakePlatformTextSystem>(std::set<std::string>{"A"});
  TextSystem text(platform);
  // The expected values are -0.1, -0.2, 1 and 1.2 times the font size of 20.
  auto box = text.font_bounding_box(FontId{0}, geometry::px(20));
  EXPECT_EQ(box.origin.x, geometry::px(-2));
  EXPECT_EQ(box.origin.y, geometry::px(-4));
  EXPECT_EQ(box.size.width, geometry::px(20));
  EXPECT_EQ(box.size.height, geometry::px(24));
  text.font_bounding_box(FontId{0}, geometry::px(10));
  // A second size needs no new call, because the cache holds unscaled metrics.
  EXPECT_EQ(platform->metrics_calls, 1);
}

}  // namespace
}  // namespace zazi
