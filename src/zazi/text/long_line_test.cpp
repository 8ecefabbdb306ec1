// Lines laid out in pieces against the same lines laid out whole: the same visual lines, positions
// and painted glyphs, with no glyph kept and only what is drawn shaped again.
#include "zazi/text/long_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zazi/text/line_box.h"
#include "zazi/text/line_box_paint.h"
#include "zazi/text/text_system.h"
#include "zazi/text/text_test_support.h"
#include "zazi/text/unicode.h"

namespace zazi {
namespace {

using geometry::px;

class KeepingAtlas : public PlatformAtlas {
 public:
  tl::expected<std::optional<AtlasTile>, Error> get_or_insert_with(const AtlasKey& key,
                                                                   const AtlasFillCallback& fill) override {
    const auto& glyph = std::get<AtlasGlyphKey>(key);
    if (auto it = tiles.find(glyph.params); it != tiles.end()) return it->second;
    auto filled = fill();
    if (!filled) return tl::unexpected(filled.error());
    if (!*filled) return std::optional<AtlasTile>{};
    AtlasTile tile;
    tile.texture_id.kind = atlas_key_texture_kind(key);
    tile.tile_id = next++;
    tile.bounds.size = (*filled)->size;
    tiles.emplace(glyph.params, tile);
    return std::optional<AtlasTile>(tile);
  }
  void remove(const AtlasKey&) override {}
  std::uint64_t generation() const noexcept override { return 0; }
  std::unordered_map<GlyphRasterParams, AtlasTile> tiles;
  std::uint32_t next = 0;
};

// Words of 1 to 11 letters, and every 1,500th a run of 9,000 letters without a space (longer than
// a piece, so that a piece ends inside it).
std::string long_text(std::size_t bytes, bool long_words = true) {
  std::string out;
  std::uint32_t seed = 7;
  for (std::size_t n = 0; out.size() < bytes; ++n) {
    seed = seed * 1103515245u + 12345u;
    const std::size_t len = long_words && n % 1500 == 1499 ? 9000 : 1 + (seed >> 16) % 11;
    for (std::size_t i = 0; i < len; ++i) out.push_back(static_cast<char>('a' + (seed >> (i % 13)) % 26));
    out.push_back(n % 17 == 16 ? '-' : ' ');
  }
  out.resize(bytes);
  return out;
}

class LongLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform_ = test_text_system();
    text_system_ = std::make_unique<TextSystem>(platform_);
    cache_ = std::make_unique<LineBoxStateCache>(platform_);
  }
  LineLayoutRun run(std::size_t len, const char* family = "IBM Plex Mono") {
    return {len, *platform_->font_id(font(xstd::SharedString(std::string_view(family)))), px(10), px(14)};
  }
  // The line laid out whole, as every line shorter than kLongLineBytes is.
  LineBoxState whole(std::string_view text, const std::vector<LineLayoutRun>& runs, std::optional<Pixels> wrap,
                     std::optional<OverflowWrap> overflow = std::nullopt) {
    LineBoxState state = line_box_state_new(platform_->layout_line(text, runs));
    if (wrap) line_box_state_wrap(state, text, *wrap, std::nullopt, overflow);
    return state;
  }
  std::vector<MonochromeSprite> paint(const LineBoxState& state, ScaledBounds mask) {
    Scene scene;
    TextPainter painter(scene, atlas_, *text_system_, *cache_, 1.0f);
    painter.content_mask = ContentMask{mask};
    LineBox box;
    box.state = std::make_shared<const LineBoxState>(state);
    LineStyleRun style;
    style.len = state.layout.len;
    box.line_style_runs.push_back(style);
    LineBoxPaint options;
    options.available_width = px(1e9f);
    EXPECT_TRUE(line_box_paint(painter, box, {px(3), px(5)}, options));
    return scene.monochrome_sprites();
  }

  std::shared_ptr<PlatformTextSystem> platform_;
  std::unique_ptr<TextSystem> text_system_;
  std::unique_ptr<LineBoxStateCache> cache_;
  KeepingAtlas atlas_;
};

// The whole line sums its glyphs' positions in single precision: tens of thousands of pixels along,
// it drifts by hundredths of a pixel from the pieces' sums.
constexpr float kNear = 0.25f;

