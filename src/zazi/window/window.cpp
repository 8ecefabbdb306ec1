/*
 * Builds a window's next frame while the last rendered one stays readable, so that unchanged parts
 * can be carried over instead of drawn again. Elements request layout, add hitboxes and deferred
 * draws in prepaint, then insert scene primitives in paint, where logical pixels become device
 * pixels under the current mask and opacity. Marks taken before and after a piece of work delimit
 * what it appended to the frame's lists, and the reuse methods bring those ranges across, in place
 * or moved. Element state moves between the frames when it is taken, and requests for another
 * frame go through a shared invalidator.
 */
#include "zazi/window/window.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "xlog/log.h"

namespace zazi {

namespace {

constexpr const char* kElementStateTarget = "zazi::window::window::element_state";

// Multiplies the alpha instead of replacing it: alpha 0.5 under opacity 0.5 gives 0.25. The clamp
// keeps an opacity outside 0 to 1 from raising the alpha or turning it negative.
Hsla with_opacity(Hsla color, float opacity) {
  color.a *= std::clamp(opacity, 0.0f, 1.0f);
  return color;
}

// Guards the iterator arithmetic of the reuse methods, which would run past the list if given
// marks that do not fit this frame. An empty range passes even at the end: start 3 and end 3 on a
// list of three.
template <class List>
void check_range(std::size_t start, std::size_t end, const List& list) {
  if (start > end || end > list.size()) xstd::fatal("range end index out of range for slice");
}

}  // namespace

PaintQuad fill(const geometry::Bounds<Pixels>& bounds, Hsla color) {
  PaintQuad quad;
  quad.bounds = bounds;
  quad.background = background_solid(color);
  return quad;
}

PaintQuad outline(const geometry::Bounds<Pixels>& bounds, Hsla border_color, Pixels width) {
  PaintQuad quad;
  quad.bounds = bounds;
  // Alpha 0 leaves the inside see-through, so just the border shows.
  quad.background = background_solid(Hsla{border_color.h, border_color.s, border_color.l, 0.0f});
  quad.border_color = border_color;
  quad.border_widths = geometry::Edges<Pixels>::all(width);
  return quad;
}

void fatal_element_state_type(std::string_view type_name) {
  xstd::fatal("invalid element state type for id, requested \"" + std::string(type_name) + "\"");
}

Window::Window()
    : active_(std::make_shared<bool>(false)),
      hovered_(std::make_shared<bool>(false)),
      last_input_time_(std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now())),
      layout_engine_(std::in_place),
      invalidator_(std::make_shared<WindowInvalidatorCell>()),
      next_frame_callbacks_(std::make_shared<xstd::RefCell<std::vector<UniqueFunction<void(Window&, App&)>>>>()),
      needs_present_(std::make_shared<bool>(false)) {
  // A new window has drawn nothing yet, so it starts out dirty without waiting for a refresh().
  invalidator_->borrow_mut()->dirty = true;
}

Window::~Window() {
  // The App may keep the invalidator past the platform window.
  invalidator_->borrow_mut()->wake = nullptr;
  // Elements of the frames may hold arena boxes and views; drop them before the platform window.
  next_frame_.clear();
  rendered_frame_.clear();
  root_.reset();
  prompt_.reset();
}

// ---- queries -----------------------------------------------------------------------------------

geometry::Length Window::vw(float fraction) const {
  // Takes a fraction, not a percentage: 0.5 in a viewport 800 wide gives 400 logical pixels.
  return geometry::Length(Pixels(viewport_size_.width.value * fraction));
}
geometry::Length Window::vh(float fraction) const {
  return geometry::Length(Pixels(viewport_size_.height.value * fraction));
}

WindowBounds Window::bounds() const {
  geometry::Bounds<Pixels> b = platform_window_->bounds();
  // Fullscreen is asked first, so a platform that reports both states yields fullscreen bounds.
  if (platform_window_->is_fullscreen()) return WindowBounds::fullscreen(b);
  if (platform_window_->is_maximized()) return WindowBounds::maximized(b);
  return WindowBounds::windowed(b);
}

TextStyle Window::text_style() const {
  TextStyle style = text_style_default();
  // Goes from the outermost refinement to the innermost, each applied to the result so far. The
  // style is rebuilt on every call, line_height() included, so a caller in a loop does better to
  // keep the result.
  for (const TextStyleRefinement& refinement : text_style_stack_) refine_text_style(style, refinement);
  return style;
}

Pixels Window::line_height() const { return line_height_in_pixels(text_style(), rem_size()); }

// ---- layout ------------------------------------------------------------------------------------

LayoutEngine& Window::layout_engine() {
  // The engine is absent while compute_layout() runs. Code called back from there that requests
  // layout or reads bounds ends here.
  if (!layout_engine_) xstd::fatal("called `Option::unwrap()` on a `None` value: the layout engine is lent out");
  return *layout_engine_;
}

LayoutId Window::request_layout(const Style& style, std::span<const LayoutId> children) {
  return layout_engine().request_layout(style, rem_size().value, scale_factor_, children);
}

LayoutId Window::request_measured_layout(const Style& style, std::unique_ptr<MeasureContext> measure) {
  return layout_engine().request_measured_layout(style, rem_size().value, scale_factor_, std::move(measure));
}

void Window::compute_layout(LayoutId id, Size<AvailableSpace> available, App& app) {
  if (!layout_engine_) xstd::fatal("called `Option::unwrap()` on a `None` value: the layout engine is lent out");
  // The engine is moved out for the computation because it receives this window and can call back
  // into it. The emptied optional turns a nested use into a fatal error instead of a change to an
  // engine halfway through its work; it is refilled once the computation returns.
  LayoutEngine engine = std::move(*layout_engine_);
  layout_engine_.reset();
  engine.compute_layout(id, available, scale_factor_, this, &app);
  layout_engine_.emplace(std::move(engine));
}

