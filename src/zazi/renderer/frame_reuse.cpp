#include "zazi/renderer/frame_reuse.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstddef>
#include <cstring>
#include <limits>
#include <optional>
#include <tuple>
#include <utility>

#include "zazi/renderer/clip_runs.h"

namespace zazi {
namespace {

// Per word of a T, the bits base_hash keeps: all but the draw order, the mask and the vertical
// positions. Known while compiling, so that a word kept whole is read without a mask and one
// left out whole is not read at all.
template <class T>
constexpr std::array<std::uint64_t, (sizeof(T) + 7) / 8> base_hash_mask() {
  std::array<std::uint64_t, (sizeof(T) + 7) / 8> mask{};
  for (std::uint64_t& word : mask) word = ~std::uint64_t{0};
  // The records are little-endian: byte b of a word is its bits 8b .. 8b + 7.
  auto clear = [&](std::size_t at, std::size_t size) {
    for (std::size_t b = at; b < at + size; ++b) mask[b / 8] &= ~(std::uint64_t{0xFF} << (b % 8 * 8));
  };
  clear(offsetof(T, order), sizeof(DrawOrder));
  clear(offsetof(T, content_mask), sizeof(ContentMask));
  clear(offsetof(T, bounds) + offsetof(ScaledBounds, origin) + offsetof(ScaledPoint, y), sizeof(float));
  if constexpr (std::is_same_v<T, Shadow>) {
    clear(offsetof(Shadow, element_bounds) + offsetof(ScaledBounds, origin) + offsetof(ScaledPoint, y), sizeof(float));
  }
  // A last half word lies past the record: nothing of it is read.
  if (sizeof(T) % 8 != 0) mask.back() &= 0xFFFFFFFFull;
  return mask;
}

// The words base_hash reads: those it keeps any bit of.
template <class T>
constexpr auto hashed_words() {
  constexpr auto mask = base_hash_mask<T>();
  constexpr std::size_t count = [&] {
    std::size_t n = 0;
    for (std::uint64_t word : mask) n += word != 0;
    return n;
  }();
  std::array<std::size_t, count> words{};
  for (std::size_t i = 0, n = 0; i < mask.size(); ++i) {
    if (mask[i] != 0) words[n++] = i;
  }
  return words;
}

template <class T, std::size_t kWord>
std::uint64_t masked_word(const T& p) {
  constexpr std::uint64_t kMask = base_hash_mask<T>()[kWord];
  std::uint64_t w = 0;
  if constexpr ((kWord + 1) * 8 <= sizeof(T)) {
    std::memcpy(&w, reinterpret_cast<const unsigned char*>(&p) + kWord * 8, 8);
  } else {
    std::uint32_t half;
    std::memcpy(&half, reinterpret_cast<const unsigned char*>(&p) + kWord * 8, 4);
    w = half;
  }
  if constexpr (kMask != ~std::uint64_t{0}) w &= kMask;
  return w;
}

// Two words into the state with one wide multiply, its halves folded: half the multiplies of one
// a word, on words that every primitive of a frame has read.
inline std::uint64_t fold_pair(std::uint64_t h, std::uint64_t a, std::uint64_t b) {
  const unsigned __int128 m = static_cast<unsigned __int128>(a ^ h) * (b ^ 0xE7037ED1A0B428DBull);
  return static_cast<std::uint64_t>(m) ^ static_cast<std::uint64_t>(m >> 64);
}

template <class T, std::size_t... kPair>
std::uint64_t base_hash(const T& p, std::index_sequence<kPair...>) {
  static constexpr auto kWords = hashed_words<T>();
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ sizeof(T);
  const auto pair = [&]<std::size_t kFirst>() {
    if constexpr (kFirst + 1 < kWords.size()) {
      h = fold_pair(h, masked_word<T, kWords[kFirst]>(p), masked_word<T, kWords[kFirst + 1]>(p));
    } else {
      h = fold_pair(h, masked_word<T, kWords[kFirst]>(p), 0);
    }
  };
  (pair.template operator()<kPair * 2>(), ...);
  h ^= h >> 29;
  return h;
}

// Each hash of a primitive starts from one over its bytes less the draw order, the mask and the
// vertical positions (as zeros); the others mix back in what they keep.
template <class T>
std::uint64_t base_hash(const T& p) {
  static_assert(sizeof(T) % 4 == 0);
  return base_hash(p, std::make_index_sequence<(hashed_words<T>().size() + 1) / 2>{});
}
std::uint64_t bits_of(float v) {
  std::uint32_t w;
  std::memcpy(&w, &v, 4);
  return w;
}
// Every byte but the mask, the primitive moved down by `dy`.
template <class T>
std::uint64_t unmasked_hash(std::uint64_t base, const T& p, float dy = 0) {
  std::uint64_t y = bits_of(p.bounds.origin.y.value + dy);
  if constexpr (std::is_same_v<T, Shadow>) y |= bits_of(p.element_bounds.origin.y.value + dy) << 32;
  return fold_pair(base, y, 0x2545F4914F6CDD1Dull);
}
template <class T>
std::uint64_t exact_hash(std::uint64_t unmasked, const T& p) {
  std::uint64_t origin, size;
  static_assert(sizeof(ScaledBounds) == 16);
  std::memcpy(&origin, &p.content_mask.bounds, 8);
  std::memcpy(&size, reinterpret_cast<const unsigned char*>(&p.content_mask.bounds) + 8, 8);
  return fold_pair(unmasked, origin, size);
}
// What a move leaves alike: all but the vertical positions, and of the mask its columns. A mask's
// height can change as it moves: the top edge of a group that clips its rows scrolling into view.
std::uint64_t shape_hash(std::uint64_t base, const ScaledBounds& m) {
  return fold_pair(base ^ 0x5851F42D4C957F2Dull, bits_of(m.origin.x.value) | bits_of(m.size.width.value) << 32, 0);
}

// Whether two primitives agree on every word base_hash reads, compared where they lie.
template <class T, std::size_t... kWord>
bool same_base(const T& a, const T& b, std::index_sequence<kWord...>) {
  static constexpr auto kWords = hashed_words<T>();
  return ((masked_word<T, kWords[kWord]>(a) ^ masked_word<T, kWords[kWord]>(b)) | ...) == 0;
}
template <class T>
bool same_base(const T& a, const T& b) {
  return same_base(a, b, std::make_index_sequence<hashed_words<T>().size()>{});
}

// Fills and patterns laid out from the target rather than from the primitive would not move with it.
bool is_movable(const Shadow&) { return true; }
bool is_movable(const Quad& q) { return q.fill.fill_type == FillType::Solid && q.border_style == BorderStyle::Solid; }
bool is_movable(const Underline& u) { return u.wavy == 0; }
bool is_movable(const MonochromeSprite& s) { return moves_only(s.transformation); }
bool is_movable(const PolychromeSprite&) { return true; }

// The edges rounded out to whole pixels of the target. Clamped to it first, which gives the same
// for its whole-numbered limits, a value between them rounds by a truncation; a NaN edge takes the
// target's edge on its side.
PixelRect pixels_of(const ClipRect& r, int width, int height) {
  const auto down = [](float v, int limit) {
    if (!(v > 0.0f)) return 0;
    if (!(v < static_cast<float>(limit))) return limit;
    return static_cast<int>(v);
  };
  const auto up = [](float v, int limit) {
    if (!(v < static_cast<float>(limit))) return limit;
    if (!(v > 0.0f)) return 0;
    const int t = static_cast<int>(v);
    return t + (static_cast<float>(t) < v ? 1 : 0);
  };
  PixelRect p{down(r.left, width), down(r.top, height), up(r.right, width), up(r.bottom, height)};
  // A NaN edge on both sides gives the whole target rather than nothing.
  if (std::isnan(r.left) || std::isnan(r.right)) p.left = 0, p.right = width;
  if (std::isnan(r.top) || std::isnan(r.bottom)) p.top = 0, p.bottom = height;
  return p;
}

PixelRect moved(PixelRect r, int dy) {
  r.top += dy;
  r.bottom += dy;
  return r;
}

bool overlap(const PixelRect& a, const PixelRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

PixelRect bounding(const PixelRect& a, const PixelRect& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// Rectangles that cover `rects` on a grid of 16-pixel cells, clipped to their bounding rectangle:
// the glyphs of a few lines and the spots between become a few bands, not one box over all.
std::vector<PixelRect> coarsened(const std::vector<PixelRect>& rects) {
  constexpr int kCell = 16;
  PixelRect all = rects.front();
  for (const PixelRect& r : rects) all = bounding(all, r);
  const int columns = (all.right - all.left + kCell - 1) / kCell, rows = (all.bottom - all.top + kCell - 1) / kCell;
  std::vector<std::uint8_t> cells(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), 0);
  auto cell = [&](int x, int y) -> std::uint8_t& {
    return cells[static_cast<std::size_t>(y) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(x)];
  };
  for (const PixelRect& r : rects) {
    for (int y = (r.top - all.top) / kCell; y <= (r.bottom - 1 - all.top) / kCell; ++y) {
      for (int x = (r.left - all.left) / kCell; x <= (r.right - 1 - all.left) / kCell; ++x) cell(x, y) = 1;
    }
  }
  // Runs of marked cells on each row; a run the row above had too grows down instead.
  std::vector<PixelRect> out;
  std::vector<std::size_t> above, here;
  for (int y = 0; y < rows; ++y) {
    here.clear();
    for (int x = 0; x < columns;) {
      if (!cell(x, y)) {
        ++x;
        continue;
      }
      const int begin = x;
      while (x < columns && cell(x, y)) ++x;
      const PixelRect run = intersect(all, {all.left + begin * kCell, all.top + y * kCell, all.left + x * kCell, all.top + (y + 1) * kCell});
      auto grown = std::find_if(above.begin(), above.end(), [&](std::size_t k) {
        return out[k].left == run.left && out[k].right == run.right;
      });
      if (grown != above.end()) {
        out[*grown].bottom = run.bottom;
        here.push_back(*grown);
      } else {
        here.push_back(out.size());
        out.push_back(run);
      }
    }
    std::swap(above, here);
  }
  return out;
}

}  // namespace

template <class T>
bool same_but_order(const T& now, const T& old) {
  if (!same_base(now, old) || bits_of(now.bounds.origin.y.value) != bits_of(old.bounds.origin.y.value)) return false;
  if constexpr (std::is_same_v<T, Shadow>) {
    if (bits_of(now.element_bounds.origin.y.value) != bits_of(old.element_bounds.origin.y.value)) return false;
  }
  return std::memcmp(&now.content_mask, &old.content_mask, sizeof(ContentMask)) == 0;
}

template <class T>
bool same_moved_but_mask(const T& now, const T& old, int dy) {
  // As `now` moved back up, in the same float arithmetic.
  const float up = static_cast<float>(-dy);
  if (!same_base(now, old) || bits_of(now.bounds.origin.y.value + up) != bits_of(old.bounds.origin.y.value)) return false;
  if constexpr (std::is_same_v<T, Shadow>) {
    if (bits_of(now.element_bounds.origin.y.value + up) != bits_of(old.element_bounds.origin.y.value)) return false;
  }
  return true;
}

#define ZAZI_COMPARED_KIND(T)                                    \
  template bool same_but_order<T>(const T&, const T&); \
  template bool same_moved_but_mask<T>(const T&, const T&, int)
ZAZI_COMPARED_KIND(Shadow);
ZAZI_COMPARED_KIND(Quad);
ZAZI_COMPARED_KIND(Underline);
ZAZI_COMPARED_KIND(MonochromeSprite);
ZAZI_COMPARED_KIND(PolychromeSprite);
#undef ZAZI_COMPARED_KIND

// Few rectangles that cover `rects` and do not overlap. Runs on one line (glyphs) join first, at
// no cost; many left are coarsened onto a grid; then overlapping ones join, and while too many are
// left any two, the pair whose bounding rectangle adds the least first.
std::vector<PixelRect> merge_damage(std::vector<PixelRect> rects) {
  std::erase_if(rects, [](const PixelRect& r) { return r.empty(); });
  std::sort(rects.begin(), rects.end(), [](const PixelRect& a, const PixelRect& b) {
    return std::tie(a.top, a.bottom, a.left) < std::tie(b.top, b.bottom, b.left);
  });
  std::size_t kept = 0;
  for (std::size_t i = 0; i < rects.size(); ++i) {
    if (kept > 0 && rects[kept - 1].top == rects[i].top && rects[kept - 1].bottom == rects[i].bottom &&
        rects[i].left <= rects[kept - 1].right) {
      rects[kept - 1].right = std::max(rects[kept - 1].right, rects[i].right);
    } else {
      rects[kept++] = rects[i];
    }
  }
  rects.resize(kept);
  // Each rectangle given back is then cut to the pixels of these it holds: the grid's cells, and
  // the joins below, reach past them (a scroll's strip of 60 rows became four cells of 16, and the
  // rasteriser, the read-back and the server pay for every pixel drawn).
  const std::vector<PixelRect> given = rects;
  auto tightened = [&](std::vector<PixelRect> out) {
    for (PixelRect& r : out) {
      std::optional<PixelRect> held;
      for (const PixelRect& g : given) {
        const PixelRect part = intersect(g, r);
        if (!part.empty()) held = held ? bounding(*held, part) : part;
      }
      r = held.value_or(PixelRect{});
    }
    std::erase_if(out, [](const PixelRect& r) { return r.empty(); });
    return out;
  };
  if (rects.size() > 32) rects = coarsened(rects);
  if (rects.size() > 64) {
    PixelRect all = rects.front();
    for (const PixelRect& r : rects) all = bounding(all, r);
    return tightened({all});
  }
  while (rects.size() > 1) {
    std::size_t best_i = 0, best_j = 0;
    long long best = std::numeric_limits<long long>::max();
    bool overlapping = false;
    for (std::size_t i = 0; i < rects.size(); ++i) {
      for (std::size_t j = i + 1; j < rects.size(); ++j) {
        const bool o = overlap(rects[i], rects[j]);
        if (overlapping && !o) continue;
        const long long added = bounding(rects[i], rects[j]).area() - rects[i].area() - rects[j].area();
        if ((o && !overlapping) || added < best) best = added, best_i = i, best_j = j, overlapping = overlapping || o;
      }
    }
    // Two that tile their bounding rectangle (touching, one span) join at no cost, and a pass fewer.
    if (!overlapping && rects.size() <= kMaxDamageRects && best > 0) break;
    rects[best_i] = bounding(rects[best_i], rects[best_j]);
    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(best_j));
  }
  return tightened(std::move(rects));
}

PixelRect intersect(const PixelRect& a, const PixelRect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

bool contains(const PixelRect& outer, const PixelRect& inner) {
  if (inner.empty()) return true;
  return outer.left <= inner.left && outer.top <= inner.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}

// Empty chains for `items` items: at least twice as many buckets.
void FrameRecord::start_chains(Chains& chains, std::size_t items) {
  std::size_t buckets = 16;
  while (buckets < items * 2) buckets *= 2;
  chains.first.assign(buckets, -1);
  chains.next.assign(items, -1);
  chains.mask = buckets - 1;
}

void FrameRecord::link(Chains& chains, std::uint64_t hash, std::size_t i) {
  std::int32_t& head = chains.first[hash & chains.mask];
  chains.next[i] = head;
  head = static_cast<std::int32_t>(i);
}

void FrameRecord::record(const Scene& scene, int width, int height) {
  source_.reset();
  own_shadows_.assign(scene.shadows().begin(), scene.shadows().end());
  own_quads_.assign(scene.quads().begin(), scene.quads().end());
  own_underlines_.assign(scene.underlines().begin(), scene.underlines().end());
  own_monochrome_.assign(scene.monochrome_sprites().begin(), scene.monochrome_sprites().end());
  own_polychrome_.assign(scene.polychrome_sprites().begin(), scene.polychrome_sprites().end());
  shadows_ = own_shadows_;
  quads_ = own_quads_;
  underlines_ = own_underlines_;
  monochrome_ = own_monochrome_;
  polychrome_ = own_polychrome_;
  record_items(scene, width, height);
}

void FrameRecord::record_kept(std::shared_ptr<const Scene> scene, int width, int height) {
  // What a copy held before is freed: a renderer's records read its scenes from then on.
  own_shadows_ = {};
  own_quads_ = {};
  own_underlines_ = {};
  own_monochrome_ = {};
  own_polychrome_ = {};
  source_ = std::move(scene);
  shadows_ = source_->shadows();
  quads_ = source_->quads();
  underlines_ = source_->underlines();
  monochrome_ = source_->monochrome_sprites();
  polychrome_ = source_->polychrome_sprites();
  record_items(*source_, width, height);
}

FrameRecord::FrameRecord(const FrameRecord& other)
    : width_(other.width_),
      height_(other.height_),
      has_surfaces_(other.has_surfaces_),
      items_(other.items_),
      by_exact_(other.by_exact_),
      by_unmasked_(other.by_unmasked_),
      shapes_(other.shapes_),
      by_shape_(other.by_shape_),
      shapes_linked_(other.shapes_linked_),
      source_(other.source_),
      shadows_(other.shadows_),
      quads_(other.quads_),
      underlines_(other.underlines_),
      monochrome_(other.monochrome_),
      polychrome_(other.polychrome_),
      own_shadows_(other.own_shadows_),
      own_quads_(other.own_quads_),
      own_underlines_(other.own_underlines_),
      own_monochrome_(other.own_monochrome_),
      own_polychrome_(other.own_polychrome_) {
  if (source_) return;
  shadows_ = own_shadows_;
  quads_ = own_quads_;
  underlines_ = own_underlines_;
  monochrome_ = own_monochrome_;
  polychrome_ = own_polychrome_;
}

void FrameRecord::let_go() {
  if (!source_) return;
  source_.reset();
  shadows_ = {};
  quads_ = {};
  underlines_ = {};
  monochrome_ = {};
  polychrome_ = {};
  items_.clear();
  shapes_linked_ = false;
}

// A kind's batches, one after the other, are its whole list in order: an item names its primitive
// by the place it has there.
void FrameRecord::record_items(const Scene& scene, int width, int height) {
  width_ = width;
  height_ = height;
  has_surfaces_ = false;
  items_.clear();
  items_.reserve(shadows_.size() + quads_.size() + scene.paths().size() + underlines_.size() + monochrome_.size() +
                 polychrome_.size());
  // Rounding out clamps each edge to the target (a NaN edge passes a clamp unchanged either way).
  auto visible = [&](const ClipRect& extent, const ContentMask& mask) {
    return pixels_of(intersect(extent, clip_rect(mask.bounds)), width, height);
  };
  BatchIterator batches = scene.batches();
  while (std::optional<PrimitiveBatch> batch = batches.next()) {
    visit_primitive_kind(batch->kind, [&](auto kind) {
      using T = typename decltype(kind)::type;
      if constexpr (std::is_same_v<T, ReservedPrimitive>) {
        if (batch->count > 0) has_surfaces_ = true;
      } else if constexpr (std::is_same_v<T, Path>) {
        for (const Path& p : batch->primitives<Path>()) {
          Item item;
          item.kind = PrimitiveKind::Path;
          item.visible = visible(clip_rect(p.bounds), p.content_mask);
          items_.push_back(item);
        }
      } else {
        std::uint32_t index = static_cast<std::uint32_t>(batch->start);
        for (const T& primitive : batch->primitives<T>()) {
          Item& item = items_.emplace_back();
          item.kind = batch->kind;
          item.index = index++;
          item.base = base_hash(primitive);
          item.unmasked = unmasked_hash(item.base, primitive);
          item.exact = exact_hash(item.unmasked, primitive);
          item.visible = visible(clip_extent(primitive), primitive.content_mask);
          item.movable = is_movable(primitive);
          item.top = primitive.bounds.origin.y.value;
          item.mask = primitive.content_mask.bounds;
        }
      }
    });
  }
  shapes_linked_ = false;
  for (Chains* chains : {&by_exact_, &by_unmasked_}) start_chains(*chains, items_.size());
  // Linked from the last item back, so that each chain runs in drawing order.
  for (std::size_t i = items_.size(); i-- > 0;) {
    const Item& item = items_[i];
    if (!item.comparable()) continue;
    link(by_exact_, item.exact, i);
    if (!item.movable) continue;
    link(by_unmasked_, item.unmasked, i);
  }
}

const FrameRecord::Chains& FrameRecord::shapes() const {
  if (shapes_linked_) return by_shape_;
  shapes_.resize(items_.size());
  for (std::size_t i = 0; i < items_.size(); ++i) shapes_[i] = shape_hash(items_[i].base, items_[i].mask);
  start_chains(by_shape_, items_.size());
  for (std::size_t i = items_.size(); i-- > 0;) {
    if (items_[i].comparable() && items_[i].movable) link(by_shape_, shapes_[i], i);
  }
  shapes_linked_ = true;
  return by_shape_;
}

std::optional<RegionMove> moved_groups(std::span<const PlacedGroup> last, std::span<const PlacedGroup> next, int width,
                                       int height) {
  std::optional<RegionMove> move;
  const PlacedGroup* moved_one = nullptr;
  // The last groups by their address, each at its first placing, in an open-addressed table of at
  // least twice as many slots: a long conversation places thousands of rows' groups, and a walk of
  // the last ones for each grew with their square.
  struct Slot {
    std::uintptr_t group = 0;
    std::size_t index = 0;
  };
  std::size_t slots = 16;
  while (slots < last.size() * 2) slots *= 2;
  std::vector<Slot> placed(slots);
  const auto slot_of = [&](std::uintptr_t group) {
    std::size_t at = static_cast<std::size_t>((group >> 4) * 0x9E3779B97F4A7C15ull) & (slots - 1);
    while (placed[at].group != 0 && placed[at].group != group) at = (at + 1) & (slots - 1);
    return at;
  };
  for (std::size_t i = 0; i < last.size(); ++i) {
    const auto group = reinterpret_cast<std::uintptr_t>(last[i].group.get());
    if (group == 0) continue;
    Slot& slot = placed[slot_of(group)];
    if (slot.group == 0) slot = {group, i};
  }
  for (const PlacedGroup& now : next) {
    if (!now.group) continue;
    const Slot& found = placed[slot_of(reinterpret_cast<std::uintptr_t>(now.group.get()))];
    if (found.group == 0) continue;
    const PlacedGroup* was = &last[found.index];
    if (was->delta.y.value == now.delta.y.value) continue;
    // A group moved otherwise than down or up a clip that stays: no one move the scene tells of.
    if (was->delta.x.value != now.delta.x.value || !(was->clip == now.clip)) return std::nullopt;
    const float d = now.delta.y.value - was->delta.y.value;
    if (!std::isfinite(d) || std::floor(d) != d) return std::nullopt;
    if (moved_one) {
      if (!(moved_one->clip == now.clip) || move->dy != static_cast<int>(d)) return std::nullopt;
      continue;
    }
    const ScaledBounds& c = now.clip;
    const float edges[] = {c.origin.x.value, c.origin.y.value, c.origin.x.value + c.size.width.value,
                           c.origin.y.value + c.size.height.value};
    for (float edge : edges) {
      if (!std::isfinite(edge) || std::floor(edge) != edge) return std::nullopt;
    }
    const auto column = [&](float x) { return static_cast<int>(std::clamp(x, 0.0f, static_cast<float>(width))); };
    const auto row = [&](float y) { return static_cast<int>(std::clamp(y, 0.0f, static_cast<float>(height))); };
    const PixelRect region{column(edges[0]), row(edges[1]), column(edges[2]), row(edges[3])};
    if (region.empty() || std::fabs(d) >= static_cast<float>(region.bottom - region.top)) return std::nullopt;
    moved_one = &now;
    move = RegionMove{region, static_cast<int>(d)};
  }
  return move;
}

class FramePlanner {
 public:
  FramePlanner(const FrameRecord& last, const FrameRecord& next, const std::optional<RegionMove>& expected)
      : last_(last), next_(next), expected_(expected) {}

  FramePlan plan() {
    FramePlan plan;
    if (last_.width_ != next_.width_ || last_.height_ != next_.height_ || last_.has_surfaces_ || next_.has_surfaces_) {
      return plan;
    }
    const PixelRect target{0, 0, next_.width_, next_.height_};
    match_.assign(next_.items_.size(), -1);
    moved_.assign(next_.items_.size(), 0);
    used_.assign(last_.items_.size(), 0);
    match_exact();
    std::optional<RegionMove> move;
    if (expected_ && contains(target, expected_->region) && !expected_->region.empty() && expected_->dy != 0 &&
        std::abs(expected_->dy) < expected_->region.bottom - expected_->region.top) {
      // As few as a found move needs, or it was no move of these primitives.
      if (match_moved(*expected_) >= 4) move = expected_;
      else unmatch_moved();
    }
    if (!move) {
      move = find_move(target);
      if (move) match_moved(*move);
    }

    std::vector<PixelRect> damage;
    PixelRect kept;  // within the region: the pixels the copy fills from the last frame
    if (move) {
      const PixelRect& r = move->region;
      kept = intersect(r, moved(r, move->dy));
      damage.push_back(move->dy > 0 ? PixelRect{r.left, r.top, r.right, kept.top}
                                    : PixelRect{r.left, kept.bottom, r.right, r.bottom});
    }
    // Where a last-frame primitive's pixels are now: in place, and moved with the region.
    auto old_pixels = [&](const PixelRect& v) {
      // In place outside the region; inside it the copy took them along.
      if (!move || !contains(move->region, v)) damage.push_back(v);
      if (move) damage.push_back(intersect(moved(intersect(v, move->region), move->dy), kept));
    };
    // Primitives that overlap must be drawn in the order they were: each grid cell keeps the
    // latest last-frame position drawn over it so far, and a primitive drawn after one that came
    // later before is drawn again. A cell stands for all its pixels, so what it flags is then
    // looked at pixel by pixel: a bar drawn before the rows above it in one frame and after them
    // in the next is left alone.
    // Kept primitives still drawn in their last order (a scroll, a caret's blink) cannot be drawn
    // after one that came later before: the grid then has nothing to flag, and is not walked (its
    // cells under the window's backgrounds were a quarter of a scroll's plan).
    bool in_order = true;
    for (int latest = -1; const int j : match_) {
      if (j < 0) continue;
      in_order = in_order && j > latest;
      latest = j;
    }
    constexpr int kCell = 16;
    const int columns = (target.right + kCell - 1) / kCell, rows = (target.bottom + kCell - 1) / kCell;
    if (!in_order) latest_.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), -1);
    // Each look goes over the primitives before; past this many steps in a frame, what a cell
    // flags is taken as it is.
    std::size_t looks_left = 100000;
    for (std::size_t i = 0; i < next_.items_.size(); ++i) {
      const FrameRecord::Item& item = next_.items_[i];
      const int j = match_[i];
      if (j < 0) {
        damage.push_back(item.visible);
        continue;
      }
      const PixelRect& v = item.visible;
      bool inverted = false;
      if (!in_order && !v.empty()) {
        // A cell keeps the latest of the two; a row of them without a branch, which the compiler
        // does several cells at a time (the window's background alone covers two thousand).
        const int first = v.left / kCell, last = (v.right - 1) / kCell;
        for (int y = v.top / kCell; y <= (v.bottom - 1) / kCell; ++y) {
          int* row = latest_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(columns);
          int later = 0;
          for (int x = first; x <= last; ++x) {
            later |= row[x] > j;
            row[x] = std::max(row[x], j);
          }
          inverted = inverted || later != 0;
        }
      }
      if (inverted && looks_left >= i) {
        looks_left -= i;
        inverted = false;
        const PixelRect& was = last_.items_[static_cast<std::size_t>(j)].visible;
        for (std::size_t q = 0; q < i && !inverted; ++q) {
          const int k = match_[q];
          inverted = k > j && (overlap(next_.items_[q].visible, v) || overlap(last_.items_[static_cast<std::size_t>(k)].visible, was));
        }
      }
      if (inverted) {
        // Drawn in another order than before: drawn again where it is and where it was.
        damage.push_back(item.visible);
        old_pixels(last_.items_[static_cast<std::size_t>(j)].visible);
        continue;
      }
      if (move && !moved_[i] && !intersect(item.visible, move->region).empty() && !covers_evenly(item, move->region)) {
        // Standing still inside the moved region: the copy moved its pixels away from it.
        damage.push_back(intersect(item.visible, kept));
        damage.push_back(intersect(moved(item.visible, move->dy), kept));
      }
    }
    for (std::size_t j = 0; j < last_.items_.size(); ++j) {
      if (!used_[j]) old_pixels(last_.items_[j].visible);
    }
    for (PixelRect& r : damage) r = intersect(r, target);
    plan.damage = merge_damage(std::move(damage));
    long long area = 0;
    for (const PixelRect& r : plan.damage) area += r.area();
    // Past about half the target, copying and then drawing most of it again costs more than drawing it.
    if (area * 2 > target.area()) {
      plan.damage.clear();
      return plan;
    }
    plan.full = false;
    plan.move = move;
    return plan;
  }

