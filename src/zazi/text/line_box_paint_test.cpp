// Painting line boxes into a scene, with an atlas that keeps what it is given.
#include "zazi/text/line_box_paint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <unordered_map>

#include "xlog/test_capture.h"
#include "zazi/text/text_test_support.h"
#include "zazi/text/unicode.h"

namespace zazi {
namespace {

using geometry::px;

class RecordingAtlas : public PlatformAtlas {
 public:
  tl::expected<std::optional<AtlasTile>, Error> get_or_insert_with(const AtlasKey& key,
                                                                   const AtlasFillCallback& fill) override {
    ++lookups;
    const auto& glyph = std::get<AtlasGlyphKey>(key);
    if (auto it = tiles.find(glyph.params); it != tiles.end()) return it->second;
    auto filled = fill();
    if (!filled) return tl::unexpected(filled.error());
    if (!*filled || refuse) return std::optional<AtlasTile>{};
    ++fills;
    AtlasTile tile;
    tile.texture_id.kind = atlas_key_texture_kind(key);
    tile.tile_id = next_tile_id++;
    tile.bounds.size = (*filled)->size;
    std::size_t bpp = atlas_bytes_per_pixel(tile.texture_id.kind);
    EXPECT_EQ((*filled)->bytes().size(), static_cast<std::size_t>(tile.bounds.size.width.value) *
                                             tile.bounds.size.height.value * bpp);
    tiles.emplace(glyph.params, tile);
    return std::optional<AtlasTile>(tile);
  }
  void remove(const AtlasKey& key) override {
    if (tiles.erase(std::get<AtlasGlyphKey>(key).params)) ++generation_;
  }
  std::uint64_t generation() const noexcept override { return generation_; }
  // What a lost device does: every tile goes.
  void drop_all() {
    tiles.clear();
    ++generation_;
  }
  std::unordered_map<GlyphRasterParams, AtlasTile> tiles;
  int fills = 0;
  int lookups = 0;
  bool refuse = false;  // fills give no tile
  std::uint32_t next_tile_id = 0;
  std::uint64_t generation_ = 0;
};

class LineBoxPaintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform_ = test_text_system();
    text_system_ = std::make_unique<TextSystem>(platform_);
    cache_ = std::make_unique<LineBoxStateCache>(platform_);
    painter_ = std::make_unique<TextPainter>(scene_, atlas_, *text_system_, *cache_, 1.0f);
    mono_ = *platform_->font_id(font("IBM Plex Mono"));
  }
  LineRun run(std::size_t len, Hsla color = color::black()) {
    LineRun r = mono_test_run<LineRun>(mono_, len);
    r.color = color;
    return r;
  }
  LineBox box(std::string_view text, std::vector<LineRun> runs, std::optional<Pixels> wrap = std::nullopt) {
    ShapeTextOptions options;
    options.wrap_width = wrap;
    options.empty_line_height = px(14);
    return shape_text_lines(*cache_, text, runs, options).at(0);
  }
  std::vector<float> sprite_xs() {
    std::vector<float> xs;
    for (const auto& s : scene_.monochrome_sprites()) xs.push_back(s.bounds.origin.x.value);
    return xs;
  }
  LineBoxPaint left(float width = 1000) {
    LineBoxPaint p;
    p.available_width = px(width);
    return p;
  }

  std::shared_ptr<PlatformTextSystem> platform_;
  std::unique_ptr<TextSystem> text_system_;
  std::unique_ptr<LineBoxStateCache> cache_;
  Scene scene_;
  RecordingAtlas atlas_;
  std::unique_ptr<TextPainter> painter_;
  FontId mono_;
};