geometry::Bounds<Pixels> Window::layout_bounds(LayoutId id) {
  geometry::Bounds<Pixels> b = layout_engine().layout_bounds(id, scale_factor_);
  // The engine knows nothing of the current element offset, so it is added here: an origin of (10,
  // 20) under an offset of (0, -5) comes back as (10, 15). The result thus depends on the scope
  // the call is made in.
  b.origin = b.origin + element_offset();
  return b;
}

// ---- scopes ------------------------------------------------------------------------------------

EntityId Window::current_view() const {
  // The innermost view is on top of the stack. Calling this while no view is being drawn is fatal,
  // which also binds notify_view_next_frame().
  if (rendered_view_stack_.empty()) xstd::fatal("called `Option::unwrap()` on a `None` value: no view is being drawn");
  return rendered_view_stack_.back();
}

// ---- element state -----------------------------------------------------------------------------

void Window::set_element_id_stack(const GlobalElementId& ids) {
  // Ids and hashes are cleared together and refilled through push_element_id(), so the hashes
  // cannot be left over from the previous path. The argument must not be this window's own stack,
  // which is emptied before the ids are read.
  element_id_stack_.clear();
  element_id_hashes_.clear();
  for (const ElementId& id : ids) push_element_id(id);
}

// Lends the state out by value and points slot at the place it came from; the caller ends the loan
// with put_element_state() on that slot. A key found in neither frame gets an entry in the next
// frame and an empty holder, from which the caller can tell that the state has yet to be made.
// Nested calls for other keys may add entries before the slot is written, so this relies on the
// map keeping its entries at fixed addresses.
ElementStateHolder Window::take_element_state(const ElementStateQuery& key, std::string_view type_name,
                                              ElementStateHolder*& slot) {
  // The place stays marked while the state is lent, so a nested request for it is caught. A state
  // already taken this frame (an earlier phase) is lent in place; one from the rendered frame moves
  // over in its own node: fewer lookups, and no new node for a key that had one.
  ElementStateHolder holder;
  ElementStateHolder lent{nullptr, type_name, true};
  // The key listed is the map's own (its path shared): a later frame's lookup of it through reused
  // work then matches the node by the path's address instead of comparing the ids one by one.
  const ElementStateKey* kept = nullptr;
  // The next frame is searched before the rendered one, so a later phase gets what an earlier
  // phase stored in this frame.
  if (auto it = next_frame_.element_states.find(key); it != next_frame_.element_states.end()) {
    holder = std::exchange(it->second, std::move(lent));
    slot = &it->second;
    kept = &it->first;
  } else if (auto found = rendered_frame_.element_states.find(key); found != rendered_frame_.element_states.end()) {
    // Extracting the node takes the state out of the rendered frame altogether: from here on it
    // exists in the next frame alone.
    auto old = rendered_frame_.element_states.extract(found);
    holder = std::exchange(old.mapped(), std::move(lent));
    auto placed = next_frame_.element_states.insert(std::move(old)).position;
    slot = &placed->second;
    kept = &placed->first;
  } else {
    auto placed = next_frame_.element_states.emplace(ElementStateKey(key), std::move(lent)).first;
    slot = &placed->second;
    kept = &placed->first;
  }
  const TypeId type = key.type;
  // One entry is added per call, not per key. A key taken in prepaint and again in paint is listed
  // twice, so the marks of either phase enclose the keys that phase used.
  next_frame_.accessed_element_states.push_back(*kept);
  // For a nested call the exchange above pulled out the outer call's marker, recognisable by its
  // lent flag.
  if (holder.lent) xstd::fatal("reentrant call to with_element_state for the same state type and element id");
  // An empty holder has no value to compare and passes; this is the first use of a key.
  if (holder.value && holder.value->type() != type) fatal_element_state_type(type_name);
  holder.type_name = type_name;
  return holder;
}

void Window::put_element_state(ElementStateHolder& slot, ElementStateHolder holder) {
  // Clearing the flag ends the loan. Until the holder is back in the slot, another take of the
  // same key is fatal.
  holder.lent = false;
  slot = std::move(holder);
}

// ---- prepaint ----------------------------------------------------------------------------------

Hitbox Window::insert_hitbox(const geometry::Bounds<Pixels>& bounds, HitboxBehavior behavior) {
  // The id is a running count and not a position in the list, because reused hitboxes keep their
  // ids when they land at other positions in the next frame. The content mask is the one in force
  // now; later mask changes do not reach this hitbox.
  Hitbox hitbox{next_hitbox_id_++, bounds, content_mask(), behavior};
  next_frame_.hitboxes.push_back(hitbox);
  return hitbox;
}

bool Window::is_hitbox_hovered(HitboxId id) const {
  const bool hovered = mouse_hit_test_.is_hovered(id);
  // The method is const, yet a question asked during prepaint or paint leaves a record of the id
  // and the answer it got. Outside these two phases nothing is recorded. The answer comes from the
  // stored hit test, not from a fresh look at the mouse position.
  if (phase_ == FramePhase::Prepaint || phase_ == FramePhase::Paint) hover_tests_.emplace_back(id, hovered);
  return hovered;
}

