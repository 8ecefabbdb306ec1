/*
 * Checks the icon set through its public functions against a written-out list of names and a few
 * fixed rows. The first two tests tie three orders together: the enumerator numbers, the names and
 * the rows sorted by path. The other two read the embedded documents for their size and colour,
 * and try the loader with paths that nearly match. An icon added or removed shifts the numbers
 * after it, so the name list, the counts of 333 and the numbers in the cases have to move with it.
 */
#include "radix_icons/radix_icon.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string_view>

#include "icon_assets/icon_set_test_support.h"
#include "radix_icons/asset_manager.h"

namespace radix_icons {
namespace {

// The enum's underlying type is fixed as uint16_t, so the cast is defined for any value here, even
// one without an enumerator; staying below the icon count is up to the caller.
RadixIcon icon(std::uint16_t value) { return static_cast<RadixIcon>(value); }

// The set's names in the order of their numbers.
constexpr std::array<std::string_view, 333> kExpectedNames{
    "Accessibility", "ActivityLog", "AlignBaseline", "AlignBottom", "AlignCenterHorizontally",
    "AlignCenterVertically", "AlignCenter", "AlignEnd", "AlignHorizontalCenters", "AlignLeft", "AlignRight",
    "AlignStart", "AlignStretch", "AlignTop", "AlignVerticalCenters", "AllSides", "Angle", "Archive",
    "ArrowBottomLeft", "ArrowBottomRight", "ArrowDown", "ArrowLeft", "ArrowRight", "ArrowTopLeft", "ArrowTopRight",
    "ArrowUp", "AspectRatio", "Avatar", "Backpack", "Badge", "BarChart", "Bell", "BlendingMode", "BookmarkFilled",
    "Bookmark", "BorderAll", "BorderBottom", "BorderDashed", "BorderDotted", "BorderLeft", "BorderNone",
    "BorderRight", "BorderSolid", "BorderSplit", "BorderStyle", "BorderTop", "BorderWidth", "BoxModel", "Box",
    "Button", "Calendar", "Camera", "CardStackMinus", "CardStackPlus", "CardStack", "CaretDown", "CaretLeft",
    "CaretRight", "CaretSort", "CaretUp", "ChatBubble", "CheckCircled", "Check", "Checkbox", "ChevronDown",
    "ChevronLeft", "ChevronRight", "ChevronUp", "CircleBackslash", "Circle", "ClipboardCopy", "Clipboard", "Clock",
    "Code", "CodesandboxLogo", "ColorWheel", "ColumnSpacing", "Columns", "Commit", "Component1", "Component2",
    "ComponentBoolean", "ComponentInstance", "ComponentNone", "ComponentPlaceholder", "Container", "Cookie", "Copy",
    "CornerBottomLeft", "CornerBottomRight", "CornerTopLeft", "CornerTopRight", "Corners", "CountdownTimer",
    "CounterClockwiseClock", "Crop", "Cross1", "Cross2", "CrossCircled", "Crosshair1", "Crosshair2",
    "CrumpledPaper", "Cube", "CursorArrow", "CursorText", "Dash", "Dashboard", "Desktop", "Dimensions", "Disc",
    "DiscordLogo", "DividerHorizontal", "DividerVertical", "DotFilled", "DotSolid", "Dot", "DotsHorizontal",
    "DotsVertical", "DoubleArrowDown", "DoubleArrowLeft", "DoubleArrowRight", "DoubleArrowUp", "Download",
    "DragHandleDots1", "DragHandleDots2", "DragHandleHorizontal", "DragHandleVertical", "DrawingPinFilled",
    "DrawingPinSolid", "DrawingPin", "DropdownMenu", "EnterFullScreen", "Enter", "EnvelopeClosed", "EnvelopeOpen",
    "Eraser", "ExclamationTriangle", "ExitFullScreen", "Exit", "ExternalLink", "EyeClosed", "EyeNone", "EyeOpen",
    "Face", "FigmaLogo", "FileMinus", "FilePlus", "FileText", "File", "FontBold", "FontFamily", "FontItalic",
    "FontRoman", "FontSize", "FontStyle", "Frame", "FramerLogo", "Gear", "GithubLogo", "Globe", "Grid", "Group",
    "Half1", "Half2", "HamburgerMenu", "Hand", "Heading", "HeartFilled", "Heart", "Height", "HobbyKnife", "Home",
    "IconjarLogo", "IdCard", "Image", "InfoCircled", "InnerShadow", "Input", "InstagramLogo", "JustifyCenter",
    "JustifyEnd", "JustifyStart", "JustifyStretch", "Keyboard", "LapTimer", "Laptop", "Layers", "Layout",
    "LetterCaseCapitalize", "LetterCaseLowercase", "LetterCaseToggle", "LetterCaseUppercase", "LetterSpacing",
    "LightningBolt", "LineHeight", "Link1", "Link2", "LinkBreak1", "LinkBreak2", "LinkNone1", "LinkNone2",
    "LinkedinLogo", "ListBullet", "LockClosed", "LockOpen1", "LockOpen2", "Loop", "MagicWand", "MagnifyingGlass",
    "Margin", "MaskOff", "MaskOn", "MinusCircled", "Minus", "Mix", "MixerHorizontal", "MixerVertical", "Mobile",
    "ModulzLogo", "Moon", "Move", "NotionLogo", "Opacity", "OpenInNewWindow", "OuterShadow", "Overline", "Padding",
    "PaperPlane", "Pause", "Pencil1", "Pencil2", "Person", "PieChart", "Pilcrow", "PinBottom", "PinLeft",
    "PinRight", "PinTop", "Play", "PlusCircled", "Plus", "QuestionMarkCircled", "QuestionMark", "Quote",
    "Radiobutton", "Reader", "Reload", "Reset", "Resume", "Rocket", "RotateCounterClockwise", "RowSpacing", "Rows",
    "RulerHorizontal", "RulerSquare", "Scissors", "Section", "SewingPinFilled", "SewingPinSolid", "SewingPin",
    "ShadowInner", "ShadowNone", "ShadowOuter", "Shadow", "Share1", "Share2", "Shuffle", "Size", "SketchLogo",
    "Slash", "Slider", "SpaceBetweenHorizontally", "SpaceBetweenVertically", "SpaceEvenlyHorizontally",
    "SpaceEvenlyVertically", "SpeakerLoud", "SpeakerModerate", "SpeakerOff", "SpeakerQuiet", "Square", "Stack",
    "StarFilled", "Star", "StitchesLogo", "Stop", "Stopwatch", "StretchHorizontally", "StretchVertically",
    "Strikethrough", "Sun", "Switch", "Symbol", "Table", "Target", "TextAlignBottom", "TextAlignCenter",
    "TextAlignJustify", "TextAlignLeft", "TextAlignMiddle", "TextAlignRight", "TextAlignTop", "TextNone", "Text",
    "ThickArrowDown", "ThickArrowLeft", "ThickArrowRight", "ThickArrowUp", "Timer", "Tokens", "TrackNext",
    "TrackPrevious", "Transform", "TransparencyGrid", "Trash", "TriangleDown", "TriangleLeft", "TriangleRight",
    "TriangleUp", "TwitterLogo", "Underline", "Update", "Upload", "ValueNone", "Value", "VercelLogo", "Video",
    "ViewGrid", "ViewHorizontal", "ViewNone", "ViewVertical", "Width", "ZoomIn", "ZoomOut"
};

TEST(RadixIcons, NamesAndRowsInOrder) {
  icon_assets::testing::expect_sorted_table(radix_icons_table(), 333);
  // This has to be fatal: the loop below runs to radix_icon_count() and indexes kExpectedNames
  // with it, so a larger count would read past the array.
  ASSERT_EQ(radix_icon_count(), kExpectedNames.size());
  const auto list = radix_icons_list();
  for (std::uint16_t k = 0; k < radix_icon_count(); ++k) {
    EXPECT_EQ(radix_icon_name(icon(k)), kExpectedNames[k]) << k;
    // The order is that of the paths, not of the names. AlignCenterHorizontally (4) comes before
    // AlignCenter (6) because "align-center-" and "align-center." first differ at '-' against '.',
    // and '-' is the smaller byte. Check (62) comes before Checkbox (63) because '.' is smaller
    // than 'b'.
    EXPECT_EQ(radix_icon_path(icon(k)), list[k]) << k;  // icon k is the icon of row k
  }
  icon_assets::testing::expect_every_icon_has_its_row<RadixIcon>(radix_icon_count(), radix_icons_table(),
                                                                 radix_icon_path, radix_icons_load);
}

TEST(RadixIcons, TellingRows) {
  struct Case {
    RadixIcon icon;
    std::uint16_t number;
    const char* path;
  };
  const Case cases[] = {
      {RadixIcon::Accessibility, 0, "radix-icons/accessibility.svg"},
      {RadixIcon::AlignCenterHorizontally, 4, "radix-icons/align-center-horizontally.svg"},
      {RadixIcon::AlignCenter, 6, "radix-icons/align-center.svg"},
      {RadixIcon::BookmarkFilled, 33, "radix-icons/bookmark-filled.svg"},
      {RadixIcon::Check, 62, "radix-icons/check.svg"},
      {RadixIcon::Checkbox, 63, "radix-icons/checkbox.svg"},
      {RadixIcon::ChevronDown, 64, "radix-icons/chevron-down.svg"},
      {RadixIcon::Component1, 79, "radix-icons/component-1.svg"},
      {RadixIcon::Copy, 87, "radix-icons/copy.svg"},
      {RadixIcon::DragHandleDots2, 124, "radix-icons/drag-handle-dots-2.svg"},
      {RadixIcon::Heading, 166, "radix-icons/heading.svg"},
      {RadixIcon::LetterCaseUppercase, static_cast<std::uint16_t>(RadixIcon::LetterCaseUppercase),
       "radix-icons/letter-case-uppercase.svg"},
      {RadixIcon::ZoomOut, 332, "radix-icons/zoom-out.svg"},
  };
  for (const Case& c : cases) {
    // The number pins the enumerator itself and the path pins the name found under that number, so
    // a shift between the enumerators and the names shows up even if each list is sorted.
    EXPECT_EQ(static_cast<std::uint16_t>(c.icon), c.number) << c.path;
    EXPECT_EQ(radix_icon_path(c.icon), c.path);
  }
  // With 333 rows the middle index is 333 / 2 = 166, which leaves 166 rows on either side.
  EXPECT_EQ(radix_icons_list()[166], "radix-icons/heading.svg");  // the middle row, first probe
}

TEST(RadixIcons, DocumentsAreFifteenSquareInCurrentColor) {
  for (const auto& row : radix_icons_table().rows) {
    // The prefix is compared byte for byte, so the order and spacing of the attributes count too.
    // With fill="none" on the root, a shape is painted only where it names a fill or stroke
    // itself.
    EXPECT_TRUE(row.bytes.starts_with("<svg width=\"15\" height=\"15\" viewBox=\"0 0 15 15\" fill=\"none\"")) << row.path;
    EXPECT_TRUE(row.bytes.ends_with("</svg>")) << row.path;
    EXPECT_NE(row.bytes.find("currentColor"), std::string_view::npos) << row.path;
    // The search covers hex fills, hex strokes and rgb() values. The root's fill="none" passes,
    // since no '#' follows the quote.
    for (const char* colour : {"fill=\"#", "stroke=\"#", "rgb("}) {  // no other colour
      EXPECT_EQ(row.bytes.find(colour), std::string_view::npos) << row.path;
    }
  }
}

TEST(RadixIcons, LoadMissesEverythingButExactPaths) {
  const auto check = radix_icons_load("radix-icons/check.svg");
  // Without this stop the comparison below could hold between two empty results and prove nothing.
  ASSERT_TRUE(check.has_value());
  // The literal holds a single backslash: a path with that separator finds the same document as
  // one with a slash. The comparison is of the documents' characters.
  EXPECT_EQ(radix_icons_load("radix-icons\\check.svg"), check);
  // In turn: a capital in the stem, a missing extension, the bare directory and the empty path.
  // Each gives nullopt instead of a nearest row.
  for (const char* miss : {"radix-icons/Check.svg", "radix-icons/check", "radix-icons/", ""}) {
    EXPECT_EQ(radix_icons_load(miss), std::nullopt) << miss;
  }
}

}  // namespace
}  // namespace radix_icons
