/*
 * Exercises SvgRenderer against assets held in memory, and svg_bomb_refusal on its own. SvgFixture
 * gives each test a new renderer and two fixture documents; the tests ask it for alpha masks by
 * asset path and for colour pixmaps from bytes. Pixmaps of outside documents go through the helper
 * process, which one test compares with drawing in this process and another replaces with
 * misbehaving programs. The fixture images are read from the source tree, so that tree must be
 * present when the tests run.
 */
#include "zazi/image/svg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "xstd/test_temp_dir.h"

namespace zazi {
namespace {

// A file that cannot be opened gives an empty vector, not a failure here; the test then fails when
// it renders it.
std::vector<std::uint8_t> fixture(const char* name) {
  std::ifstream in(std::filesystem::path(TOVANA_SOURCE_DIR) / "tests/fixtures/images" / name, std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Assets from a map, with a count of the loads and one path, "broken", that stands for a store
// that fails.
class CountingAssets final : public AssetSource {
 public:
  // std::less<> lets find take the string_view without building a string.
  std::map<std::string, std::vector<std::uint8_t>, std::less<>> files;
  mutable int loads = 0;
  // Three outcomes: an error, no asset, or a view of the stored bytes, valid only while that map
  // entry is left alone. The count goes up first, so failed and missing loads count as well.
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
  // Declared before the renderer, whose initialiser uses it. As the pointer is shared, a test can
  // add files after the renderer is made.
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
    // One byte a pixel, row by row: for 16 x 16 the centre is at 8 x 16 + 8 = 136.
    EXPECT_EQ(a[(c.expected.height / 2) * c.expected.width + c.expected.width / 2], 255) << "opaque centre";
  }
}

// The zero size has to come first, since the count of loads is expected to be still 0 there.
TEST_F(SvgFixture, FailuresAndMissingAssets) {
  auto zero = renderer.render("icon.svg", {0, 16});
  ASSERT_FALSE(zero.has_value());
  EXPECT_EQ(zero.error().message(), "can't render at a zero size");
  EXPECT_EQ(assets->loads, 0) << "nothing is loaded for a zero size";

  // A missing asset is a success that holds no mask, unlike a store that fails.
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
  // The message is checked too, so that a failure for another reason, such as an unreadable
  // fixture, does not pass for the size limit.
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
  // Row 5, column 10 of 20 x 10 pixels, byte 440 of 800. The colour is opaque blue, so red and
  // blue left unswapped would show as 255, 0, 0, 255.
  const std::uint8_t* centre = pixmap->pixels.data() + (5 * 20 + 10) * 4;
  EXPECT_EQ((std::array<std::uint8_t, 4>{centre[0], centre[1], centre[2], centre[3]}),
            (std::array<std::uint8_t, 4>{0, 0, 255, 255}));

  auto icon = renderer.render_pixmap(fixture("icon.svg"), 1.0f);
  ASSERT_TRUE(icon.has_value());
  // Row 12, column 12 of the 24 x 24 icon; byte 3 below is the alpha of its top left pixel.
  const std::uint8_t* red = icon->pixels.data() + (12 * 24 + 12) * 4;
  EXPECT_EQ((std::array<std::uint8_t, 4>{red[0], red[1], red[2], red[3]}), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
  EXPECT_EQ(icon->pixels[3], 0);
}

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// A document from outside is drawn by the helper process exactly as it would be drawn here.
TEST_F(SvgFixture, TheHelperDrawsWhatThisProcessWould) {
  for (const char* name : {"icon.svg", "wide.svg"}) {
    // Both ways of giving a size: a scale, whole and fractional, and a device size.
    for (SvgSize size : {SvgSize(1.0f), SvgSize(2.5f), SvgSize(SvgDeviceSize{30, 30})}) {
      SCOPED_TRACE(name);
      auto outside = renderer.render_pixmap(fixture(name), size);
      auto own = renderer.render_own_pixmap(fixture(name), size);
      ASSERT_TRUE(outside.has_value()) << outside.error().message();
      ASSERT_TRUE(own.has_value());
      EXPECT_EQ(outside->width, own->width);
      EXPECT_EQ(outside->height, own->height);
      EXPECT_TRUE(outside->pixels == own->pixels);
    }
  }
  // The parser's error comes back from the helper.
  auto malformed = renderer.render_pixmap(bytes_of("<svg"), 1.0f);
  ASSERT_FALSE(malformed.has_value());
  EXPECT_FALSE(malformed.error().message().empty());
}

// Whatever the helper does, the program gets an svg error: no helper, one that exits, one that
// answers garbage or announces more than it sends, one that never answers.
TEST_F(SvgFixture, AHelperThatFailsOrLiesIsAnSvgError) {
  xstd::testing::TempDir dir;
  // The temporary stream closes at the end of its statement, before the script can be run: Linux
  // refuses to execute a file still open for writing.
  auto script = [&](const char* name, const char* body) {
    std::filesystem::path path = dir.path() / name;
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
  };
  struct Case {
    std::filesystem::path helper;
    std::string error;
  };
  // By the rules of read_svg_answer, "garbage" and its newline are 8 bytes, long enough, but lack
  // the magic. "short" announces 2 x 2 pixels, 16 bytes, and sends 3. "huge" announces a width of
  // 65535, over the side limit. In "silent", exec makes the sleep the started process itself
  // instead of a child of the shell; its 30 seconds are far beyond the 300 ms allowed.
  const Case cases[] = {
      {"", "SVG: the renderer zazi-svg-render was not found"},
      {dir.path() / "absent", "SVG: cannot start the renderer: No such file or directory"},
      {"/bin/true", "SVG: the renderer gave a malformed answer"},
      {"/bin/false", "SVG: the renderer failed (exit status 1)"},
      {script("garbage", "echo garbage"), "SVG: the renderer gave a malformed answer"},
      {script("short", "printf 'ZSV1\\000\\000\\000\\000\\002\\000\\000\\000\\002\\000\\000\\000abc'"),
       "SVG: the renderer gave a malformed answer"},
      {script("huge", "printf 'ZSV1\\000\\000\\000\\000\\377\\377\\000\\000\\001\\000\\000\\000'"),
       "SVG: the renderer gave a malformed answer"},
      {script("abort", "kill -ABRT $$"), "SVG: the renderer failed (Aborted)"},
      {script("silent", "exec sleep 30"), "SVG: the renderer took longer than 300 ms"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.helper.string());
    // A renderer for each case, so the replaced helper does not reach the fixture's own.
    SvgRenderer helper(assets);
    helper.set_helper(c.helper, std::chrono::milliseconds(300));
    auto pixmap = helper.render_pixmap(fixture("icon.svg"), 1.0f);
    ASSERT_FALSE(pixmap.has_value());
    EXPECT_EQ(pixmap.error().message(), c.error);
  }
}

// Each document is given straight to svg_bomb_refusal, with no renderer involved; nullopt means
// that it is not refused.
TEST(SvgBombs, EntitiesAndTextRunsPastTheirLimitsAreRefusedBeforeParsing) {
  const std::string entities = "SVG: the document's entities expand to more than 65536 bytes";
  const std::string text = "SVG: a text element holds more than 4096 characters";
  std::string laughs = "<!DOCTYPE svg [<!ENTITY a \"aaaaaaaaaa\">";
  // Each entity holds the one before it ten times: a is 10 bytes, b 100, and so on up to g with
  // 10,000,000, from a document of a few hundred bytes.
  for (char c = 'b'; c <= 'g'; ++c) {
    laughs += std::string("<!ENTITY ") + c + " \"";
    for (int i = 0; i < 10; ++i) laughs += std::string("&") + static_cast<char>(c - 1) + ";";
    laughs += "\">";
  }
  laughs += "]><svg xmlns='http://www.w3.org/2000/svg'><text>&g;</text></svg>";
  const std::string x5000(5000, 'x');
  struct Case {
    const char* name;
    std::string document;
    std::optional<std::string> refusal;
  };
  // Several cases pass a limit only in sum: two uses of 40000 bytes make 80000, two spans of 2100
  // make 4200. Others stay just inside: 4000 two-byte characters count as 4000, and a run of
  // exactly 4096 is allowed. An oversized general entity is refused only when used, a parameter
  // entity already when declared. An unclosed text element still counts, while a document broken
  // off inside its declarations gets no refusal.
  const std::vector<Case> cases = {
      {"plain", "<svg xmlns='http://www.w3.org/2000/svg'><text>hello</text></svg>", std::nullopt},
      {"small named entities", "<!DOCTYPE svg [<!ENTITY ns_svg \"http://www.w3.org/2000/svg\">]><svg xmlns='&ns_svg;'/>",
       std::nullopt},
      {"nested entities", laughs, entities},
      {"in an attribute", "<!DOCTYPE svg [<!ENTITY a '" + std::string(40000, 'a') + "'>]><svg a='&a;' b='&a;'/>",
       entities},
      {"a cycle", "<!DOCTYPE svg [<!ENTITY a '&b;'><!ENTITY b '&a;'>]><svg>&a;</svg>", entities},
      {"parameter entities", "<!DOCTYPE svg [<!ENTITY % p '" + std::string(70000, 'p') + "'>]><svg/>", entities},
      {"declared, never used", "<!DOCTYPE svg [<!ENTITY a '" + std::string(70000, 'a') + "'>]><svg/>", std::nullopt},
      {"one long run", "<svg><text>" + x5000 + "</text></svg>", text},
      {"spread over spans", "<svg><text><tspan>" + std::string(2100, 'x') + "</tspan><tspan>" + std::string(2100, 'y') +
                                "</tspan></text></svg>",
       text},
      {"with a prefix", "<svg:svg><svg:text>" + x5000 + "</svg:text></svg:svg>", text},
      {"in CDATA", "<svg><text><![CDATA[" + x5000 + "]]></text></svg>", text},
      {"through an entity", "<!DOCTYPE svg [<!ENTITY x '" + std::string(5000, 'x') + "'>]><svg><text>&x;</text></svg>",
       text},
      {"characters, not bytes", "<svg><text>" + [] {
         std::string s;
         for (int i = 0; i < 4000; ++i) s += "\xC3\xA9";
         return s;
       }() + "</text></svg>",
       std::nullopt},
      {"long runs outside text", "<svg><desc>" + x5000 + "</desc><text>a</text><text>" + std::string(4096, 'b') +
                                     "</text></svg>",
       std::nullopt},
      {"unclosed", "<svg><text>" + x5000, text},
      {"malformed", "<!DOCTYPE svg [<!ENTITY a '", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(svg_bomb_refusal(bytes_of(c.document)), c.refusal) << c.name;
  }
}

}  // namespace
}  // namespace zazi