 private:
  // Calls `f` with the type of a compared kind (paths and surfaces are never compared).
  template <class F>
  static decltype(auto) with_kind(PrimitiveKind kind, F&& f) {
    return visit_primitive_kind(kind, [&](auto t) {
      using T = typename decltype(t)::type;
      if constexpr (std::is_same_v<T, Path> || std::is_same_v<T, ReservedPrimitive>) return f(std::type_identity<Quad>{});
      else return f(t);
    });
  }

  // `check(now, old)` on next item `i` and last item `j` of one kind, both read where they lie.
  template <class F>
  bool compare(std::size_t i, std::size_t j, F&& check) const {
    const FrameRecord::Item& a = next_.items_[i];
    const FrameRecord::Item& b = last_.items_[j];
    if (a.kind != b.kind || !a.comparable()) return false;
    return with_kind(a.kind, [&](auto t) {
      using T = typename decltype(t)::type;
      return check(next_.primitives<T>()[a.index], last_.primitives<T>()[b.index]);
    });
  }

  // Whether next item `i` is last item `j` in place.
  bool same(std::size_t i, std::size_t j) const {
    return compare(i, j, [](const auto& now, const auto& old) { return same_but_order(now, old); });
  }

  // Whether next item `i` is last item `j` moved down by `dy`, as far as the pixels `kept` show:
  // the same primitive moved, clipped there as it was clipped before, moved.
  bool same_moved(std::size_t i, std::size_t j, int dy, const ClipRect& kept) {
    if (!next_.items_[i].movable || !last_.items_[j].movable) return false;
    return compare(i, j, [&](const auto& now, const auto& old) {
      if (!same_moved_but_mask(now, old, dy)) return false;
      // The rows of a scrolled list share the viewport's mask, which stays while they move: the
      // pair of masks asked of is most often the one asked of just before.
      if (masks_asked_ && std::memcmp(&masks_[0], &now.content_mask, sizeof(ContentMask)) == 0 &&
          std::memcmp(&masks_[1], &old.content_mask, sizeof(ContentMask)) == 0) {
        return masks_alike_;
      }
      masks_asked_ = true;
      masks_[0] = now.content_mask;
      masks_[1] = old.content_mask;
      masks_alike_ = masks_alike(now.content_mask, old.content_mask, dy, kept);
      return masks_alike_;
    });
  }