TEST_F(LineBoxPaintTest, GlyphsBecomeTintedSpritesOnTheBaseline) {
  auto b = box("ab c", {run(2, color::red()), run(2)});
  ASSERT_TRUE(line_box_paint(*painter_, b, {px(10), px(20)}, left()));
  const auto& sprites = scene_.monochrome_sprites();
  ASSERT_EQ(sprites.size(), 3u);  // the space has no pixels
  EXPECT_EQ(sprites[0].color, color::red());
  EXPECT_EQ(sprites[2].color, color::black());
  // Letters sit on the baseline: line top 20 + half leading 0.5 + ascent 10.25 = 30.75.
  for (const auto& s : sprites) EXPECT_NEAR(s.bounds.origin.y.value + s.bounds.size.height.value, 31, 1.01);
  EXPECT_NEAR(sprites[1].bounds.origin.x.value - sprites[0].bounds.origin.x.value, 6, 1.01);
  EXPECT_EQ(atlas_.fills, 3);
  // A layer opened and closed around the line box.
  EXPECT_EQ(scene_.paint_operations().size(), 5u);
}

TEST_F(LineBoxPaintTest, RasterBoundsKeptByTheCallerServeTheNextPainter) {
  // A window hands every frame's painter one cache: the next frame's glyphs are placed from it,
  // not from the rasteriser. Shifting the kept bounds shows which one the second painter used.
  auto b = box("ab", {run(2)});
  GlyphCache kept;
  Scene first;
  TextPainter a(first, atlas_, *text_system_, *cache_, 1.0f, &kept);
  ASSERT_TRUE(line_box_paint(a, b, {px(10), px(20)}, left()));
  ASSERT_EQ(kept.entries.size(), 2u);
  for (auto& [params, entry] : kept.entries) entry.raster_bounds.origin.x = entry.raster_bounds.origin.x + DevicePixels(3);
  Scene second;
  TextPainter c(second, atlas_, *text_system_, *cache_, 1.0f, &kept);
  ASSERT_TRUE(line_box_paint(c, b, {px(10), px(20)}, left()));
  ASSERT_EQ(first.monochrome_sprites().size(), 2u);
  ASSERT_EQ(second.monochrome_sprites().size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_FLOAT_EQ(second.monochrome_sprites()[i].bounds.origin.x.value - first.monochrome_sprites()[i].bounds.origin.x.value, 3.0f);
  }
}

