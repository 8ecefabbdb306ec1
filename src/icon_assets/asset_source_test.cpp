/*
 * Runs the chained lookup and listing against the four real icon sets and against a small made-up
 * source placed in front of one of them. The lookup tests cover which source answers, the error
 * text and the once-per-path logging; the listing test covers order and prefix filtering. The
 * memory of missing paths belongs to the process, so the tests share it: the logging test needs
 * room left in it, and the test of its bound fills it.
 */
#include "icon_assets/asset_source.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "ai_icons/asset_manager.h"
#include "lucide_icons/asset_manager.h"
#include "radix_icons/asset_manager.h"
#include "tabler_icons/asset_manager.h"
#include "xlog/test_capture.h"

namespace icon_assets {
namespace {

// The icon sets in the order the application asks them for a path, and the order it lists them in.
constexpr std::array<AssetSource, 4> kLoadOrder{ai_icons::kAiIconsSource, tabler_icons::kTablerIconsSource,
                                                radix_icons::kRadixIconsSource, lucide_icons::kLucideIconsSource};
// Differs from kLoadOrder on purpose of the checks below: the listing expects the tabler paths
// first and the radix paths straight after them.
constexpr std::array<AssetSource, 4> kListOrder{tabler_icons::kTablerIconsSource, radix_icons::kRadixIconsSource,
                                                ai_icons::kAiIconsSource, lucide_icons::kLucideIconsSource};

// Sources standing in for the application's own files, to show which source answers first.
std::optional<std::string_view> shadowing_load(std::string_view path) {
  // The radix set holds this path too, so the answer tells which source was asked first.
  if (path == "radix-icons/check.svg") return std::string_view("own check");
  return std::nullopt;
}
std::span<const std::string_view> shadowing_list() {
  static constexpr std::string_view kPaths[] = {"icons/app-icon-dark.svg", "radix-icons/check.svg"};
  return kPaths;
}

TEST(LoadFromSources, EverySetAnswersForItsOwnPaths) {
  // The last path is written with a backslash, which the table lookup reads as a slash, so it
  // finds the same row as the first one.
  for (const std::string_view path : {"ai-icons/open-ai.svg", "tabler-icons/zzz.svg", "radix-icons/check.svg",
                                      "lucide-icons/chevron-down.svg", "ai-icons\\open-ai.svg"}) {
    const auto bytes = load_from_sources(kLoadOrder, path);
    ASSERT_TRUE(bytes.has_value()) << path;
    EXPECT_TRUE(bytes->find("<svg") != std::string_view::npos) << path;
  }
  // Comparing the data pointers shows that the chain hands on the set's own view of the document
  // instead of a copy.
  EXPECT_EQ(load_from_sources(kLoadOrder, "tabler-icons/zzz.svg")->data(),
            tabler_icons::tabler_icons_load("tabler-icons/zzz.svg")->data());
}

TEST(LoadFromSources, TheFirstSourceThatHoldsThePathAnswers) {
  const std::array<AssetSource, 2> sources{AssetSource{&shadowing_load, &shadowing_list}, radix_icons::kRadixIconsSource};
  EXPECT_EQ(load_from_sources(sources, "radix-icons/check.svg").value(), "own check");
  EXPECT_NE(load_from_sources(sources, "radix-icons/copy.svg").value(), "own check");
}

TEST(LoadFromSources, AMissingPathIsAnErrorNamingThePathAsWritten) {
  // Each path misses for its own reason: empty, a capital letter, no such file, no ending, a
  // leading slash. The backslash must come back unchanged in the message, although the lookup
  // reads it as a slash.
  for (const std::string path : {"", "radix-icons\\Check.svg", "fonts/missing.ttf", "tabler-icons/zzz", "/ai-icons/ai.svg"}) {
    const auto bytes = load_from_sources(kLoadOrder, path);
    ASSERT_FALSE(bytes.has_value()) << path;
    EXPECT_EQ(bytes.error().message(), "could not find asset at path \"" + path + "\"");
  }
}

TEST(LoadFromSources, AMissingPathIsLoggedOncePerPath) {
  xlog::testing::LogCapture capture("error");
  for (int frame = 0; frame < 3; ++frame) {
    EXPECT_FALSE(load_from_sources(kLoadOrder, "lucide-icons/never-there.svg").has_value());
    EXPECT_FALSE(load_from_sources(kLoadOrder, "radix-icons/never-there.svg").has_value());
  }
  const auto lines = capture.lines();
  // Three frames ask for two paths, six misses in all, yet two lines are logged. This holds only
  // while both paths are new to the process and the memory is not full; once full, every one of
  // the six would be logged.
  ASSERT_EQ(lines.size(), 2u) << capture.all();
  EXPECT_NE(lines[0].find("ERROR - could not find asset at path \"lucide-icons/never-there.svg\""), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("could not find asset at path \"radix-icons/never-there.svg\""), std::string::npos) << lines[1];
}

TEST(FirstReportOfMissingAsset, RemembersABoundedNumberOfPaths) {
  EXPECT_TRUE(first_report_of_missing_asset("bounded/first"));
  EXPECT_FALSE(first_report_of_missing_asset("bounded/first"));
  // 2000 distinct paths exceed the limit of 1024, so the memory is full afterwards however many
  // paths earlier tests left in it. "bounded/first" went in before the loop and is therefore still
  // remembered.
  for (int i = 0; i < 2000; ++i) first_report_of_missing_asset("bounded/" + std::to_string(i));
  // Remembered paths stay quiet; once the memory is full a new path is reported every time.
  EXPECT_FALSE(first_report_of_missing_asset("bounded/first"));
  EXPECT_TRUE(first_report_of_missing_asset("bounded/new"));
  EXPECT_TRUE(first_report_of_missing_asset("bounded/new"));
}

TEST(ListFromSources, KeepsSourceOrderAndFiltersByBytePrefix) {
  const auto all = list_from_sources(kListOrder, "");
  ASSERT_EQ(all.size(), tabler_icons::tabler_icons_list().size() + radix_icons::radix_icons_list().size() +
                            ai_icons::ai_icons_list().size() + lucide_icons::lucide_icons_list().size());
  EXPECT_EQ(all.front(), "tabler-icons/a-b-2.svg");
  // The index equals the length of the first source's list, so it is the first path of the second
  // source.
  EXPECT_EQ(all[tabler_icons::tabler_icons_list().size()], "radix-icons/accessibility.svg");
  EXPECT_TRUE(all.front().is_static());  // the table's own text, not a copy

  const auto radix = list_from_sources(kListOrder, "radix-icons/");
  ASSERT_EQ(radix.size(), radix_icons::radix_icons_list().size());
  for (std::size_t i = 0; i < radix.size(); ++i) EXPECT_EQ(radix[i], radix_icons::radix_icons_list()[i]);

  // A plain byte prefix, with no regard for "/" and no backslash reading.
  const auto ai = list_from_sources(kListOrder, "ai-icons/reasoning");
  ASSERT_EQ(ai.size(), 5u);
  EXPECT_EQ(ai.front(), "ai-icons/reasoning-effort-one.svg");
  // The plain name comes last because '-' (0x2D) sorts before '.' (0x2E).
  EXPECT_EQ(ai.back(), "ai-icons/reasoning.svg");
  EXPECT_TRUE(list_from_sources(kListOrder, "ai-icons\\").empty());
  EXPECT_TRUE(list_from_sources(kListOrder, "Tabler").empty());

  const std::array<AssetSource, 2> shadowed{AssetSource{&shadowing_load, &shadowing_list}, radix_icons::kRadixIconsSource};
  // "radix-icons/check.svg" contains the word too, but not at its start, so it is left out.
  const auto icons = list_from_sources(shadowed, "icons");
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0], "icons/app-icon-dark.svg");
}

}  // namespace
}  // namespace icon_assets