bool Window::should_hitbox_handle_scroll(HitboxId id) const {
  const auto& ids = mouse_hit_test_.ids;
  // Being anywhere in the hit test is enough here, whereas hovering is decided by is_hovered().
  // The question is not recorded.
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

void Window::defer_draw(AnyElement element, geometry::Point<Pixels> absolute_offset, std::uint64_t priority) {
  // Deferred draws cannot add further ones while they are themselves being drawn.
  if (drawing_deferred_) xstd::fatal("cannot call defer_draw during deferred drawing");
  DeferredDraw draw;
  // The element is drawn after the stacks have moved on, so its id path, text styles, view and
  // dispatch parent are copied now. Its offset is given as an absolute one for the same reason.
  draw.element_id_stack = element_id_stack_;
  draw.text_style_stack = text_style_stack_;
  if (!rendered_view_stack_.empty()) draw.current_view = rendered_view_stack_.back();
  draw.priority = priority;
  draw.parent_node = next_frame_.input.dispatch_tree.active_node();
  draw.element = std::move(element);
  draw.absolute_offset = absolute_offset;
  next_frame_.deferred_draws.push_back(std::move(draw));
}

// Notes the length of each list that prepaint appends to. Two marks form a half-open range: with 4
// hitboxes before an element and 7 after it, entries 4, 5 and 6 belong to it. The indexes hold for
// the frame they were taken in, which is why reuse reads them against the rendered frame.
PrepaintMark Window::prepaint_mark() {
  PrepaintMark mark;
  mark.hitboxes = next_frame_.hitboxes.size();
  mark.tooltip_requests = next_frame_.tooltip_requests.size();
  mark.deferred_draws = next_frame_.deferred_draws.size();
  mark.dispatch_nodes = next_frame_.input.dispatch_tree.node_count();
  mark.accessed_element_states = next_frame_.accessed_element_states.size();
  // Without a cache the mark is 0, and the reuse methods skip the line layouts altogether.
  mark.line_layouts = line_box_cache_ ? line_box_cache_->used_len() : 0;
  mark.views = next_frame_.views.size();
  mark.inspected_elements = next_frame_.inspected_elements.size();
  return mark;
}

// The counterpart of prepaint_mark() for the lists that paint appends to. Accessed element states
// appear in both marks because the two phases share that list, each adding its own stretch.
PaintMark Window::paint_mark() {
  PaintMark mark;
  mark.scene_operations = next_frame_.scene.paint_operation_count();
  mark.mouse_listeners = next_frame_.mouse_listeners.size();
  mark.input_handlers = next_frame_.input_handlers.size();
  mark.cursor_styles = next_frame_.cursor_styles.size();
  mark.window_control_hitboxes = next_frame_.window_control_hitboxes.size();
  mark.accessed_element_states = next_frame_.accessed_element_states.size();
  // Counts the entries of the history, since reuse replays a range of that history instead of
  // copying the tab stops.
  mark.tab_stops = next_frame_.input.tab_stops.history().size();
  mark.line_layouts = line_box_cache_ ? line_box_cache_->used_len() : 0;
  mark.inspected_texts = next_frame_.inspected_texts.size();
  mark.patchable_quads = next_frame_.patchable_quads.size();
  return mark;
}

namespace {

// The inspection records of a reused range, when both frames kept them.
template <class T>
void reuse_inspected(std::vector<T>& to, const std::vector<T>& from, std::size_t a, std::size_t b) {
  // A range that does not fit is skipped here, where check_range() would end the program.
  if (a > b || b > from.size()) return;  // recorded while inspection was off
  to.insert(to.end(), from.begin() + static_cast<std::ptrdiff_t>(a), from.begin() + static_cast<std::ptrdiff_t>(b));
}

}  // namespace

namespace {

// Shifts the origin and leaves the size alone.
geometry::Bounds<Pixels> moved_bounds(geometry::Bounds<Pixels> b, geometry::Point<Pixels> offset) {
  b.origin = b.origin + offset;
  return b;
}
// Masks keep logical pixels in the scaled type.
ScaledBounds moved_mask(ScaledBounds b, geometry::Point<Pixels> offset) {
  // The offset is therefore added without the scale factor: at scale 2, an offset of 10 moves the
  // mask by 10 and not by 20.
  b.origin = {b.origin.x + ScaledPixels(offset.x.value), b.origin.y + ScaledPixels(offset.y.value)};
  return b;
}

}  // namespace

void Window::reuse_prepaint(const MarkRange<PrepaintMark>& range) { reuse_prepaint_at(range, nullptr); }
// Two offsets are in play. The first shifts what is copied from the rendered frame;
// recorded_offset shifts the hitboxes the caller passes in, measured from where they were
// recorded.
void Window::reuse_prepaint_moved(const MarkRange<PrepaintMark>& range, geometry::Point<Pixels> offset,
                                  std::span<const Hitbox> hitboxes, geometry::Point<Pixels> recorded_offset) {
  // A copied deferred draw keeps its old absolute offset, so it would stay behind while its
  // surroundings move.
  if (range.start.deferred_draws != range.end.deferred_draws) xstd::fatal("moved reuse of a range with deferred draws");
  if (hitboxes.size() != range.end.hitboxes - range.start.hitboxes) xstd::fatal("moved reuse with other hitboxes than its range's");
  const MovedHitboxes moved{offset, hitboxes, recorded_offset};
  reuse_prepaint_at(range, &moved);
}

// Cuts off the hitboxes added since the mark and leaves the list as it was then, ready for
// insert_recorded() to put them back elsewhere. The mark must not lie beyond the current size, and
// marks taken after it no longer fit the shortened list.
std::vector<Hitbox> Window::take_hitboxes(std::size_t mark) {
  std::vector<Hitbox>& all = next_frame_.hitboxes;
  std::vector<Hitbox> out(all.begin() + static_cast<std::ptrdiff_t>(mark), all.end());
  all.resize(mark);
  return out;
}

// Takes everything painted since the mark. With a mark of 10, the patchable entry of operation 9
// stays and that of operation 10 goes.
std::shared_ptr<const PaintedGroup> Window::take_painted(std::size_t mark) {
  // A group's quads leave the scene's own log: they can no longer be found there to patch.
  std::erase_if(next_frame_.patchable_quads, [mark](const PatchableQuad& p) { return p.operation >= mark; });
  return next_frame_.scene.take_group(mark);
}

// Puts recorded hitboxes into the frame at a new place under their old ids. The mask moves along
// and is then cut to the current one, since the new place may be clipped differently: a mask from
// y 0 to 100 moved down by 30 under a clip that ends at 110 becomes 30 to 110.
void Window::insert_recorded(std::span<const Hitbox> hitboxes, geometry::Point<Pixels> offset) {
  const ScaledBounds clip = content_mask().bounds;
  for (Hitbox h : hitboxes) {
    h.bounds = moved_bounds(h.bounds, offset);
    h.content_mask.bounds = bounds_intersect(moved_mask(h.content_mask.bounds, offset), clip);
    next_frame_.hitboxes.push_back(h);
  }
}

void Window::insert_recorded(const std::shared_ptr<const PaintedGroup>& painted, geometry::Point<Pixels> offset) {
  // The scene works in device pixels, so offset and clip are both scaled, unlike those of the
  // hitboxes above.
  next_frame_.scene.insert_group(painted, scale_point(offset), scaled_content_mask().bounds);
}

// Appends to the next frame what the range's work left in the rendered one, in place if moved is
// null. The ranges are checked before anything is copied. Some entries are moved out of the
// rendered frame, so a range can be reused in full just once.
void Window::reuse_prepaint_at(const MarkRange<PrepaintMark>& range, const MovedHitboxes* moved) {
  const geometry::Point<Pixels> offset = moved ? moved->offset : geometry::Point<Pixels>{};
  const PrepaintMark& a = range.start;
  const PrepaintMark& b = range.end;
  Frame& from = rendered_frame_;
  Frame& to = next_frame_;
  check_range(a.hitboxes, b.hitboxes, from.hitboxes);
  check_range(a.tooltip_requests, b.tooltip_requests, from.tooltip_requests);
  check_range(a.accessed_element_states, b.accessed_element_states, from.accessed_element_states);
  check_range(a.deferred_draws, b.deferred_draws, from.deferred_draws);
  if (a.dispatch_nodes > b.dispatch_nodes || b.dispatch_nodes > from.input.dispatch_tree.node_count())
    xstd::fatal("range end index out of range for slice");
  check_range(a.views, b.views, from.views);
  if (moved) {
    insert_recorded(moved->hitboxes, moved->recorded_offset);
  } else {
    to.hitboxes.insert(to.hitboxes.end(), from.hitboxes.begin() + a.hitboxes, from.hitboxes.begin() + b.hitboxes);
  }
  for (std::size_t i = a.tooltip_requests; i < b.tooltip_requests; ++i) {
    // The request is moved out and an empty one left in its place, so the rendered list keeps its
    // length and the indexes of other marks stay right.
    to.tooltip_requests.push_back(std::exchange(from.tooltip_requests[i], std::nullopt));
  }
  // Computed before the append, while the size still tells where the copied keys will start: with
  // 12 keys present and 5 to copy, the pair is 12 and 17. This method copies the keys alone; the
  // states stay in the rendered frame for now, and the pair notes which keys that concerns.
  to.reused_element_states.emplace_back(to.accessed_element_states.size(),
                                        to.accessed_element_states.size() + (b.accessed_element_states - a.accessed_element_states));
  to.accessed_element_states.insert(to.accessed_element_states.end(),
                                    from.accessed_element_states.begin() + a.accessed_element_states,
                                    from.accessed_element_states.begin() + b.accessed_element_states);
  if (line_box_cache_) line_box_cache_->reuse_range(a.line_layouts, b.line_layouts);
  to.views.insert(to.views.end(), from.views.begin() + a.views, from.views.begin() + b.views);
  // Remembered before the append so that the loop shifts the newly copied records and no earlier
  // ones.
  const std::size_t inspected = to.inspected_elements.size();
  reuse_inspected(to.inspected_elements, from.inspected_elements, a.inspected_elements, b.inspected_elements);
  for (std::size_t i = inspected; i < to.inspected_elements.size(); ++i)
    to.inspected_elements[i].bounds = moved_bounds(to.inspected_elements[i].bounds, offset);
  // The reused nodes keep their listeners, focus and view ids; a focused element among them is
  // this frame's focus although it was not prepainted.
  const std::optional<std::size_t> attach = to.input.dispatch_tree.active_node();
  // The copied nodes hang from the node active now. The old and new ranges returned are needed
  // below to translate the parents of deferred draws.
  ReusedSubtree reused = to.input.dispatch_tree.reuse_subtree({a.dispatch_nodes, b.dispatch_nodes},
                                                              from.input.dispatch_tree, input_.focus);
  if (reused.contains_focus) to.input.focus = input_.focus;
  for (std::size_t i = a.deferred_draws; i < b.deferred_draws; ++i) {
    const DeferredDraw& draw = from.deferred_draws[i];
    // The copy carries no element. What it has instead are the prepaint and paint ranges of the
    // earlier drawing, which still index the rendered frame.
    DeferredDraw copy;
    copy.element_id_stack = draw.element_id_stack;
    copy.text_style_stack = draw.text_style_stack;
    copy.current_view = draw.current_view;
    copy.priority = draw.priority;
    // The same node in the rebuilt tree; one outside the reused nodes was the node they hang from.
    const auto& old = reused.old_range;
    if (draw.parent_node && *draw.parent_node >= old.first && *draw.parent_node < old.second) {
      // Keeps the node's place within the range: if the old nodes start at 20 and the new ones at
      // 35, node 23 becomes 38.
      copy.parent_node = *draw.parent_node - old.first + reused.new_range.first;
    } else {
      copy.parent_node = attach;
    }
    copy.absolute_offset = draw.absolute_offset;
    copy.prepaint_range = draw.prepaint_range;
    copy.paint_range = draw.paint_range;
    to.deferred_draws.push_back(std::move(copy));
  }
}

void Window::reuse_paint(const MarkRange<PaintMark>& range) { reuse_paint_at(range, nullptr); }
void Window::reuse_paint_moved(const MarkRange<PaintMark>& range, geometry::Point<Pixels> offset,
                               const std::shared_ptr<const PaintedGroup>& painted, geometry::Point<Pixels> recorded_offset) {
  // Input handlers are carried over as they are, with no offset beside them as mouse listeners
  // have, so a moved range may not contain one.
  if (range.start.input_handlers != range.end.input_handlers) xstd::fatal("moved reuse of a range with input handlers");
  // Holds the address of the caller's pointer, which is enough because it is used during the next
  // call and not kept.
  const MovedPainted moved{offset, &painted, recorded_offset};
  reuse_paint_at(range, &moved);
}

// The paint side of reuse_prepaint_at(), with the same null-means-in-place rule. It too empties
// entries of the rendered frame as it goes.
void Window::reuse_paint_at(const MarkRange<PaintMark>& range, const MovedPainted* moved) {
  const geometry::Point<Pixels> offset = moved ? moved->offset : geometry::Point<Pixels>{};
  const PaintMark& a = range.start;
  const PaintMark& b = range.end;
  Frame& from = rendered_frame_;
  Frame& to = next_frame_;
  check_range(a.cursor_styles, b.cursor_styles, from.cursor_styles);
  check_range(a.window_control_hitboxes, b.window_control_hitboxes, from.window_control_hitboxes);
  check_range(a.input_handlers, b.input_handlers, from.input_handlers);
  check_range(a.mouse_listeners, b.mouse_listeners, from.mouse_listeners);
  check_range(a.accessed_element_states, b.accessed_element_states, from.accessed_element_states);
  to.input.tab_stops.replay(from.input.tab_stops, a.tab_stops, b.tab_stops);
  // Cursor requests name their hitbox by id, and ids survive reuse, so even a moved range needs no
  // adjustment here.
  to.cursor_styles.insert(to.cursor_styles.end(), from.cursor_styles.begin() + a.cursor_styles,
                          from.cursor_styles.begin() + b.cursor_styles);
  // These entries hold a whole hitbox of their own, so bounds and mask have to be shifted here in
  // addition to the frame's hitbox list.
  for (std::size_t i = a.window_control_hitboxes; i < b.window_control_hitboxes; ++i) {
    WindowControlHitbox h = from.window_control_hitboxes[i];
    h.hitbox.bounds = moved_bounds(h.hitbox.bounds, offset);
    h.hitbox.content_mask.bounds = moved_mask(h.hitbox.content_mask.bounds, offset);
    to.window_control_hitboxes.push_back(h);
  }
  for (std::size_t i = a.input_handlers; i < b.input_handlers; ++i) {
    // A handler that has already been taken is null and is left out, so the next frame may gain
    // fewer entries than the range is long.
    if (from.input_handlers[i]) to.input_handlers.push_back(std::move(from.input_handlers[i]));
  }
  for (std::size_t i = a.mouse_listeners; i < b.mouse_listeners; ++i) {
    // Empty listeners are copied as well, unlike empty input handlers: offsets and kinds are
    // parallel lists, and dropping an entry from one would shift the others against it.
    to.mouse_listeners.push_back(std::exchange(from.mouse_listeners[i], std::nullopt));
    // The offset adds up over frames. A listener moved by 10 in one frame and by 5 in the next
    // carries 15, the distance from where its callback was made.
    to.mouse_listener_offsets.push_back(from.mouse_listener_offsets[i] + offset);
    to.mouse_listener_kinds.push_back(from.mouse_listener_kinds[i]);
  }
  to.reused_element_states.emplace_back(to.accessed_element_states.size(),
                                        to.accessed_element_states.size() + (b.accessed_element_states - a.accessed_element_states));
  to.accessed_element_states.insert(to.accessed_element_states.end(),
                                    from.accessed_element_states.begin() + a.accessed_element_states,
                                    from.accessed_element_states.begin() + b.accessed_element_states);
  if (line_box_cache_) line_box_cache_->reuse_range(a.line_layouts, b.line_layouts);
  // A moved range comes in as a recorded group and brings no patchable entries along, as
  // take_painted() removed them when the group was formed.
  if (moved) {
    insert_recorded(*moved->painted, moved->recorded_offset);
  } else {
    check_range(a.patchable_quads, b.patchable_quads, from.patchable_quads);
    // A replay logs one entry for each it copies, so a patchable quad keeps its place in the range.
    const std::size_t start = to.scene.paint_operation_count();
    to.scene.replay(a.scene_operations, b.scene_operations, from.scene);
    for (std::size_t i = a.patchable_quads; i < b.patchable_quads; ++i) {
      PatchableQuad p = from.patchable_quads[i];
      // Translates the index from the rendered scene's log to this one: operation 103 of a range
      // starting at 100, replayed when the log held 40 entries, becomes 43.
      p.operation = p.operation - a.scene_operations + start;
      to.patchable_quads.push_back(std::move(p));
    }
  }
  const std::size_t inspected = to.inspected_texts.size();
  reuse_inspected(to.inspected_texts, from.inspected_texts, a.inspected_texts, b.inspected_texts);
  for (std::size_t i = inspected; i < to.inspected_texts.size(); ++i)
    to.inspected_texts[i].bounds = moved_bounds(to.inspected_texts[i].bounds, offset);
}

// ---- paint -------------------------------------------------------------------------------------

ScaledPoint Window::scale_point(geometry::Point<Pixels> p) const { return {p.x * scale_factor_, p.y * scale_factor_}; }

// Converts a logical quad to device pixels. Scale, mask and opacity are those in force at the
// call, so the quad must be painted inside the scopes meant to affect it.
void Window::paint_quad(const PaintQuad& paint) {
  Quad quad;
  quad.border_style = paint.border_style;
  quad.bounds = scale_bounds(paint.bounds);
  quad.content_mask = scaled_content_mask();
  // At full opacity the fill is as painted (nearly every quad).
  quad.fill =
      element_opacity_ == 1.0f ? paint.background : background_with_opacity(paint.background, element_opacity_);
  quad.border_color = with_opacity(paint.border_color, element_opacity_);
  quad.corner_radii = paint.corner_radii * scale_factor_;
  quad.border_widths = paint.border_widths * scale_factor_;
  next_frame_.scene.insert_primitive(quad);
}

void Window::paint_patchable_quad(EntityId owner, const PaintQuad& paint, QuadFill fill) {
  // The count before painting is the index the new operation will get. If the count has not grown
  // afterwards, the scene took nothing and there is nothing to patch.
  const std::size_t operation = next_frame_.scene.paint_operation_count();
  paint_quad(paint);
  if (next_frame_.scene.paint_operation_count() == operation) return;  // clipped away
  const Quad* inserted = next_frame_.scene.quad_at_operation(operation);
  if (!inserted) return;
  // Keeps a copy of the quad as inserted, along with the opacity of the moment and the fill, so a
  // later patch need not run the element's paint again to learn them.
  next_frame_.patchable_quads.push_back(PatchableQuad{owner, operation, *inserted, element_opacity_,
                                                      std::make_shared<const QuadFill>(std::move(fill))});
}

void Window::paint_shadows(const geometry::Bounds<Pixels>& bounds, const geometry::Corners<Pixels>& corner_radii,
                           std::span<const BoxShadow> shadows) {
  ContentMask mask = scaled_content_mask();
  // Walks backwards so that the first shadow in the list is inserted last and lies above the
  // others.
  for (auto it = shadows.rbegin(); it != shadows.rend(); ++it) {
    const BoxShadow& s = *it;
    geometry::Bounds<Pixels> shadow_bounds = bounds;
    shadow_bounds.origin = shadow_bounds.origin + s.offset;
    geometry::Corners<Pixels> radii = corner_radii;
    // Spread widens an outer shadow and narrows an inset one. With a spread of 8, a box 100 wide
    // gets an outer shadow 116 wide starting 8 further left, and a corner of 4 becomes 12; inset,
    // the shadow is 84 wide and the corner stops at 0.
    float spread = s.inset ? -s.spread_radius.value : s.spread_radius.value;
    if (spread != 0.0f) {  // NaN counts as set
      shadow_bounds.origin = {shadow_bounds.origin.x - Pixels(spread), shadow_bounds.origin.y - Pixels(spread)};
      shadow_bounds.size = {shadow_bounds.size.width + Pixels(2 * spread),
                            shadow_bounds.size.height + Pixels(2 * spread)};
      auto grow = [&](Pixels r) { return Pixels(r.value + spread < 0.0f ? 0.0f : r.value + spread); };
      radii = {grow(radii.top_left), grow(radii.top_right), grow(radii.bottom_right), grow(radii.bottom_left)};
    }
    Shadow shadow;
    shadow.inset = s.inset ? 1 : 0;
    shadow.blur_radius = s.blur_radius.value * scale_factor_;
    // The element's own box and corners go along unshifted and unspread, next to those of the
    // shadow.
    shadow.element_bounds = scale_bounds(bounds);
    shadow.element_corner_radii = corner_radii * scale_factor_;
    shadow.bounds = scale_bounds(shadow_bounds);
    shadow.corner_radii = radii * scale_factor_;
    shadow.content_mask = mask;
    shadow.color = with_opacity(s.color, element_opacity_);
    next_frame_.scene.insert_primitive(shadow);
  }
}

namespace {

struct GlyphPlacement {
  GlyphRasterParams params;
  float x = 0.0f;
  float y = 0.0f;
};

// Splits a glyph's device position into the whole pixel it is drawn at and the variant it is
// rasterised with. Text snaps to quarter pixels across and whole pixels down: x 10.3 becomes
// 10.25, giving pixel 10 with variant 1, while x 10.9 rounds up to pixel 11 with variant 0. Emoji
// are floored to whole pixels both ways and set no variant.
GlyphPlacement place_glyph(geometry::Point<Pixels> origin, float scale, FontId font_id, GlyphId glyph_id,
                           Pixels font_size, bool emoji) {
  GlyphPlacement out;
  float dx = origin.x.value * scale;
  float dy = origin.y.value * scale;
  out.params.font_id = font_id;
  out.params.glyph_id = glyph_id;
  out.params.font_size = font_size.value;
  out.params.scale_factor = scale;
  out.params.is_emoji = emoji;
  if (emoji) {
    out.x = std::floor(dx);
    out.y = std::floor(dy);
  } else {
    float x4 = std::round(4.0f * dx) / 4.0f;
    // A position left of zero has a negative fraction, which the clamp turns into variant 0;
    // converting a negative float to an unsigned byte would be undefined.
    float variant = std::clamp((x4 - std::trunc(x4)) * 4.0f, 0.0f, 255.0f);
    out.params.subpixel_variant = {static_cast<std::uint8_t>(variant), 0};
    out.x = std::trunc(x4);
    out.y = std::round(dy);
  }
  return out;
}

}  // namespace

// Placing the glyph comes first because its variant is part of both the raster parameters and the
// atlas key. The whole-pixel position is not in the key, so the same glyph at another place with
// the same variant finds the same tile.
tl::expected<void, Error> Window::paint_glyph(geometry::Point<Pixels> origin, FontId font_id, GlyphId glyph_id,
                                              Pixels font_size, Hsla color) {
  GlyphPlacement placed = place_glyph(origin, scale_factor_, font_id, glyph_id, font_size, false);
  auto platform = text_system_->platform();
  auto bounds = platform->glyph_raster_bounds(placed.params);
  if (!bounds) return tl::unexpected(bounds.error());
  // A glyph without ink, such as a space, has nothing to draw and counts as a success.
  if (bounds->size.width.value == 0 || bounds->size.height.value == 0) return {};
  auto tile = sprite_atlas_->get_or_insert_with(AtlasGlyphKey{placed.params}, [&]() -> AtlasFillResult {
    auto glyph = platform->rasterize_glyph(placed.params, *bounds);
    if (!glyph) return tl::unexpected(glyph.error());
    return AtlasFill::owning(glyph->size, std::move(glyph->bytes));
  });
  if (!tile) return tl::unexpected(tile.error());
  if (!*tile) xstd::fatal("Callback above only errors or returns Some");
  MonochromeSprite sprite;
  // The raster bounds' origin places the bitmap relative to the glyph's position; the size is
  // taken from the tile. Both are in device pixels already, so nothing is scaled here.
  sprite.bounds = {{Pixels(placed.x + static_cast<float>(bounds->origin.x.value)),
                    Pixels(placed.y + static_cast<float>(bounds->origin.y.value))},
                   {Pixels(static_cast<float>((*tile)->bounds.size.width.value)),
                    Pixels(static_cast<float>((*tile)->bounds.size.height.value))}};
  sprite.content_mask = scaled_content_mask();
  sprite.color = with_opacity(color, element_opacity_);
  sprite.tile = **tile;
  next_frame_.scene.insert_primitive(sprite);
  return {};
}

// Follows the same steps as paint_glyph() but asks for the emoji raster and takes no colour, since
// the tile brings its own.
tl::expected<void, Error> Window::paint_emoji(geometry::Point<Pixels> origin, FontId font_id, GlyphId glyph_id,
                                              Pixels font_size) {
  GlyphPlacement placed = place_glyph(origin, scale_factor_, font_id, glyph_id, font_size, true);
  auto platform = text_system_->platform();
  auto bounds = platform->glyph_raster_bounds(placed.params);
  if (!bounds) return tl::unexpected(bounds.error());
  if (bounds->size.width.value == 0 || bounds->size.height.value == 0) return {};
  auto tile = sprite_atlas_->get_or_insert_with(AtlasGlyphKey{placed.params}, [&]() -> AtlasFillResult {
    auto glyph = platform->rasterize_glyph(placed.params, *bounds);
    if (!glyph) return tl::unexpected(glyph.error());
    return AtlasFill::owning(glyph->size, std::move(glyph->bytes));
  });
  if (!tile) return tl::unexpected(tile.error());
  if (!*tile) xstd::fatal("Callback above only errors or returns Some");
  PolychromeSprite sprite;
  sprite.grayscale = 0;
  // With no tint whose alpha could carry it, the opacity travels as a separate field.
  sprite.opacity = element_opacity_;
  sprite.bounds = {{Pixels(placed.x + static_cast<float>(bounds->origin.x.value)),
                    Pixels(placed.y + static_cast<float>(bounds->origin.y.value))},
                   {Pixels(static_cast<float>((*tile)->bounds.size.width.value)),
                    Pixels(static_cast<float>((*tile)->bounds.size.height.value))}};
  sprite.content_mask = scaled_content_mask();
  sprite.tile = **tile;
  next_frame_.scene.insert_primitive(sprite);
  return {};
}

void Window::paint_underline(geometry::Point<Pixels> origin, Pixels width, const UnderlineStyle& style) {
  // A wavy line gets three times its thickness as height to leave room for the wave: thickness 2
  // makes the box 6 high, while the stroke itself stays 2.
  Pixels height = style.wavy ? style.thickness * 3.0f : style.thickness;
  Underline line;
  line.bounds = scale_bounds({origin, {width, height}});
  line.content_mask = scaled_content_mask();
  // A style without a colour yields alpha 0 and thus an invisible line; the text's colour is not
  // filled in here.
  line.color = with_opacity(style.color.value_or(Hsla{0, 0, 0, 0}), element_opacity_);
  line.thickness = style.thickness.value * scale_factor_;
  line.wavy = style.wavy ? 1 : 0;
  next_frame_.scene.insert_primitive(line);
}

// Uses the underline primitive with the wave off. The origin is the line's top left corner, so the
// caller decides how high it crosses the text.
void Window::paint_strikethrough(geometry::Point<Pixels> origin, Pixels width, const StrikethroughStyle& style) {
  Underline line;
  line.bounds = scale_bounds({origin, {width, style.thickness}});
  line.content_mask = scaled_content_mask();
  line.color = with_opacity(style.color.value_or(Hsla{0, 0, 0, 0}), element_opacity_);
  line.thickness = style.thickness.value * scale_factor_;
  line.wavy = 0;
  next_frame_.scene.insert_primitive(line);
}

tl::expected<void, Error> Window::paint_image(const geometry::Bounds<Pixels>& bounds,
                                              const geometry::Corners<Pixels>& corner_radii,
                                              const std::shared_ptr<RenderImage>& image, std::size_t frame_index,
                                              bool grayscale) {
  // Checked before the frame is indexed below. An image without frames fails for every index.
  if (frame_index >= image->frame_count()) xstd::fatal("It's the caller's job to pass a valid frame index");
  ScaledBounds device = scale_bounds(bounds);
  const ImageFrame& frame = image->frames[frame_index];
  // The frame index is part of the key, so the frames of an animated image get separate tiles.
  auto tile = sprite_atlas_->get_or_insert_with(AtlasImageKey{image->id, frame_index}, [&]() -> AtlasFillResult {
    // Frames hold blue, green, red, alpha; the atlas's colour tiles take red first, as the
    // text layer's colour glyphs do. Swapped once, when the frame first reaches the atlas.
    std::vector<std::uint8_t> rgba(frame.pixels);
    // Works on a copy because the image is shared and its pixels must stay as they are. The i + 3
    // bound keeps the swap within whole pixels of four bytes.
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) std::swap(rgba[i], rgba[i + 2]);
    return AtlasFill::owning({DevicePixels(static_cast<std::int32_t>(frame.width)),
                              DevicePixels(static_cast<std::int32_t>(frame.height))},
                             std::move(rgba));
  });
  if (!tile) return tl::unexpected(tile.error());
  if (!*tile) xstd::fatal("Callback above only returns Some");
  PolychromeSprite sprite;
  sprite.grayscale = grayscale ? 1 : 0;
  sprite.opacity = element_opacity_;
  // Snaps to whole device pixels, origin down and size up: an origin of 10.6 with a width of 20.2
  // becomes 10 and 21.
  sprite.bounds = {{Pixels(std::floor(device.origin.x.value)), Pixels(std::floor(device.origin.y.value))},
                   {Pixels(std::ceil(device.size.width.value)), Pixels(std::ceil(device.size.height.value))}};
  sprite.content_mask = scaled_content_mask();
  sprite.corner_radii = corner_radii * scale_factor_;
  sprite.tile = **tile;
  next_frame_.scene.insert_primitive(sprite);
  return {};
}

