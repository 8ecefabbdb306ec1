/*
 * Caches pictures by key as tiles packed into shared OpenGL textures, with one list of textures
 * for each of the two kinds. A lookup that misses runs the caller's fill, finds or makes a texture
 * with room, sends the pixels to GL and then records the tile. A texture counts the keys living in
 * it and is deleted when the last one is removed. Public methods take the mutex, while the helpers
 * that make, find or delete textures expect it to be held already. GL work goes through the run
 * and post callbacks.
 */
#include "zazi/renderer/gl_atlas.h"

#include <algorithm>
#include <vector>

#include "xstd/fatal.h"

namespace zazi {
namespace {

Error failed_to_allocate() { return Error("failed to allocate"); }
Error no_context() { return Error("atlas has no current OpenGL context"); }

}  // namespace

GlAtlas::GlAtlas(RunGl run_gl, PostGl post_gl) : run_gl_(std::move(run_gl)), post_gl_(std::move(post_gl)) {}

// The run callback must still be callable here, since the remaining textures are deleted through
// it.
GlAtlas::~GlAtlas() {
  std::lock_guard lock(mutex_);
  delete_textures();
}

tl::expected<std::optional<AtlasTile>, Error> GlAtlas::get_or_insert_with(const AtlasKey& key,
                                                                          const AtlasFillCallback& fill) {
  std::lock_guard lock(mutex_);
  if (!tiles_.empty()) {
    if (auto found = tiles_.find(key); found != tiles_.end()) return found->second;
  }
  // The fill runs with the mutex held, so two threads missing on the same key cannot both insert
  // it.
  AtlasFillResult filled = fill();
  if (!filled) return tl::unexpected(std::move(filled.error()));
  // A fill that succeeds without a picture is not remembered, so the next call for this key runs
  // the fill again.
  if (!filled->has_value()) return std::optional<AtlasTile>();
  const AtlasFill& picture = **filled;
  const std::int32_t w = picture.size.width.value;
  const std::int32_t h = picture.size.height.value;
  // Sizes that no texture can ever take fail before a texture is made for them.
  if (w <= 0 || h <= 0 || w > kMaxTextureSize || h > kMaxTextureSize) return tl::unexpected(failed_to_allocate());

  const AtlasTextureKind kind = atlas_key_texture_kind(key);
  const std::uint32_t bytes_per_pixel = atlas_bytes_per_pixel(kind);
  std::span<const std::uint8_t> bytes = picture.bytes();
  // The upload reads w * h pixels from this buffer, so a short one is refused before GL could read
  // past its end. Extra bytes are allowed and ignored.
  if (bytes.size() < static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * bytes_per_pixel) {
    return tl::unexpected(Error("atlas fill gave fewer bytes than its size needs"));
  }
  if (!run_gl_) return tl::unexpected(no_context());

  TextureList& textures = list(kind);
  Texture* target = nullptr;
  std::optional<ShelfPacker::Allocation> allocation;
  // Tries the highest slot first and stops at the first texture whose packer has room. Slots
  // emptied by remove() are skipped.
  for (auto slot = textures.textures.rbegin(); slot != textures.textures.rend() && !allocation; ++slot) {
    if (!slot->has_value()) continue;
    allocation = (*slot)->packer.allocate(w, h);
    if (allocation) target = &**slot;
  }
  if (!allocation) {
    auto made = make_texture(kind, w, h);
    if (!made) return tl::unexpected(std::move(made).error());
    target = *made;
    allocation = target->packer.allocate(w, h);
    if (!allocation) return tl::unexpected(failed_to_allocate());
  }

  target->live_key_count += 1;
  AtlasTile tile;
  tile.texture_id = target->id;
  tile.tile_id = allocation->id;
  tile.padding = 0;
  tile.bounds = {{DevicePixels(allocation->x), DevicePixels(allocation->y)}, {DevicePixels(w), DevicePixels(h)}};

  const GLuint name = target->name;
  // Captures everything by value because a posted upload may run after this call has returned.
  auto upload = [name, x = allocation->x, y = allocation->y, w, h, kind](const std::uint8_t* data) {
    glBindTexture(GL_TEXTURE_2D, name);
    // Rows are tightly packed. With GL's default alignment of 4, a 5-pixel-wide monochrome row
    // would be read as 8 bytes instead of 5, skewing each following row.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, kind == AtlasTextureKind::Monochrome ? GL_RED : GL_RGBA,
                    GL_UNSIGNED_BYTE, data);
  };
  // A frame handed over later is drawn after the upload: the GL thread runs its work in order.
  const bool queued =
      post_gl_ ? post_gl_([upload, copy = std::vector<std::uint8_t>(
                                        bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(
                                                                           static_cast<std::size_t>(w) * h * bytes_per_pixel))] {
        // The posted path owns a copy of the pixels, since the fill's result is gone once this
        // function returns. The run path below can read the original bytes in place.
        upload(copy.data());
      })
               : run_gl_([&] { upload(bytes.data()); });
  if (!queued) return tl::unexpected(no_context());
  // Recorded only once the upload was accepted, so a refused upload leaves no cached tile without
  // pixels.
  tiles_.emplace(key, tile);
  return std::optional<AtlasTile>(tile);
}