void expect_same_lines(const LineBoxState& pieces, const LineBoxState& whole, const std::string& where) {
  ASSERT_EQ(pieces.segments.size(), whole.segments.size()) << where;
  for (std::size_t i = 0; i < whole.segments.size(); ++i) {
    const Segment& a = pieces.segments[i];
    const Segment& b = whole.segments[i];
    ASSERT_EQ(a.utf8_ix, b.utf8_ix) << where << ", visual line " << i;
    ASSERT_EQ(a.len, b.len) << where << ", visual line " << i;
    ASSERT_NEAR(a.width.value, b.width.value, kNear) << where << ", visual line " << i;
    ASSERT_EQ(a.height, b.height) << where << ", visual line " << i;
  }
  EXPECT_EQ(pieces.height, whole.height) << where;
  EXPECT_NEAR(pieces.width.value, whole.width.value, kNear) << where;
}

// Wrapped at several widths, in either wrap mode, in a monospaced face and a proportional one: the
// visual lines are those of the line laid out whole, and a point maps to the same index and back.
// (Short enough for the whole line's positions, summed in single precision, to stay exact.)
TEST_F(LongLineTest, APieceByPieceLayoutHasTheVisualLinesOfTheWholeOne) {
  const std::string text = long_text(5 * kLongLinePieceBytes);
  struct Case {
    const char* family;
    float wrap;
    std::optional<OverflowWrap> overflow;
  };
  for (const Case c : {Case{"IBM Plex Mono", 300, std::nullopt}, Case{"IBM Plex Mono", 47, std::nullopt},
                       Case{"IBM Plex Sans", 250, std::nullopt}, Case{"IBM Plex Mono", 300, OverflowWrap::Anywhere}}) {
    const std::string where = std::string(c.family) + " at " + std::to_string(c.wrap);
    const std::vector<LineLayoutRun> runs{run(text.size(), c.family)};
    const LineBoxState pieces =
        long_line_box_state(platform_, xstd::SharedString(text), runs, px(c.wrap), std::nullopt, c.overflow);
    const LineBoxState reference = whole(text, runs, px(c.wrap), c.overflow);
    expect_same_lines(pieces, reference, where);
    LineBox a, b;
    a.state = std::make_shared<const LineBoxState>(pieces);
    b.state = std::make_shared<const LineBoxState>(reference);
    for (std::size_t ix = 0; ix < text.size(); ix += 997) {
      const auto pa = a.segment_position(ix), pb = b.segment_position(ix);
      EXPECT_NEAR(pa.position.x.value, pb.position.x.value, kNear) << where << ", index " << ix;
      EXPECT_EQ(pa.position.y, pb.position.y) << where << ", index " << ix;
      EXPECT_EQ(a.utf8_ix_for_position(pb.position.x + px(1), pb.position.y + px(2)),
                b.utf8_ix_for_position(pb.position.x + px(1), pb.position.y + px(2)))
          << where << ", index " << ix;
    }
  }
}

// What a frame shows of a wrapped long line, far down it, is painted glyph for glyph as the whole
// line's, shaping again only the pieces under the mask; the line cache keeps no glyph of it, and
// its state grows with its visual lines, under two bytes a byte of text.
TEST_F(LongLineTest, APaintedRowShapesOnlyItsPiecesAndTheLineKeepsNoGlyph) {
  const std::string text = long_text(1'000'000);
  const std::vector<LineLayoutRun> runs{run(text.size())};
  const std::shared_ptr<const LineBoxState> cached = cache_->get(text, runs, nullptr, px(600), std::nullopt, std::nullopt);
  const LineBoxState& pieces = *cached;
  const LineBoxState reference = whole(text, runs, px(600));
  auto kept = [](const LineBoxState& s) {
    std::size_t bytes = s.segments.size() * sizeof(Segment);
    for (const GlyphRun& r : s.layout.runs) bytes += r.glyphs.size() * sizeof(ShapedGlyph);
    if (s.long_line) bytes += s.long_line->segment_x.size() * sizeof(double) + s.long_line->pieces().size() * sizeof(LongLinePiece);
    return bytes;
  };
  EXPECT_LT(kept(pieces), 2 * text.size()) << kept(pieces) << " bytes kept for " << text.size() << " in "
                                           << pieces.segments.size() << " rows";
  EXPECT_GT(kept(reference), 10 * text.size()) << "the whole line's glyphs";
  ASSERT_TRUE(pieces.long_line);

  const std::size_t shaped = pieces.long_line->shaped();
  const ScaledBounds mask{{px(0), px(5 + 14 * 8000)}, {px(700), px(14 * 30)}};
  const std::vector<MonochromeSprite> a = paint(pieces, mask), b = paint(reference, mask);
  ASSERT_GT(b.size(), 2000u);
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < b.size(); ++i) {
    EXPECT_EQ(a[i].bounds, b[i].bounds) << i;
    EXPECT_EQ(a[i].tile.tile_id, b[i].tile.tile_id) << i;
  }
  EXPECT_LE(pieces.long_line->shaped() - shaped, 3u) << "the pieces of 30 rows";
}

