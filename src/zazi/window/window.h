#pragma once
// The framework's state for one open window: the platform window it drives, what it knows of it
// (size, scale, pointer, keyboard, appearance), the two frames it draws alternately, the stacks and
// counters elements use while a frame is built, and the observer sets of window-level changes.
//
// A Window lives in the window layer's slot map (window_layer.h) and is only ever reached through
// an update of that slot, which hands the Window and the App together. Callbacks and tasks hold the
// window's AnyWindowHandle, never the Window.
//
// The element-facing operations, grouped:
//   sizes and queries   viewport_size, scale_factor, rem_size, mouse_position, modifiers, ...
//   layout              request_layout, request_measured_layout, compute_layout, layout_bounds
//   scopes              with_element_id, with_element_offset, with_absolute_element_offset,
//                       with_content_mask, with_text_style, with_element_opacity, with_rendered_view,
//                       with_rem_size, with_image_cache
//   element state       with_element_state, with_optional_element_state
//   prepaint            insert_hitbox, defer_draw, request_autoscroll, prepaint_mark, reuse_prepaint
//   paint               paint_quad, paint_shadows, paint_glyph, paint_emoji, paint_underline,
//                       paint_strikethrough, paint_svg, paint_image, paint_path, paint_layer,
//                       paint_mark, reuse_paint
//   listeners           on_mouse_event, set_cursor_style, set_window_cursor_style,
//                       insert_window_control_hitbox, handle_input
//   frame cycle         refresh, notify_view_next_frame, on_next_frame, defer
//
// Misuse by element code stops the program with a fixed message: a state of another type under an
// id ("invalid element state type for id, requested \"<type>\""), a re-entrant request for the same
// state ("reentrant call to with_element_state for the same state type and element id"), deferring
// a draw while deferred draws are prepainted ("cannot call defer_draw during deferred drawing"), a
// layout request while the engine is lent out, no root view ("root view should not be empty").
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <tl/expected.hpp>

#include "xstd/cell.h"
#include "xstd/fatal.h"
#include "xstd/type_name.h"
#include "zazi/app/app.h"
#include "zazi/app/window_id.h"
#include "zazi/future/error.h"
#include "zazi/image/image.h"
#include "zazi/layout/layout_engine.h"
#include "zazi/platform/platform_window.h"
#include "zazi/scene/atlas.h"
#include "zazi/scene/scene.h"
#include "zazi/style/style.h"
#include "zazi/text/line_box_paint.h"
#include "zazi/text/line_box_state_cache.h"
#include "zazi/text/text_system.h"
#include "zazi/window/any_view.h"
#include "zazi/window/element.h"
#include "zazi/window/frame.h"

namespace zazi {

class SvgRenderer;

// None outside a draw; Prepaint, Paint and Focus while window_draw runs.
enum class FramePhase : std::uint8_t { None = 0, Prepaint = 1, Paint = 2, Focus = 3 };

// The quad a painter hands to paint_quad, logical pixels.
struct PaintQuad {
  geometry::Bounds<Pixels> bounds;
  geometry::Corners<Pixels> corner_radii;
  Background background;
  geometry::Edges<Pixels> border_widths;
  Hsla border_color;
  BorderStyle border_style = BorderStyle::Solid;
};
PaintQuad fill(const geometry::Bounds<Pixels>& bounds, Hsla color);
PaintQuad outline(const geometry::Bounds<Pixels>& bounds, Hsla border_color, Pixels width);

// An image cache's load operation; the element layer, which knows images, defines it.
struct ImageCacheOps;

// An image cache on the window's stack: a counted handle to the cache entity and its operation.
struct ImageCacheHandle {
  AnyEntity entity;
  const ImageCacheOps* ops = nullptr;
};

// The window's prompt overlay: the view it shows over everything while it is set.
struct WindowPrompt {
  AnyView view;
};

// Renders the prompt view for (level, message, detail, answers); `answer` is called once with the
// chosen index.
using PromptBuilder = std::function<AnyView(PromptLevel level, std::string message, std::optional<std::string> detail,
                                            std::vector<PromptButton> answers,
                                            std::function<void(std::size_t)> answer, Window& window, App& app)>;

class Window {
 public:
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  ~Window();

