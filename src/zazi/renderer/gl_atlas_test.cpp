#include "zazi/renderer/gl_atlas.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <vector>

#include "zazi/renderer/egl_context.h"
#include "zazi/renderer/gl_thread.h"
#include "zazi/renderer/renderer.h"
#include "zazi/renderer/shelf_packer.h"
#include "zazi/renderer/test_scenes.h"

namespace zazi {
namespace {

using test_scenes::glyph_key;
using test_scenes::image_key;

// The atlas needs a context; an offscreen renderer provides one and owns the atlas under test.
class GlAtlasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made = Renderer::create_offscreen({4, 4});
    ASSERT_TRUE(made.has_value()) << made.error().debug_text();
    renderer_ = std::move(*made);
    atlas_ = renderer_->gl_atlas().get();
  }

  tl::expected<std::optional<AtlasTile>, Error> insert(const AtlasKey& key, int w, int h) {
    const std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) *
                              atlas_bytes_per_pixel(atlas_key_texture_kind(key));
    return atlas_->get_or_insert_with(key, [&] {
      ++fills_;
      return AtlasFillResult(AtlasFill::owning({DevicePixels(w), DevicePixels(h)}, std::vector<std::uint8_t>(bytes, 9)));
    });
  }
  AtlasTile tile(const AtlasKey& key, int w, int h) {
    auto got = insert(key, w, h);
    EXPECT_TRUE(got.has_value() && got->has_value());
    return got && *got ? **got : AtlasTile{};
  }

  std::unique_ptr<Renderer> renderer_;
  GlAtlas* atlas_ = nullptr;
  int fills_ = 0;
};

TEST_F(GlAtlasTest, SameKeyTwiceFillsOnceAndGivesTheSameTile) {
  AtlasTile first = tile(glyph_key(1), 10, 12);
  AtlasTile second = tile(glyph_key(1), 10, 12);
  EXPECT_EQ(first, second);
  EXPECT_EQ(fills_, 1);
  EXPECT_EQ(first.bounds.size.width.value, 10);
  EXPECT_EQ(first.bounds.size.height.value, 12);
  EXPECT_EQ(first.padding, 0u);
}

TEST_F(GlAtlasTest, PackedTilesNeverOverlap) {
  std::vector<AtlasTile> tiles;
  for (std::uint32_t i = 0; i < 300; ++i) tiles.push_back(tile(glyph_key(i), 5 + static_cast<int>(i % 17), 7 + static_cast<int>(i % 23)));
  for (std::size_t a = 0; a < tiles.size(); ++a) {
    const auto& p = tiles[a].bounds;
    EXPECT_GE(p.origin.x.value, 0);
    EXPECT_LE(p.origin.x.value + p.size.width.value, 1024);
    for (std::size_t b = a + 1; b < tiles.size(); ++b) {
      if (tiles[a].texture_id != tiles[b].texture_id) continue;
      const auto& q = tiles[b].bounds;
      bool apart = p.origin.x.value + p.size.width.value <= q.origin.x.value ||
                   q.origin.x.value + q.size.width.value <= p.origin.x.value ||
                   p.origin.y.value + p.size.height.value <= q.origin.y.value ||
                   q.origin.y.value + q.size.height.value <= p.origin.y.value;
      ASSERT_TRUE(apart) << "tiles " << a << " and " << b << " overlap";
    }
  }
  EXPECT_EQ(atlas_->texture_count(AtlasTextureKind::Monochrome), 1u);
}

TEST_F(GlAtlasTest, CallbackNothingOrErrorLeavesTheAtlasUnchanged) {
  auto nothing = atlas_->get_or_insert_with(glyph_key(1), [&] {
    ++fills_;
    return AtlasFillResult(std::optional<AtlasFill>());
  });
  ASSERT_TRUE(nothing.has_value());
  EXPECT_FALSE(nothing->has_value());
  EXPECT_EQ(atlas_->texture_count(AtlasTextureKind::Monochrome), 0u);
  auto failed = atlas_->get_or_insert_with(glyph_key(1), [] { return AtlasFillResult(tl::unexpected(Error("glyph bounds are empty"))); });
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().message(), "glyph bounds are empty");
  tile(glyph_key(1), 3, 3);
  EXPECT_EQ(fills_, 2) << "the next request calls the callback again";
}

