#pragma once
// Font descriptions and the values the platform text system hands back: metrics in design units,
// shaped glyphs and the laid-out line.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "geometry/geometry.h"
#include "xstd/shared_string.h"
#include "xstd/small_vector.h"
#include "zazi/scene/atlas.h"
#include "zazi/app/value_forms.h"

namespace zazi {

using geometry::Pixels;
using GlyphId = std::uint32_t;

// A font of the given family, regular weight, normal style, no features or fallbacks.
Font font(xstd::SharedString family);
// A shared feature list and a shared fallback list.
std::shared_ptr<const std::vector<FontFeature>> font_features(std::vector<FontFeature> features);
std::shared_ptr<const std::vector<xstd::SharedString>> font_fallbacks(std::vector<xstd::SharedString> families);

// Design units; descent is negative below the baseline.
struct FontMetrics {
  std::uint32_t units_per_em = 0;
  float ascent = 0;
  float descent = 0;
  float line_gap = 0;
  float underline_position = 0;
  float underline_thickness = 0;
  float cap_height = 0;
  float x_height = 0;
  geometry::Bounds<float> bounding_box;
  friend bool operator==(const FontMetrics&, const FontMetrics&) = default;
};

// What the platform needs to lay one stretch of a line out.
struct LineLayoutRun {
  std::size_t len = 0;
  FontId font_id;
  Pixels font_size;
  Pixels line_height;
  friend bool operator==(const LineLayoutRun&, const LineLayoutRun&) = default;
};

struct ShapedGlyph {
  GlyphId id = 0;
  bool is_emoji = false;             // drawn as a colour sprite
  // A mark past the stream-safe bound of its cluster (unicode.h): laid out, never drawn, so that
  // a letter under thousands of marks draws what it shows.
  bool hidden = false;
  geometry::Point<Pixels> position;  // relative to the line's origin on the baseline, y downwards
  std::size_t utf8_ix = 0;           // first byte of the glyph's cluster
  friend bool operator==(const ShapedGlyph&, const ShapedGlyph&) = default;
};

// One block that the glyph lists of a laid-out line are carved from: a line has dozens of runs,
// and a heap allocation per run cost more than the rest of layout's own work. Once sealed it
// hands out nothing more, so lists that grow later go to the heap.
class GlyphBlock {
 public:
  // The bytes are left uninitialised: the lists construct what they take.
  explicit GlyphBlock(std::size_t bytes) : data_(new std::byte[bytes]), size_(bytes) {}
  void* take(std::size_t bytes, std::size_t align) {
    if (sealed_) return nullptr;
    std::size_t at = (used_ + align - 1) / align * align;
    if (at + bytes > size_) return nullptr;
    used_ = at + bytes;
    return data_.get() + at;
  }
  bool owns(const void* p) const { return p >= data_.get() && p < data_.get() + size_; }
  void seal() { sealed_ = true; }

 private:
  std::unique_ptr<std::byte[]> data_;
  std::size_t size_ = 0;
  std::size_t used_ = 0;
  bool sealed_ = false;
};

// Allocates from a shared GlyphBlock when it has one and room, else from the heap; every list keeps
// its block alive. Copies of a list go to the heap.
template <class T>
struct GlyphAllocator {
  using value_type = T;
  using propagate_on_container_move_assignment = std::true_type;
  using propagate_on_container_swap = std::true_type;
  std::shared_ptr<GlyphBlock> block;

  GlyphAllocator() = default;
  explicit GlyphAllocator(std::shared_ptr<GlyphBlock> b) : block(std::move(b)) {}
  template <class U>
  GlyphAllocator(const GlyphAllocator<U>& other) : block(other.block) {}

  T* allocate(std::size_t n) {
    if (block) {
      if (void* p = block->take(n * sizeof(T), alignof(T))) return static_cast<T*>(p);
    }
    return std::allocator<T>().allocate(n);
  }
  void deallocate(T* p, std::size_t n) {
    if (block && block->owns(p)) return;
    std::allocator<T>().deallocate(p, n);
  }
  GlyphAllocator select_on_container_copy_construction() const { return {}; }
  template <class U>
  friend bool operator==(const GlyphAllocator& a, const GlyphAllocator<U>& b) {
    return a.block == b.block;
  }
};

using GlyphVector = std::vector<ShapedGlyph, GlyphAllocator<ShapedGlyph>>;

// One run of a laid-out line: glyphs of one font, or the room kept for an inline element.
struct GlyphRun {
  enum class Kind : std::uint8_t { Glyphs, Element };
  Kind kind = Kind::Glyphs;
  GlyphVector glyphs;  // visual order
  std::size_t run_ix = 0;
  FontId font_id;
  std::size_t utf8_ix = 0;  // first byte covered (for right-to-left runs the lowest byte)
  std::size_t len = 0;      // bytes covered
  Pixels font_size;
  Pixels ascent;
  Pixels descent;  // positive distance below the baseline
  Pixels line_height;
  Pixels x;
  Pixels width;
  // Element runs only.
  Pixels y;
  Pixels height;

  bool is_element() const { return kind == Kind::Element; }
  Pixels end_x() const { return x + width; }
};

struct LineLayout {
  xstd::SmallVector<GlyphRun, 4> runs;
  std::size_t len = 0;
  Pixels width;
  Pixels height;  // the line height
};

// How a glyph is rasterised: the atlas key of its bitmap.
using RenderGlyphParams = GlyphRasterParams;

struct RasterizedGlyph {
  geometry::Size<DevicePixels> size;
  // Monochrome: one coverage byte per pixel. Emoji: four bytes per pixel, R, G, B, A, straight alpha.
  std::vector<std::uint8_t> bytes;
};

}  // namespace zazi

template <>
struct std::hash<zazi::Font> {
  std::size_t operator()(const zazi::Font& font) const noexcept;
};
