#pragma once
// One frame of a window: what its prepaint and paint registered (hitboxes, listeners, cursor
// requests, deferred draws, tooltips, input handlers), its scene, and the element states it keeps.
// A window owns two, the rendered frame (hit testing, dispatch, reuse) and the next frame (being
// built); they swap at the end of a draw and the old one is emptied keeping its storage.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "geometry/geometry.h"
#include "xstd/small_vector.h"
#include "zazi/app/element_id.h"
#include "zazi/app/unique_function.h"
#include "zazi/entity/any_box.h"
#include "zazi/entity/entity_id.h"
#include "zazi/entity/type_id.h"
#include "zazi/platform/input_event.h"
#include "zazi/platform/platform_window.h"
#include "zazi/scene/scene.h"
#include "zazi/style/text_style.h"
#include "zazi/window/any_view.h"
#include "zazi/window/element.h"
#include "zazi/window/window_input.h"

namespace zazi {

class App;
class Window;

// Mouse listeners are called twice per event: capture (registration order), then bubble (reverse).

using HitboxId = std::uint64_t;
// BlockMouse: nothing beneath is hit. BlockMouseExceptScroll: what lies beneath is hit (it may
// scroll) but not hovered.
enum class HitboxBehavior : std::uint8_t { Normal = 0, BlockMouse = 1, BlockMouseExceptScroll = 2 };

struct Hitbox {
  HitboxId id = 0;
  geometry::Bounds<Pixels> bounds;  // window coordinates, logical pixels
  ContentMask content_mask;         // logical pixels
  HitboxBehavior behavior = HitboxBehavior::Normal;
};

// The hitboxes under a point, topmost first; the first hover_count of them are hovered.
struct MouseHitTest {
  xstd::SmallVector<HitboxId, 8> ids;
  std::size_t hover_count = 0;
  // Whether `id` is among the hovered ones. Window::is_hitbox_hovered also records the question
  // for a drawn item's reuse; this does not.
  bool is_hovered(HitboxId id) const {
    const auto end = ids.begin() + static_cast<std::ptrdiff_t>(std::min(hover_count, ids.size()));
    return std::find(ids.begin(), end, id) != end;
  }
  friend bool operator==(const MouseHitTest& a, const MouseHitTest& b) {
    return a.hover_count == b.hover_count && a.ids.size() == b.ids.size() &&
           std::equal(a.ids.begin(), a.ids.end(), b.ids.begin());
  }
};

struct CursorRequest {
  std::optional<HitboxId> hitbox;  // none: the whole window
  CursorStyle style = CursorStyle::Arrow;
};

struct WindowControlHitbox {
  TitleBarArea area = TitleBarArea::Drag;
  Hitbox hitbox;
};

using MouseListener = UniqueFunction<void(const InputEvent& event, DispatchPhase phase, Window& window, App& app)>;
inline constexpr std::uint8_t kAnyMouseEvent = 0xff;

// Positions in the next frame's lists that delimit a range of prepaint or paint work.
struct PrepaintMark {
  std::size_t hitboxes = 0;
  std::size_t tooltip_requests = 0;
  std::size_t deferred_draws = 0;
  std::size_t dispatch_nodes = 0;
  std::size_t accessed_element_states = 0;
  std::size_t line_layouts = 0;
  std::size_t views = 0;  // the frame's view records
  std::size_t inspected_elements = 0;
  friend bool operator==(const PrepaintMark&, const PrepaintMark&) = default;
};
struct PaintMark {
  std::size_t scene_operations = 0;
  std::size_t mouse_listeners = 0;
  std::size_t input_handlers = 0;
  std::size_t cursor_styles = 0;
  std::size_t window_control_hitboxes = 0;
  std::size_t accessed_element_states = 0;
  std::size_t tab_stops = 0;
  std::size_t line_layouts = 0;
  std::size_t inspected_texts = 0;
  std::size_t patchable_quads = 0;
  friend bool operator==(const PaintMark&, const PaintMark&) = default;
};
template <class Mark>
struct MarkRange {
  Mark start;
  Mark end;
  friend bool operator==(const MarkRange&, const MarkRange&) = default;
};

// An element's place in the element tree: the ids from the root down to it.
using GlobalElementId = std::vector<ElementId>;

// A path that its copies share: a frame's reused work copies every key it accessed, and a copy of
// the ids themselves cost an allocation each.
class SharedElementPath {
 public:
  explicit SharedElementPath(GlobalElementId ids) : ids_(std::make_shared<const GlobalElementId>(std::move(ids))) {}
  const GlobalElementId& ids() const noexcept { return *ids_; }
  operator const GlobalElementId&() const noexcept { return *ids_; }
  bool empty() const noexcept { return ids_->empty(); }
  std::size_t size() const noexcept { return ids_->size(); }
  const ElementId& back() const { return ids_->back(); }
  const ElementId& operator[](std::size_t i) const { return (*ids_)[i]; }
  GlobalElementId::const_iterator begin() const noexcept { return ids_->begin(); }
  GlobalElementId::const_iterator end() const noexcept { return ids_->end(); }
  friend bool operator==(const SharedElementPath& a, const SharedElementPath& b) {
    return a.ids_ == b.ids_ || *a.ids_ == *b.ids_;
  }

