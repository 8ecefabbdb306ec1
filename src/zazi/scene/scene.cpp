#include "zazi/scene/scene.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>

#include "xstd/fatal.h"

namespace zazi {

namespace {

template <class T>
const ScaledBounds& clip_rectangle(const T& primitive) {
  if constexpr (std::is_same_v<T, Shadow>) {
    // A shadow is visible only where its element is.
    return primitive.element_bounds;
  } else {
    return primitive.bounds;
  }
}

// Width and height above +0 in the total order of f32: a +0 or −0 size is empty.
bool is_visible(const ScaledBounds& b) {
  return b.size.width > ScaledPixels(0.0f) && b.size.height > ScaledPixels(0.0f);
}

}  // namespace

template <>
std::vector<Shadow>& Scene::list_mut<Shadow>() noexcept { return shadows_; }
template <>
std::vector<Quad>& Scene::list_mut<Quad>() noexcept { return quads_; }
template <>
std::vector<Path>& Scene::list_mut<Path>() noexcept { return paths_; }
template <>
std::vector<Underline>& Scene::list_mut<Underline>() noexcept { return underlines_; }
template <>
std::vector<MonochromeSprite>& Scene::list_mut<MonochromeSprite>() noexcept { return monochrome_sprites_; }
template <>
std::vector<PolychromeSprite>& Scene::list_mut<PolychromeSprite>() noexcept { return polychrome_sprites_; }
template <>
std::vector<ReservedPrimitive>& Scene::list_mut<ReservedPrimitive>() noexcept { return reserved_; }

template <class T>
void Scene::insert(T&& primitive) {
  (void)insert_visible(std::forward<T>(primitive));
}

template <class T>
std::optional<ScaledBounds> Scene::insert_visible(T&& primitive) {
  using P = std::remove_cvref_t<T>;
  check_open();
  const ScaledBounds clipped = bounds_intersect(clip_rectangle(primitive), primitive.content_mask.bounds);
  if (!is_visible(clipped)) return std::nullopt;
  const DrawOrder order = layer_stack_.empty() ? primitive_bounds_.insert(clipped) : layer_stack_.back();
  sorted_ = false;
  ++work_.inserted;
  std::vector<P>& target = list_mut<P>();
  P& stored = target.emplace_back(std::forward<T>(primitive));
  stored.order = order;
  const auto place = static_cast<std::uint32_t>(target.size() - 1);
  if constexpr (std::is_same_v<P, Path>) stored.id = place;
  std::vector<std::uint32_t>& placed = placed_[static_cast<std::size_t>(primitive_kind_of<P>)];
  const auto index = placed.empty() ? place : static_cast<std::uint32_t>(placed.size());
  if (!placed.empty()) placed.push_back(place);
  paint_operations_.emplace_back(std::in_place_type<InsertedPrimitive>, primitive_kind_of<P>, index);
  return clipped;
}

Quad* Scene::quad_at_operation(std::size_t operation) noexcept {
  if (operation >= paint_operations_.size()) return nullptr;
  const auto* primitive = std::get_if<InsertedPrimitive>(&paint_operations_[operation]);
  if (!primitive || primitive->kind != PrimitiveKind::Quad) return nullptr;
  const std::vector<std::uint32_t>& placed = placed_[static_cast<std::size_t>(PrimitiveKind::Quad)];
  const std::size_t place = placed.empty() ? primitive->index : placed[primitive->index];
  return place < quads_.size() ? &quads_[place] : nullptr;
}

void Scene::insert_primitive(const Shadow& shadow) { insert(shadow); }
void Scene::insert_primitive(const Quad& quad) { insert(quad); }
void Scene::insert_primitive(Path path) { insert(std::move(path)); }
void Scene::insert_primitive(const Underline& underline) { insert(underline); }
void Scene::insert_primitive(const MonochromeSprite& sprite) { insert(sprite); }
void Scene::insert_primitive(const PolychromeSprite& sprite) { insert(sprite); }
void Scene::insert_primitive(const ReservedPrimitive& primitive) { insert(primitive); }
void Scene::insert_primitive(Primitive primitive) {
  std::visit([this](auto& p) { insert(p); }, primitive);
}

void Scene::push_layer(const ScaledBounds& bounds) {
  check_open();
  layer_stack_.push_back(primitive_bounds_.insert(bounds));
  paint_operations_.emplace_back(StartLayer{bounds});
}

void Scene::pop_layer() {
  check_open();
  if (!layer_stack_.empty()) layer_stack_.pop_back();
  paint_operations_.emplace_back(EndLayer{});
}

void Scene::replay(std::size_t start, std::size_t end, const Scene& previous) {
  if (start > end || end > previous.paint_operations_.size()) {
    xstd::fatal("scene replay range " + std::to_string(start) + ".." + std::to_string(end) +
                " is outside the previous frame's " + std::to_string(previous.paint_operations_.size()) +
                " paint operations");
  }
  check_open();
  // A scene whose lists hold its groups' primitives takes no more insertions, so it is replayed entry
  // by entry instead of copied.
  if (start == 0 && end == previous.paint_operations_.size() && paint_operations_.empty() && layer_stack_.empty() &&
      !previous.sealed_) {
    // The whole previous scene onto an empty one: every order would come out as it did there, so
    // its state is taken as it stands instead of inserting each primitive into the bounds tree.
    primitive_bounds_ = previous.primitive_bounds_;
    paint_operations_ = previous.paint_operations_;
    layer_stack_ = previous.layer_stack_;
    shadows_ = previous.shadows_;
    quads_ = previous.quads_;
    paths_ = previous.paths_;
    underlines_ = previous.underlines_;
    monochrome_sprites_ = previous.monochrome_sprites_;
    polychrome_sprites_ = previous.polychrome_sprites_;
    reserved_ = previous.reserved_;
    for (std::size_t k = 0; k < kPrimitiveKindCount; ++k) placed_[k] = previous.placed_[k];
    groups_ = previous.groups_;
    group_places_ = previous.group_places_;
    sorted_ = previous.sorted_;
    return;
  }
  for (std::size_t i = start; i < end; ++i) {
    const PaintOperation& op = previous.paint_operations_[i];
    if (const auto* primitive = std::get_if<InsertedPrimitive>(&op)) {
      visit_primitive_kind(primitive->kind, [&]<class T>(std::type_identity<T>) {
        insert(previous.inserted<T>(primitive->index));
      });
    } else if (const auto* layer = std::get_if<StartLayer>(&op)) {
      push_layer(layer->bounds);
    } else if (const auto* group = std::get_if<InsertedGroup>(&op)) {
      const PlacedGroup& g = previous.groups_[group->index];
      insert_group(g.group, g.delta, g.clip);
    } else {
      pop_layer();
    }
  }
}

namespace {

ScaledBounds moved(ScaledBounds b, ScaledPoint delta) {
  b.origin = {b.origin.x + delta.x, b.origin.y + delta.y};
  return b;
}

// What a move by `delta` adds to a sprite's translation: p -> M p + t moved by d is
// p -> M p + (t + d - M d).
std::array<float, 2> translation_shift(const std::array<std::array<float, 2>, 2>& m, ScaledPoint delta) {
  const float dx = delta.x.value, dy = delta.y.value;
  return {dx - (m[0][0] * dx + m[0][1] * dy), dy - (m[1][0] * dx + m[1][1] * dy)};
}

// Moves what a primitive holds besides its bounds and content mask; a sprite's translation by
// `shift` (its translation_shift).
template <class T>
void move_held(T& p, ScaledPoint delta, const std::array<float, 2>& shift) {
  if constexpr (std::is_same_v<T, Shadow>) p.element_bounds = moved(p.element_bounds, delta);
  if constexpr (std::is_same_v<T, MonochromeSprite>) {
    p.transformation.translation[0] += shift[0];
    p.transformation.translation[1] += shift[1];
  }
  if constexpr (std::is_same_v<T, Path>) {
    for (PathVertex& v : p.vertices) v.xy_position = {v.xy_position.x + delta.x, v.xy_position.y + delta.y};
    p.builder.start = {p.builder.start.x + delta.x, p.builder.start.y + delta.y};
    p.builder.current = {p.builder.current.x + delta.x, p.builder.current.y + delta.y};
  }
}

template <class T>
void move_primitive(T& p, ScaledPoint delta, const ScaledBounds& clip) {
  p.bounds = moved(p.bounds, delta);
  p.content_mask.bounds = bounds_intersect(moved(p.content_mask.bounds, delta), clip);
  std::array<float, 2> shift{};
  if constexpr (std::is_same_v<T, MonochromeSprite>) shift = translation_shift(p.transformation.rotation_scale, delta);
  move_held(p, delta, shift);
}

// Moves a group's primitives as move_primitive does and says which of them is still visible, as
// is_visible(bounds_intersect(...)) would, for a run of them: most of a group's primitives share one
// content mask and one transformation, whose cut to the clip and move are then made once, and the
// visibility is read in plain float comparisons, which order as the total order does except for a
// zero's sign (which changes no width's sign) and NaNs (edges that hold one, or sum to one from
// infinities, take the total order's way).
template <class T>
class GroupMover {
 public:
  // Both memories start from all-zero bits, made as any other: every later entry's are its own.
  GroupMover(ScaledPoint delta, const ScaledBounds& clip) : delta_(delta), clip_(clip) {
    cut(ScaledBounds{});
    shift_for({});
    cuts_ = 0;
  }
  // The masks cut since it was made.
  std::size_t cuts() const noexcept { return cuts_; }
  // Whether any of `p` is still visible once moved: asked before it is copied, since the clip
  // hides much of a group that scrolls past its edge.
  bool shows(const T& p) {
    if (!same_bits(p.content_mask.bounds, mask_in_)) cut(p.content_mask.bounds);
    const ScaledBounds a = moved(clip_rectangle(p), delta_);
    const float ax = a.origin.x.value, ay = a.origin.y.value, ar = a.right().value, ab = a.bottom().value;
    const float sum = ax + ay + ar + ab;
    if (!mask_plain_ || sum != sum) return is_visible(bounds_intersect(a, mask_out_));
    const float left = ax < mask_left_ ? mask_left_ : ax, top = ay < mask_top_ ? mask_top_ : ay;
    const float right = mask_right_ < ar ? mask_right_ : ar, bottom = mask_bottom_ < ab ? mask_bottom_ : ab;
    return right - left > 0.0f && bottom - top > 0.0f;
  }
  // Moves a copy of the primitive shows() was last asked about.
  void move(T& p) {
    p.bounds = moved(p.bounds, delta_);
    p.content_mask.bounds = mask_out_;
    if constexpr (std::is_same_v<T, MonochromeSprite>) {
      if (!same_bits(p.transformation.rotation_scale, matrix_in_)) shift_for(p.transformation.rotation_scale);
    }
    move_held(p, delta_, shift_);
  }