  // ---- identity and queries ------------------------------------------------------------------
  AnyWindowHandle handle() const noexcept { return handle_; }
  PlatformWindow& platform_window() noexcept { return *platform_window_; }
  WindowAppearance appearance() const noexcept { return appearance_; }
  float scale_factor() const noexcept { return scale_factor_; }
  geometry::Size<Pixels> viewport_size() const noexcept { return viewport_size_; }
  std::optional<DisplayId> display_id() const noexcept { return display_id_; }
  geometry::Point<Pixels> mouse_position() const noexcept { return mouse_position_; }
  Modifiers modifiers() const noexcept { return modifiers_; }
  bool capslock() const noexcept { return capslock_; }
  bool is_active() const noexcept { return *active_; }
  bool is_hovered() const noexcept { return *hovered_; }
  // Lengths relative to the viewport's width and height.
  geometry::Length vw(float fraction) const;
  geometry::Length vh(float fraction) const;
  WindowBounds bounds() const;
  bool is_fullscreen() const { return platform_window_->is_fullscreen(); }
  bool is_maximized() const { return platform_window_->is_maximized(); }
  void activate() { platform_window_->activate(); }
  void set_title(std::string_view title) { platform_window_->set_title(title); }
  // The width of a frame the window draws itself; overlays keep that far from the edges. Absent
  // until the window's border sets it.
  std::optional<Pixels> client_inset() const noexcept { return client_inset_; }
  void set_client_inset(Pixels inset) {
    client_inset_ = inset;
    if (platform_window_) platform_window_->set_client_inset(inset);
  }
  // The window closes after the current update.
  void remove() noexcept { removed_ = true; }
  bool removed() const noexcept { return removed_; }

  // ---- event propagation ---------------------------------------------------------------------
  void stop_propagation() noexcept { propagate_ = false; }
  void prevent_default() noexcept { default_prevented_ = true; }
  bool propagate() const noexcept { return propagate_; }
  bool default_prevented() const noexcept { return default_prevented_; }

  // ---- text ----------------------------------------------------------------------------------
  const std::shared_ptr<TextSystem>& text_system() const noexcept { return text_system_; }
  LineBoxStateCache& line_box_cache() noexcept { return *line_box_cache_; }
  // The default text style refined by every pushed refinement, bottom to top.
  TextStyle text_style() const;
  // The text style's line height in whole pixels at the current rem size.
  Pixels line_height() const;
  Pixels rem_size() const noexcept { return rem_size_stack_.empty() ? rem_size_ : rem_size_stack_.back(); }
  Pixels default_rem_size() const noexcept { return rem_size_; }

  // ---- layout --------------------------------------------------------------------------------
  LayoutId request_layout(const Style& style, std::span<const LayoutId> children);
  LayoutId request_measured_layout(const Style& style, std::unique_ptr<MeasureContext> measure);
  // Lends the engine out while it computes, so measure callbacks may use the window.
  void compute_layout(LayoutId id, Size<AvailableSpace> available, App& app);
  // The node's bounds moved by the current element offset.
  geometry::Bounds<Pixels> layout_bounds(LayoutId id);
  LayoutEngine& layout_engine();