// Creates an empty texture of at least w by h and places it in a slot. Callers keep both sizes
// within kMaxTextureSize, so the clamp only ever enlarges: a small picture gets a kMinTextureSize
// texture whose spare room serves later tiles.
tl::expected<GlAtlas::Texture*, Error> GlAtlas::make_texture(AtlasTextureKind kind, std::int32_t w, std::int32_t h) {
  const std::int32_t texture_w = std::clamp(w, kMinTextureSize, kMaxTextureSize);
  const std::int32_t texture_h = std::clamp(h, kMinTextureSize, kMaxTextureSize);
  GLuint name = 0;
  bool made = false;
  // The lambda writes name and made by reference and both are read right after, so run_gl_ has to
  // finish the work before it returns.
  const bool ran = run_gl_ && run_gl_([&] {
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    const GLint internal_format = kind == AtlasTextureKind::Monochrome ? GL_R8 : GL_RGBA8;
    const GLenum format = kind == AtlasTextureKind::Monochrome ? GL_RED : GL_RGBA;
    glTexImage2D(GL_TEXTURE_2D, 0, internal_format, texture_w, texture_h, 0, format, GL_UNSIGNED_BYTE, nullptr);
    // GL's default minifying filter expects mipmaps. Only level 0 exists here, so the filter is
    // set to one that needs none.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    made = glGetError() == GL_NO_ERROR;
    if (!made) glDeleteTextures(1, &name);
  });
  if (!ran) return tl::unexpected(no_context());
  if (!made) return tl::unexpected(failed_to_allocate());
  // The lists change only after GL has succeeded, so a failed creation leaves no half-filled slot.
  TextureList& textures = list(kind);
  std::uint32_t index;
  if (!textures.free_slots.empty()) {
    index = textures.free_slots.back();
    textures.free_slots.pop_back();
  } else {
    index = static_cast<std::uint32_t>(textures.textures.size());
    textures.textures.emplace_back();
  }
  // The id holds the slot's index, which is why slots are emptied and reused rather than erased:
  // erasing one would shift the ids of those after it.
  textures.textures[index] =
      Texture{ShelfPacker(texture_w, texture_h), AtlasTextureId{index, kind}, name, atlas_bytes_per_pixel(kind), 0};
  // Points into the slot, so use it before the list is changed again.
  return &*textures.textures[index];
}

// Makes a first texture of the smallest size unless this kind already has one. A failure is
// ignored because get_or_insert_with() makes a texture itself when it finds no room.
void GlAtlas::make_texture_ahead(AtlasTextureKind kind) {
  std::lock_guard lock(mutex_);
  const TextureList& textures = list(kind);
  if (std::any_of(textures.textures.begin(), textures.textures.end(), [](const auto& slot) { return slot.has_value(); })) {
    return;
  }
  (void)make_texture(kind, kMinTextureSize, kMinTextureSize);
}