// Unwrapped, its width is the whole line's, and a mask over its start shapes the pieces there;
// clamped, nothing past the clamp is shaped at all.
TEST_F(LongLineTest, AnUnwrappedLineIsMeasuredWholeAndAClampedOneOnlyUpToItsClamp) {
  const std::string text = long_text(kLongLineBytes * 3, false);
  const std::vector<LineLayoutRun> runs{run(text.size())};
  const LineBoxState unwrapped = long_line_box_state(platform_, xstd::SharedString(text), runs, std::nullopt, std::nullopt, std::nullopt);
  const LineBoxState reference = whole(text, runs, std::nullopt);
  expect_same_lines(unwrapped, reference, "unwrapped");
  const std::size_t shaped = unwrapped.long_line->shaped();
  const ScaledBounds start{{px(0), px(0)}, {px(500), px(40)}};
  const std::vector<MonochromeSprite> a = paint(unwrapped, start), b = paint(reference, start);
  ASSERT_EQ(a.size(), b.size());
  ASSERT_GT(a.size(), 50u);
  EXPECT_EQ(a.back().bounds, b.back().bounds);
  EXPECT_LE(unwrapped.long_line->shaped() - shaped, 1u);

  const LineBoxState clamped = long_line_box_state(platform_, xstd::SharedString(text), runs, px(300), 2, std::nullopt);
  ASSERT_EQ(clamped.segments.size(), 2u);
  EXPECT_EQ(clamped.segments[1].utf8_ix + clamped.segments[1].len, text.size()) << "the last row holds the rest";
  EXPECT_EQ(clamped.long_line->shaped(), 1u);
}

// A letter under more marks than pieces hold: the marks past its cluster's bound stay undrawn in
// every piece, as in the line laid out whole.
TEST_F(LongLineTest, MarksPastAClustersBoundStayUndrawnAcrossPieces) {
  std::string text = "a";
  while (text.size() < 3 * kLongLinePieceBytes) text += "\xCC\x81";
  text += " b";
  const std::vector<LineLayoutRun> runs{run(text.size())};
  const LineBoxState pieces = long_line_box_state(platform_, xstd::SharedString(text), runs, px(300), std::nullopt, std::nullopt);
  ASSERT_GE(pieces.long_line->pieces().size(), 3u);
  const LineBoxState reference = whole(text, runs, px(300));
  const ScaledBounds all{{px(-100), px(-100)}, {px(1000), px(1000)}};
  const std::vector<MonochromeSprite> a = paint(pieces, all), b = paint(reference, all);
  EXPECT_EQ(a.size(), b.size());
  EXPECT_LE(a.size(), 2 + text::kMaxClusterTrail);
}

// Through the line cache: a line longer than the bound is laid out in pieces, a shorter one whole.
TEST_F(LongLineTest, TheLineCacheLaysOutInPiecesOnlyPastTheBound) {
  for (const std::size_t len : {kLongLineBytes, kLongLineBytes + 1}) {
    const std::string text = long_text(len);
    const LineLayoutRun r = run(text.size());
    const auto state = cache_->get(text, std::span(&r, 1), nullptr, px(400), std::nullopt, std::nullopt);
    EXPECT_EQ(state->long_line != nullptr, len > kLongLineBytes) << len;
    EXPECT_EQ(state->layout.runs.empty(), len > kLongLineBytes) << len;
  }
}

}  // namespace
}  // namespace zazi