 private:
  std::shared_ptr<const GlobalElementId> ids_;
};

// One access looks its key up in both frames and records it: the path is hashed id by id once,
// when the key is made, and the hash travels with its copies (so the fields stay as made).
// A key's fields borrowed from the element id stack: a lookup that finds its state copies no path
// (every element asks for its state once a phase, and all but the first ask find it).
struct ElementStateQuery {
  ElementStateQuery(const GlobalElementId& id, TypeId type);
  // `path_hash` is element_path_hash(id), known to a caller that kept it.
  ElementStateQuery(const GlobalElementId& id, std::size_t path_hash, TypeId type);
  const GlobalElementId& id;
  TypeId type;
  std::size_t hash = 0;
};
struct ElementStateKey {
  ElementStateKey(GlobalElementId id, TypeId type);
  explicit ElementStateKey(const ElementStateQuery& query);
  SharedElementPath id;
  TypeId type;
  std::size_t hash() const noexcept { return hash_; }
  friend bool operator==(const ElementStateKey& a, const ElementStateKey& b) {
    return a.hash_ == b.hash_ && a.type == b.type && a.id == b.id;
  }
  friend bool operator==(const ElementStateKey& a, const ElementStateQuery& b) {
    return a.hash_ == b.hash && a.type == b.type && a.id.ids() == b.id;
  }