 private:
  template <class V>
  static bool same_bits(const V& a, const V& b) {
    static_assert(sizeof(V) == 16 && std::is_trivially_copyable_v<V>);
    std::uint64_t x[2], y[2];
    std::memcpy(x, &a, sizeof x);
    std::memcpy(y, &b, sizeof y);
    return ((x[0] ^ y[0]) | (x[1] ^ y[1])) == 0;
  }
  void cut(const ScaledBounds& mask) {
    ++cuts_;
    mask_in_ = mask;
    mask_out_ = bounds_intersect(moved(mask, delta_), clip_);
    mask_left_ = mask_out_.origin.x.value;
    mask_top_ = mask_out_.origin.y.value;
    mask_right_ = mask_out_.right().value;
    mask_bottom_ = mask_out_.bottom().value;
    const float sum = mask_left_ + mask_top_ + mask_right_ + mask_bottom_;
    mask_plain_ = sum == sum;
  }
  void shift_for(const std::array<std::array<float, 2>, 2>& m) {
    matrix_in_ = m;
    shift_ = translation_shift(m, delta_);
  }

  ScaledPoint delta_;
  ScaledBounds clip_;
  ScaledBounds mask_in_, mask_out_;
  float mask_left_ = 0, mask_top_ = 0, mask_right_ = 0, mask_bottom_ = 0;
  bool mask_plain_ = false;
  std::array<std::array<float, 2>, 2> matrix_in_{};
  std::array<float, 2> shift_{};
  std::size_t cuts_ = 0;
};

template <class T>
T moved_primitive(T p, ScaledPoint delta, const ScaledBounds& clip) {
  move_primitive(p, delta, clip);
  return p;
}

ScaledBounds cut(const ScaledBounds& a, const ScaledBounds& b) { return bounds_intersect(a, b); }

}  // namespace

bool Scene::can_take() const noexcept {
  if (sorted_) return false;
  for (const auto& placed : placed_) {
    if (!placed.empty()) return false;
  }
  return true;
}

std::vector<RecordedOperation> Scene::take_from(std::size_t start) {
  if (!can_take() || start > paint_operations_.size()) xstd::fatal("scene operations taken from a sorted scene or past its log");
  std::vector<RecordedOperation> out;
  out.reserve(paint_operations_.size() - start);
  for (std::size_t i = start; i < paint_operations_.size(); ++i) {
    const PaintOperation& op = paint_operations_[i];
    if (const auto* primitive = std::get_if<InsertedPrimitive>(&op)) {
      visit_primitive_kind(primitive->kind, [&]<class T>(std::type_identity<T>) {
        out.emplace_back(std::in_place_type<Primitive>, std::in_place_type<T>, list<T>()[primitive->index]);
      });
    } else if (const auto* layer = std::get_if<StartLayer>(&op)) {
      out.emplace_back(*layer);
    } else if (const auto* group = std::get_if<InsertedGroup>(&op)) {
      out.emplace_back(groups_[group->index]);
    } else {
      out.emplace_back(EndLayer{});
    }
  }
  // Nothing was sorted yet, so each kind's primitives of these operations are the last of its list,
  // and their groups the last groups.
  for (std::size_t i = paint_operations_.size(); i-- > start;) {
    if (const auto* primitive = std::get_if<InsertedPrimitive>(&paint_operations_[i])) {
      visit_primitive_kind(primitive->kind, [&]<class T>(std::type_identity<T>) { list_mut<T>().pop_back(); });
    } else if (std::holds_alternative<InsertedGroup>(paint_operations_[i])) {
      groups_.pop_back();
      group_places_.pop_back();
    }
  }
  paint_operations_.resize(start);
  return out;
}

void Scene::insert_recorded(const std::vector<RecordedOperation>& operations, ScaledPoint delta, const ScaledBounds& clip) {
  for (const RecordedOperation& op : operations) {
    if (const auto* primitive = std::get_if<Primitive>(&op)) {
      std::visit([&](const auto& p) { insert(moved_primitive(p, delta, clip)); }, *primitive);
    } else if (const auto* layer = std::get_if<StartLayer>(&op)) {
      push_layer(moved(layer->bounds, delta));
    } else if (const auto* group = std::get_if<PlacedGroup>(&op)) {
      insert_group(group->group, {group->delta.x + delta.x, group->delta.y + delta.y},
                   cut(moved(group->clip, delta), clip));
    } else {
      pop_layer();
    }
  }
}

std::shared_ptr<const PaintedGroup> Scene::take_group(std::size_t start) {
  if (!can_take() || start > paint_operations_.size()) xstd::fatal("scene operations taken from a sorted scene or past its log");
  auto made = std::make_shared<PaintedGroup>();
  Scene& into = made->scene;
  // The group's extent and top order, gathered as its own primitives go in: each one's clipped
  // rectangle is found once, for its order and for the extent. A group inserted into it is
  // copied in only by finish(): the extent is then read from the finished lists instead.
  bool any = false, nested = false;
  ScaledPixels left{0}, top{0}, right{0}, bottom{0};
  auto extend = [&](const ScaledBounds& b) {
    if (!any) {
      left = b.origin.x, top = b.origin.y, right = b.right(), bottom = b.bottom();
      any = true;
    } else {
      left = geometry::min(left, b.origin.x), top = geometry::min(top, b.origin.y);
      right = geometry::max(right, b.right()), bottom = geometry::max(bottom, b.bottom());
    }
  };
  for (std::size_t i = start; i < paint_operations_.size(); ++i) {
    const PaintOperation& op = paint_operations_[i];
    if (const auto* primitive = std::get_if<InsertedPrimitive>(&op)) {
      visit_primitive_kind(primitive->kind, [&]<class T>(std::type_identity<T>) {
        const std::optional<ScaledBounds> clipped = into.insert_visible(list<T>()[primitive->index]);
        if (!clipped) return;
        made->top = std::max(made->top, into.list<T>().back().order);
        extend(*clipped);
      });
    } else if (const auto* layer = std::get_if<StartLayer>(&op)) {
      into.push_layer(layer->bounds);
    } else if (const auto* group = std::get_if<InsertedGroup>(&op)) {
      const PlacedGroup& g = groups_[group->index];
      into.insert_group(g.group, g.delta, g.clip);
      nested = true;
    } else {
      into.pop_layer();
    }
  }
  // As take_from leaves the scene: these operations' primitives and groups are the last ones.
  for (std::size_t i = paint_operations_.size(); i-- > start;) {
    if (const auto* primitive = std::get_if<InsertedPrimitive>(&paint_operations_[i])) {
      visit_primitive_kind(primitive->kind, [&]<class T>(std::type_identity<T>) { list_mut<T>().pop_back(); });
    } else if (std::holds_alternative<InsertedGroup>(paint_operations_[i])) {
      groups_.pop_back();
      group_places_.pop_back();
    }
  }
  paint_operations_.resize(start);
  into.finish();
  // Its orders are settled: the tree that gave them is not kept.
  into.primitive_bounds_ = bounds_tree::DrawOrders{};
  if (nested) {
    any = false;
    made->top = 0;
    for (std::size_t k = 0; k < kPrimitiveKindCount; ++k) {
      visit_primitive_kind(static_cast<PrimitiveKind>(k), [&]<class T>(std::type_identity<T>) {
        for (const T& p : into.list<T>()) {
          const ScaledBounds b = bounds_intersect(clip_rectangle(p), p.content_mask.bounds);
          if (!is_visible(b)) continue;
          made->top = std::max(made->top, p.order);
          extend(b);
        }
      });
    }
  }
  made->bounds = {{left, top}, {right - left, bottom - top}};
  return made;
}

void Scene::insert_group(std::shared_ptr<const PaintedGroup> group, ScaledPoint delta, const ScaledBounds& clip) {
  check_open();
  if (!group) return;
  if (!layer_stack_.empty()) {
    insert_flattened(*group, delta, clip);
    return;
  }
  GroupPlace place;
  for (std::size_t k = 0; k < kPrimitiveKindCount; ++k) {
    visit_primitive_kind(static_cast<PrimitiveKind>(k), [&]<class T>(std::type_identity<T>) {
      const std::vector<std::uint32_t>& placed = placed_[k];
      place.own_before[k] = static_cast<std::uint32_t>(placed.empty() ? list<T>().size() : placed.size());
    });
  }
  const ScaledBounds shown = cut(moved(group->bounds, delta), clip);
  if (group->top > 0 && is_visible(shown)) {
    place.base = primitive_bounds_.insert_above(shown, group->top);
    place.shown = true;
  }
  sorted_ = false;
  paint_operations_.emplace_back(InsertedGroup{static_cast<std::uint32_t>(groups_.size())});
  groups_.push_back(PlacedGroup{std::move(group), delta, clip});
  group_places_.push_back(place);
}

void Scene::insert_flattened(const PaintedGroup& group, ScaledPoint delta, const ScaledBounds& clip) {
  const Scene& from = group.scene;
  for (const PaintOperation& op : from.paint_operations_) {
    if (const auto* primitive = std::get_if<InsertedPrimitive>(&op)) {
      visit_primitive_kind(primitive->kind, [&]<class T>(std::type_identity<T>) {
        insert(moved_primitive(from.inserted<T>(primitive->index), delta, clip));
      });
    } else if (const auto* layer = std::get_if<StartLayer>(&op)) {
      push_layer(moved(layer->bounds, delta));
    } else if (const auto* nested = std::get_if<InsertedGroup>(&op)) {
      const PlacedGroup& g = from.groups_[nested->index];
      insert_group(g.group, {g.delta.x + delta.x, g.delta.y + delta.y}, cut(moved(g.clip, delta), clip));
    } else {
      pop_layer();
    }
  }
}

void Scene::clear() {
  paint_operations_.clear();
  layer_stack_.clear();
  shadows_.clear();
  quads_.clear();
  paths_.clear();
  underlines_.clear();
  monochrome_sprites_.clear();
  polychrome_sprites_.clear();
  reserved_.clear();
  for (std::vector<std::uint32_t>& placed : placed_) placed.clear();
  groups_.clear();
  group_places_.clear();
  primitive_bounds_.clear();
  work_ = {};
  sorted_ = false;
  sealed_ = false;
}

void Scene::assign_drawn(const Scene& from) {
  if (this == &from) return;
  if (!from.sorted_) {
    *this = from;
    return;
  }
  clear();
  shadows_ = from.shadows_;
  quads_ = from.quads_;
  paths_ = from.paths_;
  underlines_ = from.underlines_;
  monochrome_sprites_ = from.monochrome_sprites_;
  polychrome_sprites_ = from.polychrome_sprites_;
  reserved_ = from.reserved_;
  sorted_ = true;
  sealed_ = true;
}

void Scene::check_open() const {
  if (sealed_) xstd::fatal("a finished scene holding groups takes no more insertions");
}

// A frame whose primitives already arrive in order (the common case: most share order 1) costs one
// pass. Otherwise small keys are sorted instead of the primitives (a quad is over two hundred bytes,
// a sprite over a hundred), and each primitive then moves once.
template <class T, class Less>
void Scene::sort_list(std::vector<T>& list, Less less) {
  if (std::is_sorted(list.begin(), list.end(), less)) return;
  work_.sorted += list.size();
  struct Key {
    DrawOrder order;
    std::uint32_t tile;
    std::uint32_t index;
  };
  std::vector<Key> keys;
  keys.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    std::uint32_t tile = 0;
    if constexpr (requires { list[i].tile.tile_id; }) tile = list[i].tile.tile_id;
    keys.push_back({list[i].order, tile, static_cast<std::uint32_t>(i)});
  }
  std::sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
    if (a.order != b.order) return a.order < b.order;
    if (a.tile != b.tile) return a.tile < b.tile;
    return a.index < b.index;
  });
  std::vector<T> sorted;
  sorted.reserve(list.size());
  std::vector<std::uint32_t> position(list.size());
  for (const Key& key : keys) {
    position[key.index] = static_cast<std::uint32_t>(sorted.size());
    sorted.push_back(std::move(list[key.index]));
  }
  list.swap(sorted);
  // Insertion places go to where they were before this sort, then to where it moved them.
  std::vector<std::uint32_t>& placed = placed_[static_cast<std::size_t>(primitive_kind_of<T>)];
  if (placed.empty()) {
    placed = std::move(position);
  } else {
    for (std::uint32_t& p : placed) p = position[p];
  }
}