  // The mask moved along, or cutting the kept pixels where it cut them before, moved (a mask that
  // shows none of them tells nothing of which primitive this was).
  static bool masks_alike(const ContentMask& now, const ContentMask& old, int dy, const ClipRect& kept) {
    ContentMask mask = now;
    mask.bounds.origin.y.value -= static_cast<float>(dy);
    if (mask == old) return true;
    const ClipRect cut = intersect(clip_rect(now.bounds), kept);
    ClipRect was = clip_rect(old.bounds);
    was.top += static_cast<float>(dy);
    was.bottom += static_cast<float>(dy);
    was = intersect(was, kept);
    return !is_empty(cut) && cut == was;
  }

  // A solid box without border or rounding over the whole region looks the same moved.
  bool covers_evenly(const FrameRecord::Item& item, const PixelRect& region) const {
    if (item.kind != PrimitiveKind::Quad) return false;
    const Quad& q = next_.quads_[item.index];
    if (q.fill.fill_type != FillType::Solid) return false;
    const ScaledCorners& c = q.corner_radii;
    if (c.top_left.value != 0 || c.top_right.value != 0 || c.bottom_right.value != 0 || c.bottom_left.value != 0) return false;
    const ScaledEdges& w = q.border_widths;
    if (q.border_color.a != 0 && (w.top.value != 0 || w.right.value != 0 || w.bottom.value != 0 || w.left.value != 0)) {
      return false;
    }
    const ClipRect v = intersect(clip_rect(q.bounds), clip_rect(q.content_mask.bounds));
    return v.left <= static_cast<float>(region.left) && v.top <= static_cast<float>(region.top) &&
           static_cast<float>(region.right) <= v.right && static_cast<float>(region.bottom) <= v.bottom;
  }