void Window::paint_path(Path path, Background color) {
  // The path is taken by value, so scaling changes this copy; a caller that passes a copy can
  // paint its logical path again.
  for (PathVertex& v : path.vertices) v.xy_position = {v.xy_position.x * scale_factor_, v.xy_position.y * scale_factor_};
  path.bounds = scale_bounds(path.bounds);
  path.content_mask = scaled_content_mask();
  path.color = background_with_opacity(color, element_opacity_);
  next_frame_.scene.insert_primitive(std::move(path));
}

TextPainter Window::text_painter() {
  // Needs the line cache to exist, unlike the marks, which accept its absence. The mask set below
  // is read once, so get a new painter after the content mask changes.
  TextPainter painter(next_frame_.scene, *sprite_atlas_, *text_system_, *line_box_cache_, scale_factor_,
                      &glyph_cache_);
  painter.content_mask = scaled_content_mask();
  return painter;
}

// ---- listeners ---------------------------------------------------------------------------------

void Window::set_cursor_style(CursorStyle style, const Hitbox& hitbox) {
  // Keeps just the id, so the request stays valid if the hitbox is reused or moved in a later
  // frame.
  next_frame_.cursor_styles.push_back(CursorRequest{hitbox.id, style});
}

void Window::set_window_cursor_style(CursorStyle style) {
  // No hitbox id means the style applies without regard to what the mouse is over.
  next_frame_.cursor_styles.push_back(CursorRequest{std::nullopt, style});
}