void Scene::finish() {
  if (sorted_) return;
  auto by_order = [](const auto& a, const auto& b) { return a.order < b.order; };
  sort_list(shadows_, by_order);
  sort_list(quads_, by_order);
  sort_list(paths_, by_order);
  sort_list(underlines_, by_order);
  sort_list(reserved_, by_order);
  // Sprites then by tile.
  auto by_order_and_tile = [](const auto& a, const auto& b) {
    return a.order != b.order ? a.order < b.order : a.tile.tile_id < b.tile.tile_id;
  };
  sort_list(monochrome_sprites_, by_order_and_tile);
  sort_list(polychrome_sprites_, by_order_and_tile);
  merge_groups<Shadow>();
  merge_groups<Quad>();
  merge_groups<Path>();
  merge_groups<Underline>();
  merge_groups<MonochromeSprite>();
  merge_groups<PolychromeSprite>();
  merge_groups<ReservedPrimitive>();
  sorted_ = true;
}

namespace {

template <class T>
std::uint32_t tile_of(const T& p) {
  if constexpr (requires { p.tile.tile_id; }) return p.tile.tile_id;
  else return 0;
}

// Where a primitive falls in a finished list: by order, by tile for sprites, then by where it was
// inserted (for a group's: its place among the scene's own insertions, then among the groups).
// Packed into two words compared in turn: the merge compares keys once or twice per primitive.
struct MergeKey {
  std::uint64_t high;  // order, tile
  std::uint64_t low;   // own insertions before it (an own primitive: its own index); an own
                       // primitive comes after the groups inserted before it; the group
  static MergeKey of(DrawOrder order, std::uint32_t tile, std::uint32_t own, bool after, std::uint32_t group) {
    return {(std::uint64_t{order} << 32) | tile, (std::uint64_t{own} << 32) | (std::uint64_t{after} << 31) | group};
  }
  friend constexpr bool operator<(const MergeKey& a, const MergeKey& b) {
    return a.high != b.high ? a.high < b.high : a.low < b.low;
  }
};

}  // namespace

