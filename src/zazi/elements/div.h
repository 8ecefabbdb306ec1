#pragma once
// Div: the general container — a box with a style that reacts to hover and presses, listeners,
// optional scrolling, and any number of children. Each phase runs on a fresh stack segment when
// the thread's stack runs low, so deep trees never overflow it.
#include <bit>
#include <functional>
#include <optional>
#include <ranges>
#include <utility>

#include "zazi/elements/element.h"
#include "zazi/elements/focus.h"
#include "zazi/elements/interactivity.h"
#include "zazi/elements/tooltip.h"
#include "zazi/style/boxed_function.h"

namespace zazi {

namespace detail {
template <class T>
inline constexpr bool is_optional = false;
template <class T>
inline constexpr bool is_optional<std::optional<T>> = true;
}  // namespace detail

struct Div {
  using RequestLayoutState = xstd::SmallVector<LayoutId, 2>;
  using PrepaintState = std::optional<Hitbox>;

  Interactivity interactivity;
  Children children;
  BoxedFunction<void(const std::vector<Bounds<Pixels>>&, Window&, App&)> children_prepainted;
  // When it gives a cache, pictures inside that have none of their own load through it while the
  // Div lays out and paints.
  BoxedFunction<std::optional<ImageCacheHandle>(Window&, App&)> asset_cache_provider;

  // Provided, not defaulted: `Div{}` and div() then build each member as it says instead of first
  // zeroing the whole Div, over a kilobyte for every element of a frame.
  Div() {}
  explicit Div(Interactivity interactivity) : interactivity(std::move(interactivity)) {}
  Div(const Div&) = default;
  Div(Div&&) noexcept = default;
  Div& operator=(const Div&) = default;
  // The builders hand back the Div they were called on, so `row = std::move(row).child(x)` assigns a
  // Div to itself; a plain member-wise move would empty its children.
  Div& operator=(Div&& other) noexcept {
    if (this != &other) {
      interactivity = std::move(other.interactivity);
      children = std::move(other.children);
      children_prepainted = std::move(other.children_prepainted);
      asset_cache_provider = std::move(other.asset_cache_provider);
    }
    return *this;
  }

  std::optional<ElementId> id() const { return interactivity.element_id; }
  std::pair<LayoutId, RequestLayoutState> request_layout(const std::optional<UniqueElementId>& id, Window& window,
                                                         App& app);
  PrepaintState prepaint(const std::optional<UniqueElementId>& id, Bounds<Pixels> bounds, RequestLayoutState& children,
                         Window& window, App& app);
  void paint(const std::optional<UniqueElementId>& id, Bounds<Pixels> bounds, RequestLayoutState& children,
             PrepaintState& hitbox, Window& window, App& app);
  std::optional<ImageCacheHandle> provided_cache(Window& window, App& app);