  // Calls `f(j)` for each last item `j` whose hash `key(j)` is `hash`, in drawing order, until it
  // answers true.
  template <class Key, class F>
  void each(const FrameRecord::Chains& chains, Key&& key, std::uint64_t hash, F&& f) const {
    if (chains.first.empty()) return;
    for (std::int32_t j = chains.first[hash & chains.mask]; j >= 0; j = chains.next[static_cast<std::size_t>(j)]) {
      if (key(static_cast<std::size_t>(j)) == hash && f(static_cast<std::size_t>(j))) return;
    }
  }
  void match_exact() {
    for (std::size_t i = 0; i < next_.items_.size(); ++i) {
      const FrameRecord::Item& item = next_.items_[i];
      if (!item.comparable()) continue;
      each(last_.by_exact_, [&](std::size_t j) { return last_.items_[j].exact; }, item.exact, [&](std::size_t j) {
        if (used_[j] || !same(i, j)) return false;
        match_[i] = static_cast<int>(j);
        used_[j] = 1;
        return true;
      });
    }
  }

  // Calls `f(j)` for the unmatched last items shaped like next item `i`, a few at most.
  template <class F>
  void candidates(std::size_t i, F&& f) const {
    int tried = 0;
    const FrameRecord::Chains& shapes = last_.shapes();
    const FrameRecord::Item& item = next_.items_[i];
    each(shapes, [&](std::size_t j) { return last_.shapes_[j]; }, shape_hash(item.base, item.mask), [&](std::size_t j) {
      if (used_[j]) return false;
      return ++tried > 8 || f(j);
    });
  }

