// The theme's colours against the published stylesheets themselves (their sRGB block), read at test
// time, so a fault in the generated palette table or in the slot filling shows here.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "radix_themes/theme.h"

namespace radix_themes {
namespace {

// Colour channels as doubles, alpha included: a stylesheet alpha of 0.05 is 12.75 here, which no
// whole byte could hold.
struct Bytes {
  double r = 0, g = 0, b = 0, a = 0;  // 0..255
};

// The twelve steps of one stylesheet's sRGB block, in step order.
std::vector<Bytes> read_sheet(const std::string& stem) {
  // A sheet that cannot be opened is reported without stopping: the text stays empty, no step is
  // found, and the final resize supplies twelve zero entries.
  const std::string path = std::string(TOVANA_RADIX_COLORS_DIR) + "/" + stem + ".css";
  std::ifstream in(path);
  EXPECT_TRUE(in) << "cannot read " << path;
  std::stringstream text;
  text << in.rdbuf();
  std::string css = text.str();
  // Entries past the first @supports would count as further steps and break the order check below.
  // When the marker is absent, find gives npos and substr keeps the whole text.
  css = css.substr(0, css.find("@supports"));
  std::vector<Bytes> steps;
  static const std::regex entry(R"(--[a-z]+-a?(\d+):\s*([^;]+);)");
  for (auto it = std::sregex_iterator(css.begin(), css.end(), entry); it != std::sregex_iterator(); ++it) {
    // The number in the entry's name must be the next position: with two steps read, the third
    // entry has to end in 3. A value that fails to parse adds no step, so the entries after it
    // fail here too.
    EXPECT_EQ(std::stoi((*it)[1]), static_cast<int>(steps.size()) + 1) << path;
    const std::string value = (*it)[2];
    std::smatch m;
    // The fourth pair is the alpha and may be missing; the colour is then opaque, 255.
    static const std::regex hex(R"(#([0-9a-fA-F]{2})([0-9a-fA-F]{2})([0-9a-fA-F]{2})([0-9a-fA-F]{2})?)");
    static const std::regex rgba(R"(rgba\((\d+),\s*(\d+),\s*(\d+),\s*([0-9.]+)\))");
    if (std::regex_match(value, m, hex)) {
      auto byte = [&](int i) { return static_cast<double>(std::stoi(m[i].str(), nullptr, 16)); };
      steps.push_back({byte(1), byte(2), byte(3), m[4].matched ? byte(4) : 255.0});
    } else if (std::regex_match(value, m, rgba)) {
      steps.push_back({std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]) * 255.0});
    } else {
      ADD_FAILURE() << path << ": unexpected value " << value;
    }
  }
  EXPECT_EQ(steps.size(), 12u) << path;
  // Callers index up to 11, so the vector must hold twelve entries even after a failed read, where
  // the failure above is already recorded.
  steps.resize(12);
  return steps;
}

struct Sheets {
  std::vector<Bytes> light, light_alpha, dark, dark_alpha;
};

// Reads a colour's four sheets once and keeps them for all later tests. The returned reference
// stays valid as the cache grows, since std::map does not move its elements on insertion.
const Sheets& sheets(const std::string& name) {
  static std::map<std::string, Sheets> cache;
  auto it = cache.find(name);
  if (it != cache.end()) return it->second;
  std::string stem = name;
  // The sheets have lower-case names: "Slate" is read from slate.css, slate-alpha.css,
  // slate-dark.css and slate-dark-alpha.css.
  for (char& ch : stem) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return cache[name] = {read_sheet(stem), read_sheet(stem + "-alpha"), read_sheet(stem + "-dark"),
                        read_sheet(stem + "-dark-alpha")};
}

// Within half a byte on every channel: the palette keeps bytes, the theme converts them to Hsla.
::testing::AssertionResult same_colour(Hsla actual, const Bytes& expected) {
  const color::Rgba c = color::hsla_to_rgba(actual);
  const double got[] = {c.r * 255.0, c.g * 255.0, c.b * 255.0, c.a * 255.0};
  const double want[] = {expected.r, expected.g, expected.b, expected.a};
  for (int i = 0; i < 4; ++i) {
    // A fractional alpha kept as a byte is off by up to 0.5, as 12.75 against 13 is off by 0.25;
    // the extra 0.01 absorbs float error from the trip through Hsla.
    if (std::fabs(got[i] - want[i]) > 0.51) {
      return ::testing::AssertionFailure() << "channel " << i << ": " << got[i] << " instead of " << want[i];
    }
  }
  return ::testing::AssertionSuccess();
}

