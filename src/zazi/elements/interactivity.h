#pragma once
// Interactivity: the interactive part that Div, Svg, Img and the uniform list carry — the element
// id, the base style and its hover and pressed refinements, the scroll offset, and the listener
// lists a view fills while it renders. What must outlive the frame (press, hover, stored scroll
// offset) lives in InteractiveElementState under the element's id.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "xstd/cell.h"
#include "xstd/function_ref.h"
#include "xstd/shared_string.h"
#include "xstd/type_name.h"
#include "zazi/elements/drag_drop.h"
#include "zazi/elements/element.h"
#include "zazi/elements/scroll_handle.h"
#include "zazi/input/key_context.h"
#include "zazi/platform/input_event.h"
#include "zazi/style/boxed_optional.h"
#include "zazi/style/boxed_vector.h"
#include "zazi/style/style.h"
#include "zazi/window/key_dispatch.h"
#include "zazi/window/tooltip_window.h"

namespace zazi {

struct ClickedState {
  bool group = false;
  bool element = false;
};

// A press and release over the element, or (keyboard set) enter or space on the focused element.
struct ClickEvent {
  MouseDownEvent down;
  MouseUpEvent up;
  std::optional<KeyboardClickEvent> keyboard;
};

// A refinement that applies while the named group's hitbox is hovered or pressed.
struct GroupStyle {
  xstd::SharedString group;
  StyleRefinement style;
};

// The element's tooltip: the view to show once the pointer rested on the element.
struct TooltipBuilder {
  std::shared_ptr<std::function<AnyView(Window&, App&)>> build;
  bool hoverable = false;
};

template <class T>
using SharedCell = std::shared_ptr<xstd::RefCell<T>>;
template <class T>
SharedCell<T> new_cell(T value = T{}) {
  return std::make_shared<xstd::RefCell<T>>(std::move(value));
}

struct InteractiveElementState {
  SharedCell<ClickedState> clicked_state;
  SharedCell<bool> hover_state;
  SharedCell<std::optional<MouseDownEvent>> pending_mouse_down;
  OffsetCell scroll_offset;
  WindowTooltip active_tooltip;
  // The element's own handle, when it is focusable without a tracked one.
  std::optional<FocusHandle> focus_handle;
};

// The style an element computed at request_layout, kept in the frame's element arena so that
// prepaint and paint need not compute it again. Copies and moves start empty: a cached style
// belongs to the one element that laid out with it.
class FrameStyleCache {
 public:
  FrameStyleCache() noexcept = default;
  FrameStyleCache(const FrameStyleCache&) noexcept {}
  FrameStyleCache(FrameStyleCache&&) noexcept {}
  FrameStyleCache& operator=(const FrameStyleCache&) noexcept {
    style_ = {};
    return *this;
  }
  FrameStyleCache& operator=(FrameStyleCache&&) noexcept {
    style_ = {};
    return *this;
  }

  const Style* get() const noexcept { return style_.is_valid() ? &*style_ : nullptr; }
  // Whether the kept style's text refinement sets nothing: later phases learn it without reading
  // the text part of a style laid out long before.
  bool text_empty() const noexcept { return text_empty_; }
  void set(const Style& style);
  // Keeps compute()'s style, built in place: a style is large, and every element keeps one a frame.
  // compute() must not allocate in the element arena. The caller says whether the style's text
  // refinement sets nothing, which it knows without reading the text part.
  template <class F>
  const Style& emplace(F&& compute, bool text_empty) {
    style_ = element_arena().borrow_mut()->alloc<Style>(std::forward<F>(compute));
    text_empty_ = text_empty;
    return *style_;
  }
  void clear() noexcept { style_ = {}; }

