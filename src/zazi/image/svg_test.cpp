#include "zazi/image/svg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace zazi {
namespace {

std::vector<std::uint8_t> fixture(const char* name) {
  std::ifstream in(std::filesystem::path(TOVANA_SOURCE_DIR) / "tests/fixtures/images" / name, std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class CountingAssets final : public AssetSource {
 public:
  std::map<std::string, std::vector<std::uint8_t>, std::less<>> files;
  mutable int loads = 0;
  tl::expected<std::optional<std::span<const std::uint8_t>>, Error> load(std::string_view path) const override {
    ++loads;
    if (path == "broken") return tl::unexpected(Error("asset store unreadable"));
    auto it = files.find(path);
    if (it == files.end()) return std::nullopt;
    return std::span<const std::uint8_t>(it->second);
  }
  tl::expected<std::vector<xstd::SharedString>, Error> list(std::string_view) const override { return {}; }
};

struct SvgFixture : ::testing::Test {
  std::shared_ptr<CountingAssets> assets = std::make_shared<CountingAssets>();
  SvgRenderer renderer = new_svg_renderer(assets);
  void SetUp() override {
    assets->files["icon.svg"] = fixture("icon.svg");
    assets->files["huge.svg"] = fixture("huge.svg");
  }
};

TEST_F(SvgFixture, MaskSizesFollowTheRequestedWidth) {
  struct Case {
    SvgDeviceSize requested;
    SvgDeviceSize expected;
  };
  // The 24 × 24 icon at 1×, 1.5× and 2× of 16 px, and a height that does not match.
  const Case cases[] = {{{16, 16}, {16, 16}}, {{24, 24}, {24, 24}}, {{32, 32}, {32, 32}}, {{48, 30}, {48, 48}}};
  for (const Case& c : cases) {
    auto mask = renderer.render("icon.svg", c.requested);
    ASSERT_TRUE(mask.has_value()) << mask.error().message();
    ASSERT_TRUE(mask->has_value());
    EXPECT_EQ((*mask)->size, c.expected) << c.requested.width;
    EXPECT_EQ((*mask)->alpha.size(), std::size_t{c.expected.width} * c.expected.height);
    const auto& a = (*mask)->alpha;
    EXPECT_EQ(a[0], 0) << "transparent corner";
    EXPECT_EQ(a[(c.expected.height / 2) * c.expected.width + c.expected.width / 2], 255) << "opaque centre";
  }
}

TEST_F(SvgFixture, FailuresAndMissingAssets) {
  auto zero = renderer.render("icon.svg", {0, 16});
  ASSERT_FALSE(zero.has_value());
  EXPECT_EQ(zero.error().message(), "can't render at a zero size");
  EXPECT_EQ(assets->loads, 0) << "nothing is loaded for a zero size";

  auto missing = renderer.render("nothing.svg", {16, 16});
  ASSERT_TRUE(missing.has_value());
  EXPECT_FALSE(missing->has_value());

  auto broken = renderer.render("broken", {16, 16});
  ASSERT_FALSE(broken.has_value());
  EXPECT_EQ(broken.error().message(), "asset store unreadable");

  assets->files["bad.svg"] = {'<', 's', 'v', 'g'};
  EXPECT_FALSE(renderer.render("bad.svg", {16, 16}).has_value());
}

TEST_F(SvgFixture, HugeDeclaredSizesAreRefusedWithoutAllocating) {
  auto pixmap = renderer.render_pixmap(fixture("huge.svg"), 1.0f);
  ASSERT_FALSE(pixmap.has_value());
  EXPECT_NE(pixmap.error().message().find("exceeds the limit"), std::string::npos) << pixmap.error().message();
  // Within one side but beyond the byte limit: 16,384 × 8,193 × 4 > 256 MiB.
  std::string wide = "<svg xmlns='http://www.w3.org/2000/svg' width='16384' height='8193'/>";
  EXPECT_FALSE(renderer.render_pixmap(std::vector<std::uint8_t>(wide.begin(), wide.end()), 1.0f).has_value());
  // A small icon asked at a huge device size is refused the same way.
  EXPECT_FALSE(renderer.render("icon.svg", {20000, 20000}).has_value());
}

TEST_F(SvgFixture, ColourPixmapsArePremultipliedRgba) {
  auto pixmap = renderer.render_pixmap(fixture("wide.svg"), 2.0f);
  ASSERT_TRUE(pixmap.has_value()) << pixmap.error().message();
  EXPECT_EQ(pixmap->width, 20u);
  EXPECT_EQ(pixmap->height, 10u);
  EXPECT_EQ(pixmap->pixels.size(), 800u);
  const std::uint8_t* centre = pixmap->pixels.data() + (5 * 20 + 10) * 4;
  EXPECT_EQ((std::array<std::uint8_t, 4>{centre[0], centre[1], centre[2], centre[3]}),
            (std::array<std::uint8_t, 4>{0, 0, 255, 255}));

  auto icon = renderer.render_pixmap(fixture("icon.svg"), 1.0f);
  ASSERT_TRUE(icon.has_value());
  const std::uint8_t* red = icon->pixels.data() + (12 * 24 + 12) * 4;
  EXPECT_EQ((std::array<std::uint8_t, 4>{red[0], red[1], red[2], red[3]}), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
  EXPECT_EQ(icon->pixels[3], 0);
}

}  // namespace
}  // namespace zazi
