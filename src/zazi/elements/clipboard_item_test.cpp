/*
 * Checks how a clipboard item reads back as text: text entries are joined in order, images are
 * skipped, and having no text at all is kept apart from having an empty one.
 */
#include <gtest/gtest.h>

#include "zazi/platform/clipboard.h"

namespace zazi {
namespace {

ClipboardEntry text(std::string t) { return ClipboardString{std::move(t), std::nullopt}; }
ClipboardEntry image() { return ClipboardImage{ImageFormat::Png, {1, 2, 3}, 7}; }

TEST(ClipboardItemTest, TextJoinsTheTextEntries) {
  struct Case {
    const char* name;
    std::vector<ClipboardEntry> entries;
    std::optional<std::string> expected;
  } cases[] = {
      {"texts around an image join without a separator", {text("ab"), image(), text("cd")}, "abcd"},
      {"only images", {image(), image()}, std::nullopt},
      {"no entries", {}, std::nullopt},
      {"one empty text is empty, not none", {text("")}, ""},
      {"multi-byte text stays whole", {text("é"), text("漢")}, "é漢"},
  };
  for (const auto& c : cases) EXPECT_EQ(ClipboardItem{c.entries}.text(), c.expected) << c.name;
}

TEST(ClipboardItemTest, FromStringHoldsOneTextWithoutMetadata) {
  ClipboardItem item = ClipboardItem::from_string("x");
  ASSERT_EQ(item.entries.size(), 1u);
  // get_if gives null when the entry holds an image, so the assertion after it must stop the test
  // before s is read.
  const auto* s = std::get_if<ClipboardString>(&item.entries[0]);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->text, "x");
  EXPECT_FALSE(s->metadata.has_value());
}

}  // namespace
}  // namespace zazi