// A kept cache answers most lookups from the slots of the entries found last. The same letters at
// two sizes, each at several subpixel positions, have keys that share a slot: each sprite still
// carries its own glyph's tile, painted again over the same cache it comes out as at first, and a
// copied or moved cache reads its own entries (here moved three pixels right), not the slots it
// came with, which point at the first cache's.
TEST_F(LineBoxPaintTest, TheSlotsOfAKeptCacheGiveWhatItsEntriesHold) {
  // No spaces: every glyph has pixels, so the sprites follow the glyphs one for one.
  const std::string letters = "Thequickbrownfoxjumpsoverthelazydog0123456789";
  LineRun larger = run(letters.size());
  larger.font_size = px(12);
  const std::vector<LineBox> boxes = {box(letters, {run(letters.size())}), box(letters, {larger})};
  struct Sprite {
    float x, y, w, h;
    std::uint32_t tile;
    bool operator==(const Sprite&) const = default;
  };
  auto sprites = [](const Scene& scene, float dx) {
    std::vector<Sprite> out;
    for (const auto& m : scene.monochrome_sprites()) {
      out.push_back({m.bounds.origin.x.value - dx, m.bounds.origin.y.value, m.bounds.size.width.value,
                     m.bounds.size.height.value, m.tile.tile_id});
    }
    return out;
  };
  std::vector<std::pair<GlyphId, float>> glyphs;  // each sprite's glyph and size, in order
  for (const LineBox& b : boxes) {
    for (const GlyphRun& r : b.state->layout.runs) {
      for (const ShapedGlyph& g : r.glyphs) glyphs.emplace_back(g.id, r.font_size.value);
    }
  }
  // Subpixel origins put the letters at several positions.
  auto paint = [&](TextPainter& painter) {
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      ASSERT_TRUE(line_box_paint(painter, boxes[i], {px(10.3f), px(20.0f + 30.0f * static_cast<float>(i))}, left()));
    }
  };
  enum class Next { Same, Copy, Moved };
  for (Next next : {Next::Same, Next::Copy, Next::Moved}) {
    GlyphCache kept;
    Scene first;
    TextPainter a(first, atlas_, *text_system_, *cache_, 1.0f, &kept);
    paint(a);
    ASSERT_EQ(first.monochrome_sprites().size(), glyphs.size());
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
      const std::uint32_t tile = first.monochrome_sprites()[i].tile.tile_id;
      const auto held = std::find_if(atlas_.tiles.begin(), atlas_.tiles.end(), [&](const auto& t) { return t.second.tile_id == tile; });
      ASSERT_NE(held, atlas_.tiles.end());
      EXPECT_EQ(std::pair(held->first.glyph_id, held->first.font_size), glyphs[i]) << i;
    }
    // Keys of other glyphs share a slot, or the text would not show that slots are told apart.
    std::unordered_map<std::size_t, GlyphRasterParams> slots;
    bool shared = false;
    for (const auto& [params, entry] : kept.entries) {
      auto [it, fresh] = slots.emplace(GlyphCache::Recent::index(params), params);
      shared = shared || (!fresh && !(it->second == params));
    }
    ASSERT_TRUE(shared);
    GlyphCache other = next == Next::Copy ? kept : next == Next::Moved ? std::move(kept) : GlyphCache{};
    GlyphCache& used = next == Next::Same ? kept : other;
    const float dx = next == Next::Same ? 0.0f : 3.0f;
    if (next != Next::Same) {
      for (auto& [params, entry] : used.entries) entry.raster_bounds.origin.x = entry.raster_bounds.origin.x + DevicePixels(3);
    }
    Scene second;
    TextPainter c(second, atlas_, *text_system_, *cache_, 1.0f, &used);
    paint(c);
    EXPECT_EQ(sprites(second, dx), sprites(first, 0)) << static_cast<int>(next);
  }
}

// The next painter over a kept cache takes its tiles from it while the atlas keeps its generation;
// once the atlas may have let a tile go (or the cache meets another atlas), its glyphs ask the
// atlas again and the sprites carry what it gives now.
TEST_F(LineBoxPaintTest, KeptTilesServeTheNextPainterOnlyWhileTheAtlasHoldsThem) {
  auto b = box("abc", {run(3)});
  auto tiles_of = [](const Scene& scene) {
    std::vector<std::uint32_t> ids;
    for (const auto& s : scene.monochrome_sprites()) ids.push_back(s.tile.tile_id);
    return ids;
  };
  struct Case {
    const char* what;
    std::function<void(RecordingAtlas&)> between;
    bool other_atlas;
    bool asks;  // the second painter asks the atlas
  };
  const std::vector<Case> cases = {
      {"nothing changed", [](RecordingAtlas&) {}, false, false},
      {"an unknown key removed", [](RecordingAtlas& a) { a.remove(AtlasGlyphKey{GlyphRasterParams{}}); }, false, false},
      {"a painted key removed", [](RecordingAtlas& a) { a.remove(AtlasGlyphKey{a.tiles.begin()->first}); }, false, true},
      {"every tile dropped", [](RecordingAtlas& a) { a.drop_all(); }, false, true},
      {"another atlas", [](RecordingAtlas&) {}, true, true},
  };
  for (const Case& c : cases) {
    RecordingAtlas atlas, other;
    other.next_tile_id = 100;
    GlyphCache kept;
    Scene first;
    TextPainter a(first, atlas, *text_system_, *cache_, 1.0f, &kept);
    ASSERT_TRUE(line_box_paint(a, b, {px(10), px(20)}, left()));
    ASSERT_EQ(atlas.lookups, 3) << c.what;
    c.between(atlas);
    RecordingAtlas& next = c.other_atlas ? other : atlas;
    const int before = next.lookups;
    Scene second;
    TextPainter p(second, next, *text_system_, *cache_, 1.0f, &kept);
    ASSERT_TRUE(line_box_paint(p, b, {px(10), px(20)}, left()));
    EXPECT_EQ(next.lookups > before, c.asks) << c.what;
    // Each sprite names a tile the atlas holds now.
    std::vector<std::uint32_t> held;
    for (const auto& [key, tile] : next.tiles) held.push_back(tile.tile_id);
    for (std::uint32_t id : tiles_of(second)) EXPECT_NE(std::find(held.begin(), held.end(), id), held.end()) << c.what << ": tile " << id;
    EXPECT_EQ(tiles_of(second).size(), 3u) << c.what;
    if (!c.asks) {
      EXPECT_EQ(tiles_of(second), tiles_of(first)) << c.what;
    }
  }
}