void GlAtlas::remove(const AtlasKey& key) {
  std::lock_guard lock(mutex_);
  auto found = tiles_.find(key);
  if (found == tiles_.end()) return;
  AtlasTextureId id = found->second.texture_id;
  tiles_.erase(found);
  // Raised whenever tiles go away, here and in handle_device_lost(), but not when one is added.
  generation_.fetch_add(1, std::memory_order_acq_rel);
  TextureList& textures = list(id.kind);
  if (id.index >= textures.textures.size() || !textures.textures[id.index].has_value()) return;
  Texture& texture = *textures.textures[id.index];
  // The tile's space is not given back to the packer; it is regained only with the whole texture.
  // With three live keys, the first two removals stop here and the third deletes the texture.
  if (--texture.live_key_count > 0) return;
  if (run_gl_) run_gl_([name = texture.name] { glDeleteTextures(1, &name); });
  textures.textures[id.index].reset();
  // The next texture of this kind takes this index, so an id kept from before may then name a
  // different texture.
  textures.free_slots.push_back(id.index);
}

// Expects the mutex to be held and treats an unknown id as fatal. Use has_texture() first when the
// id may be stale.
const GlAtlas::Texture& GlAtlas::texture(AtlasTextureId id) const {
  const TextureList& textures = list(id.kind);
  if (id.index >= textures.textures.size() || !textures.textures[id.index].has_value()) {
    xstd::fatal("atlas texture requested that does not exist");
  }
  return *textures.textures[id.index];
}

GLuint GlAtlas::texture_name(AtlasTextureId id) const {
  std::lock_guard lock(mutex_);
  return texture(id).name;
}

bool GlAtlas::has_texture(AtlasTextureId id) const {
  std::lock_guard lock(mutex_);
  // Rejects a kind outside the two lists before it is used to pick one.
  if (static_cast<std::size_t>(id.kind) > 1) return false;
  const TextureList& textures = list(id.kind);
  return id.index < textures.textures.size() && textures.textures[id.index].has_value();
}

std::array<std::int32_t, 2> GlAtlas::texture_size(AtlasTextureId id) const {
  std::lock_guard lock(mutex_);
  const Texture& found = texture(id);
  return {found.packer.width(), found.packer.height()};
}

std::size_t GlAtlas::texture_count(AtlasTextureKind kind) const {
  std::lock_guard lock(mutex_);
  const TextureList& textures = list(kind);
  return static_cast<std::size_t>(
      std::count_if(textures.textures.begin(), textures.textures.end(), [](const auto& t) { return t.has_value(); }));
}

// Empties both lists and the tile map, gathering the names first so that one GL call deletes them
// all. Without a run callback only the bookkeeping is cleared.
void GlAtlas::delete_textures() {
  std::vector<GLuint> names;
  for (TextureList& textures : lists_) {
    for (auto& slot : textures.textures) {
      if (slot.has_value()) names.push_back(slot->name);
    }
    textures.textures.clear();
    textures.free_slots.clear();
  }
  tiles_.clear();
  if (run_gl_ && !names.empty()) {
    run_gl_([&] { glDeleteTextures(static_cast<GLsizei>(names.size()), names.data()); });
  }
}

void GlAtlas::handle_device_lost(RunGl run_gl, PostGl post_gl) {
  std::lock_guard lock(mutex_);
  // Must come before the callbacks are replaced: the old names belong to the old context, and in
  // the new one the same numbers could mean other textures.
  delete_textures();
  generation_.fetch_add(1, std::memory_order_acq_rel);
  run_gl_ = std::move(run_gl);
  post_gl_ = std::move(post_gl);
}

// Each name sits at its texture's slot index, with 0 for an empty slot. Slots holding names 7 and
// 9 around a freed one give 7, 0, 9, so an id's index can be used directly.
std::array<std::vector<GLuint>, 2> GlAtlas::texture_names() const {
  std::lock_guard lock(mutex_);
  std::array<std::vector<GLuint>, 2> names;
  for (std::size_t kind = 0; kind < 2; ++kind) {
    for (const auto& slot : lists_[kind].textures) names[kind].push_back(slot ? slot->name : 0);
  }
  return names;
}

}  // namespace zazi