  // ---- scopes: push or set, run f(window), pop or restore --------------------------------------
  template <class F>
  decltype(auto) with_element_id(ElementId id, F&& f) {
    push_element_id(std::move(id));
    struct Pop {
      Window& window;
      ~Pop() { window.pop_element_id(); }
    } pop{*this};
    return f(const_cast<const GlobalElementId&>(element_id_stack_), *this);
  }
  // The id stack and the hashes of its prefixes change together through these alone.
  void push_element_id(ElementId id) {
    element_id_hashes_.push_back(element_path_hash_step(element_path_hash_of_stack(), id));
    element_id_stack_.push_back(std::move(id));
  }
  void pop_element_id() noexcept {
    if (!element_id_stack_.empty()) element_id_stack_.pop_back();
    if (!element_id_hashes_.empty()) element_id_hashes_.pop_back();
  }
  void set_element_id_stack(const GlobalElementId& ids);
  template <class F>
  decltype(auto) with_optional_element_id(const std::optional<ElementId>& id, F&& f) {
    if (!id) return f(static_cast<const GlobalElementId*>(nullptr), *this);
    return with_element_id(*id, [&](const GlobalElementId& global, Window& w) -> decltype(auto) { return f(&global, w); });
  }
  // Relative to the current offset; (0, 0) pushes nothing.
  template <class F>
  decltype(auto) with_element_offset(geometry::Point<Pixels> offset, F&& f) {
    if (offset.x.value == 0.0f && offset.y.value == 0.0f) return f(*this);
    return with_absolute_element_offset(element_offset() + offset, std::forward<F>(f));
  }
  template <class F>
  decltype(auto) with_absolute_element_offset(geometry::Point<Pixels> offset, F&& f) {
    element_offset_stack_.push_back(offset);
    struct Pop {
      std::vector<geometry::Point<Pixels>>& stack;
      ~Pop() {
        if (!stack.empty()) stack.pop_back();
      }
    } pop{element_offset_stack_};
    return f(*this);
  }
  // Intersected with the current mask (no clamping: disjoint masks give a negative size).
  template <class F>
  decltype(auto) with_content_mask(const std::optional<ContentMask>& mask, F&& f) {
    if (!mask) return f(*this);
    content_mask_stack_.push_back(ContentMask{bounds_intersect(mask->bounds, content_mask().bounds)});
    struct Pop {
      std::vector<ContentMask>& stack;
      ~Pop() {
        if (!stack.empty()) stack.pop_back();
      }
    } pop{content_mask_stack_};
    return f(*this);
  }
  template <class F>
  decltype(auto) with_text_style(const std::optional<TextStyleRefinement>& style, F&& f) {
    if (!style) return f(*this);
    text_style_stack_.push_back(*style);
    struct Pop {
      std::vector<TextStyleRefinement>& stack;
      ~Pop() {
        if (!stack.empty()) stack.pop_back();
      }
    } pop{text_style_stack_};
    return f(*this);
  }
  // Nested opacities multiply; leaving restores the exact previous value.
  template <class F>
  decltype(auto) with_element_opacity(std::optional<float> opacity, F&& f) {
    if (!opacity) return f(*this);
    float previous = element_opacity_;
    element_opacity_ = *opacity * previous;
    struct Restore {
      float& slot;
      float value;
      ~Restore() { slot = value; }
    } restore{element_opacity_, previous};
    return f(*this);
  }
  template <class F>
  decltype(auto) with_rendered_view(EntityId view, F&& f) {
    rendered_view_stack_.push_back(view);
    struct Pop {
      std::vector<EntityId>& stack;
      ~Pop() {
        if (!stack.empty()) stack.pop_back();
      }
    } pop{rendered_view_stack_};
    return f(*this);
  }
  template <class F>
  decltype(auto) with_rem_size(std::optional<Pixels> rem_size, F&& f) {
    if (!rem_size) return f(*this);
    rem_size_stack_.push_back(*rem_size);
    struct Pop {
      xstd::SmallVector<Pixels, 8>& stack;
      ~Pop() {
        if (!stack.empty()) stack.pop_back();
      }
    } pop{rem_size_stack_};
    return f(*this);
  }

  // Pictures inside f that have no cache of their own load through `cache`; popping releases it.
  template <class F>
  decltype(auto) with_image_cache(std::optional<ImageCacheHandle> cache, F&& f) {
    if (!cache) return f(*this);
    image_cache_stack_.push_back(std::move(*cache));
    struct Pop {
      std::vector<ImageCacheHandle>& stack;
      ~Pop() {
        if (!stack.empty()) stack.pop_back();
      }
    } pop{image_cache_stack_};
    return f(*this);
  }

