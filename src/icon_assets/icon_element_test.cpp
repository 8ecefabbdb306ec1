/*
 * Checks one icon element per set as a plain value, then draws the four sets in a test window and
 * compares the picture with a golden one. The value test reads the fields of the Svg directly and
 * needs no window. The picture test goes the whole way: a builder forms the path, the window's
 * asset source asks the sets in turn for that path, and the document found is drawn tinted. It
 * runs once per scale, each with its own golden name.
 */
#include "icon_assets/icon_element.h"

#include <gtest/gtest.h>

#include "ai_icons/ai_icon_element.h"
#include "ai_icons/asset_manager.h"
#include "lucide_icons/asset_manager.h"
#include "lucide_icons/lucide_icon_element.h"
#include "radix_icons/asset_manager.h"
#include "radix_icons/radix_icon_element.h"
#include "tabler_icons/asset_manager.h"
#include "tabler_icons/tabler_icon_element.h"
#include "zazi/elements/div.h"
#include "zazi/elements/img_test_support.h"

namespace icon_assets {
namespace {

using zazi::Svg;

// The four sets behind the App's asset source, in the order the application asks them. A path
// none holds is simply absent, so a frame that asks for it logs nothing.
class IconSetsSource final : public zazi::AssetSource {
 public:
  // The first set that holds the path answers. A path found nowhere is an empty optional inside a
  // successful result, not an error.
  tl::expected<std::optional<std::span<const std::uint8_t>>, zazi::Error> load(std::string_view path) const override {
    for (const icon_assets::AssetSource& source : {ai_icons::kAiIconsSource, tabler_icons::kTablerIconsSource,
                                      radix_icons::kRadixIconsSource, lucide_icons::kLucideIconsSource}) {
      // The bytes are viewed in place, not copied, so the span stays valid just as long as the
      // set's own data.
      if (auto document = source.load(path))
        return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(document->data()), document->size());
    }
    return std::nullopt;
  }
  tl::expected<std::vector<xstd::SharedString>, zazi::Error> list(std::string_view) const override {
    return std::vector<xstd::SharedString>{};
  }
};

// One builder per set over the set's path; nothing else of the element is set.
TEST(IconElement, CarriesTheIconPathAndTheElementDefaults) {
  struct Case {
    Svg element;
    const char* path;
  };
  Case cases[] = {
      {ai_icons::ai_icon(ai_icons::AiIcon::HuggingFace), "ai-icons/hugging-face.svg"},
      {tabler_icons::tabler_icon(tabler_icons::TablerIcon::Settings), "tabler-icons/settings.svg"},
      {radix_icons::radix_icon(radix_icons::RadixIcon::CheckCircled), "radix-icons/check-circled.svg"},
      {lucide_icons::lucide_icon(lucide_icons::LucideIcon::ChevronDown), "lucide-icons/chevron-down.svg"},
  };
  for (Case& c : cases) {
    // An assertion rather than an expectation, because the next line dereferences the optional.
    ASSERT_TRUE(c.element.path.has_value()) << c.path;
    EXPECT_EQ(c.element.path->view(), c.path);
    EXPECT_FALSE(c.element.transformation.has_value()) << c.path;
    EXPECT_FALSE(c.element.id().has_value()) << c.path;
    EXPECT_EQ(c.element.interactivity.base_style, zazi::StyleRefinement{}) << c.path;
  }
}

// The suffix is appended to the golden's name, so the two scales never compare against the same
// picture.
struct GoldenCase {
  std::string suffix;
  float scale;
};

class IconGolden : public ::testing::TestWithParam<GoldenCase> {};

// A row per set (AI, tabler, radix, lucide): 16 px in two colours, then 32 px in the same two.
TEST_P(IconGolden, EverySetAtTwoSizesInTwoColours) {
  using namespace zazi;
  // Builders rather than finished elements: each row needs four fresh elements of its icon, and
  // these lambdas capture nothing, so they convert to plain function pointers.
  std::vector<Svg (*)()> icons = {
      [] { return ai_icons::ai_icon(ai_icons::AiIcon::Anthropic); },
      [] { return tabler_icons::tabler_icon(tabler_icons::TablerIcon::Settings); },
      [] { return radix_icons::radix_icon(radix_icons::RadixIcon::CheckCircled); },
      [] { return lucide_icons::lucide_icon(lucide_icons::LucideIcon::ChevronDown); },
  };
  const Hsla colours[] = {{0.6f, 0.9f, 0.4f, 1.0f}, {0.02f, 0.8f, 0.5f, 1.0f}};
  // The window fits the content exactly. Across: 16 + 16 + 32 + 32 for the icons, three gaps of 8
  // and two paddings of 8 give 136. Down: four rows of 32, three gaps of 8 and two paddings of 8
  // give 168. Another icon size, set or gap changes these numbers and the goldens.
  test::PictureWindow win(
      [&](Window&, App&) {
        Div column = div().style([](StyleRefinement& s) {
          s.display = zazi::Display::Flex;
          s.flex_direction = FlexDirection::Column;
          s.padding = {DefiniteLength(Pixels(8)), DefiniteLength(Pixels(8)), DefiniteLength(Pixels(8)),
                       DefiniteLength(Pixels(8))};
          s.gap = {DefiniteLength(Pixels(8)), DefiniteLength(Pixels(8))};
          s.size = {geometry::fraction_length(1.0f), geometry::fraction_length(1.0f)};
          s.background = Fill(Hsla{0.0f, 0.0f, 1.0f, 1.0f});
        });
        for (auto make : icons) {
          Div row = div().style([](StyleRefinement& s) {
            s.display = zazi::Display::Flex;
            s.align_items = AlignItems::Center;
            s.gap = {DefiniteLength(Pixels(8)), DefiniteLength(Pixels(8))};
          });
          // Size is the outer loop and colour the inner one, which fixes the order of the icons
          // within a row.
          for (float side : {16.0f, 32.0f})
            for (Hsla colour : colours)
              row.children.push_back(into_element(make().style([&](StyleRefinement& s) {
                s.size = {Length(Pixels(side)), Length(Pixels(side))};
                TextStyleRefinement text;
                text.color = colour;
                s.text = text;
              })));
          column.children.push_back(into_element(std::move(row)));
        }
        return into_element(std::move(column));
      },
      136, 168, GetParam().scale, {}, std::make_shared<IconSetsSource>());
  // Four sets times two sizes times two colours. A path that found no document would otherwise
  // show up just as a gap in the picture.
  EXPECT_EQ(win.icons().size(), 16u);
  win.check_golden("icon_sets" + GetParam().suffix);
}

INSTANTIATE_TEST_SUITE_P(Frames, IconGolden, ::testing::Values(GoldenCase{"", 1.0f}, GoldenCase{"_2x", 2.0f}),
                         [](const auto& info) { return info.param.scale == 1.0f ? std::string("scale1") : std::string("scale2"); });

}  // namespace
}  // namespace icon_assets