template <class T>
void Scene::merge_groups() {
  constexpr std::size_t kind = static_cast<std::size_t>(primitive_kind_of<T>);
  std::vector<T>& own = list_mut<T>();
  // The lists merged: the scene's own (chunk 0, sorted) and each shown group's (finished).
  struct Chunk {
    const std::vector<T>* list;
    std::size_t next = 0;
    std::uint32_t group = 0;  // chunks past the first
  };
  std::vector<Chunk> chunks{{&own}};
  std::size_t total = own.size();
  for (std::size_t g = 0; g < groups_.size(); ++g) {
    if (!group_places_[g].shown) continue;
    const std::vector<T>& theirs = groups_[g].group->scene.list<T>();
    if (theirs.empty()) continue;
    // The group's index shares a word with the own count (a frame holds far fewer groups).
    if (g >= (std::size_t{1} << 31)) xstd::fatal("too many groups in one scene");
    chunks.push_back({&theirs, 0, static_cast<std::uint32_t>(g)});
    total += theirs.size();
  }
  if (chunks.size() == 1) return;
  sealed_ = true;
  std::vector<T> out;
  out.reserve(total);
  // The own list's insertion index at each position, and where the merge puts each position.
  std::vector<std::uint32_t>& placed = placed_[kind];
  std::vector<std::uint32_t> inserted_at;
  if (!placed.empty()) {
    inserted_at.resize(placed.size());
    for (std::uint32_t i = 0; i < placed.size(); ++i) inserted_at[placed[i]] = i;
  }
  std::vector<std::uint32_t> moved_to(own.size());
  auto key_at = [&](std::size_t c, std::size_t at) -> MergeKey {
    const Chunk& chunk = chunks[c];
    const T& p = (*chunk.list)[at];
    if (c == 0) {
      const auto index = static_cast<std::uint32_t>(inserted_at.empty() ? at : inserted_at[at]);
      return MergeKey::of(p.order, tile_of(p), index, true, 0);
    }
    const GroupPlace& place = group_places_[chunk.group];
    return MergeKey::of(place.base + p.order, tile_of(p), place.own_before[kind], false, chunk.group);
  };
  // A heap of the chunks not exhausted with their heads' keys, smallest first: each head's key is
  // made once, not at every comparison.
  struct Head {
    MergeKey key;
    std::size_t chunk;
  };
  std::vector<Head> heap;
  heap.reserve(chunks.size());
  auto greater = [](const Head& a, const Head& b) { return b.key < a.key; };
  for (std::size_t c = 0; c < chunks.size(); ++c) {
    if (!chunks[c].list->empty()) heap.push_back({key_at(c, 0), c});
  }
  std::make_heap(heap.begin(), heap.end(), greater);
  // One mover a group: a group's runs mostly share its content mask across the whole merge.
  std::vector<std::optional<GroupMover<T>>> movers(chunks.size());
  while (!heap.empty()) {
    std::pop_heap(heap.begin(), heap.end(), greater);
    const std::size_t c = heap.back().chunk;
    heap.pop_back();
    Chunk& chunk = chunks[c];
    const std::vector<T>& list = *chunk.list;
    const std::optional<MergeKey> limit = heap.empty() ? std::nullopt : std::optional<MergeKey>(heap.front().key);
    // The run of this chunk that comes before every other chunk's head: its head at least, which
    // was the smallest.
    std::size_t end = list.size();
    if (limit) {
      if (c == 0) {
        end = chunk.next + 1;
        while (end < list.size() && key_at(0, end) < *limit) ++end;
      } else {
        // A group's keys differ only in their first word and grow along its list: the run ends at
        // the first whose first word reaches the limit's (passes it, when the group's second word
        // comes before the limit's).
        const GroupPlace& place = group_places_[chunk.group];
        const MergeKey last = key_at(c, list.size() - 1);
        if (!(last < *limit)) {
          const bool through_equal = last.low < limit->low;
          end = chunk.next + 1;
          for (; end < list.size(); ++end) {
            const T& p = list[end];
            const std::uint64_t high = (std::uint64_t{place.base + p.order} << 32) | tile_of(p);
            if (through_equal ? high > limit->high : high >= limit->high) break;
          }
        }
      }
    }
    if (c == 0) {
      for (std::size_t i = chunk.next; i < end; ++i) {
        moved_to[i] = static_cast<std::uint32_t>(out.size());
        out.push_back(list[i]);
      }
    } else {
      const PlacedGroup& g = groups_[chunk.group];
      const DrawOrder base = group_places_[chunk.group].base;
      std::optional<GroupMover<T>>& mover = movers[c];
      if (!mover) mover.emplace(g.delta, g.clip);
      for (std::size_t i = chunk.next; i < end; ++i) {
        const T& p = list[i];
        if (!mover->shows(p)) continue;
        T& moved_copy = out.emplace_back(p);
        mover->move(moved_copy);
        moved_copy.order = base + p.order;
        if constexpr (std::is_same_v<T, Path>) moved_copy.id = out.size() - 1;
        ++work_.grouped;
      }
    }
    chunk.next = end;
    if (chunk.next < list.size()) {
      heap.push_back({key_at(c, chunk.next), c});
      std::push_heap(heap.begin(), heap.end(), greater);
    }
  }
  for (const std::optional<GroupMover<T>>& mover : movers) {
    if (mover) work_.masks_cut += mover->cuts();
  }
  // A log entry names its primitive where the merge put it.
  if (placed.empty()) {
    placed = std::move(moved_to);
  } else {
    for (std::uint32_t& p : placed) p = moved_to[p];
  }
  own.swap(out);
}