// An atlas that gives no tile for a glyph leaves nothing kept: the next painter asks again and
// paints the glyph once the atlas has it.
TEST_F(LineBoxPaintTest, AGlyphTheAtlasGaveNoTileForIsAskedForAgain) {
  auto b = box("ab", {run(2)});
  GlyphCache kept;
  atlas_.refuse = true;
  Scene first;
  TextPainter a(first, atlas_, *text_system_, *cache_, 1.0f, &kept);
  ASSERT_TRUE(line_box_paint(a, b, {px(10), px(20)}, left()));
  EXPECT_TRUE(first.monochrome_sprites().empty());
  atlas_.refuse = false;
  Scene second;
  TextPainter c(second, atlas_, *text_system_, *cache_, 1.0f, &kept);
  ASSERT_TRUE(line_box_paint(c, b, {px(10), px(20)}, left()));
  EXPECT_EQ(second.monochrome_sprites().size(), 2u);
  EXPECT_EQ(atlas_.lookups, 4);
}

TEST_F(LineBoxPaintTest, OutsideTheContentMaskNothingIsPainted) {
  painter_->content_mask = ContentMask{{{px(0), px(0)}, {px(100), px(100)}}};
  auto b = box("abc", {run(3)});
  ASSERT_TRUE(line_box_paint(*painter_, b, {px(500), px(500)}, left()));
  EXPECT_TRUE(scene_.monochrome_sprites().empty());
  EXPECT_TRUE(scene_.paint_operations().empty());
}

// Rows wholly outside the mask are left out, and those reaching into it paint as they would
// unmasked, decorations included.
TEST_F(LineBoxPaintTest, OnlyTheRowsReachingIntoTheContentMaskArePainted) {
  LineRun r = run(14);
  r.background_color = color::white();
  auto b = box("aa bb cc dd ee", {r}, px(18));  // five rows of 14 px, two glyphs each
  ASSERT_EQ(b.state->segments.size(), 5u);
  ASSERT_TRUE(line_box_paint(*painter_, b, {px(0), px(0)}, left()));
  const std::vector<MonochromeSprite> all = scene_.monochrome_sprites();
  ASSERT_EQ(all.size(), 10u);
  scene_.clear();
  // Rows 2 (28..42) and 3 (42..56) reach into 35..50; row 1's glyphs end above 35, row 4 starts
  // below 50.
  painter_->content_mask = ContentMask{{{px(0), px(35)}, {px(100), px(15)}}};
  ASSERT_TRUE(line_box_paint(*painter_, b, {px(0), px(0)}, left()));
  const auto& painted = scene_.monochrome_sprites();
  ASSERT_EQ(painted.size(), 4u);
  for (std::size_t i = 0; i < painted.size(); ++i) EXPECT_EQ(painted[i].bounds, all[4 + i].bounds) << i;
  for (const auto& quad : scene_.quads()) EXPECT_LT(quad.bounds.origin.y.value, 50) << "a row below the mask";
  EXPECT_GE(scene_.quads().size(), 2u);
}

