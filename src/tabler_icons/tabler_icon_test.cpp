/*
 * Checks the icon enum against its names, its stems and the sorted document table, and the
 * documents against the two layouts they come in. Rows follow the byte order of the paths while
 * values put each filled icon after its outline twin, so value and row differ for a few icons.
 * Counts and positions are pinned, so a changed icon set needs new numbers here.
 */
#include "tabler_icons/tabler_icon.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "icon_assets/icon_set_test_support.h"
#include "icon_assets/name_format.h"
#include "tabler_icons/asset_manager.h"

namespace tabler_icons {
namespace {

// Lets the loops below walk the enum by number; `value` must be below tabler_icon_count(), as the
// lookups index arrays with it.
TablerIcon icon(std::uint16_t value) { return static_cast<TablerIcon>(value); }

TEST(TablerIcons, TableHoldsTheOutlineSetAndThreeFilledIcons) {
  icon_assets::testing::expect_sorted_table(tabler_icons_table(), 4885);
  EXPECT_EQ(tabler_icon_count(), 4885u);
  const auto list = tabler_icons_list();
  EXPECT_EQ(list.front(), "tabler-icons/a-b-2.svg");
  EXPECT_EQ(list.back(), "tabler-icons/zzz.svg");
  EXPECT_EQ(list[525], "tabler-icons/bookmark-filled.svg");  // the 526th path, though value 530
  EXPECT_EQ(list[2442], "tabler-icons/golf.svg");
  icon_assets::testing::expect_every_icon_has_its_row<TablerIcon>(tabler_icon_count(), tabler_icons_table(),
                                                                  tabler_icon_path, tabler_icons_load);
}

TEST(TablerIcons, TellingValues) {
  struct Case {
    TablerIcon icon;
    std::uint16_t value;
    const char* name;
    const char* path;
  };
  // The first three show byte order at work: '2' sorts before 'o', and "a-b.svg" comes last
  // because '-' sorts before '.'. The rows whose value is cast from the enum itself pin no number;
  // they are there for the name and the path, such as the capital after the digit in
  // "Signal4GPlus".
  const Case cases[] = {
      {TablerIcon::AB2, 0, "AB2", "tabler-icons/a-b-2.svg"},
      {TablerIcon::ABOff, 1, "ABOff", "tabler-icons/a-b-off.svg"},
      {TablerIcon::AB, 2, "AB", "tabler-icons/a-b.svg"},
      {TablerIcon::Ai, 45, "Ai", "tabler-icons/ai.svg"},
      {TablerIcon::Auth2Fa, 339, "Auth2Fa", "tabler-icons/auth-2fa.svg"},
      {TablerIcon::Bookmark, 529, "Bookmark", "tabler-icons/bookmark.svg"},
      {TablerIcon::BookmarkFilled, 530, "BookmarkFilled", "tabler-icons/bookmark-filled.svg"},
      {TablerIcon::Golf, 2442, "Golf", "tabler-icons/golf.svg"},
      {TablerIcon::Multiplier05X, 3306, "Multiplier05X", "tabler-icons/multiplier-0-5x.svg"},
      {TablerIcon::SortAZ, 4194, "SortAZ", "tabler-icons/sort-a-z.svg"},
      {TablerIcon::StarFilled, 4387, "StarFilled", "tabler-icons/star-filled.svg"},
      {TablerIcon::X, 4844, "X", "tabler-icons/x.svg"},
      {TablerIcon::Zzz, 4884, "Zzz", "tabler-icons/zzz.svg"},
      {TablerIcon::Badge3D, static_cast<std::uint16_t>(TablerIcon::Badge3D), "Badge3D", "tabler-icons/badge-3d.svg"},
      {TablerIcon::Grid3X3, static_cast<std::uint16_t>(TablerIcon::Grid3X3), "Grid3X3", "tabler-icons/grid-3x3.svg"},
      {TablerIcon::Signal4GPlus, static_cast<std::uint16_t>(TablerIcon::Signal4GPlus), "Signal4GPlus",
       "tabler-icons/signal-4g-plus.svg"},
      {TablerIcon::BrandCss3, static_cast<std::uint16_t>(TablerIcon::BrandCss3), "BrandCss3", "tabler-icons/brand-css3.svg"},
      {TablerIcon::SquareF0, static_cast<std::uint16_t>(TablerIcon::SquareF0), "SquareF0", "tabler-icons/square-f0.svg"},
      {TablerIcon::Atom2, static_cast<std::uint16_t>(TablerIcon::Atom2), "Atom2", "tabler-icons/atom-2.svg"},
      {TablerIcon::BrandAo3, static_cast<std::uint16_t>(TablerIcon::BrandAo3), "BrandAo3", "tabler-icons/brand-ao3.svg"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<std::uint16_t>(c.icon), c.value) << c.name;
    EXPECT_EQ(tabler_icon_name(c.icon), c.name);
    EXPECT_EQ(tabler_icon_path(c.icon), c.path);
  }
}

// Value k is the icon of row k, except that each filled icon comes right after its outline twin.
TEST(TablerIcons, FilledIconsFollowTheirOutlineTwins) {
  struct Exception {
    std::uint16_t value;
    const char* name;
    std::size_t row;
  };
  // The filled bookmark has row 525, ahead of "bookmark-minus", but value 530, after its outline
  // at 529; the five icons in rows 526 to 530 therefore have values one below their rows. Ghost
  // and Star shift in the same way.
  const Exception exceptions[] = {
      {525, "BookmarkMinus", 526}, {526, "BookmarkOff", 527}, {527, "BookmarkPlus", 528},
      {528, "BookmarkQuestion", 529}, {529, "Bookmark", 530}, {530, "BookmarkFilled", 525},
      {2414, "GhostOff", 2415}, {2415, "Ghost", 2416}, {2416, "GhostFilled", 2414},
      {4384, "StarHalf", 4385}, {4385, "StarOff", 4386}, {4386, "Star", 4387}, {4387, "StarFilled", 4384},
  };
  const auto list = tabler_icons_list();
  std::vector<bool> is_exception(tabler_icon_count(), false);
  for (const Exception& e : exceptions) {
    is_exception[e.value] = true;
    EXPECT_EQ(tabler_icon_name(icon(e.value)), e.name);
    EXPECT_EQ(tabler_icon_path(icon(e.value)), list[e.row]) << e.name;
  }
  // The counter has 16 bits; 4885 fits, so it reaches the count without wrapping.
  for (std::uint16_t value = 0; value < tabler_icon_count(); ++value) {
    if (!is_exception[value]) {
      EXPECT_EQ(tabler_icon_path(icon(value)), list[value]) << value;
    }
  }
}

// Names come from stems: every hyphen part and every letter after a digit upper-cased.
TEST(TablerIcons, NamesFollowTheStemRule) {
  const auto list = tabler_icons_list();
  for (std::uint16_t value = 0; value < tabler_icon_count(); ++value) {
    const std::string path = tabler_icon_path(icon(value));
    // Drops the 13 characters of "tabler-icons/" and the 4 of ".svg": "tabler-icons/a-b-2.svg" has
    // 22, so 22 - 17 = 5 are kept, "a-b-2".
    const std::string stem = path.substr(13, path.size() - 17);
    std::string name;
    bool upper = true;
    for (char c : stem) {
      if (c == '-') {
        upper = true;
        continue;
      }
      name += (upper && c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
      // A digit makes a letter right after it a capital: "auth-2fa" gives Auth, 2, F and then a
      // plain a, so "Auth2Fa"; "multiplier-0-5x" gives "Multiplier05X".
      upper = c >= '0' && c <= '9';
    }
    ASSERT_EQ(tabler_icon_name(icon(value)), name) << stem;
    // A C++ enumerator cannot begin with a digit, so neither the name nor the stem may.
    ASSERT_TRUE(name[0] >= 'A' && name[0] <= 'Z') << stem;
    ASSERT_FALSE(stem[0] >= '0' && stem[0] <= '9') << stem;
  }
}

TEST(TablerIcons, DocumentsComeInTheirTwoForms) {
  std::size_t newest = 0;
  std::size_t with_category = 0;
  for (const auto& row : tabler_icons_table().rows) {
    // The exact paths decide, not the suffix: another icon ending in "-filled" would go on to the
    // outline checks.
    const bool filled = row.path.ends_with("-filled.svg") &&
                        (row.path == "tabler-icons/bookmark-filled.svg" || row.path == "tabler-icons/ghost-filled.svg" ||
                         row.path == "tabler-icons/star-filled.svg");
    if (filled) {
      EXPECT_EQ(row.bytes.find('\n'), std::string_view::npos) << row.path;
      EXPECT_TRUE(row.bytes.starts_with("<svg ")) << row.path;
      EXPECT_NE(row.bytes.find("fill=\"currentColor\""), std::string_view::npos) << row.path;
      EXPECT_NE(row.bytes.find("<path stroke=\"none\" d=\"M0 0h24v24H0z\" fill=\"none\"/>"), std::string_view::npos);
      continue;
    }
    // Outline documents open with a comment that carries the version and unicode entries, and the
    // svg tag follows it on a line of its own.
    ASSERT_TRUE(row.bytes.starts_with("<!--\n")) << row.path;
    EXPECT_NE(row.bytes.find("\nversion: \""), std::string_view::npos) << row.path;
    EXPECT_NE(row.bytes.find("\nunicode: \""), std::string_view::npos) << row.path;
    EXPECT_NE(row.bytes.find("-->\n<svg\n"), std::string_view::npos) << row.path;
    EXPECT_NE(row.bytes.find("stroke-width=\"2\""), std::string_view::npos) << row.path;
    EXPECT_NE(row.bytes.find("viewBox=\"0 0 24 24\""), std::string_view::npos) << row.path;
    EXPECT_EQ(row.bytes.find("class="), std::string_view::npos) << row.path;
    if (row.bytes.find("version: \"3.20\"") != std::string_view::npos) ++newest;
    if (row.bytes.find("\ncategory: ") != std::string_view::npos) ++with_category;
  }
  EXPECT_GT(newest, 0u);
  // 4885 / 2 is 2442 in whole numbers, so at least 2443 documents must have one.
  EXPECT_GT(with_category, tabler_icon_count() / 2);  // most carry a category
}

TEST(TablerIcons, LoadReadsBackslashesButNothingElse) {
  const auto zzz = tabler_icons_load("tabler-icons/zzz.svg");
  ASSERT_TRUE(zzz.has_value());
  // Compares the optionals by content: the same text must come back for either separator.
  EXPECT_EQ(tabler_icons_load("tabler-icons\\zzz.svg"), zzz);
  // Wrong case, no extension, no folder, a leading slash and an empty path each miss; none of them
  // is put right by the lookup.
  for (const char* miss : {"TABLER-ICONS/ZZZ.SVG", "tabler-icons/zzz", "zzz.svg", "/tabler-icons/zzz.svg", ""}) {
    EXPECT_EQ(tabler_icons_load(miss), std::nullopt) << miss;
  }
}

TEST(TablerIcons, TheIconsTheViewsDrawAreThere) {
  // That the names compile shows the values exist; the load shows that each has a document under
  // the path built from its stem.
  for (TablerIcon drawn : {TablerIcon::Ai, TablerIcon::ArrowNarrowUp, TablerIcon::Bolt, TablerIcon::Bookmark,
                           TablerIcon::BookmarkFilled, TablerIcon::Capture, TablerIcon::Check, TablerIcon::Copy,
                           TablerIcon::Edit, TablerIcon::FileTypePdf, TablerIcon::Ghost, TablerIcon::GhostFilled,
                           TablerIcon::Inbox, TablerIcon::LayoutSidebar, TablerIcon::MessageCog, TablerIcon::MessagePlus,
                           TablerIcon::Moon, TablerIcon::Sun, TablerIcon::Pencil, TablerIcon::Plus, TablerIcon::Settings,
                           TablerIcon::SquareRoundedPlus, TablerIcon::StarFilled, TablerIcon::Trash, TablerIcon::Volume,
                           TablerIcon::WorldSearch, TablerIcon::X}) {
    EXPECT_TRUE(tabler_icons_load(tabler_icon_path(drawn)).has_value()) << tabler_icon_name(drawn);
  }
}

TEST(TablerIcons, NameAsAFormattedValue) {
  icon_assets::FormatSpec spec;
  spec.width = 5;
  // Three characters in a width of 5 are padded on the right with two spaces.
  EXPECT_EQ(icon_assets::format_name(tabler_icon_name(TablerIcon::Zzz), spec), "Zzz  ");
}

}  // namespace
}  // namespace tabler_icons
