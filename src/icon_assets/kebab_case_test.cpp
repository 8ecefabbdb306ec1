#include "icon_assets/kebab_case.h"

#include <gtest/gtest.h>

namespace icon_assets {
namespace {

TEST(KebabCase, NamesToStems) {
  const std::pair<const char*, const char*> cases[] = {
      {"HuggingFace", "hugging-face"},
      {"OpenRouter", "open-router"},
      {"open-ai", "open-ai"},
      {"Ai", "ai"},
      {"V0", "v0"},
      {"ReasoningEffortThree", "reasoning-effort-three"},
      {"AArrowDown", "a-arrow-down"},
      {"ArrowDownAZ", "arrow-down-az"},
      {"MapPinXInside", "map-pin-x-inside"},
      {"Clock10", "clock10"},
      {"Axis3D", "axis3-d"},
      {"Grid2X2Check", "grid2-x2-check"},
      {"Link2Off", "link2-off"},
      {"ArrowDown01", "arrow-down01"},
      {"publicai-co", "publicai-co"},
      {"XMLHttpRequest", "xml-http-request"},
      {"__leading--doubled  trailing_", "leading-doubled-trailing"},
      {"", ""},
      {"---", ""},
      {"ABC", "abc"},
      {"a1b", "a1b"},
      // Beyond ASCII: Unicode letters, case and numerals.
      {"\xC3\x84pfelBaum", "\xC3\xA4pfel-baum"},                        // ÄpfelBaum -> äpfel-baum
      {"\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82"},  // ΟΔΟΣ -> οδος with final sigma
      {"Caf\xC3\xA9\xC2\xB2", "caf\xC3\xA9\xC2\xB2"},  // an uncased numeral stays in the word
      {"Caf\xC3\xA9\xE2\x85\xA0", "caf\xC3\xA9-\xE2\x85\xB0"},  // a capital numeral begins a word
      {"foo\xE2\x80\x94" "bar", "foo-bar"},                             // an em dash separates
  };
  for (const auto& [name, stem] : cases) EXPECT_EQ(kebab_case(name), stem) << name;
}

}  // namespace
}  // namespace icon_assets
