#pragma once
// Which pixels of the last frame the next one can keep. The software driver pays for every pixel
// it shades and every rectangle it sets up, while most frames change a little of the window or
// move one scrolled region by whole pixels: comparing the two scenes primitive by primitive tells
// which rectangles must be drawn again, and by how much a region moved, so the renderer copies
// the rest from the last frame instead.
//
// A pixel outside the damage keeps its colour when every primitive covering it now covered it in
// the last frame (at the same place, or moved with the region) in the same order, and none that
// covered it is gone. Identical primitives draw identical pixels only while the atlas and the text
// parameters stay the same; the renderer draws everything again when either changes.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

#include "zazi/scene/scene.h"

namespace zazi {

// Device pixels, top-down rows, half-open.
struct PixelRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool empty() const noexcept { return right <= left || bottom <= top; }
  long long area() const noexcept { return empty() ? 0 : static_cast<long long>(right - left) * (bottom - top); }
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

PixelRect intersect(const PixelRect& a, const PixelRect& b);
bool contains(const PixelRect& outer, const PixelRect& inner);

// What a drawn frame leaves for the next one to be compared with: every primitive, and an item
// for each in drawing order.
class FrameRecord {
 public:
  FrameRecord() = default;  // of nothing yet: record one before it is compared
  // The scene as drawn on a `width` × `height` target.
  FrameRecord(const Scene& scene, int width, int height) { record(scene, width, height); }
  FrameRecord(FrameRecord&&) = default;
  FrameRecord& operator=(FrameRecord&&) = default;
  // A copy reads the same scene, or copies of its own copies.
  FrameRecord(const FrameRecord& other);
  FrameRecord& operator=(const FrameRecord&) = delete;
  // Records `scene` in place of what this held, in the memory it had, with a copy of its primitives.
  void record(const Scene& scene, int width, int height);
  // The same, the primitives read from `scene` itself, held until the next record or `let_go`
  // (nothing may change it meanwhile): a renderer keeps the scenes it draws, and a copy of them was
  // most of a record's cost.
  void record_kept(std::shared_ptr<const Scene> scene, int width, int height);
  // Drops the scene a kept record reads: the record is then only memory for the next.
  void let_go();
  // The scene a kept record reads, if it is one.
  const Scene* kept_scene() const noexcept { return source_.get(); }

  struct Item {
    PrimitiveKind kind = PrimitiveKind::Quad;
    std::uint32_t index = 0;     // among the record's primitives of its kind
    std::uint64_t base = 0;      // of every byte but the draw order, the mask and vertical positions
    std::uint64_t exact = 0;     // of every byte but the draw order
    std::uint64_t unmasked = 0;  // of every byte but the draw order and the mask
    PixelRect visible;           // the pixels it may touch
    bool movable = false;        // draws the same pixels moved when moved by whole pixels
    float top = 0;               // of its bounds
    ScaledBounds mask{};
    // Paths are not compared: always drawn again.
    bool comparable() const noexcept { return kind != PrimitiveKind::Path; }
  };

  // The primitives of a kind that has them (not paths or surfaces), by an item's index: the
  // scene's own list of that kind.
  template <class T>
  std::span<const T> primitives() const noexcept {
    if constexpr (std::is_same_v<T, Shadow>) return shadows_;
    else if constexpr (std::is_same_v<T, Quad>) return quads_;
    else if constexpr (std::is_same_v<T, Underline>) return underlines_;
    else if constexpr (std::is_same_v<T, MonochromeSprite>) return monochrome_;
    else return polychrome_;
  }

 private:
  friend class FramePlanner;
  // The items and their chains of `scene`, whose lists the spans already name.
  void record_items(const Scene& scene, int width, int height);
  int width_ = 0, height_ = 0;
  bool has_surfaces_ = false;  // the scene held primitives that are never kept (surfaces)
  std::vector<Item> items_;
  // Items by one of their hashes: a bucket's first item, then each item's next in its bucket, in
  // drawing order (-1 ends a chain).
  struct Chains {
    std::vector<std::int32_t> first, next;
    std::uint64_t mask = 0;
  };
  static void start_chains(Chains& chains, std::size_t items);
  static void link(Chains& chains, std::uint64_t hash, std::size_t i);
  Chains by_exact_, by_unmasked_;
  // Items by the hash of what a move leaves alike (all but the vertical positions, of the mask its
  // columns), looked for only when no move the scene tells of holds: made the first time they are
  // (on the thread comparing), not for every frame recorded.
  const Chains& shapes() const;
  mutable std::vector<std::uint64_t> shapes_;  // by item
  mutable Chains by_shape_;
  mutable bool shapes_linked_ = false;
  // The primitives: the lists of the scene held, or the copies below.
  std::shared_ptr<const Scene> source_;
  std::span<const Shadow> shadows_;
  std::span<const Quad> quads_;
  std::span<const Underline> underlines_;
  std::span<const MonochromeSprite> monochrome_;
  std::span<const PolychromeSprite> polychrome_;
  // A moved vector keeps its elements where they are: the spans stay good across a move.
  std::vector<Shadow> own_shadows_;
  std::vector<Quad> own_quads_;
  std::vector<Underline> own_underlines_;
  std::vector<MonochromeSprite> own_monochrome_;
  std::vector<PolychromeSprite> own_polychrome_;
};

// Whether primitive `now` is `old` but for the draw order, every other byte alike. Moved: whether
// `now` is `old` moved down by `dy` rows, alike but for the draw order and the mask, the vertical
// positions `dy` apart. Both read the two where they lie; the plan confirms with them each match a
// hash found. For the kinds compared: shadows, quads, underlines and sprites.
template <class T>
bool same_but_order(const T& now, const T& old);
template <class T>
bool same_moved_but_mask(const T& now, const T& old, int dy);

// A region whose pixels moved down by `dy` (up when negative): within it, a pixel now shows what
// lay `dy` rows above it.
struct RegionMove {
  PixelRect region;
  int dy = 0;
  friend bool operator==(const RegionMove&, const RegionMove&) = default;
};

struct FramePlan {
  bool full = true;                 // draw every pixel; the rest says nothing
  std::optional<RegionMove> move;   // copy the region moved, everything else in place
  std::vector<PixelRect> damage;    // then draw these again, in order; none overlap
};

// At most this many rectangles are drawn again: each is one more pass over the scene's batches.
inline constexpr std::size_t kMaxDamageRects = 4;

// At most kMaxDamageRects rectangles, none overlapping, that cover `rects`.
std::vector<PixelRect> merge_damage(std::vector<PixelRect> rects);

// The move the scene itself tells of: every group placed in both scenes with the same clip and
// columns that moved, moved by one whole number of rows, within that clip (whole pixels on a
// `width` × `height` target). A list's scroll moves its rows' groups so; finding the move from
// the primitives alone walks every one of them.
std::optional<RegionMove> moved_groups(std::span<const PlacedGroup> last, std::span<const PlacedGroup> next, int width,
                                       int height);

// How `next` is drawn given that `last` is on the target. A move `expected` (say by the scene) is
// tried first; one that keeps too little is dropped for the one the primitives agree on.
FramePlan plan_frame(const FrameRecord& last, const FrameRecord& next, const std::optional<RegionMove>& expected = std::nullopt);

}  // namespace zazi