// Relative luminance as WCAG defines it: each sRGB channel is made linear, then weighted. Alpha is
// ignored, so it suits opaque colours only.
double luminance(const color::Rgba& c) {
  auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}
double contrast_ratio(Hsla a, Hsla b) {
  double la = luminance(color::hsla_to_rgba(a)), lb = luminance(color::hsla_to_rgba(b));
  // The lighter colour goes on top, so the argument order does not matter and the ratio runs from
  // 1 (equal) to 21 (black and white).
  if (la < lb) std::swap(la, lb);
  return (la + 0.05) / (lb + 0.05);
}

// The fixed slot order of the colour set.
const char* const kOrder[31] = {"Tomato", "Red",   "Ruby",  "Crimson", "Pink",   "Plum",  "Purple", "Violet",
                                "Iris",   "Indigo", "Blue", "Cyan",    "Teal",   "Jade",  "Green",  "Grass",
                                "Bronze", "Gold",  "Brown", "Orange",  "Amber",  "Yellow", "Lime",  "Mint",
                                "Sky",    "Gray",  "Mauve", "Slate",   "Sage",   "Olive", "Sand"};
// The light surface tints in slot order (alpha 0xCC each).
const std::uint32_t kSurfaces[31] = {0xFFF6F5, 0xFFF5F5, 0xFFF5F6, 0xFEF5F8, 0xFEF5FA, 0xFDF5FD, 0xFAF5FE, 0xF9F6FF,
                                     0xF6F6FF, 0xF5F8FF, 0xF1F9FF, 0xEFF9FA, 0xF0FAF8, 0xF1FAF5, 0xF1FAF4, 0xF3FAF3,
                                     0xFDF5F3, 0xF9F8EF, 0xFBF8F4, 0xFFF5E9, 0xFEFAE4, 0xFEFBE4, 0xF6F9F0, 0xEFFAF8,
                                     0xEEF9FD, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};

// Repeats the list in radix_colors.cpp on purpose of comparison: a slot added or dropped there
// must be changed here as well.
bool bright_fill(const std::string& name) {
  return name == "Amber" || name == "Yellow" || name == "Lime" || name == "Mint" || name == "Sky";
}

class RadixColors : public ::testing::TestWithParam<Appearance> {};

TEST_P(RadixColors, EverySlotHoldsItsStylesheetsStepsAndItsDerivedColours) {
  const Appearance appearance = GetParam();
  const bool dark = appearance == Appearance::Dark;
  // Slate is the gray that the contrast check below reads from its sheet; the two must change
  // together.
  const ThemeColors c = radix_theme_new(appearance, RadixColor::Indigo, RadixColor::Cyan, GrayColor::Slate);
  EXPECT_EQ(c.appearance, appearance);
  for (std::size_t i = 0; i < 31; ++i) {
    const std::string name = kOrder[i];
    SCOPED_TRACE(name);
    EXPECT_EQ(kSlotNames[i], name);
    const Sheets& s = sheets(name);
    const ThemeColorScale& scale = c.scales[i];
    for (std::size_t n = 1; n <= 12; ++n) {
      EXPECT_TRUE(same_colour(scale.step(n), (dark ? s.dark : s.light)[n - 1])) << "step " << n;
      EXPECT_TRUE(same_colour(scale.alpha(n), (dark ? s.dark_alpha : s.light_alpha)[n - 1])) << "step A" << n;
    }
    // Exact equality holds because fill and track are copies of step 9, with no conversion between
    // them.
    EXPECT_EQ(scale.fill(), scale.step(9));
    EXPECT_EQ(scale.track(), scale.step(9));
    if (dark) {
      // Index 2 is step 3: the dark surface is that solid step with its alpha replaced by 128 of
      // 255.
      Bytes surface = s.dark[2];
      surface.a = 0x80;
      EXPECT_TRUE(same_colour(scale.surface(), surface)) << "surface";
    } else {
      const std::uint32_t rgb = kSurfaces[i];
      // The packed tint is split into bytes: 0xFFF6F5 gives 255, 246 and 245.
      EXPECT_TRUE(same_colour(scale.surface(), {double(rgb >> 16), double((rgb >> 8) & 0xFF), double(rgb & 0xFF), 0xCC}))
          << "surface";
    }
    if (bright_fill(name)) {
      // The light sheet is right in the dark appearance too: the contrast colour is dark text on a
      // fill that is bright in both.
      EXPECT_TRUE(same_colour(scale.contrast(), sheets("Slate").light[11])) << "contrast";
    } else {
      EXPECT_EQ(scale.contrast(), (Hsla{0.0f, 0.0f, 1.0f, 1.0f}));
    }
    EXPECT_GE(contrast_ratio(scale.contrast(), scale.fill()), 2.9) << "text on the fill";
  }
}

