/*
 * Pins the lucide set's numbering, names, paths and documents against each other. Chosen icons are
 * checked by exact value, and both ends of the enumeration by name. Sweeps over all names then
 * compare those with digits or adjacent capitals to full lists, since these are where the path
 * rule is least obvious. The last test ties each icon to its row in the table.
 */
#include "lucide_icons/lucide_icon.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "icon_assets/icon_set_test_support.h"
#include "lucide_icons/asset_manager.h"

namespace lucide_icons {
namespace {

// Lets the tests walk the set by number; the value must stay below lucide_icon_count() before it
// is used for a name.
LucideIcon icon(std::uint16_t value) { return static_cast<LucideIcon>(value); }

// In enumeration order, because it is compared as a whole with the names a sweep collects. A new
// icon with a digit in its name must be added at its own place, and the array size raised with it.
constexpr std::array<std::string_view, 106> kNamesWithDigits{
    "ArrowDown01", "ArrowDown10", "ArrowUp01", "ArrowUp10", "Axis3D", "BookUp2", "Building2", "Calendar1",
    "CalendarCheck2", "CalendarMinus2", "CalendarPlus2", "CalendarX2", "CircleSlash2", "Clock1", "Clock10",
    "Clock11", "Clock12", "Clock2", "Clock3", "Clock4", "Clock5", "Clock6", "Clock7", "Clock8", "Clock9",
    "Columns2", "Columns3", "Columns4", "Dice1", "Dice2", "Dice3", "Dice4", "Dice5", "Dice6", "Disc2", "Disc3",
    "FileAudio2", "FileAxis3D", "FileBadge2", "FileCheck2", "FileCode2", "FileJson2", "FileKey2", "FileLock2",
    "FileMinus2", "FilePlus2", "FileSearch2", "FileType2", "FileVideo2", "FileVolume2", "FileX2", "FlipHorizontal2",
    "FlipVertical2", "Flower2", "FolderGit2", "FolderSearch2", "Gamepad2", "Grid2X2Check", "Grid2X2Plus",
    "Grid2X2X", "Grid2X2", "Grid3X3", "Heading1", "Heading2", "Heading3", "Heading4", "Heading5", "Heading6",
    "Layers2", "Link2Off", "Link2", "Maximize2", "Minimize2", "MousePointer2", "Move3D", "MoveDiagonal2", "Music2",
    "Music3", "Music4", "Navigation2Off", "Navigation2", "Package2", "PictureInPicture2", "Plug2", "Redo2",
    "Repeat1", "Repeat2", "Rotate3D", "Rows2", "Rows3", "Rows4", "Scale3D", "Settings2", "Share2", "SpellCheck2",
    "Table2", "Tally1", "Tally2", "Tally3", "Tally4", "Tally5", "Trash2", "Undo2", "Unlink2", "Volume1", "Volume2"
};

TEST(LucideIcons, TellingRows) {
  struct Case {
    LucideIcon icon;
    std::uint16_t number;
    const char* name;
    const char* path;
  };
  const Case cases[] = {
      {LucideIcon::AArrowDown, 0, "AArrowDown", "lucide-icons/a-arrow-down.svg"},
      {LucideIcon::ALargeSmall, 2, "ALargeSmall", "lucide-icons/a-large-small.svg"},
      {LucideIcon::ArrowDown01, 65, "ArrowDown01", "lucide-icons/arrow-down01.svg"},
      {LucideIcon::ArrowDownAZ, 67, "ArrowDownAZ", "lucide-icons/arrow-down-az.svg"},
      {LucideIcon::Axis3D, 107, "Axis3D", "lucide-icons/axis3-d.svg"},
      {LucideIcon::ChevronDown, 308, "ChevronDown", "lucide-icons/chevron-down.svg"},
      {LucideIcon::Clock10, 385, "Clock10", "lucide-icons/clock10.svg"},
      {LucideIcon::Grid2X2Check, 709, "Grid2X2Check", "lucide-icons/grid2-x2-check.svg"},
      {LucideIcon::Link2Off, 829, "Link2Off", "lucide-icons/link2-off.svg"},
      {LucideIcon::MapPinXInside, 885, "MapPinXInside", "lucide-icons/map-pin-x-inside.svg"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<std::uint16_t>(c.icon), c.number) << c.name;
    EXPECT_EQ(lucide_icon_name(c.icon), c.name);
    EXPECT_EQ(lucide_icon_path(c.icon), c.path);
  }
  // The last number is the count less one, so an icon added or lost at the end shows here.
  EXPECT_EQ(lucide_icon_name(icon(static_cast<std::uint16_t>(lucide_icon_count() - 1))), "ZoomOut");
}

TEST(LucideIcons, OrderFollowsTheFileNames) {
  const auto before = [](LucideIcon a, LucideIcon b) { return static_cast<int>(a) < static_cast<int>(b); };
  // File names explain this order: "alarm-clock-plus.svg" comes before "alarm-clock.svg" because a
  // hyphen sorts before a dot. The longer name therefore precedes its own prefix.
  EXPECT_TRUE(before(LucideIcon::AlarmClockPlus, LucideIcon::AlarmClock));
  // Bytes are compared, not numeric values, so 12 comes before 2.
  EXPECT_TRUE(before(LucideIcon::Clock12, LucideIcon::Clock2));
  EXPECT_TRUE(before(LucideIcon::Grid2X2X, LucideIcon::Grid2X2));
  EXPECT_TRUE(before(LucideIcon::Link2Off, LucideIcon::Link2));
  const std::vector<std::string_view> first = {"AArrowDown", "AArrowUp", "ALargeSmall", "Accessibility",
                                               "Activity", "AirVent", "Airplay", "AlarmClockCheck"};
  for (std::uint16_t k = 0; k < first.size(); ++k) EXPECT_EQ(lucide_icon_name(icon(k)), first[k]);
  const std::vector<std::string_view> last = {"WifiZero", "Wifi", "WindArrowDown", "Wind", "WineOff", "Wine",
                                              "Workflow", "Worm", "WrapText", "Wrench", "X", "Youtube",
                                              "ZapOff", "Zap", "ZoomIn", "ZoomOut"};
  // Counts back from the end, so the check holds whatever the size of the set: with 16 names
  // listed, the first one sits at the count less 16.
  const std::size_t from = lucide_icon_count() - last.size();
  for (std::size_t k = 0; k < last.size(); ++k) EXPECT_EQ(lucide_icon_name(icon(static_cast<std::uint16_t>(from + k))), last[k]);
}

TEST(LucideIcons, NamesAreDistinctAndHoldNoLowerCaseAfterADigit) {
  std::set<std::string_view> names;
  std::vector<std::string_view> with_digits;
  std::vector<std::string_view> with_capital_runs;
  for (std::uint16_t k = 0; k < lucide_icon_count(); ++k) {
    const std::string_view name = lucide_icon_name(icon(k));
    EXPECT_TRUE(names.insert(name).second) << name;
    bool digit = false;
    for (std::size_t i = 0; i < name.size(); ++i) {
      // A letter right after a digit must be a capital: "Grid2X2" passes, "Grid2x2" would not. The
      // path rule does not cut between a digit and a small letter, so such a name would form a
      // different path.
      if (i > 0 && name[i - 1] >= '0' && name[i - 1] <= '9') {
        EXPECT_FALSE(name[i] >= 'a' && name[i] <= 'z') << name;
      }
      digit = digit || (name[i] >= '0' && name[i] <= '9');
    }
    if (digit) with_digits.push_back(name);
    for (std::size_t i = 1; i < name.size(); ++i) {
      // The casts matter because std::isupper is undefined for negative values, which a plain char
      // can hold. "Axis3D" is not counted, as its capitals are not adjacent.
      if (std::isupper(static_cast<unsigned char>(name[i - 1])) && std::isupper(static_cast<unsigned char>(name[i]))) {
        with_capital_runs.push_back(name);
        // One entry per name, however many pairs of capitals it has.
        break;
      }
    }
  }
  // Comparing whole vectors checks membership and order together, so a missing, extra or moved
  // name fails.
  EXPECT_EQ(std::vector<std::string_view>(kNamesWithDigits.begin(), kNamesWithDigits.end()), with_digits);
  EXPECT_EQ(with_capital_runs, (std::vector<std::string_view>{"AArrowDown", "AArrowUp", "ALargeSmall", "ArrowDownAZ",
                                                              "ArrowDownZA", "ArrowUpAZ", "ArrowUpZA", "MapPinXInside"}));
}

// The published documents, held under the paths the names form.
TEST(LucideIcons, EveryIconFindsItsDocument) {
  // A fatal failure inside this helper returns from the helper alone, so the checks below still
  // run.
  icon_assets::testing::expect_sorted_table(lucide_icons_table(), lucide_icon_count());
  // The icon type is given explicitly because no argument carries it; the helper casts each index
  // to it.
  icon_assets::testing::expect_every_icon_has_its_row<LucideIcon>(lucide_icon_count(), lucide_icons_table(),
                                                                  lucide_icon_path, lucide_icons_load);
  const auto chevron = lucide_icons_load("lucide-icons/chevron-down.svg");
  ASSERT_TRUE(chevron.has_value());
  // Looks for a piece of the drawing itself, so a row holding another icon's document would be
  // noticed.
  EXPECT_NE(chevron->find("<path d=\"m6 9 6 6 6-6\" />"), std::string_view::npos) << *chevron;
  EXPECT_EQ(lucide_icons_load("lucide-icons/clock-10.svg"), std::nullopt);  // the file name is not the path
}

}  // namespace
}  // namespace lucide_icons