 private:
  std::size_t hash_ = 0;
};
struct ElementStateKeyHash {
  using is_transparent = void;
  std::size_t operator()(const ElementStateKey& key) const noexcept { return key.hash(); }
  std::size_t operator()(const ElementStateQuery& query) const noexcept { return query.hash; }
};
struct ElementStateKeyEqual {
  using is_transparent = void;
  bool operator()(const ElementStateKey& a, const ElementStateKey& b) const { return a == b; }
  bool operator()(const ElementStateKey& a, const ElementStateQuery& b) const { return a == b; }
  bool operator()(const ElementStateQuery& a, const ElementStateKey& b) const { return b == a; }
};
std::size_t element_id_hash(const ElementId& id) noexcept;
// A path's hash, id by id: the empty path's, and a prefix's extended by its next id.
inline constexpr std::size_t kEmptyElementPathHash = 0;
std::size_t element_path_hash_step(std::size_t prefix, const ElementId& id) noexcept;
std::size_t element_path_hash(const GlobalElementId& path) noexcept;

// The holder of one element state: empty only while the state is lent to a caller.
struct ElementStateHolder {
  std::unique_ptr<AnyBox> value;
  std::string_view type_name;
  bool lent = false;  // the state is out with a caller
};
using ElementStateMap = std::unordered_map<ElementStateKey, ElementStateHolder, ElementStateKeyHash, ElementStateKeyEqual>;

struct DeferredDraw {
  GlobalElementId element_id_stack;
  std::vector<TextStyleRefinement> text_style_stack;
  std::optional<EntityId> current_view;
  std::uint64_t priority = 0;
  // The dispatch node that was current when the draw was deferred: the element's own nodes go
  // under it, so it keeps its ancestors' key contexts and listeners. None: a root of its own.
  std::optional<std::size_t> parent_node;
  std::optional<AnyElement> element;  // none in a draw copied by range reuse
  geometry::Point<Pixels> absolute_offset;
  MarkRange<PrepaintMark> prepaint_range;
  MarkRange<PaintMark> paint_range;
};

struct TooltipRequest {
  AnyView view;
  // Given the proposed bounds: whether to show the tooltip there.
  std::shared_ptr<std::function<bool(const geometry::Bounds<Pixels>&, Window&, App&)>> check_visible;
  geometry::Point<Pixels> mouse_position;
  std::uint64_t tooltip_id = 0;
};

struct ShownTooltip {
  std::uint64_t tooltip_id = 0;
  geometry::Bounds<Pixels> bounds;
};

// A view drawn in a frame and the view it was drawn inside: a notified view makes its ancestors
// render again too.
struct ViewRecord {
  EntityId view;
  std::optional<EntityId> parent;
};

// What a frame records for test tools while frame inspection is on (set_frame_inspection): where
// each element with an id was prepainted, and the text each text element painted, with the weight
// of the font each stretch asked for. Nothing is recorded otherwise.
struct InspectedElement {
  GlobalElementId id;
  geometry::Bounds<Pixels> bounds;  // window coordinates
};
struct InspectedTextRun {
  std::string text;
  float weight = 400.0f;
  friend bool operator==(const InspectedTextRun&, const InspectedTextRun&) = default;
};
struct InspectedText {
  geometry::Bounds<Pixels> bounds;
  std::vector<InspectedTextRun> runs;
};
// Process-wide: the test inspector of a Debug program turns it on before its first window.
void set_frame_inspection(bool on);
bool frame_inspection();

// Answers the fill a patchable quad's owner paints it with now, or nothing when the owner's change
// needs a whole frame.
using QuadFill = std::function<std::optional<Background>(App& app)>;

// A quad that its owner entity may repaint alone (Window::paint_patchable_quad): where the scene's
// log inserted it, the quad as inserted, and the opacity it was painted under.
struct PatchableQuad {
  EntityId owner;
  std::size_t operation = 0;
  Quad quad;
  float opacity = 1.0f;
  std::shared_ptr<const QuadFill> fill;
};

struct Frame {
  Scene scene;
  std::vector<ViewRecord> views;
  std::vector<Hitbox> hitboxes;
  std::vector<std::optional<MouseListener>> mouse_listeners;
  // Per listener, how far its work was moved since it was recorded (see reuse_paint): it is
  // given positions moved back by as much, in the place its captured bounds describe.
  std::vector<geometry::Point<Pixels>> mouse_listener_offsets;
  // Per listener, the index in InputEvent of the only event kind it takes, or kAnyMouseEvent: an
  // event passes over the listeners of other kinds without calling them.
  std::vector<std::uint8_t> mouse_listener_kinds;
  std::vector<DeferredDraw> deferred_draws;
  std::vector<std::unique_ptr<PlatformInputHandler>> input_handlers;
  std::vector<std::optional<TooltipRequest>> tooltip_requests;
  std::vector<CursorRequest> cursor_styles;
  std::vector<WindowControlHitbox> window_control_hitboxes;
  ElementStateMap element_states;
  std::vector<ElementStateKey> accessed_element_states;
  // The stretches of accessed_element_states copied by range reuse: only their states may still
  // be in the rendered frame when this one finishes.
  std::vector<std::pair<std::size_t, std::size_t>> reused_element_states;
  bool window_active = false;
  FrameInput input;  // dispatch tree, tab order, frame focus
  std::vector<InspectedElement> inspected_elements;
  std::vector<InspectedText> inspected_texts;
  std::vector<PatchableQuad> patchable_quads;

  // Walks the hitboxes from the last registered to the first (see HitboxBehavior).
  MouseHitTest hit_test(geometry::Point<Pixels> position) const;
  // Moves the states the next frame used (listed in its accessed keys) out of `rendered`, then
  // finishes the scene.
  void finish(Frame& rendered);
  // Empties everything, keeping capacity.
  void clear();
};

}  // namespace zazi