  // Builders. Each hands back the Div it was called on rather than a moved copy: a chain of them and
  // a row grown one child at a time would otherwise move the whole Div at every step.
  template <class E>
    requires(!detail::is_optional<std::remove_cvref_t<E>>)
  Div&& child(E&& element) && {
    children.push_back(into_element(std::forward<E>(element)));
    return std::move(*this);
  }
  // Appends the element when there is one.
  template <class E>
  Div&& child(std::optional<E> element) && {
    if (element) children.push_back(into_element(std::move(*element)));
    return std::move(*this);
  }
  // Every item in iteration order, room for all of them reserved once when the range knows its size.
  template <std::ranges::input_range R>
  Div&& extend_children(R&& items) && {
    if constexpr (std::ranges::sized_range<R>) reserve_children(std::ranges::size(items));
    for (auto&& item : items) children.push_back(into_element(std::forward<decltype(item)>(item)));
    return std::move(*this);
  }
  // The same with each item mapped to its element as it is taken: map(item) -> element.
  template <std::ranges::input_range R, class Map>
  Div&& extend_children(R&& items, Map map) && {
    if constexpr (std::ranges::sized_range<R>) reserve_children(std::ranges::size(items));
    for (auto&& item : items) children.push_back(into_element(map(std::forward<decltype(item)>(item))));
    return std::move(*this);
  }
  // Room for `more` children, grown to a power of two at once.
  void reserve_children(std::size_t more) {
    if (children.capacity() - children.size() < more) children.reserve(std::bit_ceil(children.size() + more));
  }
  Div&& with_asset_cache_provider(std::function<std::optional<ImageCacheHandle>(Window&, App&)> provider) && {
    asset_cache_provider = std::move(provider);
    return std::move(*this);
  }
  Div&& image_cache(ImageCacheHandle cache) && {
    asset_cache_provider = [cache = std::move(cache)](Window&, App&) { return std::optional<ImageCacheHandle>(cache); };
    return std::move(*this);
  }
  Div&& with_id(ElementId id) && {
    interactivity.element_id = std::move(id);
    return std::move(*this);
  }
  // f(StyleRefinement&) edits the base style.
  template <class F>
  Div&& style(F&& f) && {
    f(interactivity.base_style);
    return std::move(*this);
  }
  template <class F>
  Div&& hover(F&& f) && {
    if (!interactivity.hover_style) interactivity.hover_style.emplace();
    f(*interactivity.hover_style);
    return std::move(*this);
  }
  template <class F>
  Div&& active(F&& f) && {
    if (!interactivity.active_style) interactivity.active_style.emplace();
    f(*interactivity.active_style);
    return std::move(*this);
  }
  Div&& on_click(std::function<void(const ClickEvent&, Window&, App&)> listener) && {
    interactivity.on_click(std::move(listener));
    return std::move(*this);
  }
  // Dragging (drag_drop.h says what each function receives).
  template <class T, class F>
  Div&& on_drag(T value, F build) && {
    interactivity.extras_mut().drag.on_drag<T>(std::move(value), std::move(build));
    return std::move(*this);
  }
  template <class T, class F>
  Div&& on_drag_move(F listener) && {
    interactivity.extras_mut().drag.on_drag_move<T>(std::move(listener));
    return std::move(*this);
  }
  template <class T, class F>
  Div&& on_drop(F listener) && {
    interactivity.extras_mut().drag.on_drop<T>(std::move(listener));
    return std::move(*this);
  }
  template <class T, class F>
  Div&& drag_over(F style) && {
    interactivity.extras_mut().drag.drag_over<T>(std::move(style));
    return std::move(*this);
  }
  template <class T, class F>
  Div&& group_drag_over(xstd::SharedString group, F style) && {
    interactivity.extras_mut().drag.group_drag_over<T>(std::move(group), std::move(style));
    return std::move(*this);
  }
  Div&& can_drop(std::function<bool(const DragValue&, Window&, App&)> predicate) && {
    interactivity.extras_mut().drag.set_can_drop(std::move(predicate));
    return std::move(*this);
  }
  Div&& track_scroll(const ScrollHandle& handle) && {
    interactivity.scroll_handle = handle;
    return std::move(*this);
  }
  Div&& overflow_y_scroll() && {
    interactivity.base_style.overflow.y = Overflow::Scroll;
    return std::move(*this);
  }
  Div&& on_mouse_down(MouseButton button, std::function<void(const MouseDownEvent&, Window&, App&)> listener) && {
    interactivity.on_mouse_down(button, std::move(listener));
    return std::move(*this);
  }
  Div&& on_mouse_move(std::function<void(const MouseMoveEvent&, Window&, App&)> listener) && {
    interactivity.on_mouse_move(std::move(listener));
    return std::move(*this);
  }
  Div&& block_mouse() && {
    interactivity.hitbox_behavior = HitboxBehavior::BlockMouse;
    return std::move(*this);
  }
  Div&& window_control(TitleBarArea area) && {
    interactivity.extras_mut().window_control = area;
    return std::move(*this);
  }