  const GlobalElementId& element_id_stack() const noexcept { return element_id_stack_; }
  // f(Window&) for an element laid out on its own only to be measured: what it claims meanwhile
  // belongs to the element drawn from the same build.
  template <class F>
  decltype(auto) while_measuring(F&& f) {
    ++measure_depth_;
    struct Pop {
      std::size_t& depth;
      ~Pop() { --depth; }
    } pop{measure_depth_};
    return f(*this);
  }
  bool measuring() const noexcept { return measure_depth_ > 0; }
  // The innermost pushed image cache, or null; valid until the next push or pop.
  const ImageCacheHandle* current_image_cache() const noexcept {
    return image_cache_stack_.empty() ? nullptr : &image_cache_stack_.back();
  }
  geometry::Point<Pixels> element_offset() const noexcept {
    return element_offset_stack_.empty() ? geometry::Point<Pixels>{} : element_offset_stack_.back();
  }
  // The top of the mask stack, or the whole viewport.
  ContentMask content_mask() const noexcept {
    if (!content_mask_stack_.empty()) return content_mask_stack_.back();
    return ContentMask{{{Pixels(0.0f), Pixels(0.0f)}, viewport_size_}};
  }
  float element_opacity() const noexcept { return element_opacity_; }
  // The view being drawn; fatal outside drawing.
  EntityId current_view() const;

  // ---- element state ---------------------------------------------------------------------------
  // f(std::optional<S> previous, Window&) -> std::pair<R, S>; the returned S is kept for the next
  // frame as long as every frame asks for it (or reuses the work that asked).
  template <class S, class F>
  auto with_element_state(const GlobalElementId& id, F&& f) {
    using Result = std::invoke_result_t<F&, std::optional<S>, Window&>;
    using R = typename Result::first_type;
    ElementStateHolder* slot = nullptr;
    // The window's own stack has its path hashed already.
    const bool own = &id == &element_id_stack_ && element_id_hashes_.size() == id.size();
    const ElementStateQuery query = own ? ElementStateQuery{id, element_path_hash_of_stack(), type_id<S>()}
                                        : ElementStateQuery{id, type_id<S>()};
    ElementStateHolder holder = take_element_state(query, xstd::type_name<S>(), slot);
    std::optional<S> previous;
    if (holder.value) previous.emplace(std::move(*static_cast<S*>(holder.value->get())));
    auto [result, next] = f(std::move(previous), *this);
    if (holder.value && std::is_move_assignable_v<S>) {
      if constexpr (std::is_move_assignable_v<S>) *static_cast<S*>(holder.value->get()) = std::move(next);
    } else {
      holder.value = make_box<S>(std::move(next));
    }
    put_element_state(*slot, std::move(holder));
    if constexpr (std::is_void_v<R>) {
      return;
    } else {
      return R(std::move(result));
    }
  }
  // Without an id, f sees no state and nothing is kept. With one, f must return a state.
  // f(ElementStateSlot<S>&&, Window&) -> std::pair<R, std::optional<S>>.
  template <class S>
  struct ElementStateSlot {
    bool has_id = false;
    std::optional<S> state;  // the kept state, when there is an id and one was kept
  };
  template <class S, class F>
  auto with_optional_element_state(const GlobalElementId* id, F&& f) {
    using Result = std::invoke_result_t<F&, ElementStateSlot<S>, Window&>;
    using R = typename Result::first_type;
    if (!id) {
      auto [result, dropped] = f(ElementStateSlot<S>{false, std::nullopt}, *this);
      return R(std::move(result));
    }
    return with_element_state<S>(*id, [&](std::optional<S> previous, Window& window) {
      auto [result, next] = f(ElementStateSlot<S>{true, std::move(previous)}, window);
      if (!next) xstd::fatal("element_state should be present when element_id is provided");
      return std::pair<R, S>(std::move(result), std::move(*next));
    });
  }

