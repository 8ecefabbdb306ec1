#include "icon_assets/asset_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace icon_assets {
namespace {

constexpr AssetEntry kRows[] = {
    {"ai-icons/reasoning-effort-one.svg", "one"},
    {"ai-icons/reasoning-none.svg", "none"},
    {"ai-icons/reasoning.svg", "plain"},
    {"z\xC3\xA9.svg", "accented"},
};
constexpr std::string_view kPaths[] = {kRows[0].path, kRows[1].path, kRows[2].path, kRows[3].path};
constexpr AssetTable kTable{kRows, kPaths};

TEST(ComparePaths, UnsignedBytesAndPrefixesFirst) {
  EXPECT_LT(compare_paths("a-b-2.svg", "a-b.svg"), 0);  // '-' sorts before '.'
  EXPECT_LT(compare_paths("ab", "abc"), 0);
  EXPECT_EQ(compare_paths("ab", "ab"), 0);
  EXPECT_GT(compare_paths("\xC3\xA9", "z"), 0);  // bytes above 0x7F are not negative
}

TEST(AssetTableLoad, FindsRowsAndMissesEverythingElse) {
  struct Case {
    std::string path;
    std::optional<std::string_view> bytes;
  };
  const std::vector<Case> cases = {
      {"ai-icons/reasoning.svg", "plain"},
      {"ai-icons/reasoning-none.svg", "none"},
      {"ai-icons\\reasoning.svg", "plain"},  // a backslash reads as a slash
      {"z\xC3\xA9.svg", "accented"},
      {"", std::nullopt},
      {"ai-icons/Reasoning.svg", std::nullopt},   // no case folding
      {"ai-icons/reasoning", std::nullopt},       // no ending added
      {"/ai-icons/reasoning.svg", std::nullopt},  // no trimming
      {"ai-icons//reasoning.svg", std::nullopt},
      {"./ai-icons/reasoning.svg", std::nullopt},
      {"ai-icons/", std::nullopt},
      {"zz.svg", std::nullopt},  // beyond the last row
      {"a", std::nullopt},       // before the first row
  };
  for (const Case& c : cases) {
    const auto bytes = load(kTable, c.path);
    EXPECT_EQ(bytes, c.bytes) << c.path;
    if (bytes) {
      const auto row = find_row(kRows, c.path);
      ASSERT_TRUE(row.has_value());
      EXPECT_EQ(bytes->data(), kRows[*row].bytes.data());  // a view of the row, not a copy
    }
  }
}

TEST(AssetTableLoad, EmptyTableHoldsNothing) {
  EXPECT_EQ(load(AssetTable{}, "anything"), std::nullopt);
}

// The search halves the range a fixed number of times: the same probes for a hit and a miss,
// starting at the middle row.
TEST(AssetTableLoad, ProbeCountIsFixedBySize) {
  struct Case {
    std::size_t rows;
    std::size_t probes;
    std::size_t first_probe;
  };
  for (const Case c : {Case{22, 6, 11}, Case{333, 10, 166}, Case{4885, 14, 2442}, Case{1, 1, 0}, Case{2, 2, 1}}) {
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < c.rows; ++i) paths.push_back("p" + std::string(5 - std::to_string(i).size(), '0') + std::to_string(i));
    std::vector<AssetEntry> rows;
    for (const auto& p : paths) rows.push_back({p, p});
    for (const std::string& key : {paths.front(), paths.back(), paths[c.rows / 3], std::string("p0"), std::string("q")}) {
      std::vector<std::size_t> probes;
      const auto found = find_row(rows, key, [&](std::size_t i) { probes.push_back(i); });
      EXPECT_EQ(probes.size(), c.probes) << c.rows << " " << key;
      EXPECT_EQ(probes.front(), c.first_probe) << c.rows << " " << key;
      EXPECT_EQ(found.has_value(), key != "p0" && key != "q") << key;
      if (found) {
        EXPECT_EQ(rows[*found].path, key);
      }
    }
  }
}

}  // namespace
}  // namespace icon_assets