std::size_t Scene::primitive_count(PrimitiveKind kind) const noexcept {
  return visit_primitive_kind(kind, [&]<class T>(std::type_identity<T>) { return list<T>().size(); });
}

// --- Batches ----------------------------------------------------------------------------------------

void batch_kind_mismatch() { xstd::fatal("primitive batch read as another kind than its own"); }

namespace {

constexpr DrawOrder kExhausted = std::numeric_limits<DrawOrder>::max();

struct Key {
  DrawOrder order;
  std::size_t kind;
};
constexpr bool key_less(const Key& a, const Key& b) {
  return a.order != b.order ? a.order < b.order : a.kind < b.kind;
}

template <class T>
bool same_texture(const T& a, const T& b) {
  if constexpr (std::is_same_v<T, MonochromeSprite> || std::is_same_v<T, PolychromeSprite>) {
    return a.tile.texture_id == b.tile.texture_id;
  } else {
    (void)a;
    (void)b;
    return true;
  }
}

// The run of list `all` from `start` that stays below the limit key and, for sprites, in the first
// sprite's texture.
template <class T>
std::size_t run_length(const std::vector<T>& all, std::size_t start, std::size_t kind, const Key& limit) {
  std::size_t end = start + 1;
  while (end < all.size() && key_less(Key{all[end].order, kind}, limit) && same_texture(all[start], all[end])) {
    ++end;
  }
  return end - start;
}

}  // namespace