  // ---- prepaint --------------------------------------------------------------------------------
  // The hitbox id grows for the life of the window; clipping by the mask happens at hit testing.
  Hitbox insert_hitbox(const geometry::Bounds<Pixels>& bounds, HitboxBehavior behavior = HitboxBehavior::Normal);
  // Among the hovered ids of the last hit test.
  bool is_hitbox_hovered(HitboxId id) const;
  // Anywhere in the last hit test (it may scroll even when not hovered).
  bool should_hitbox_handle_scroll(HitboxId id) const;
  const MouseHitTest& mouse_hit_test() const noexcept { return mouse_hit_test_; }
  // Draws `element` after the main tree at `absolute_offset`, lower priorities first.
  void defer_draw(AnyElement element, geometry::Point<Pixels> absolute_offset, std::uint64_t priority);
  void request_autoscroll(const geometry::Bounds<Pixels>& bounds) { requested_autoscroll_ = bounds; }
  std::optional<geometry::Bounds<Pixels>> take_autoscroll_request() { return std::exchange(requested_autoscroll_, {}); }
  std::uint64_t next_tooltip_id() { return next_tooltip_id_++; }
  void request_tooltip(TooltipRequest request) { next_frame_.tooltip_requests.emplace_back(std::move(request)); }
  const std::optional<ShownTooltip>& shown_tooltip() const noexcept { return shown_tooltip_; }

  PrepaintMark prepaint_mark();
  PaintMark paint_mark();
  // Copy a range of the rendered frame's work into the next frame (cached views, reused deferred
  // draws). A range outside the rendered frame's lists stops the program.
  void reuse_prepaint(const MarkRange<PrepaintMark>& range);
  void reuse_paint(const MarkRange<PaintMark>& range);
  // The same for work recorded at another place, moved by `offset` from where the rendered frame
  // has it. Its hitboxes and primitives come from the copies taken when it was drawn (take_hitboxes,
  // take_painted), moved by `recorded_offset` from where they were taken and clipped to the current
  // content mask. The range must hold no deferred draws and no input handlers (their bounds cannot
  // be moved).
  void reuse_prepaint_moved(const MarkRange<PrepaintMark>& range, geometry::Point<Pixels> offset,
                            std::span<const Hitbox> hitboxes, geometry::Point<Pixels> recorded_offset);
  void reuse_paint_moved(const MarkRange<PaintMark>& range, geometry::Point<Pixels> offset,
                         const std::shared_ptr<const PaintedGroup>& painted, geometry::Point<Pixels> recorded_offset);
  // Work drawn under a wider mask than it shows: what it registered and painted since `mark` is
  // taken out, for later frames to move, and inserted again at once cut to the current mask. What
  // it painted becomes a group of the scene: moved, it is neither inserted nor sorted again.
  bool can_take_painted() const noexcept { return next_frame_.scene.can_take(); }
  std::vector<Hitbox> take_hitboxes(std::size_t mark);
  std::shared_ptr<const PaintedGroup> take_painted(std::size_t mark);
  void insert_recorded(std::span<const Hitbox> hitboxes, geometry::Point<Pixels> offset);
  void insert_recorded(const std::shared_ptr<const PaintedGroup>& painted, geometry::Point<Pixels> offset);
  // Replaces the content mask for f (not cut to the enclosing one).
  template <class F>
  decltype(auto) with_replaced_content_mask(const ContentMask& mask, F&& f) {
    content_mask_stack_.push_back(mask);
    struct Pop {
      std::vector<ContentMask>& stack;
      ~Pop() { stack.pop_back(); }
    } pop{content_mask_stack_};
    return f(*this);
  }
  // The number of frames drawn so far; the frame being drawn has this index.
  std::uint64_t frame_index() const noexcept { return frame_index_; }
  // Views and entities notified since the last frame (without the ancestors they make draw again).
  const EntityIdSet& notified_views() const noexcept { return notified_views_; }
  bool refreshing() const noexcept { return refreshing_; }
  // Counts the callbacks asked for the next frame (animations, late notifies) while drawing, and
  // the hover tests made while prepainting and painting with their answers: work that asked for
  // either depends on the frame or the pointer, and cannot be moved to another frame as it stands.
  std::size_t next_frame_request_count() const noexcept { return next_frame_requests_; }
  std::size_t hover_test_count() const noexcept { return hover_tests_.size(); }
  // Cached views keep their last frame's ranges in element state: work holding one cannot be moved.
  std::size_t cached_view_count() const noexcept { return cached_views_; }
  const std::pair<HitboxId, bool>& hover_test(std::size_t i) const { return hover_tests_[i]; }

