#pragma once
// One window frame's record of everything it draws: a list per primitive kind with draw orders from
// a bounds tree, layers that give a group one order, groups of work recorded once (a list's item)
// inserted whole in later frames, and a log of every insertion so that the next frame can replay a
// cached view's output.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <type_traits>
#include <variant>
#include <vector>

#include "bounds_tree/draw_orders.h"
#include "zazi/scene/primitives.h"

namespace zazi {

struct StartLayer {
  ScaledBounds bounds;
  friend constexpr bool operator==(const StartLayer&, const StartLayer&) = default;
};
struct EndLayer {
  friend constexpr bool operator==(EndLayer, EndLayer) = default;
};
// An inserted primitive, named by its kind and its place among that kind's insertions: the list
// holds the primitive already, and a second copy of each one in the log was a frame's largest write
// after the lists themselves.
struct InsertedPrimitive {
  PrimitiveKind kind = PrimitiveKind::Shadow;
  std::uint32_t index = 0;
  friend constexpr bool operator==(InsertedPrimitive, InsertedPrimitive) = default;
};

// A group inserted whole, named by its place among the scene's groups.
struct InsertedGroup {
  std::uint32_t index = 0;
  friend constexpr bool operator==(InsertedGroup, InsertedGroup) = default;
};

// One entry of the paint log: an inserted primitive, a layer boundary or a group.
using PaintOperation = std::variant<InsertedPrimitive, StartLayer, EndLayer, InsertedGroup>;

struct PaintedGroup;
// A group as a scene inserted it: moved by `delta` and its masks cut to `clip` (device pixels).
struct PlacedGroup {
  std::shared_ptr<const PaintedGroup> group;
  ScaledPoint delta;
  ScaledBounds clip;
};
// A paint operation taken out of a scene with its primitive, to be inserted elsewhere later.
using RecordedOperation = std::variant<Primitive, StartLayer, EndLayer, PlacedGroup>;

// What a scene did since it was last cleared, for tests and benchmarks: primitives inserted one by
// one (each given its order by the bounds tree), primitives put in order by a sort, primitives of
// groups copied into the finished lists, and the content masks those were given cut to their
// group's clip (once for a run of primitives sharing one).
struct SceneWork {
  std::size_t inserted = 0;
  std::size_t sorted = 0;
  std::size_t grouped = 0;
  std::size_t masks_cut = 0;
};

class BatchIterator;

class Scene {
 public:
  // Each takes a primitive with order 0; it is dropped when its clip rectangle (a shadow's element
  // bounds, every other kind's bounds) and its content mask do not overlap.
  void insert_primitive(const Shadow& shadow);
  void insert_primitive(const Quad& quad);
  void insert_primitive(Path path);
  void insert_primitive(const Underline& underline);
  void insert_primitive(const MonochromeSprite& sprite);
  void insert_primitive(const PolychromeSprite& sprite);
  void insert_primitive(const ReservedPrimitive& primitive);
  void insert_primitive(Primitive primitive);

  // Callers open a layer only when its rectangle, clipped to their content mask, is non-empty.
  void push_layer(const ScaledBounds& bounds);
  // Without an open layer this only logs the end.
  void pop_layer();

  // Re-inserts operations [start, end) of the previous frame's log; orders and path ids are
  // computed anew (the whole log onto an empty scene would come out as it was, so its state is
  // copied). A range outside that log stops the program.
  void replay(std::size_t start, std::size_t end, const Scene& previous);
  // Whether take_from can run: nothing sorted or copied in sorted yet, so each insertion is still
  // where it went in.
  bool can_take() const noexcept;
  // Takes the operations from `start` on out of the log with their primitives (can_take() holds,
  // every layer they open is closed); draw orders already given stay taken.
  std::vector<RecordedOperation> take_from(std::size_t start);
  // Inserts taken operations, every primitive and layer moved by `delta` (device pixels) and its
  // content mask cut to `clip`: work recorded at one place drawn at another.
  void insert_recorded(const std::vector<RecordedOperation>& operations, ScaledPoint delta, const ScaledBounds& clip);
  // Takes the operations from `start` on out of the log (as take_from) into a group, finished.
  std::shared_ptr<const PaintedGroup> take_group(std::size_t start);
  // Inserts a group moved by `delta` with its masks cut to `clip`: one rectangle, the part of the
  // group's that the clip shows, takes the orders of the group's primitives above what it overlaps,
  // and finish() copies them into the lists in their order, neither inserting nor sorting them
  // again. Inside a layer, whose order every primitive takes, its primitives go in one by one.
  void insert_group(std::shared_ptr<const PaintedGroup> group, ScaledPoint delta, const ScaledBounds& clip);