TEST_F(LineBoxPaintTest, CenterAndRightAlignment) {
  auto b = box("abcdefghij", {run(10)});  // 60 px
  ASSERT_TRUE(line_box_paint(*painter_, b, {px(0), px(0)}, left(100)));
  auto left_xs = sprite_xs();
  scene_.clear();
  LineBoxPaint center = left(100);
  center.align = TextAlign::Center;
  ASSERT_TRUE(line_box_paint(*painter_, b, {px(0), px(0)}, center));
  auto center_xs = sprite_xs();
  scene_.clear();
  LineBoxPaint right = left(100);
  right.align = TextAlign::Right;
  ASSERT_TRUE(line_box_paint(*painter_, b, {px(0), px(0)}, right));
  auto right_xs = sprite_xs();
  ASSERT_EQ(left_xs.size(), 10u);
  for (std::size_t i = 0; i < left_xs.size(); ++i) {
    EXPECT_FLOAT_EQ(center_xs[i] - left_xs[i], 20);
    EXPECT_FLOAT_EQ(right_xs[i] - left_xs[i], 40);
  }
}

TEST_F(LineBoxPaintTest, TruncationKeepsWhatFitsBeforeTheEllipsis) {
  auto b = box("abcdefghijklm", {run(13)});  // 78 px
  EXPECT_EQ(segment_count_fitting_glyphs(*b.state, 0, px(40)), 6u);
  // The last glyph of the run counts by the run's end.
  EXPECT_EQ(segment_count_fitting_glyphs(*b.state, 0, px(78)), 13u);
  LineBoxPaint p = left(50);
  p.ellipsis_width = px(10);
  p.ellipsis = xstd::SharedString("…");
  ASSERT_TRUE(line_box_paint(*painter_, b, {px(0), px(0)}, p));
  auto xs = sprite_xs();
  ASSERT_EQ(xs.size(), 7u);  // six letters and the ellipsis
  EXPECT_NEAR(xs[6], 36, 1.01);
}

// Each overflowing row is cut on its own; without an ellipsis nothing is. Both steps are logged.
TEST_F(LineBoxPaintTest, TruncationIndicesPerRowWithTheirDebugRecords) {
  xlog::testing::LogCapture capture("zazi::line::line_box::xcompute_segment_truncate_ixes=debug");
  // Rows of 72, 12 and 72 px (6 px a glyph), cut at 40 px.
  auto b = box("abcdefghijkl mn opqrstuvwxyz", {run(28)}, px(80));
  ASSERT_EQ(b.state->segments.size(), 3u);
  using Ixes = std::vector<std::optional<std::size_t>>;
  EXPECT_EQ(compute_segment_truncate_ixes(*b.state, px(10), px(40)), (Ixes{5u, std::nullopt, 5u}));
  EXPECT_EQ(compute_segment_truncate_ixes(*b.state, px(0), px(40)), (Ixes{6u, std::nullopt, 6u}));
  EXPECT_EQ(compute_segment_truncate_ixes(*b.state, std::nullopt, px(40)), Ixes{});
  EXPECT_EQ(capture.messages("DEBUG"),
            (std::vector<std::string>{"ellipsis_width=Some(10 px)", "segment_truncate_ixes=[Some(5), None, Some(5)]",
                                      "ellipsis_width=Some(0 px)", "segment_truncate_ixes=[Some(6), None, Some(6)]",
                                      "ellipsis_width=None", "segment_truncate_ixes=[]"}));
}

TEST_F(LineBoxPaintTest, VisibleSegmentsKeepTheirPlace) {
  auto b = box("aa bb cc dd ee", {run(14)}, px(18));
  ASSERT_EQ(b.state->segments.size(), 5u);
  LineBoxPaint p = left();
  p.visible_segments = {{2, 4}};
  ASSERT_TRUE(line_box_paint(*painter_, b, {px(0), px(0)}, p));
  const auto& sprites = scene_.monochrome_sprites();
  ASSERT_EQ(sprites.size(), 4u);
  EXPECT_GT(sprites[0].bounds.origin.y.value, 28);
  EXPECT_LT(sprites[0].bounds.origin.y.value, 42);
  EXPECT_GT(sprites[3].bounds.origin.y.value, 42);
}