void Window::insert_window_control_hitbox(TitleBarArea area, const Hitbox& hitbox) {
  next_frame_.window_control_hitboxes.push_back(WindowControlHitbox{area, hitbox});
}

void Window::handle_input(const FocusHandle& focus, std::unique_ptr<PlatformInputHandler> handler) {
  // Handlers of elements without focus are dropped here and destroyed on return, so an element can
  // offer one in each paint without checking first.
  if (input_.focus != focus.id()) return;
  next_frame_.input_handlers.push_back(std::move(handler));
}

// ---- frame cycle -------------------------------------------------------------------------------

FramePhase Window::phase() const { return phase_; }

bool Window::dirty() const { return invalidator_->borrow()->dirty; }

void Window::refresh() {
  // Ignored while a frame is being drawn. Code that wants another frame from there uses
  // on_next_frame(), which has no such check.
  if (phase_ != FramePhase::None) return;
  refreshing_ = true;
  invalidator_->borrow_mut()->mark_dirty();
}

void Window::on_next_frame(UniqueFunction<void(Window&, App&)> callback) {
  ++next_frame_requests_;
  // Queued before the frame is asked for, so the callback is already waiting when the request goes
  // out. The window is not marked dirty. Each borrow ends with its own statement, so the two cells
  // are not held at once.
  next_frame_callbacks_->borrow_mut()->push_back(std::move(callback));
  invalidator_->borrow_mut()->ask_for_frame();
}

void Window::notify_view_next_frame() {
  // The view is read now because the callback runs later, when the stack of drawn views no longer
  // says who asked.
  EntityId view = current_view();
  on_next_frame([view](Window&, App& app) { app.notify(view); });
}

// ---- observers ---------------------------------------------------------------------------------

namespace {
Subscription observe(SubscriberSet<UnitKey, UniqueFunction<bool(Window&, App&)>>& set,
                     UniqueFunction<bool(Window&, App&)> callback) {
  auto [subscription, activate] = set.insert(UnitKey{}, std::move(callback));
  // An inserted observer takes effect through this second step; doing it at once means the caller
  // gets a subscription that is already live.
  activate();
  // A structured binding is not moved implicitly on return, so the move has to be written out.
  return std::move(subscription);
}
}  // namespace

Subscription Window::observe_activation(UniqueFunction<bool(Window&, App&)> callback) {
  return observe(activation_observers_, std::move(callback));
}
Subscription Window::observe_appearance(UniqueFunction<bool(Window&, App&)> callback) {
  return observe(appearance_observers_, std::move(callback));
}
Subscription Window::observe_bounds(UniqueFunction<bool(Window&, App&)> callback) {
  return observe(bounds_observers_, std::move(callback));
}

}  // namespace zazi