  // ---- paint (logical pixels in; scaled, clipped by the content mask, opacity applied) --------
  void paint_quad(const PaintQuad& quad);
  // A quad that the entity `owner` may repaint alone: a frame whose only notified entities are
  // such owners sets each one's quads to what `fill` answers in the last frame's scene instead of
  // drawing the window again (a caret's blink). The owner promises that its notifications change
  // nothing else that it draws or lays out; `fill` answering nothing draws the whole frame.
  void paint_patchable_quad(EntityId owner, const PaintQuad& quad, QuadFill fill);
  // The frames drawn by patching the last one's quads instead of drawing it again.
  std::uint64_t patched_frame_count() const noexcept { return patched_frames_; }
  // Inserted from the last shadow to the first.
  void paint_shadows(const geometry::Bounds<Pixels>& bounds, const geometry::Corners<Pixels>& corner_radii,
                     std::span<const BoxShadow> shadows);
  tl::expected<void, Error> paint_glyph(geometry::Point<Pixels> origin, FontId font_id, GlyphId glyph_id,
                                        Pixels font_size, Hsla color);
  tl::expected<void, Error> paint_emoji(geometry::Point<Pixels> origin, FontId font_id, GlyphId glyph_id,
                                        Pixels font_size);
  void paint_underline(geometry::Point<Pixels> origin, Pixels width, const UnderlineStyle& style);
  void paint_strikethrough(geometry::Point<Pixels> origin, Pixels width, const StrikethroughStyle& style);
  // Rasterised at twice the device size and drawn centred at half the tile size.
  tl::expected<void, Error> paint_svg(const geometry::Bounds<Pixels>& bounds, xstd::SharedString path,
                                      const TransformationMatrix& transformation, Hsla color,
                                      const SvgRenderer& renderer);
  tl::expected<void, Error> paint_image(const geometry::Bounds<Pixels>& bounds,
                                        const geometry::Corners<Pixels>& corner_radii,
                                        const std::shared_ptr<RenderImage>& image, std::size_t frame_index,
                                        bool grayscale);
  // A path in logical pixels.
  void paint_path(Path path, Background color);
  // Primitives painted inside f share one draw order band above what came before.
  template <class F>
  decltype(auto) paint_layer(const geometry::Bounds<Pixels>& bounds, F&& f) {
    ScaledBounds scaled = bounds_intersect(scale_bounds(bounds), scale_bounds(content_mask().bounds));
    bool open = scaled.size.width.value > 0.0f && scaled.size.height.value > 0.0f;
    if (open) next_frame_.scene.push_layer(scaled);
    struct Pop {
      Scene* scene;
      ~Pop() {
        if (scene) scene->pop_layer();
      }
    } pop{open ? &next_frame_.scene : nullptr};
    return f(*this);
  }
  // The text layer's painter over this frame's scene, atlas and content mask.
  TextPainter text_painter();

  // ---- listeners (live for one frame) ---------------------------------------------------------
  // E's place among InputEvent's alternatives.
  template <class E>
  static constexpr std::uint8_t input_event_index() {
    return []<class... Ts>(std::type_identity<std::variant<Ts...>>) {
      std::size_t index = 0;
      (void)((std::is_same_v<E, Ts> ? false : (++index, true)) && ...);
      static_assert(sizeof...(Ts) < kAnyMouseEvent);
      return static_cast<std::uint8_t>(index);
    }(std::type_identity<InputEvent>{});
  }
  // listener(const E&, DispatchPhase, Window&, App&), called for events of type E only.
  template <class E, class F>
  void on_mouse_event(F listener) {
    add_mouse_listener(
        MouseListener([listener = std::move(listener)](const InputEvent& event, DispatchPhase phase, Window& window,
                                                         App& app) mutable {
          if (const E* typed = std::get_if<E>(&event)) listener(*typed, phase, window, app);
        }),
        input_event_index<E>());
  }
  void on_any_mouse_event(MouseListener listener) { add_mouse_listener(std::move(listener), kAnyMouseEvent); }
  void add_mouse_listener(MouseListener listener, std::uint8_t kind) {
    next_frame_.mouse_listeners.emplace_back(std::move(listener));
    next_frame_.mouse_listener_offsets.emplace_back();
    next_frame_.mouse_listener_kinds.push_back(kind);
  }
  void set_cursor_style(CursorStyle style, const Hitbox& hitbox);
  void set_window_cursor_style(CursorStyle style);
  void insert_window_control_hitbox(TitleBarArea area, const Hitbox& hitbox);
  // The handler the platform sends typed text to, for the frame being built (the last one wins),
  // registered only while `focus` is the window's focus; otherwise it is dropped.
  void handle_input(const FocusHandle& focus, std::unique_ptr<PlatformInputHandler> handler);