  // Empties the scene for the next frame, keeping the lists' capacity.
  void clear();
  // Becomes a copy of what `from` draws, in this scene's memory: a finished scene's lists alone,
  // without the log, the orders' index and the groups that inserting into it needs (it takes no
  // insertions then, until cleared); an unfinished one whole. What a renderer keeps of a frame
  // it draws on another thread.
  void assign_drawn(const Scene& from);
  // Sorts every list by draw order (sprites then by tile id), keeping insertion order for ties, and
  // copies the primitives of its groups in among them; a scene with groups then takes no more
  // insertions until it is cleared (one without any may take more and be finished again).
  void finish();
  const SceneWork& work() const noexcept { return work_; }

  // The batch walk of a finished scene; the scene must not change while it runs.
  BatchIterator batches() const;

  // The primitives drawn, by kind (once finished, those of its groups among them).
  const std::vector<Shadow>& shadows() const noexcept { return shadows_; }
  const std::vector<Quad>& quads() const noexcept { return quads_; }
  const std::vector<Path>& paths() const noexcept { return paths_; }
  const std::vector<Underline>& underlines() const noexcept { return underlines_; }
  const std::vector<MonochromeSprite>& monochrome_sprites() const noexcept { return monochrome_sprites_; }
  const std::vector<PolychromeSprite>& polychrome_sprites() const noexcept { return polychrome_sprites_; }
  const std::vector<ReservedPrimitive>& reserved_primitives() const noexcept { return reserved_; }
  const std::vector<PaintOperation>& paint_operations() const noexcept { return paint_operations_; }
  std::size_t paint_operation_count() const noexcept { return paint_operations_.size(); }
  // The groups the log names, in insertion order.
  const std::vector<PlacedGroup>& groups() const noexcept { return groups_; }
  // The number of primitives of one kind.
  std::size_t primitive_count(PrimitiveKind kind) const noexcept;

  template <class T>
  const std::vector<T>& list() const noexcept;
  // The primitive a log entry names, where finish() has put it.
  template <class T>
  const T& inserted(std::uint32_t index) const noexcept;
  // The quad the log's entry `operation` inserted, to change in place (its fill, say) where it lies
  // once finished: nothing when that entry is no quad of this scene's own.
  Quad* quad_at_operation(std::size_t operation) noexcept;

 private:
  // Where a group went among the scene's own insertions, and its orders.
  struct GroupPlace {
    DrawOrder base = 0;  // its primitives' orders are this plus their own
    bool shown = false;  // the clip shows some of it
    // Own primitives of each kind inserted before it: its place among them for ties of order.
    std::uint32_t own_before[kPrimitiveKindCount] = {};
  };
  // The groups' primitives of a kind copied in among the scene's own, sorted (finish).
  template <class T>
  void merge_groups();
  void check_open() const;
  // A group's primitives one by one (inside a layer).
  void insert_flattened(const PaintedGroup& group, ScaledPoint delta, const ScaledBounds& clip);
  // Stores the primitive in its list, sets the order on the stored one and logs a copy of it: a
  // primitive is copied twice (one of them a move for a path), never into a temporary on the way.
  template <class T>
  void insert(T&& primitive);
  // The same, answering the primitive's clip rectangle cut by its mask; none when nothing of it
  // shows (then nothing is stored).
  template <class T>
  std::optional<ScaledBounds> insert_visible(T&& primitive);
  template <class T>
  std::vector<T>& list_mut() noexcept;
  // Sorts one list by `less` (a strict order with the insertion place as its last key) and keeps
  // where each insertion went.
  template <class T, class Less>
  void sort_list(std::vector<T>& list, Less less);

