/*
 * Checks the FreeType and HarfBuzz text system through the PlatformTextSystem interface, from font
 * matching to advances, line layout and glyph coverage. A test asks for a FontId first, then a
 * glyph in that font, then measures or draws it. The fixture's tests share one system, so ids
 * resolved and messages logged by one test carry over to the next. Tests that add good fonts or
 * count decoded ones build their own with linux_text_system_new(), because they depend on what the
 * system held before.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "xlog/test_capture.h"
#include "zazi/text/embedded_fonts.h"
#include "zazi/text/linux_text_system.h"
#include "zazi/text/text_test_support.h"

namespace zazi {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The shared system is created once for the suite and released after its last test. A test here
// must leave the font list as it found it, since others compare against that list or look families
// up in it.
class LinuxTextSystemTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { system_ = test_text_system(); }
  static void TearDownTestSuite() { system_.reset(); }
  // Builds a new Font on each call, so equal ids from two calls mean the request was matched by
  // its values and not by object identity.
  static FontId id(std::string_view family, float weight = 400, FontStyle style = FontStyle::Normal) {
    Font f = font(xstd::SharedString(family));
    f.weight = FontWeight{weight};
    f.style = style;
    auto result = system_->font_id(f);
    EXPECT_TRUE(result.has_value());
    return *result;
  }
  // A character the font lacks still yields a value, glyph 0, so value() works for it too.
  static GlyphId glyph(FontId font, char32_t c) { return system_->glyph_for_char(font, c).value(); }
  static inline std::shared_ptr<PlatformTextSystem> system_;
};

TEST_F(LinuxTextSystemTest, EmbeddedFontsAreSortedByPathAndAllRead) {
  auto fonts = embedded_fonts();
  // The sum is 32; the 10 is the mono directory checked below and the 2 is the serif pair used by
  // the packed-file test.
  ASSERT_EQ(fonts.size(), 14u + 2u + 10u + 6u);
  // Strictly less, so the same path appearing twice fails as well as a wrong order.
  for (std::size_t i = 1; i < fonts.size(); ++i) EXPECT_LT(fonts[i - 1].path, fonts[i].path);
  EXPECT_EQ(embedded_font_data("fonts/ibm-plex-mono/").size(), 10u);
  auto names = system_->all_font_names();
  for (const char* family : {"IBM Plex Sans", "IBM Plex Serif", "IBM Plex Mono", "Lora"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), family), names.end()) << family;
  }
}

// Design-unit values read from the embedded files.
TEST_F(LinuxTextSystemTest, MetricsAndAdvancesOfKnownGlyphs) {
  FontId sans = id("IBM Plex Sans");
  auto m = system_->font_metrics(sans);
  EXPECT_EQ(m.units_per_em, 1000u);
  EXPECT_EQ(m.ascent, 1025);
  EXPECT_EQ(m.descent, -275);
  EXPECT_EQ(m.line_gap, 0);
  EXPECT_GT(m.cap_height, 600);
  EXPECT_GT(m.x_height, 400);
  EXPECT_LT(m.underline_position, 0);
  EXPECT_GT(m.underline_thickness, 0);

  struct Case {
    const char* family;
    char32_t ch;
    float advance;
  };
  // Advances are in design units, so 600 on an em of 1000 is 9.6 pixels at size 16. Narrow and
  // wide letters agree in the fixed-pitch font, and the space shows that a glyph with no ink still
  // has an advance.
  for (auto c : {Case{"IBM Plex Mono", U'a', 600}, Case{"IBM Plex Mono", U'W', 600}, Case{"IBM Plex Sans", U' ', 236}}) {
    FontId f = id(c.family);
    auto adv = system_->advance(f, glyph(f, c.ch));
    ASSERT_TRUE(adv.has_value());
    // The cast prints the code point as a number; since C++20 a char32_t cannot be streamed to a
    // narrow ostream.
    EXPECT_EQ(adv->width, c.advance) << c.family << " " << static_cast<std::uint32_t>(c.ch);
    EXPECT_EQ(adv->height, 0);
  }
  FontId mono = id("IBM Plex Mono");
  auto bounds = system_->typographic_bounds(mono, glyph(mono, U'l'));
  ASSERT_TRUE(bounds.has_value());
  EXPECT_GT(bounds->size.height, 500);
  // The letter stands on the baseline, so the origin is the lower edge of the box; one unit below
  // is tolerated.
  EXPECT_GE(bounds->origin.y, -1);
}

TEST_F(LinuxTextSystemTest, MissingCharacterIsGlyphZero) {
  FontId sans = id("IBM Plex Sans");
  // The lookup stays inside the given font and does not search fallbacks, which come into play
  // during line layout.
  EXPECT_EQ(system_->glyph_for_char(sans, U'一'), GlyphId{0});
  EXPECT_NE(system_->glyph_for_char(sans, U'A'), GlyphId{0});
}

TEST_F(LinuxTextSystemTest, MatchingPicksWeightAndStyleAndCachesIds) {
  FontId regular = id("IBM Plex Sans");
  EXPECT_EQ(id("IBM Plex Sans"), regular);
  FontId bold = id("IBM Plex Sans", 700);
  FontId italic = id("IBM Plex Sans", 400, FontStyle::Italic);
  EXPECT_NE(bold, regular);
  EXPECT_NE(italic, regular);
  // 650 sits between semibold and bold; above 500 the heavier one wins.
  auto m650 = system_->advance(id("IBM Plex Sans", 650), glyph(id("IBM Plex Sans", 650), U'W'));
  auto m700 = system_->advance(bold, glyph(bold, U'W'));
  // Compares advances and not ids, so the check holds whether or not two requests that pick one
  // face share an id.
  EXPECT_EQ(m650->width, m700->width);
  // The alias and the family resolve to the same face but separate entries.
  FontId alias = id(".TovanaSans");
  EXPECT_NE(alias, regular);
  EXPECT_EQ(system_->font_metrics(alias), system_->font_metrics(regular));
}

TEST_F(LinuxTextSystemTest, CodeFontAliasesUseIbmPlexMono) {
  FontId mono = id("IBM Plex Mono");
  for (const char* family : {"Lilex", ".TovanaMono"}) {
    FontId f = id(family);
    // A proportional font would give this letter a much narrower advance, so 600 tells that the
    // fixed-pitch face was picked.
    EXPECT_EQ(system_->advance(f, glyph(f, U'i'))->width, 600) << family;
    EXPECT_EQ(system_->font_metrics(f), system_->font_metrics(mono));
  }
}

TEST_F(LinuxTextSystemTest, UnknownFamilyLogsOnceAndUsesTheUiFont) {
  // The capture has to exist before the first lookup, which is the one that logs. The family name
  // must stay unique to this test: an earlier lookup on the shared system would use up the single
  // message.
  xlog::testing::LogCapture capture("error");
  FontId missing = id("No Such Family Anywhere");
  FontId again = id("No Such Family Anywhere");
  EXPECT_EQ(missing, again);
  EXPECT_EQ(capture.count("No Such Family Anywhere not found, use "), 1u);
  FontId ui = id(".SystemUIFont");
  EXPECT_EQ(system_->font_metrics(missing), system_->font_metrics(ui));
}

TEST_F(LinuxTextSystemTest, FallbacksThatAreNotInstalledAreLoggedAndSkipped) {
  xlog::testing::LogCapture capture("error");
  Font f = font("IBM Plex Sans");
  f.fallbacks = font_fallbacks({"Noto Color Emoji", "Not Installed Family"});
  // An unresolved fallback costs a log line but not the font: the lookup succeeds on its main
  // family.
  ASSERT_TRUE(system_->font_id(f).has_value());
  EXPECT_EQ(capture.count("No matching font found for Not Installed Family"), 1u);
  EXPECT_EQ(capture.count("No matching font found for Noto Color Emoji"), 0u);
}

TEST_F(LinuxTextSystemTest, BrokenFontFileAddsNothing) {
  auto before = system_->all_font_names();
  std::vector<FontData> files;
  files.push_back(embedded_font_data("fonts/lora/").front());
  // Four bytes that are no font, placed second, so the error must give the zero-based index 1.
  files.push_back(FontData::owned({1, 2, 3, 4}));
  auto result = system_->add_fonts(std::move(files));
  ASSERT_FALSE(result.has_value());
  EXPECT_THAT(result.error().message(), HasSubstr("font file 1 cannot be read"));
  EXPECT_EQ(system_->all_font_names(), before);
}

// The files are read side by side: whichever of them are broken, the first in order is named,
// none of the call's faces stay, and the fonts of a later call are found.
TEST(LinuxTextSystemReading, OfBrokenFontFilesTheFirstIsNamedAndNothingIsAdded) {
  // A system of its own, because the test needs one where the serif family is not yet present.
  auto created = linux_text_system_new();
  ASSERT_TRUE(created.has_value());
  PlatformTextSystem& system = **created;
  struct Case {
    const char* name;
    std::vector<bool> good;
    // Zero-based index of the first false in `good`. With false at 2 and 4 it is 2, even if file 4
    // happens to fail earlier while they are read in parallel.
    std::size_t reported;
  };
  const std::vector<bool> many_then_broken = [] {
    std::vector<bool> good(20, true);
    good.push_back(false);
    return good;
  }();
  const Case cases[] = {
      {"the first broken", {false, true, true}, 0},
      {"two broken", {true, true, false, true, false}, 2},
      {"many good ones ahead", many_then_broken, 20},
  };
  auto embedded = embedded_font_data("fonts/ibm-plex-serif/");
  ASSERT_FALSE(embedded.empty());
  auto before = system.all_font_names();
  // Starting without the family makes a leak visible: a good file kept from a failed call would
  // add this name to the list.
  ASSERT_EQ(std::count(before.begin(), before.end(), "IBM Plex Serif"), 0);
  for (const Case& c : cases) {
    std::vector<FontData> files;
    for (std::size_t i = 0; i < c.good.size(); ++i) {
      // The index wraps round the embedded files, so twenty good entries can be made from a few.
      // The bytes are copied because owned() takes a vector.
      if (c.good[i]) files.push_back(FontData::owned(std::vector<std::uint8_t>(embedded[i % embedded.size()].view().begin(),
                                                                               embedded[i % embedded.size()].view().end())));
      else files.push_back(FontData::owned({1, 2, 3, 4}));
    }
    auto result = system.add_fonts(std::move(files));
    ASSERT_FALSE(result.has_value()) << c.name;
    EXPECT_THAT(result.error().message(), HasSubstr("font file " + std::to_string(c.reported) + " cannot be read")) << c.name;
    EXPECT_EQ(system.all_font_names(), before) << c.name;
  }
  ASSERT_TRUE(system.add_fonts(embedded_font_data("fonts/ibm-plex-serif/")).has_value());
  auto after = system.all_font_names();
  // Several files of one family are listed under a single name.
  EXPECT_EQ(std::count(after.begin(), after.end(), "IBM Plex Serif"), 1);
  EXPECT_TRUE(system.font_id(font("IBM Plex Serif")).has_value());
}

// A program bundles 32 fonts and an idle window draws with none: each file is opened (a WOFF2 file
// decompressed) only when a font is first shaped, measured or drawn, and fallback into a font not used yet works.
TEST(LinuxTextSystemDecoding, MemoryFontsAreDecodedOnFirstUse) {
  auto created = linux_text_system_new();
  ASSERT_TRUE(created.has_value());
  PlatformTextSystem& system = **created;
  ASSERT_TRUE(system.add_fonts(embedded_font_data("fonts/")).has_value());
  EXPECT_EQ(linux_text_system_decoded_memory_fonts(system), 0u);

  auto id = [&](std::string_view family) {
    auto result = system.font_id(font(xstd::SharedString(family)));
    EXPECT_TRUE(result.has_value());
    return *result;
  };
  FontId sans = id("IBM Plex Sans");
  EXPECT_EQ(system.font_metrics(sans).ascent, 1025);
  EXPECT_EQ(linux_text_system_decoded_memory_fonts(system), 0u) << "names and metrics need no decoding";

  FontId mono = id("IBM Plex Mono");
  auto advance = system.advance(mono, system.glyph_for_char(mono, U'a').value());
  ASSERT_TRUE(advance.has_value());
  EXPECT_EQ(advance->width, 600);
  // Only the font that was measured is decoded; the sans font, asked for metrics alone, still is
  // not.
  EXPECT_EQ(linux_text_system_decoded_memory_fonts(system), 1u);

  // Lora's Latin file lacks U+0151; its Latin Extended file of the same weight has it.
  FontId lora = id("Lora");
  const std::string text = "a\u0151";
  // The run length counts UTF-8 bytes: 1 for the a and 2 for U+0151 make 3, though two glyphs come
  // out.
  LineLayoutRun run{text.size(), lora, Pixels(16), Pixels(20)};
  LineLayout line = system.layout_line(text, std::span<const LineLayoutRun>(&run, 1));
  std::size_t glyphs = 0;
  // Fallback can split the line into runs of different fonts, so glyphs are summed over the runs.
  for (const GlyphRun& r : line.runs) {
    for (const ShapedGlyph& g : r.glyphs) {
      EXPECT_NE(g.id, GlyphId{0}) << "run of font " << r.font_id.value;
      ++glyphs;
    }
  }
  EXPECT_EQ(glyphs, 2u);
  // The mono font plus the two Lora files make 3, so finding the fallback decoded no other font on
  // the way.
  EXPECT_EQ(linux_text_system_decoded_memory_fonts(system), 3u);
}

// The embedded fonts are the packages' WOFF2 files unpacked at build time: read from the packed
// files themselves (side by side, as compressed files are), the same faces measure, shape and
// rasterise exactly alike.
TEST(LinuxTextSystemReading, PackedFilesReadAsTheEmbeddedFontsUnpackedFromThem) {
  std::vector<FontData> packed;
  for (const char* style : {"Light", "Regular"}) {
    std::ifstream in(std::filesystem::path(ZAZI_TEXT_PACKED_SERIF_DIR) / (std::string("IBMPlexSerif-") + style + ".woff2"),
                     std::ios::binary);
    ASSERT_TRUE(in) << style;
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Confirms by the WOFF2 signature that the input really is compressed; otherwise both systems
    // would read the same kind of file and the comparison would prove nothing.
    ASSERT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "wOF2");
    packed.push_back(FontData::owned(std::move(bytes)));
  }
  auto embedded = embedded_font_data("fonts/ibm-plex-serif/");
  ASSERT_EQ(embedded.size(), 2u);
  for (const FontData& font_data : embedded) EXPECT_NE(std::string(font_data.view().begin(), font_data.view().begin() + 4), "wOF2");

  // Two systems, since both sets carry the same family and weights and could not be told apart in
  // one.
  auto from_packed = linux_text_system_new();
  auto from_embedded = linux_text_system_new();
  ASSERT_TRUE(from_packed.has_value() && from_embedded.has_value());
  ASSERT_TRUE((*from_packed)->add_fonts(std::move(packed)).has_value());
  ASSERT_TRUE((*from_embedded)->add_fonts(std::move(embedded)).has_value());
  const std::string text = "Hamburgefonstiv 0123 fi";
  // One weight for each of the two files, Light and Regular.
  for (float weight : {300.0f, 400.0f}) {
    SCOPED_TRACE(weight);
    Font f = font("IBM Plex Serif");
    f.weight = FontWeight{weight};
    PlatformTextSystem* systems[] = {from_packed->get(), from_embedded.value().get()};
    std::vector<FontId> ids;
    for (PlatformTextSystem* system : systems) {
      auto found = system->font_id(f);
      ASSERT_TRUE(found.has_value());
      ids.push_back(*found);
    }
    FontMetrics a = systems[0]->font_metrics(ids[0]), b = systems[1]->font_metrics(ids[1]);
    EXPECT_EQ(a.units_per_em, b.units_per_em);
    EXPECT_EQ(a.ascent, b.ascent);
    EXPECT_EQ(a.descent, b.descent);
    EXPECT_EQ(a.cap_height, b.cap_height);
    EXPECT_EQ(a.x_height, b.x_height);
    std::vector<LineLayout> lines;
    for (std::size_t n = 0; n < 2; ++n) {
      LineLayoutRun run{text.size(), ids[n], Pixels(17), Pixels(22)};
      lines.push_back(systems[n]->layout_line(text, std::span<const LineLayoutRun>(&run, 1)));
    }
    EXPECT_EQ(lines[0].width, lines[1].width);
    // A single run means the whole text came from the requested font, so runs[0] holds every
    // glyph.
    ASSERT_EQ(lines[0].runs.size(), 1u);
    ASSERT_EQ(lines[1].runs.size(), 1u);
    const auto& glyphs_a = lines[0].runs[0].glyphs;
    const auto& glyphs_b = lines[1].runs[0].glyphs;
    ASSERT_EQ(glyphs_a.size(), glyphs_b.size());
    for (std::size_t g = 0; g < glyphs_a.size(); ++g) {
      EXPECT_EQ(glyphs_a[g].id, glyphs_b[g].id) << g;
      EXPECT_EQ(glyphs_a[g].position.x, glyphs_b[g].position.x) << g;
      std::optional<geometry::Bounds<DevicePixels>> bounds[2];
      std::vector<std::uint8_t> coverage[2];
      for (std::size_t n = 0; n < 2; ++n) {
        RenderGlyphParams params;
        params.font_id = ids[n];
        // Both systems are given the first one's glyph id, which the check above expects to be
        // equal in the second.
        params.glyph_id = glyphs_a[g].id;
        params.font_size = 17;
        // Size 17 at scale 2 rasterises at 34 device pixels to the em.
        params.scale_factor = 2;
        auto raster_bounds = systems[n]->glyph_raster_bounds(params);
        ASSERT_TRUE(raster_bounds.has_value());
        bounds[n] = *raster_bounds;
        // Skips only the drawing for this system: the bounds are already stored and still
        // compared, and both coverage vectors stay empty and equal.
        if (raster_bounds->size.width.value == 0 || raster_bounds->size.height.value == 0) continue;  // a space
        auto raster = systems[n]->rasterize_glyph(params, *raster_bounds);
        ASSERT_TRUE(raster.has_value());
        coverage[n] = raster->bytes;
      }
      EXPECT_EQ(bounds[0], bounds[1]) << g;
      EXPECT_EQ(coverage[0], coverage[1]) << g;
    }
  }
}

}  // namespace
}  // namespace zazi