std::optional<PrimitiveBatch> BatchIterator::next() noexcept {
  const Scene& s = *scene_;
  const std::size_t sizes[kPrimitiveKindCount] = {
      s.shadows().size(),          s.quads().size(),
      s.paths().size(),            s.underlines().size(),
      s.monochrome_sprites().size(), s.polychrome_sprites().size(),
      s.reserved_primitives().size()};
  auto head_order = [&](std::size_t kind) -> DrawOrder {
    std::size_t i = starts_[kind];
    if (i >= sizes[kind]) return kExhausted;
    switch (kind) {
      case 0:
        return s.shadows()[i].order;
      case 1:
        return s.quads()[i].order;
      case 2:
        return s.paths()[i].order;
      case 3:
        return s.underlines()[i].order;
      case 4:
        return s.monochrome_sprites()[i].order;
      case 5:
        return s.polychrome_sprites()[i].order;
      default:
        return s.reserved_primitives()[i].order;
    }
  };

  // The smallest and second-smallest of the seven (order, kind) keys.
  Key first{kExhausted, kPrimitiveKindCount};
  Key second{kExhausted, kPrimitiveKindCount};
  for (std::size_t kind = 0; kind < kPrimitiveKindCount; ++kind) {
    Key key{head_order(kind), kind};
    if (key_less(key, first)) {
      second = first;
      first = key;
    } else if (key_less(key, second)) {
      second = key;
    }
  }
  const std::size_t f = first.kind;
  if (starts_[f] >= sizes[f]) return std::nullopt;

  PrimitiveBatch batch;
  batch.kind = static_cast<PrimitiveKind>(f);
  batch.start = starts_[f];
  batch.scene = scene_;
  switch (batch.kind) {
    case PrimitiveKind::Shadow:
      batch.count = run_length(s.shadows(), batch.start, f, second);
      break;
    case PrimitiveKind::Quad:
      batch.count = run_length(s.quads(), batch.start, f, second);
      break;
    case PrimitiveKind::Path:
      batch.count = run_length(s.paths(), batch.start, f, second);
      break;
    case PrimitiveKind::Underline:
      batch.count = run_length(s.underlines(), batch.start, f, second);
      break;
    case PrimitiveKind::MonochromeSprite:
      batch.texture_id = s.monochrome_sprites()[batch.start].tile.texture_id;
      batch.count = run_length(s.monochrome_sprites(), batch.start, f, second);
      break;
    case PrimitiveKind::PolychromeSprite:
      batch.texture_id = s.polychrome_sprites()[batch.start].tile.texture_id;
      batch.count = run_length(s.polychrome_sprites(), batch.start, f, second);
      break;
    case PrimitiveKind::Reserved:
      batch.count = run_length(s.reserved_primitives(), batch.start, f, second);
      break;
  }
  starts_[f] += batch.count;
  return batch;
}