  // ---- frame cycle -----------------------------------------------------------------------------
  // Outside a draw: every cached view renders again and the next frame request draws.
  void refresh();
  // While painting: what was moved from the last frame turned out, against this frame's hit test,
  // to show other than drawing it afresh would. The frame is drawn once more before it is presented
  // (once: a second such frame is drawn at the next request instead).
  void draw_again() noexcept { draw_again_ = true; }
  // The view being drawn is notified at the next frame request (animations).
  void notify_view_next_frame();
  void on_next_frame(UniqueFunction<void(Window&, App&)> callback);
  // f(Window&, App&) after the current App update, as a window update of its own.
  void defer(App& app, UniqueFunction<void(Window&, App&)> f);
  FramePhase phase() const;
  bool dirty() const;
  bool needs_present() const noexcept { return *needs_present_; }

  // ---- observers ------------------------------------------------------------------------------
  Subscription observe_activation(UniqueFunction<bool(Window&, App&)> callback);
  Subscription observe_appearance(UniqueFunction<bool(Window&, App&)> callback);
  Subscription observe_bounds(UniqueFunction<bool(Window&, App&)> callback);

  // ---- prompts ----------------------------------------------------------------------------------
  // The platform's own prompt when it has one, else the framework's in-window prompt.
  PromptAnswer prompt(PromptLevel level, std::string message, std::optional<std::string> detail,
                      std::vector<PromptButton> answers, App& app);
  bool has_prompt() const noexcept { return prompt_.has_value(); }

  // ---- frames (the draw, dispatch and reuse code read these) ----------------------------------
  Frame& rendered_frame() noexcept { return rendered_frame_; }
  Frame& next_frame() noexcept { return next_frame_; }
  const std::optional<AnyView>& root() const noexcept { return root_; }

  // ---- the record --------------------------------------------------------------------------
  // Framework code of this layer (the draw, dispatch, focus and key dispatch files) reads and
  // writes these directly; elements use the operations above.
  Window();  // an empty record; open_window fills it

  // Lends the state of `key` out of the next frame's map; `slot` is where it goes back (the map's
  // nodes stay put, and the lent mark keeps the key from being taken again meanwhile).
  ElementStateHolder take_element_state(const ElementStateQuery& key, std::string_view type_name, ElementStateHolder*& slot);
  void put_element_state(ElementStateHolder& slot, ElementStateHolder holder);
  // Inline, with the accessors above: every painted box asks for them.
  ScaledBounds scale_bounds(const geometry::Bounds<Pixels>& b) const { return scaled_bounds(b, scale_factor_); }
  ContentMask scaled_content_mask() const { return ContentMask{scale_bounds(content_mask().bounds)}; }
  ScaledPoint scale_point(geometry::Point<Pixels> p) const;

  // identity and platform
  AnyWindowHandle handle_;
  std::unique_ptr<PlatformWindow> platform_window_;
  std::optional<DisplayId> display_id_;
  std::shared_ptr<PlatformAtlas> sprite_atlas_;
  std::shared_ptr<TextSystem> text_system_;
  std::unique_ptr<LineBoxStateCache> line_box_cache_;
  GlyphCache glyph_cache_;
  bool removed_ = false;

  // what the window knows of its platform window
  geometry::Size<Pixels> viewport_size_;
  std::optional<Pixels> client_inset_;
  float scale_factor_ = 1.0f;
  geometry::Point<Pixels> mouse_position_;
  Modifiers modifiers_;
  bool capslock_ = false;
  WindowAppearance appearance_ = WindowAppearance::Light;
  std::shared_ptr<bool> active_;
  std::shared_ptr<bool> hovered_;
  std::shared_ptr<std::chrono::steady_clock::time_point> last_input_time_;