TEST_F(GlAtlasTest, EmojiAndPlainGlyphGoToTheirOwnKinds) {
  AtlasTile plain = tile(glyph_key(5), 8, 8);
  AtlasTile emoji = tile(glyph_key(5, /*emoji=*/true), 8, 8);
  EXPECT_EQ(plain.texture_id.kind, AtlasTextureKind::Monochrome);
  EXPECT_EQ(emoji.texture_id.kind, AtlasTextureKind::Polychrome);
}

TEST_F(GlAtlasTest, NewTexturesTakeTheClampedSizeOfWhatDidNotFit) {
  tile(image_key(1), 1000, 1000);
  AtlasTile wide = tile(image_key(2), 2000, 100);
  EXPECT_EQ(wide.texture_id.index, 1u);
  EXPECT_EQ(atlas_->texture_size(wide.texture_id), (std::array<std::int32_t, 2>{2000, 1024}));
  EXPECT_EQ(atlas_->texture_count(AtlasTextureKind::Polychrome), 2u);
}

TEST_F(GlAtlasTest, SizesNoTextureCanTakeFailToAllocate) {
  for (auto [w, h] : {std::pair{0, 4}, std::pair{4, 0}, std::pair{16385, 4}, std::pair{4, 16385}}) {
    auto got = insert(glyph_key(static_cast<std::uint32_t>(w * 100000 + h)), w, h);
    ASSERT_FALSE(got.has_value()) << w << "x" << h;
    EXPECT_EQ(got.error().message(), "failed to allocate");
  }
  EXPECT_EQ(atlas_->texture_count(AtlasTextureKind::Monochrome), 0u);
}

TEST_F(GlAtlasTest, RemovingTheLastKeyFreesTheSlotForTheNextTexture) {
  AtlasTile a = tile(glyph_key(1), 1024, 1024);  // fills texture 0
  AtlasTile b = tile(glyph_key(2), 600, 600);    // texture 1
  AtlasTile c = tile(glyph_key(3), 10, 10);      // fits in texture 1 next to b
  ASSERT_EQ(a.texture_id.index, 0u);
  ASSERT_EQ(b.texture_id.index, 1u);
  ASSERT_EQ(c.texture_id.index, 1u);
  atlas_->remove(glyph_key(2));
  EXPECT_EQ(atlas_->texture_count(AtlasTextureKind::Monochrome), 2u) << "texture 1 still holds c";
  EXPECT_EQ(tile(glyph_key(3), 10, 10), c);
  atlas_->remove(glyph_key(1));
  EXPECT_EQ(atlas_->texture_count(AtlasTextureKind::Monochrome), 1u);
  EXPECT_FALSE(atlas_->has_texture(a.texture_id));
  // Texture 1 has no room for this; the new texture reuses slot 0.
  AtlasTile d = tile(glyph_key(4), 900, 900);
  EXPECT_EQ(d.texture_id.index, 0u);
  atlas_->remove(glyph_key(99));  // unknown keys are ignored
}

TEST_F(GlAtlasTest, DeviceLossDropsEveryTileAndRasterisesAgain) {
  tile(glyph_key(1), 8, 8);
  ASSERT_TRUE(renderer_->recreate().has_value());
  EXPECT_EQ(atlas_->texture_count(AtlasTextureKind::Monochrome), 0u);
  tile(glyph_key(1), 8, 8);
  EXPECT_EQ(fills_, 2);
}

// Painters keep tiles while the generation stays: only what can take a handed-out tile away moves it.
TEST_F(GlAtlasTest, GenerationMovesWhenATileHandedOutMayBeGone) {
  struct Case {
    const char* what;
    std::function<void()> act;
    bool moves;
  };
  const std::vector<Case> cases = {
      {"a new key", [this] { tile(glyph_key(2), 8, 8); }, false},
      {"a known key again", [this] { tile(glyph_key(1), 8, 8); }, false},
      {"an unknown key removed", [this] { atlas_->remove(glyph_key(99)); }, false},
      {"a known key removed", [this] { atlas_->remove(glyph_key(1)); }, true},
      {"the device lost", [this] { ASSERT_TRUE(renderer_->recreate().has_value()); }, true},
  };
  for (const Case& c : cases) {
    tile(glyph_key(1), 8, 8);
    const std::uint64_t before = atlas_->generation();
    c.act();
    EXPECT_EQ(atlas_->generation() != before, c.moves) << c.what;
  }
}