  // Focus and keys (focus.h).
  Div&& key_context(std::string_view text) && {
    set_key_context(interactivity, text);
    return std::move(*this);
  }
  template <class A>
  Div&& on_action(std::function<void(const A&, Window&, App&)> listener) && {
    zazi::on_action<A>(interactivity, std::move(listener));
    return std::move(*this);
  }
  Div&& on_key_down(std::function<void(const KeyDownEvent&, Window&, App&)> listener) && {
    zazi::on_key_down(interactivity, std::move(listener));
    return std::move(*this);
  }
  Div&& track_focus(const FocusHandle& handle) && {
    zazi::track_focus(interactivity, handle);
    return std::move(*this);
  }
  // A handle of its own, kept in the element state (the Div needs an id).
  Div&& focusable() && {
    interactivity.focusable = true;
    return std::move(*this);
  }
  Div&& tab_index(std::int64_t index) && {
    interactivity.extras_mut().tab_index = index;
    return std::move(*this);
  }
  Div&& tab_stop(bool stop) && {
    interactivity.tab_stop = stop;
    return std::move(*this);
  }
  // The children's tab stops form a group at this element's tab index.
  Div&& tab_group() && {
    interactivity.tab_group = true;
    return std::move(*this);
  }
  template <class F>
  Div&& focus(F&& f) && {
    if (!interactivity.focus_style) interactivity.focus_style.emplace();
    f(*interactivity.focus_style);
    return std::move(*this);
  }
  template <class F>
  Div&& in_focus(F&& f) && {
    InteractivityExtras& extras = interactivity.extras_mut();
    if (!extras.in_focus_style) extras.in_focus_style.emplace();
    f(*extras.in_focus_style);
    return std::move(*this);
  }

  // Groups (group.h).
  Div&& group(xstd::SharedString name) && {
    interactivity.extras_mut().group = std::move(name);
    return std::move(*this);
  }
  template <class F>
  Div&& group_hover(xstd::SharedString group, F&& f) && {
    GroupStyle style{std::move(group), {}};
    f(style.style);
    interactivity.extras_mut().group_hover_style = std::move(style);
    return std::move(*this);
  }
  template <class F>
  Div&& group_active(xstd::SharedString group, F&& f) && {
    GroupStyle style{std::move(group), {}};
    f(style.style);
    interactivity.extras_mut().group_active_style = std::move(style);
    return std::move(*this);
  }

  // Tooltips (tooltip.h); the Div needs an id.
  Div&& tooltip(std::function<AnyView(Window&, App&)> build) && {
    set_tooltip(interactivity, std::move(build), false);
    return std::move(*this);
  }
  Div&& hoverable_tooltip(std::function<AnyView(Window&, App&)> build) && {
    set_tooltip(interactivity, std::move(build), true);
    return std::move(*this);
  }
};

// The element a Div becomes, once given an id, when it goes into the frame: it lays out, prepaints
// and paints as the Div it holds, but is an element type of its own (a downcast to Div finds none).
struct IdentifiedDiv {
  using RequestLayoutState = Div::RequestLayoutState;
  using PrepaintState = Div::PrepaintState;

  Div div;

  std::optional<ElementId> id() const { return div.id(); }
  std::pair<LayoutId, RequestLayoutState> request_layout(const std::optional<UniqueElementId>& id, Window& window,
                                                         App& app) {
    return div.request_layout(id, window, app);
  }
  PrepaintState prepaint(const std::optional<UniqueElementId>& id, Bounds<Pixels> bounds, RequestLayoutState& children,
                         Window& window, App& app) {
    return div.prepaint(id, bounds, children, window, app);
  }
  void paint(const std::optional<UniqueElementId>& id, Bounds<Pixels> bounds, RequestLayoutState& children,
             PrepaintState& hitbox, Window& window, App& app) {
    div.paint(id, bounds, children, hitbox, window, app);
  }
};

inline Div div() { return Div{}; }
inline Div div_with_interactivity(Interactivity interactivity) { return Div(std::move(interactivity)); }

}  // namespace zazi