TEST_F(LineBoxPaintTest, EmojiArePaintedInColourAndNotTinted) {
  FontId sans = *platform_->font_id(font("IBM Plex Sans"));
  LineRun r = run(6, color::red());
  r.font_id = sans;
  r.font_size = px(16);
  auto b = box("a \xF0\x9F\x98\x80", {r});
  ASSERT_TRUE(line_box_paint(*painter_, b, {px(0), px(0)}, left()));
  ASSERT_EQ(scene_.polychrome_sprites().size(), 1u);
  EXPECT_EQ(scene_.polychrome_sprites()[0].tile.texture_id.kind, AtlasTextureKind::Polychrome);
  ASSERT_EQ(scene_.monochrome_sprites().size(), 1u);
}

TEST_F(LineBoxPaintTest, DecorationsCoverTheirStyleRuns) {
  LineRun plain = run(2);
  LineRun decorated = run(3, color::red());
  decorated.background_color = color::white();
  decorated.underline = UnderlineStyle{px(1), std::nullopt, false};
  decorated.strikethrough = StrikethroughStyle{px(2), color::black()};
  auto b = box("abcde", {plain, decorated});
  ASSERT_TRUE(line_box_paint(*painter_, b, {px(0), px(0)}, left()));
  ASSERT_EQ(scene_.quads().size(), 1u);
  EXPECT_EQ(scene_.quads()[0].bounds.origin.x, px(12));
  EXPECT_EQ(scene_.quads()[0].bounds.size.width, px(18));
  EXPECT_EQ(scene_.quads()[0].bounds.size.height, px(14));
  ASSERT_EQ(scene_.underlines().size(), 2u);
  const auto& underline = scene_.underlines()[0];
  const auto& strike = scene_.underlines()[1];
  EXPECT_EQ(underline.color, color::red());  // no colour of its own: the text's
  EXPECT_EQ(strike.color, color::black());
  EXPECT_EQ(strike.thickness, 2.0f);
  // Underline below the baseline (30.75 - 20 = 10.75 from the top), strikethrough above it.
  EXPECT_GT(underline.bounds.origin.y.value, 10.75f);
  EXPECT_LT(strike.bounds.origin.y.value, 10.75f);
}

// A letter under more marks than a cluster takes (the stream-safe bound of the text system's
// clusters) draws the letter and the marks its cluster was shaped with; the marks past them are
// laid out and drawn by nothing. A cluster within the bound draws every mark.
TEST_F(LineBoxPaintTest, ALetterDrawsAtMostTheMarksItsClusterWasShapedWith) {
  // Sprites drawn and glyphs laid out for "a", `marks` acute accents and "b".
  auto paint = [&](std::size_t marks) {
    std::string text = "a";
    for (std::size_t i = 0; i < marks; ++i) text += "\xCC\x81";
    text += "b";
    scene_.clear();
    auto b = box(text, {run(text.size())});
    EXPECT_TRUE(line_box_paint(*painter_, b, {px(0), px(0)}, left()));
    std::size_t glyphs = 0;
    for (const GlyphRun& r : b.state->layout.runs) glyphs += r.glyphs.size();
    return std::pair(scene_.monochrome_sprites().size(), glyphs);
  };
  const auto [bound, bound_glyphs] = paint(text::kMaxClusterTrail);
  EXPECT_EQ(bound, bound_glyphs) << "within the bound every glyph is drawn";
  for (std::size_t marks : {1u, 12u}) {
    const auto [sprites, glyphs] = paint(marks);
    EXPECT_EQ(sprites, glyphs) << marks;
  }
  for (std::size_t marks : {31u, 100u, 20000u}) {
    const auto [sprites, glyphs] = paint(marks);
    EXPECT_EQ(sprites, bound) << marks << " marks draw what the bound's do";
    EXPECT_GE(glyphs + 1, marks + 2) << "every mark keeps its glyph in the layout";
  }
}

}  // namespace
}  // namespace zazi