  // drawing state
  Pixels rem_size_{16.0f};
  xstd::SmallVector<Pixels, 8> rem_size_stack_;
  float element_opacity_ = 1.0f;
  Frame rendered_frame_;
  Frame next_frame_;
  std::optional<AnyView> root_;
  std::optional<WindowPrompt> prompt_;
  std::optional<LayoutEngine> layout_engine_;
  GlobalElementId element_id_stack_;
  // element_id_hashes_[i]: element_path_hash of the stack's first i + 1 ids.
  std::vector<std::size_t> element_id_hashes_;
  std::size_t element_path_hash_of_stack() const noexcept {
    return element_id_hashes_.empty() ? kEmptyElementPathHash : element_id_hashes_.back();
  }
  std::vector<geometry::Point<Pixels>> element_offset_stack_;
  std::vector<ContentMask> content_mask_stack_;
  std::vector<TextStyleRefinement> text_style_stack_;
  std::vector<EntityId> rendered_view_stack_;
  std::vector<ImageCacheHandle> image_cache_stack_;
  std::size_t measure_depth_ = 0;
  EntityIdSet dirty_views_;
  EntityIdSet notified_views_;
  std::uint64_t frame_index_ = 0;
  std::uint64_t patched_frames_ = 0;
  std::size_t next_frame_requests_ = 0;
  std::size_t cached_views_ = 0;
  // How moved reuse moves a range: by `offset` from the rendered frame, its recorded copies by
  // `recorded_offset` from where they were taken.
  struct MovedHitboxes {
    geometry::Point<Pixels> offset;
    std::span<const Hitbox> hitboxes;
    geometry::Point<Pixels> recorded_offset;
  };
  struct MovedPainted {
    geometry::Point<Pixels> offset;
    const std::shared_ptr<const PaintedGroup>* painted;
    geometry::Point<Pixels> recorded_offset;
  };
  // Without `moved`, the range as the rendered frame has it.
  void reuse_prepaint_at(const MarkRange<PrepaintMark>& range, const MovedHitboxes* moved);
  void reuse_paint_at(const MarkRange<PaintMark>& range, const MovedPainted* moved);
  mutable std::vector<std::pair<HitboxId, bool>> hover_tests_;
  HitboxId next_hitbox_id_ = 0;
  std::uint64_t next_tooltip_id_ = 0;
  std::optional<ShownTooltip> shown_tooltip_;
  std::optional<geometry::Bounds<Pixels>> requested_autoscroll_;
  bool refreshing_ = false;
  std::shared_ptr<WindowInvalidatorCell> invalidator_;
  std::shared_ptr<xstd::RefCell<std::vector<UniqueFunction<void(Window&, App&)>>>> next_frame_callbacks_;
  std::shared_ptr<bool> needs_present_;
  bool drawing_deferred_ = false;
  bool draw_again_ = false;
  bool drawing_again_ = false;
  FramePhase phase_ = FramePhase::None;

  // input
  MouseHitTest mouse_hit_test_;
  // The pointer left the window, or the window went inactive: nothing in it is hovered until a
  // mouse event comes again. While a button is held that waits for its release (a drag goes on).
  bool pointer_away_ = false;
  bool hover_end_pending_ = false;
  std::uint8_t buttons_held_ = 0;  // one bit per MouseButton
  bool propagate_ = true;
  bool default_prevented_ = false;
  WindowInput input_;  // focus, pending keystrokes, focus and keystroke observers

  // observers
  SubscriberSet<UnitKey, UniqueFunction<bool(Window&, App&)>> activation_observers_;
  SubscriberSet<UnitKey, UniqueFunction<bool(Window&, App&)>> appearance_observers_;
  SubscriberSet<UnitKey, UniqueFunction<bool(Window&, App&)>> bounds_observers_;
};

[[noreturn]] void fatal_element_state_type(std::string_view type_name);

}  // namespace zazi