TEST_P(RadixColors, BlackAndWhiteAlphaAreTheStylesheetsInEitherAppearance) {
  const ThemeColors c = radix_theme_new(GetParam(), RadixColor::Indigo, RadixColor::Cyan, GrayColor::Slate);
  // These two scales have one sheet each, without a dark variant, so both parameter values compare
  // against the same steps.
  const std::vector<Bytes> black = read_sheet("black-alpha");
  const std::vector<Bytes> white = read_sheet("white-alpha");
  for (std::size_t n = 1; n <= 12; ++n) {
    EXPECT_TRUE(same_colour(c.black(n), black[n - 1])) << "black A" << n;
    EXPECT_TRUE(same_colour(c.white(n), white[n - 1])) << "white A" << n;
  }
}

TEST_P(RadixColors, ColoursGoToTheirSlotByNameAndTheGrayChoicePicksTheGraySlot) {
  const bool dark = GetParam() == Appearance::Dark;
  for (GrayColor gray : {GrayColor::Gray, GrayColor::Mauve, GrayColor::Slate, GrayColor::Sage, GrayColor::Olive,
                         GrayColor::Sand}) {
    const ThemeColors c = radix_theme_new(GetParam(), RadixColor::Indigo, RadixColor::Cyan, gray);
    // Indexed by the enumeration's number, so the names must stay in GrayColor's order.
    const char* names[] = {"Gray", "Mauve", "Slate", "Sage", "Olive", "Sand"};
    const Sheets& s = sheets(names[static_cast<int>(gray)]);
    EXPECT_TRUE(same_colour(theme_gray_scale(c).step(11), (dark ? s.dark : s.light)[10])) << names[int(gray)];
    // The bright fills carry the chosen gray's darkest light step.
    EXPECT_TRUE(same_colour(c.slot(ColorSlot::Amber).contrast(), s.light[11])) << names[int(gray)];
  }
  // With Sand as the theme's gray, the colour Gray still has to land in the slot named Gray; a
  // mix-up of the two would show in the first case below.
  const ThemeColors c = radix_theme_new(GetParam(), RadixColor::Indigo, RadixColor::Cyan, GrayColor::Sand);
  struct Case {
    int color;
    const char* name;
  };
  // The numbers are RadixColor's stored bytes, written out so that reordering the enumeration
  // fails. They differ from slot numbers: Indigo is colour 16 but slot 9.
  for (const Case& k : {Case{0, "Gray"}, Case{16, "Indigo"}, Case{25, "Sky"}, Case{7, "Tomato"}, Case{2, "Bronze"}}) {
    const Sheets& s = sheets(k.name);
    EXPECT_TRUE(same_colour(color_scale_of(static_cast<RadixColor>(k.color), c).step(9), (dark ? s.dark : s.light)[8]))
        << k.color << " " << k.name;
  }
}

// Runs each TEST_P above once per appearance and ends the test names in Light or Dark.
INSTANTIATE_TEST_SUITE_P(Appearances, RadixColors, ::testing::Values(Appearance::Light, Appearance::Dark),
                         [](const auto& info) { return info.param == Appearance::Light ? "Light" : "Dark"; });

TEST(RadixColorsAppearance, LightAndDarkShareOnlyContrastAndTheBlackAndWhiteScales) {
  const ThemeColors light = radix_theme_new(Appearance::Light, RadixColor::Ruby, RadixColor::Cyan, GrayColor::Olive);
  const ThemeColors dark = radix_theme_new(Appearance::Dark, RadixColor::Ruby, RadixColor::Cyan, GrayColor::Olive);
  EXPECT_EQ(light.black_alpha, dark.black_alpha);
  EXPECT_EQ(light.white_alpha, dark.white_alpha);
  EXPECT_EQ(light.accent, dark.accent);
  EXPECT_EQ(light.secondary, dark.secondary);
  EXPECT_EQ(light.gray, dark.gray);
  for (std::size_t i = 0; i < kSlotCount; ++i) {
    // Contrast is white or the light step 12 of the chosen gray, and neither depends on the
    // appearance.
    EXPECT_EQ(light.scales[i].contrast(), dark.scales[i].contrast()) << kSlotNames[i];
    EXPECT_NE(light.scales[i].step(1), dark.scales[i].step(1)) << kSlotNames[i];
    EXPECT_NE(light.scales[i].surface(), dark.scales[i].surface()) << kSlotNames[i];
  }
}

}  // namespace
}  // namespace radix_themes