TEST(ShelfPacker, FillsShelvesLeftToRightThenOpensNewOnes) {
  ShelfPacker packer(100, 30);
  auto a = packer.allocate(60, 10);
  auto b = packer.allocate(40, 10);
  auto c = packer.allocate(50, 10);
  auto d = packer.allocate(50, 20);
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(std::pair(a->x, a->y), std::pair(0, 0));
  EXPECT_EQ(std::pair(b->x, b->y), std::pair(60, 0));
  EXPECT_EQ(std::pair(c->x, c->y), std::pair(0, 10));
  EXPECT_FALSE(d.has_value()) << "only 10 rows are left";
  EXPECT_NE(a->id, b->id);
  EXPECT_FALSE(packer.allocate(101, 1).has_value());
  EXPECT_FALSE(packer.allocate(0, 1).has_value());
}


// With a poster, a tile's upload is queued behind the GL thread's work (a frame being drawn)
// instead of waited for, so painting goes on meanwhile; the texture holds the tile's bytes once that
// work is done, in order. A texture made ahead lets even the first tile wait for nothing.
TEST(GlAtlasUploads, AnUploadIsQueuedBehindTheGlThreadsWorkWithoutWaitingForIt) {
  GlThread gl;
  std::unique_ptr<EglContext> context;
  gl.run([&] {
    if (auto made = EglContext::create_surfaceless(); made && (*made)->make_current()) context = std::move(*made);
  });
  ASSERT_TRUE(context != nullptr);
  auto current = [&] { return context->make_current().has_value(); };
  auto fill = [](std::uint8_t value) {
    return [value] {
      return AtlasFillResult(AtlasFill::owning({DevicePixels(4), DevicePixels(3)}, std::vector<std::uint8_t>(12, value)));
    };
  };
  for (const bool ahead : {false, true}) {
    SCOPED_TRACE(ahead ? "the texture made ahead" : "the texture made by the first tile");
    GlAtlas atlas(
        [&](const std::function<void()>& work) {
          bool ran = false;
          gl.run([&] { ran = current() && (work(), true); });
          return ran;
        },
        [&](std::function<void()> work) {
          gl.post([&current, work = std::move(work)] {
            if (current()) work();
          });
          return true;
        });
    if (ahead) {
      atlas.make_texture_ahead(AtlasTextureKind::Monochrome);
      EXPECT_EQ(atlas.texture_count(AtlasTextureKind::Monochrome), 1u);
    } else {
      // The first tile makes the texture, which is waited for; the next goes beside it.
      auto first = atlas.get_or_insert_with(glyph_key(1), fill(9));
      ASSERT_TRUE(first.has_value() && first->has_value());
    }
    std::promise<void> release;
    gl.post([done = release.get_future().share()] { done.wait(); });
    auto second = std::async(std::launch::async, [&] { return atlas.get_or_insert_with(glyph_key(2), fill(200)); });
    const bool returned = second.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
    release.set_value();
    EXPECT_TRUE(returned) << "the tile waited for the work queued before it";
    auto tile = second.get();
    ASSERT_TRUE(tile.has_value() && tile->has_value());
    const AtlasTile& t = **tile;
    EXPECT_EQ(atlas.texture_count(AtlasTextureKind::Monochrome), 1u);
    const std::array<std::int32_t, 2> size = atlas.texture_size(t.texture_id);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size[0]) * static_cast<std::size_t>(size[1]));
    gl.run([&] {
      if (!current()) return;
      glBindTexture(GL_TEXTURE_2D, atlas.texture_name(t.texture_id));
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, pixels.data());
    });
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 4; ++x) {
        const std::size_t at = static_cast<std::size_t>(t.bounds.origin.y.value + y) * static_cast<std::size_t>(size[0]) +
                               static_cast<std::size_t>(t.bounds.origin.x.value + x);
        EXPECT_EQ(pixels[at], 200) << x << ", " << y;
      }
    }
  }
  gl.run([&] { context.reset(); });
}

}  // namespace
}  // namespace zazi
