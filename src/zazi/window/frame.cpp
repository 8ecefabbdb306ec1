#include "zazi/window/frame.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <string_view>
#include <variant>

namespace zazi {

namespace {

std::size_t mix(std::size_t seed, std::size_t value) noexcept {
  return seed ^ (value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}

// Element state keys are hashed on every state access, a name per id of the path: eight bytes at
// a time (the keys live only in this process's maps, so nothing depends on the exact function).
std::size_t name_hash(const xstd::SharedString& name) noexcept {
  const std::string_view s = name.view();
  std::uint64_t h = s.size();
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, s.data() + i, 8);
    h = fx_hash64(h ^ word);
  }
  if (i < s.size()) {
    std::uint64_t word = 0;
    std::memcpy(&word, s.data() + i, s.size() - i);
    h = fx_hash64(h ^ word);
  }
  // A product's low bits see only the low bits of its factors: fold the high ones down.
  return h ^ (h >> 29);
}

std::size_t hash_of(const ElementIdView& v) { return fx_hash64(v.id.as_u64()); }
std::size_t hash_of(const ElementIdInteger& v) { return fx_hash64(v.value); }
std::size_t hash_of(const ElementIdName& v) { return name_hash(v.name); }
std::size_t hash_of(const ElementIdFocusHandle& v) { return fx_hash64(v.focus_id); }
std::size_t hash_of(const ElementIdUuid& v) {
  return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(v.bytes.data()), v.bytes.size()));
}
std::size_t hash_of(const ElementIdNamedInteger& v) {
  return mix(name_hash(v.name), fx_hash64(v.value));
}
// Equal path ids (see element_id_paths_equal) must hash alike.
std::size_t hash_of(const ElementIdPath& v) { return v.path ? element_id_path_hash(*v.path) : 0; }
std::size_t hash_of(const ElementIdCodeLocation& v) {
  return mix(mix(name_hash(v.file), v.line), v.column);
}
std::size_t hash_of(const ElementIdNamedChild& v) {
  return mix(v.parent ? element_id_hash(*v.parent) : 0, name_hash(v.name));
}

bool contains(const Hitbox& hitbox, geometry::Point<Pixels> p) {
  ScaledBounds clipped = bounds_intersect(hitbox.bounds, hitbox.content_mask.bounds);
  return p.x.value >= clipped.origin.x.value && p.x.value <= clipped.right().value &&
         p.y.value >= clipped.origin.y.value && p.y.value <= clipped.bottom().value;
}

}  // namespace

std::size_t element_id_hash(const ElementId& id) noexcept {
  const auto& v = id.variant();
  return mix(v.index(), std::visit([](const auto& alt) { return hash_of(alt); }, v));
}

std::size_t element_path_hash_step(std::size_t prefix, const ElementId& id) noexcept {
  return mix(prefix, element_id_hash(id));
}

std::size_t element_path_hash(const GlobalElementId& path) noexcept {
  std::size_t h = kEmptyElementPathHash;
  for (const ElementId& element : path) h = element_path_hash_step(h, element);
  return h;
}

namespace {
std::size_t element_state_hash(std::size_t path_hash, TypeId type) noexcept {
  return mix(path_hash, std::hash<TypeId>{}(type));
}
}  // namespace

ElementStateQuery::ElementStateQuery(const GlobalElementId& path, TypeId state_type)
    : ElementStateQuery(path, element_path_hash(path), state_type) {}

ElementStateQuery::ElementStateQuery(const GlobalElementId& path, std::size_t path_hash, TypeId state_type)
    : id(path), type(state_type), hash(element_state_hash(path_hash, state_type)) {}

ElementStateKey::ElementStateKey(GlobalElementId path, TypeId state_type) : id(std::move(path)), type(state_type) {
  hash_ = element_state_hash(element_path_hash(id), type);
}

ElementStateKey::ElementStateKey(const ElementStateQuery& query) : id(query.id), type(query.type), hash_(query.hash) {}

MouseHitTest Frame::hit_test(geometry::Point<Pixels> position) const {
  MouseHitTest result;
  bool hover_fixed = false;
  for (auto it = hitboxes.rbegin(); it != hitboxes.rend(); ++it) {
    if (!contains(*it, position)) continue;
    result.ids.push_back(it->id);
    // It is hovered itself; what lies beneath is hit (it may scroll) but not hovered.
    if (it->behavior == HitboxBehavior::BlockMouseExceptScroll && !hover_fixed) {
      result.hover_count = result.ids.size();
      hover_fixed = true;
    }
    if (it->behavior == HitboxBehavior::BlockMouse) break;
  }
  if (!hover_fixed) result.hover_count = result.ids.size();
  return result;
}

void Frame::finish(Frame& rendered) {
  // What this frame took is out of `rendered` already; only reused work's states may remain there,
  // so once it is empty the rest of the keys have nothing to move.
  for (const auto& [start, end] : reused_element_states) {
    const std::size_t stop = std::min(end, accessed_element_states.size());
    for (std::size_t i = start; i < stop && !rendered.element_states.empty(); ++i) {
      const ElementStateKey& key = accessed_element_states[i];
      auto node = rendered.element_states.extract(key);
      if (!node) continue;
      // The node itself moves over: no key copy and no allocation for a state kept unchanged.
      auto placed = element_states.insert(std::move(node));
      if (!placed.inserted) placed.position->second = std::move(placed.node.mapped());
    }
  }
  scene.finish();
}

void Frame::clear() {
  scene.clear();
  views.clear();
  hitboxes.clear();
  mouse_listeners.clear();
  mouse_listener_offsets.clear();
  mouse_listener_kinds.clear();
  deferred_draws.clear();
  input_handlers.clear();
  tooltip_requests.clear();
  cursor_styles.clear();
  window_control_hitboxes.clear();
  element_states.clear();
  accessed_element_states.clear();
  reused_element_states.clear();
  window_active = false;
  input.clear();
  inspected_elements.clear();
  inspected_texts.clear();
  patchable_quads.clear();
}

namespace {
std::atomic<bool> frame_inspection_on{false};
}

void set_frame_inspection(bool on) { frame_inspection_on.store(on, std::memory_order_relaxed); }
bool frame_inspection() { return frame_inspection_on.load(std::memory_order_relaxed); }

}  // namespace zazi