 private:
  ArenaBox<Style> style_;
  bool text_empty_ = false;
};

template <class E>
using MouseListenerOf = std::shared_ptr<std::function<void(const E&, DispatchPhase, const Hitbox&, Window&, App&)>>;
using ClickListener = std::shared_ptr<std::function<void(const ClickEvent&, Window&, App&)>>;

// What few elements set: keys, focus, groups, drag and drop, the rarer mouse listeners. It sits
// behind one pointer, so a plain box neither moves nor destroys any of it.
struct InteractivityExtras {
  BoxedOptional<KeyContext> key_context;
  BoxedOptional<FocusHandle> focus_handle;
  BoxedOptional<xstd::SharedString> group;
  BoxedOptional<StyleRefinement> in_focus_style;
  BoxedOptional<GroupStyle> group_hover_style;
  BoxedOptional<GroupStyle> group_active_style;
  BoxedVector<KeyListener> key_down_listeners;
  BoxedVector<KeyListener> key_up_listeners;
  BoxedVector<ModifiersChangedListener> modifiers_changed_listeners;
  BoxedVector<std::pair<TypeId, ActionListener>> action_listeners;
  std::optional<std::uint64_t> tooltip_id;  // per frame
  std::optional<std::int64_t> tab_index;
  std::optional<TitleBarArea> window_control;
  BoxedVector<MouseListenerOf<MouseUpEvent>> mouse_up_listeners;
  BoxedVector<MouseListenerOf<MouseMoveEvent>> mouse_move_listeners;
  BoxedVector<MouseListenerOf<ScrollWheelEvent>> scroll_wheel_listeners;
  std::shared_ptr<std::function<void(bool, Window&, App&)>> hover_listener;
  DragInteractivity drag;
};

extern const InteractivityExtras kNoInteractivityExtras;

struct Interactivity {
  std::optional<ElementId> element_id;
  BoxedOptional<ScrollHandle> scroll_handle;
  OffsetCell scroll_offset;
  StyleRefinement base_style;
  BoxedOptional<StyleRefinement> hover_style;
  BoxedOptional<StyleRefinement> active_style;
  BoxedOptional<StyleRefinement> focus_style;
  BoxedOptional<TooltipBuilder> tooltip;
  bool focusable = false;
  bool tab_group = false;
  bool tab_stop = false;
  BoxedVector<MouseListenerOf<MouseDownEvent>> mouse_down_listeners;
  BoxedVector<ClickListener> click_listeners;
  Size<Pixels> content_size{};
  HitboxBehavior hitbox_behavior = HitboxBehavior::Normal;
  FrameStyleCache frame_style;
  // Unset until one of its fields is written (extras_mut); extras() reads an empty one meanwhile.
  BoxedOptional<InteractivityExtras> extras_box;

  const InteractivityExtras& extras() const noexcept { return extras_box ? *extras_box : kNoInteractivityExtras; }
  InteractivityExtras& extras_mut() { return extras_box ? *extras_box : extras_box.emplace(); }

  // Registration, each filtering as its name says before the listener runs.
  void on_mouse_down(MouseButton button, std::function<void(const MouseDownEvent&, Window&, App&)> listener);
  void on_any_mouse_down(std::function<void(const MouseDownEvent&, Window&, App&)> listener);
  void on_mouse_up(MouseButton button, std::function<void(const MouseUpEvent&, Window&, App&)> listener);
  void on_mouse_up_out(MouseButton button, std::function<void(const MouseUpEvent&, Window&, App&)> listener);
  void on_mouse_move(std::function<void(const MouseMoveEvent&, Window&, App&)> listener);
  void on_scroll_wheel(std::function<void(const ScrollWheelEvent&, Window&, App&)> listener);
  void on_click(std::function<void(const ClickEvent&, Window&, App&)> listener);
  void on_hover(std::function<void(bool, Window&, App&)> listener);

  // The rule that decides whether prepaint inserts a hitbox.
  bool needs_hitbox(const Style& style) const;
  // Whether the style may differ between the phases of one frame: a hover, press, focus or group
  // refinement. Without one the frame's style is the default refined by the base style (and, at
  // paint under a drag, the drag's cursor).
  bool has_state_styles() const;
};

// The style of this frame: default, base, hover (through the hitbox, text merged) or, under a
// drag, the drag-over refinements and the drag's cursor, the stored hover flag, then the pressed
// refinement. Creates the state's hover and pressed cells.
Style compute_style(const Interactivity& interactivity, const Hitbox* hitbox, InteractiveElementState* state,
                    Window& window, App& app);

// The common steps of an interactive element's three phases. `layout(style, window)` returns the
// node; `prepaint(style, scroll offset, hitbox, window)` and `paint(style, window)` do the element's
// own work. The element state is opened under the window's current id path when the element has an id.
LayoutId interactivity_request_layout(Interactivity& interactivity, Window& window, App& app,
                                      xstd::FunctionRef<LayoutId(const Style&, Window&)> layout);
std::optional<Hitbox> interactivity_prepaint(
    Interactivity& interactivity, Bounds<Pixels> bounds, Size<Pixels> content_size, Window& window, App& app,
    xstd::FunctionRef<void(const Style&, Point<Pixels>, const std::optional<Hitbox>&, Window&)> prepaint);
void interactivity_paint(Interactivity& interactivity, Bounds<Pixels> bounds, const std::optional<Hitbox>& hitbox,
                         Window& window, App& app, xstd::FunctionRef<void(const Style&, Window&)> paint);

// Background, shadows, content, border: the box painting of every interactive element.
// The offset change of a wheel `delta` (pixels) over an element scrolling along `overflow`: a
// wheel along an axis the element does not scroll moves the one it does (unless restricted to
// its axis), and without concurrent scrolling a diagonal wheel moves only its dominant axis
// (vertical on a tie).
Point<Pixels> wheel_scroll_delta(Point<Pixels> delta, Point<Overflow> overflow, bool restrict_to_axis,
                                 bool allow_concurrent);

void style_paint(const Style& style, Bounds<Pixels> bounds, Window& window, xstd::FunctionRef<void(Window&)> content);

}  // namespace zazi

XSTD_TYPE_NAME(zazi::InteractiveElementState, "zazi::components::interactive::xelement_state::ElementState");
