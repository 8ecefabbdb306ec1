#pragma once
// For tests of an icon set with a table: the invariants every such set keeps.
#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <string>

#include "icon_assets/asset_table.h"

namespace icon_assets::testing {

// Rows strictly ascending in byte order, the list the same paths in the same order, no row empty.
inline void expect_sorted_table(const AssetTable& table, std::size_t expected_rows) {
  ASSERT_EQ(table.rows.size(), expected_rows);
  ASSERT_EQ(table.paths.size(), expected_rows);
  for (std::size_t i = 0; i < table.rows.size(); ++i) {
    EXPECT_EQ(table.rows[i].path, table.paths[i]) << "row " << i;
    EXPECT_FALSE(table.rows[i].bytes.empty()) << table.rows[i].path;
    if (i > 0) {
      EXPECT_LT(compare_paths(table.rows[i - 1].path, table.rows[i].path), 0) << table.rows[i].path;
    }
  }
}

// Every icon's path loads its own row, and no two icons share a path.
template <class Icon, class PathOf, class Load>
void expect_every_icon_has_its_row(std::size_t count, const AssetTable& table, PathOf path_of, Load load) {
  std::set<std::string> seen;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string path = path_of(static_cast<Icon>(i));
    EXPECT_TRUE(seen.insert(path).second) << "shared path " << path;
    const auto row = find_row(table.rows, path);
    ASSERT_TRUE(row.has_value()) << "no row for icon " << i << " " << path;
    const auto bytes = load(path);
    ASSERT_TRUE(bytes.has_value()) << path;
    // A view of the row itself, not a copy.
    EXPECT_EQ(bytes->data(), table.rows[*row].bytes.data()) << path;
  }
  EXPECT_EQ(seen.size(), table.rows.size());
}

}  // namespace icon_assets::testing