// --- Fills ------------------------------------------------------------------------------------------

Background background_solid(Hsla color) {
  Background b{};
  b.fill_type = FillType::Solid;
  b.color = color;
  return b;
}

Background background_linear(const LinearGradientFill& gradient) {
  Background b{};
  b.fill_type = FillType::LinearGradient;
  b.linear_gradient = gradient;
  return b;
}

Background background_radial(const RadialGradientFill& gradient) {
  Background b{};
  b.fill_type = FillType::RadialGradient;
  b.radial_gradient = gradient;
  return b;
}

Background background_slash_pattern(Hsla color, float height) {
  Background b{};
  b.fill_type = FillType::SlashPattern;
  b.color = color;
  b.slash_pattern.color = color;
  b.slash_pattern.height = height;
  return b;
}

std::array<ColorStop, 2> color_stops_with_opacity(const std::array<ColorStop, 2>& stops, float opacity) {
  float x = color::clamped_unit_offset(opacity);
  return {color::color_stop_adjust_alpha(stops[0], x), color::color_stop_adjust_alpha(stops[1], x)};
}

Background background_with_opacity(const Background& fill, float opacity) {
  float x = color::clamped_unit_offset(opacity);
  // Full opacity multiplies every alpha by one: the fill as it is (nearly every quad of a frame).
  if (x == 0.0f) return fill;
  Background b = fill;
  b.color = color::adjust_alpha(b.color, x);
  b.linear_gradient.color_stops = color_stops_with_opacity(b.linear_gradient.color_stops, opacity);
  b.radial_gradient.color_stops = color_stops_with_opacity(b.radial_gradient.color_stops, opacity);
  b.slash_pattern.color = color::adjust_alpha(b.slash_pattern.color, x);
  return b;
}

// Bit for bit, as the GPU sees the record.
bool operator==(const Background& a, const Background& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace zazi
