/*
 * Checks the built-in palette against packed 0xRRGGBBAA integers, and checks the flag selection,
 * the sharing between threads and the fatal path. Hsla compares bit for bit, so the expected
 * colours take the same rgba_to_hsla conversion as the palette; a colour worked out another way
 * could differ in its last bit and fail.
 */
#include "color/color_scale.h"

#include <gtest/gtest.h>

#include <array>
#include <string_view>
#include <thread>
#include <vector>

namespace color {
namespace {

// Builds an expected scale from integers through rgba, leaving out the hex parser. A misread
// palette text therefore shows up as a mismatch instead of being repeated on both sides.
ColorScale scale_of(const std::array<std::uint32_t, 12>& packed) {
  ColorScale s;
  for (std::size_t i = 0; i < 12; ++i) s.steps[i] = rgba_to_hsla(rgba(packed[i]));
  return s;
}

TEST(Palette, GreyRowsAndLoneScales) {
  const ColorScales& p = color_scales();
  const ColorScaleSet& gray = p.family(ColorFamily::Gray);
  EXPECT_EQ(gray.name, "Gray");
  EXPECT_EQ(gray.light, scale_of({0xfcfcfcff, 0xf9f9f9ff, 0xf0f0f0ff, 0xe8e8e8ff, 0xe0e0e0ff, 0xd9d9d9ff, 0xcececeff,
                                  0xbbbbbbff, 0x8d8d8dff, 0x838383ff, 0x646464ff, 0x202020ff}));
  EXPECT_EQ(gray.light_alpha, scale_of({0x00000003, 0x00000006, 0x0000000f, 0x00000017, 0x0000001f, 0x00000026,
                                        0x00000031, 0x00000044, 0x00000072, 0x0000007c, 0x0000009b, 0x000000df}));
  EXPECT_EQ(gray.dark, scale_of({0x111111ff, 0x191919ff, 0x222222ff, 0x2a2a2aff, 0x313131ff, 0x3a3a3aff, 0x484848ff,
                                 0x606060ff, 0x6e6e6eff, 0x7b7b7bff, 0xb4b4b4ff, 0xeeeeeeff}));
  EXPECT_EQ(gray.dark_alpha, scale_of({0x00000000, 0xffffff09, 0xffffff12, 0xffffff1b, 0xffffff22, 0xffffff2c,
                                       0xffffff3b, 0xffffff55, 0xffffff64, 0xffffff72, 0xffffffaf, 0xffffffed}));
  EXPECT_EQ(p.black_alpha, scale_of({0x0000000d, 0x0000001a, 0x00000026, 0x00000033, 0x0000004d, 0x00000066,
                                     0x00000080, 0x00000099, 0x000000b3, 0x000000cc, 0x000000e6, 0x000000f2}));
  EXPECT_EQ(p.white_alpha, scale_of({0xffffff0d, 0xffffff1a, 0xffffff26, 0xffffff33, 0xffffff4d, 0xffffff66,
                                     0xffffff80, 0xffffff99, 0xffffffb3, 0xffffffcc, 0xffffffe6, 0xfffffff2}));
  // fcfcfcff: hue 0, saturation 0, lightness 252/255, alpha 1.
  EXPECT_EQ(gray.light.step(1), (Hsla{0.0f, 0.0f, 252.0f / 255.0f, 1.0f}));
}

TEST(Palette, FamiliesInOrderWithOpaqueSolidScales) {
  static constexpr std::string_view kNames[] = {
      "Gray",  "Mauve",   "Slate", "Sage", "Olive",  "Sand",   "Gold", "Bronze", "Brown", "Yellow", "Amber",
      "Orange", "Tomato", "Red",   "Ruby", "Crimson", "Pink",  "Plum", "Purple", "Violet", "Iris",  "Indigo",
      "Blue",  "Cyan",    "Teal",  "Jade", "Green",  "Grass",  "Lime", "Mint",   "Sky"};
  const ColorScales& p = color_scales();
  ASSERT_EQ(p.families.size(), std::size(kNames));
  std::size_t colours = 0;
  // Position f ties three things together: the row in the palette, the name here and the
  // ColorFamily value that family() uses as an index. Moving a family means changing them
  // together.
  for (std::size_t f = 0; f < p.families.size(); ++f) {
    const ColorScaleSet& set = p.families[f];
    EXPECT_EQ(set.name, kNames[f]);
    for (const ColorScale* s : {&set.light, &set.dark, &set.light_alpha, &set.dark_alpha}) colours += s->steps.size();
    for (std::size_t n = 1; n <= 12; ++n) {
      EXPECT_EQ(set.light.step(n).a, 1.0f) << set.name << " " << n;
      EXPECT_EQ(set.dark.step(n).a, 1.0f) << set.name << " " << n;
    }
    // Step 1 of the dark translucent scale is fully transparent only in the grey families.
    bool grey = f < 6;
    // Comparing two bools tests both directions: a grey family whose first step is not clear
    // fails, and so does a coloured family whose first step is.
    EXPECT_EQ(set.dark_alpha.step(1) == rgba_to_hsla(rgba(0x00000000)), grey) << set.name;
  }
  colours += p.black_alpha.steps.size() + p.white_alpha.steps.size();
  // 31 families of four scales plus the two lone ones make 126 scales, and 126 × 12 steps make
  // 1512 colours.
  EXPECT_EQ(p.families.size() * 4 + 2, 126u);
  EXPECT_EQ(colours, 1512u);
  EXPECT_EQ(p.family(ColorFamily::Red).dark_alpha.step(1), rgba_to_hsla(rgba(0xf4121209)));
  EXPECT_EQ(p.family(ColorFamily::Blue).light_alpha.step(9), rgba_to_hsla(rgba(0x0090ffff)));
  EXPECT_EQ(p.family(ColorFamily::Sky).name, "Sky");
}

TEST(Palette, AppearanceFlagSelectsTheScale) {
  const ColorScaleSet& gray = color_scales().family(ColorFamily::Gray);
  EXPECT_EQ(scale_set_solid(gray, 0).step(1), rgba_to_hsla(rgba(0xfcfcfcff)));
  EXPECT_EQ(scale_set_solid(gray, 1).step(1), rgba_to_hsla(rgba(0x111111ff)));
  // Comparing addresses shows that the selector returns a reference into the set, not an equal
  // copy, and that a flag other than 1 still selects dark.
  EXPECT_EQ(&scale_set_solid(gray, 7), &gray.dark);
  EXPECT_EQ(&scale_set_alpha(gray, 0), &gray.light_alpha);
  EXPECT_EQ(&scale_set_alpha(gray, 255), &gray.dark_alpha);
}

TEST(Palette, ConcurrentReadersShareOneValue) {
  std::vector<const ColorScales*> seen(8);
  std::vector<std::thread> threads;
  // seen already has its full size and each thread writes only its own element, so no lock is
  // needed. i is captured by value because the loop changes it while the threads run.
  for (std::size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&, i] { seen[i] = &color_scales(); });
  // Joining makes the threads' writes visible to the reads below.
  for (auto& t : threads) t.join();
  for (const ColorScales* s : seen) EXPECT_EQ(s, seen[0]);
  EXPECT_EQ(seen[0]->family(ColorFamily::Gray).light.step(12), rgba_to_hsla(rgba(0x202020ff)));
}

TEST(ColorScaleDeathTest, InvalidTextIsFatal) {
  // The threadsafe style runs the death test in a freshly executed process, so it does not depend
  // on what threads did in this one.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::array<std::string_view, 12> texts;
  texts.fill("#ffffffff");
  // The length is a valid one, so the failure comes from the digit g. Putting it at index 5 shows
  // that later entries are checked too.
  texts[5] = "#fffffg";
  EXPECT_DEATH(color_scale_from_hex(texts), "color should be valid: invalid digit found in string");
}

}  // namespace
}  // namespace color