  bounds_tree::DrawOrders primitive_bounds_;
  std::vector<PaintOperation> paint_operations_;
  std::vector<DrawOrder> layer_stack_;
  std::vector<Shadow> shadows_;
  std::vector<Quad> quads_;
  std::vector<Path> paths_;
  std::vector<Underline> underlines_;
  std::vector<MonochromeSprite> monochrome_sprites_;
  std::vector<PolychromeSprite> polychrome_sprites_;
  std::vector<ReservedPrimitive> reserved_;
  // Per kind, the list position of each insertion once a sort has moved any; empty while every
  // insertion is still where it went in (nearly every list of a frame arrives in order).
  std::vector<std::uint32_t> placed_[kPrimitiveKindCount];
  std::vector<PlacedGroup> groups_;
  std::vector<GroupPlace> group_places_;
  SceneWork work_;
  bool sorted_ = false;  // finish() has run and nothing was inserted since
  // finish() put the primitives of groups into the lists: nothing more goes in until clear().
  bool sealed_ = false;
};

// Work recorded once (a list's item) for scenes to insert whole: its primitives finished, with
// orders from 1 among themselves, and what they cover.
struct PaintedGroup {
  Scene scene;
  ScaledBounds bounds{};  // the union of its primitives' clipped rectangles, device pixels
  DrawOrder top = 0;      // its highest order; 0 when it holds nothing
};

template <>
inline const std::vector<Shadow>& Scene::list<Shadow>() const noexcept { return shadows_; }
template <>
inline const std::vector<Quad>& Scene::list<Quad>() const noexcept { return quads_; }
template <>
inline const std::vector<Path>& Scene::list<Path>() const noexcept { return paths_; }
template <>
inline const std::vector<Underline>& Scene::list<Underline>() const noexcept { return underlines_; }
template <>
inline const std::vector<MonochromeSprite>& Scene::list<MonochromeSprite>() const noexcept {
  return monochrome_sprites_;
}
template <>
inline const std::vector<PolychromeSprite>& Scene::list<PolychromeSprite>() const noexcept {
  return polychrome_sprites_;
}
template <>
inline const std::vector<ReservedPrimitive>& Scene::list<ReservedPrimitive>() const noexcept {
  return reserved_;
}

// A run of consecutive primitives of one kind that draws with one pipeline and, for sprites, one
// atlas texture: a slice [start, start + count) of the scene's list of that kind.
struct PrimitiveBatch {
  PrimitiveKind kind = PrimitiveKind::Shadow;
  AtlasTextureId texture_id;  // sprites only
  std::size_t start = 0;
  std::size_t count = 0;
  const Scene* scene = nullptr;

  // The run; asking for another kind than the batch's stops the program.
  template <class T>
  std::span<const T> primitives() const;
};

// Hands out a finished scene's batches in ascending (draw order, kind) of their first primitive.
// Holds seven positions and allocates nothing.
class BatchIterator {
 public:
  explicit BatchIterator(const Scene& scene) noexcept : scene_(&scene) {}
  // The next batch, or nothing at the end (and after it).
  std::optional<PrimitiveBatch> next() noexcept;

 private:
  const Scene* scene_;
  std::size_t starts_[kPrimitiveKindCount] = {};
};

template <class T>
const T& Scene::inserted(std::uint32_t index) const noexcept {
  const std::vector<std::uint32_t>& placed = placed_[static_cast<std::size_t>(primitive_kind_of<T>)];
  return list<T>()[placed.empty() ? index : placed[index]];
}

inline BatchIterator Scene::batches() const { return BatchIterator(*this); }

[[noreturn]] void batch_kind_mismatch();

template <class T>
std::span<const T> PrimitiveBatch::primitives() const {
  if (kind != primitive_kind_of<T> || scene == nullptr) batch_kind_mismatch();
  const std::vector<T>& all = scene->list<T>();
  return std::span<const T>(all.data() + start, count);
}

}  // namespace zazi
