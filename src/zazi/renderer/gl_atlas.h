#pragma once
// The renderer's sprite atlas on OpenGL textures: R8 for glyph masks and SVG icons, RGBA8 (straight
// alpha, bytes R, G, B, A) for colour glyphs and images. Each texture has its own shelf packer; a
// texture is released when its last key goes, and its slot is reused by the next texture of its kind.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "zazi/renderer/gl.h"
#include "zazi/renderer/shelf_packer.h"
#include "zazi/scene/atlas.h"

namespace zazi {

class GlAtlas final : public PlatformAtlas {
 public:
  static constexpr std::int32_t kMinTextureSize = 1024;
  static constexpr std::int32_t kMaxTextureSize = 16384;

  // Runs GL work with the owning renderer's context current, on the thread that context lives on,
  // and waits for it; false (the work not run) without a context.
  using RunGl = std::function<bool(const std::function<void()>&)>;
  // Queues GL work there after what is queued, without waiting; false (not queued) without a
  // context. Uploads go this way when given, so that painting never waits for a frame being drawn.
  using PostGl = std::function<bool(std::function<void()>)>;
  explicit GlAtlas(RunGl run_gl, PostGl post_gl = {});
  ~GlAtlas() override;

  tl::expected<std::optional<AtlasTile>, Error> get_or_insert_with(const AtlasKey& key,
                                                                   const AtlasFillCallback& fill) override;
  void remove(const AtlasKey& key) override;
  std::uint64_t generation() const noexcept override { return generation_.load(std::memory_order_acquire); }

  // For the renderer. The texture must exist (a missing one is a programming error and stops).
  GLuint texture_name(AtlasTextureId id) const;
  // A scene painted before a context loss may still name textures that are gone.
  bool has_texture(AtlasTextureId id) const;
  // Drops every texture and tile (their GL names died with the old context) and takes the new
  // context's runners; every key is rasterised again on its next request.
  void handle_device_lost(RunGl run_gl, PostGl post_gl = {});
  // The GL name of every live texture, by kind and index: what a frame drawn on the GL thread binds,
  // taken when the frame is handed over (the atlas may change while it is drawn).
  std::array<std::vector<GLuint>, 2> texture_names() const;

  // Makes the first texture of a kind now, if it has none, so that the first tiles' inserts run no
  // GL work that waits (the renderer, on its thread, for a window that will draw text).
  void make_texture_ahead(AtlasTextureKind kind);

  // Textures of a kind that are live, and the size of one (tests and the renderer's sampling).
  std::size_t texture_count(AtlasTextureKind kind) const;
  std::array<std::int32_t, 2> texture_size(AtlasTextureId id) const;

 private:
  struct Texture {
    ShelfPacker packer;
    AtlasTextureId id;
    GLuint name = 0;
    std::uint32_t bytes_per_pixel = 1;
    std::uint32_t live_key_count = 0;
  };
  struct TextureList {
    std::vector<std::optional<Texture>> textures;
    std::vector<std::uint32_t> free_slots;
  };

  TextureList& list(AtlasTextureKind kind) { return lists_[static_cast<std::size_t>(kind)]; }
  const TextureList& list(AtlasTextureKind kind) const { return lists_[static_cast<std::size_t>(kind)]; }
  const Texture& texture(AtlasTextureId id) const;
  // A new texture of at least w x h in a free slot (the lock held; waits for the GL work).
  tl::expected<Texture*, Error> make_texture(AtlasTextureKind kind, std::int32_t w, std::int32_t h);
  void delete_textures();

  mutable std::mutex mutex_;
  std::array<TextureList, 2> lists_;
  RunGl run_gl_;
  PostGl post_gl_;
  std::unordered_map<AtlasKey, AtlasTile> tiles_;
  std::atomic<std::uint64_t> generation_{0};
};

}  // namespace zazi