  // The move most unmatched primitives agree on, over the region it saves the most pixels in.
  std::optional<RegionMove> find_move(const PixelRect& target) const {
    std::vector<std::pair<int, int>> votes;  // dy, count
    std::size_t open = 0;
    auto dy_between = [&](std::size_t i, std::size_t j) -> std::optional<int> {
      const float d = next_.items_[i].top - last_.items_[j].top;
      if (!(std::fabs(d) < static_cast<float>(target.bottom)) || d == 0 || std::floor(d) != d) return std::nullopt;
      return static_cast<int>(d);
    };
    struct Vote {
      std::size_t next;  // the item that voted
      int dy;            // for this move
      std::size_t last;  // as the last item it may be
    };
    std::vector<Vote> cast;
    for (std::size_t i = 0; i < next_.items_.size(); ++i) {
      if (match_[i] >= 0 || !next_.items_[i].movable) continue;
      ++open;
      candidates(i, [&](std::size_t j) {
        if (std::optional<int> d = dy_between(i, j)) {
          if (!cast.empty() && cast.back().next == i && cast.back().dy == *d) return false;
          cast.push_back({i, *d, j});
          auto v = std::find_if(votes.begin(), votes.end(), [&](const auto& e) { return e.first == *d; });
          if (v == votes.end()) votes.emplace_back(*d, 1);
          else ++v->second;
        }
        return false;
      });
    }
    if (votes.empty()) return std::nullopt;
    const auto best = std::max_element(votes.begin(), votes.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    if (best->second < 4 || static_cast<std::size_t>(best->second) * 4 < open) return std::nullopt;
    const int dy = best->first;
    // The region is the voters' mask that saves the most pixels from being drawn again: what its
    // voters cover, less what standing still inside it would be drawn twice, what is new or moved
    // outside it and the rows the move uncovers. A mask that moves with its content (a code
    // block) or a group's mask inside the scrolled viewport holds fewer voters; the window's own
    // mask holds the title bar and the composer, which do not move.
    std::vector<Vote> voters;
    std::vector<ScaledBounds> masks;
    for (const Vote& vote : cast) {
      if (vote.dy != dy || (!voters.empty() && voters.back().next == vote.next)) continue;
      voters.push_back(vote);
    }
    for (const Vote& vote : voters) {
      const ScaledBounds& m = next_.items_[vote.next].mask;
      if (std::find(masks.begin(), masks.end(), m) == masks.end()) masks.push_back(m);
    }
    // So is the mask of anything unmatched around a voter's mask: the viewport's own can hold only
    // rows that scrolled in when a group's edge lies below them.
    const std::size_t voted = masks.size();
    for (std::size_t i = 0; i < next_.items_.size(); ++i) {
      if (match_[i] >= 0 || !next_.items_[i].movable) continue;
      const ScaledBounds& m = next_.items_[i].mask;
      if (std::find(masks.begin(), masks.end(), m) != masks.end()) continue;
      const ClipRect around = clip_rect(m);
      if (std::any_of(masks.begin(), masks.begin() + static_cast<std::ptrdiff_t>(voted), [&](const ScaledBounds& v) {
            const ClipRect inner = clip_rect(v);
            return intersect(inner, around) == inner;
          })) {
        masks.push_back(m);
      }
    }
    std::optional<PixelRect> region;
    long long best_saved = 0;
    for (const ScaledBounds& m : masks) {
      const ClipRect within = intersect(clip_rect(m), ClipRect{0, 0, static_cast<float>(target.right), static_cast<float>(target.bottom)});
      // The copy moves whole pixels: a region cut through pixels would smear its edge.
      bool whole = true;
      for (float edge : {within.left, within.top, within.right, within.bottom}) {
        whole = whole && std::isfinite(edge) && std::floor(edge) == edge;
      }
      if (!whole) continue;
      const PixelRect r{static_cast<int>(within.left), static_cast<int>(within.top), static_cast<int>(within.right),
                        static_cast<int>(within.bottom)};
      if (r.empty() || std::abs(dy) >= r.bottom - r.top) continue;
      long long saved = -static_cast<long long>(r.right - r.left) * std::abs(dy);
      for (const Vote& vote : voters) {
        // Kept only when where it was lies in the region too.
        const PixelRect& v = next_.items_[vote.next].visible;
        if (contains(r, v) && contains(r, last_.items_[vote.last].visible)) saved += v.area();
      }
      for (std::size_t i = 0; i < next_.items_.size(); ++i) {
        const PixelRect& v = next_.items_[i].visible;
        if (match_[i] < 0) {
          // New or moved outside the region: drawn again.
          if (!contains(r, v)) saved -= v.area();
          continue;
        }
        const PixelRect still = intersect(v, r);
        if (!still.empty() && !covers_evenly(next_.items_[i], r)) saved -= 2 * still.area();
      }
      if (!region || saved > best_saved || (saved == best_saved && r.area() < region->area())) {
        region = r;
        best_saved = saved;
      }
    }
    if (!region) return std::nullopt;
    return RegionMove{*region, dy};
  }

  // Each unmatched next item is looked for as it was before the move; answers how many were found.
  std::size_t match_moved(const RegionMove& move) {
    std::size_t found = 0;
    const PixelRect& r = move.region;
    const PixelRect kept_pixels = intersect(r, moved(r, move.dy));
    const ClipRect kept{static_cast<float>(kept_pixels.left), static_cast<float>(kept_pixels.top),
                        static_cast<float>(kept_pixels.right), static_cast<float>(kept_pixels.bottom)};
    masks_asked_ = false;  // their answer holds for this move only
    for (std::size_t i = 0; i < next_.items_.size(); ++i) {
      const FrameRecord::Item& item = next_.items_[i];
      if (match_[i] >= 0 || !item.movable || !contains(r, item.visible)) continue;
      const std::uint64_t h = with_kind(item.kind, [&](auto t) {
        using T = typename decltype(t)::type;
        return unmasked_hash(item.base, next_.primitives<T>()[item.index], static_cast<float>(-move.dy));
      });
      each(last_.by_unmasked_, [&](std::size_t j) { return last_.items_[j].unmasked; }, h, [&](std::size_t j) {
        if (used_[j] || !contains(r, last_.items_[j].visible) || !same_moved(i, j, move.dy, kept)) return false;
        match_[i] = static_cast<int>(j);
        moved_[i] = 1;
        used_[j] = 1;
        ++found;
        return true;
      });
    }
    return found;
  }

  void unmatch_moved() {
    for (std::size_t i = 0; i < next_.items_.size(); ++i) {
      if (!moved_[i]) continue;
      used_[static_cast<std::size_t>(match_[i])] = 0;
      match_[i] = -1;
      moved_[i] = 0;
    }
  }

  const FrameRecord& last_;
  const FrameRecord& next_;
  const std::optional<RegionMove>& expected_;
  std::vector<int> match_;  // the last item each next item is, or -1
  std::vector<char> moved_;
  std::vector<char> used_;
  std::vector<int> latest_;
  // The masks of now and before last compared in match_moved, and whether they were alike.
  bool masks_asked_ = false, masks_alike_ = false;
  ContentMask masks_[2]{};
};

FramePlan plan_frame(const FrameRecord& last, const FrameRecord& next, const std::optional<RegionMove>& expected) {
  return FramePlanner(last, next, expected).plan();
}

}  // namespace zazi
