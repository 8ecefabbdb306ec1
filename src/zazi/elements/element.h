#pragma once
// The phase wrapper on the real window: every element type E becomes an ElementObject through one
// template, so the window's AnyElement holds any of them and each new element type is one line
// (its struct with the operations Drawable expects).
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "xstd/shared_string.h"
#include "xstd/small_vector.h"
#include "zazi/elements/drawable.h"
#include "zazi/input/dispatch_tree.h"
#include "zazi/input/focus.h"
#include "zazi/window/element.h"
#include "zazi/window/window.h"

namespace zazi {

template <>
struct WindowAccess<Window> {
  using DispatchNodeId = zazi::DispatchNodeId;
  using FocusHandle = zazi::FocusHandle;
  static void push_element_id(Window& w, ElementId id) { w.push_element_id(std::move(id)); }
  static void pop_element_id(Window& w) { w.pop_element_id(); }
  static const GlobalElementId& element_id_stack(Window& w) { return w.element_id_stack(); }
  static Bounds<Pixels> layout_bounds(Window& w, LayoutId id) { return w.layout_bounds(id); }
  static void compute_layout(Window& w, App& app, LayoutId id, Size<geometry::AvailableSpace> space) {
    w.compute_layout(id, space, app);
  }
  static Size<Pixels> computed_size(Window& w, LayoutId id) {
    return w.layout_engine().layout_bounds(id, w.scale_factor()).size;
  }
  static DispatchNodeId push_dispatch_node(Window& w) { return w.next_frame_.input.dispatch_tree.push_node(); }
  static void pop_dispatch_node(Window& w) { w.next_frame_.input.dispatch_tree.pop_node(); }
  static void set_active_dispatch_node(Window& w, DispatchNodeId node) {
    w.next_frame_.input.dispatch_tree.set_active_node(node);
  }
  static void push_absolute_offset(Window& w, geometry::Point<Pixels> p) { w.element_offset_stack_.push_back(p); }
  static void pop_offset(Window& w) { w.element_offset_stack_.pop_back(); }
  static std::optional<FocusId> frame_focus_id(Window& w) { return w.next_frame_.input.focus; }
  static std::optional<FocusHandle> focus_handle_for_id(Window&, App& app, FocusId id) {
    return zazi::focus_handle_for_id(app, id);
  }
};

// Elements that can be laid out on their own against an available space.
class MeasurableObject {
 public:
  virtual ~MeasurableObject() = default;
  virtual Size<Pixels> measure(Size<geometry::AvailableSpace> space, Window& window, App& app) = 0;
};

template <class E>
class WindowElement final : public ElementObject, public MeasurableObject {
 public:
  explicit WindowElement(E&& element) : drawable_(std::move(element)) {}
  explicit WindowElement(const E& element) : drawable_(element) {}
  LayoutId request_layout(Window& window, App& app) override { return drawable_.request_layout(window, app); }
  void prepaint(Window& window, App& app) override { drawable_.prepaint(window, app); }
  void paint(Window& window, App& app) override { drawable_.paint(window, app); }
  Size<Pixels> measure(Size<geometry::AvailableSpace> space, Window& window, App& app) override {
    return drawable_.measure(space, window, app);
  }
  TypeId element_type() const noexcept override { return type_id<E>(); }
  void* element_address() noexcept override { return &drawable_.element(); }
  E& element() noexcept { return drawable_.element(); }

 private:
  Drawable<E, Window> drawable_;
};

// A string as an element: a Span over the text each frame (text_element.h). Anything but a shared
// string is copied into counted text once, since a character pointer may not outlive the frame;
// literals that should cost nothing go in as StaticText.
AnyElement text_element(xstd::SharedString text);

template <class V>
struct EntityElement;

struct Div;
// A Div with an id goes in as an IdentifiedDiv (div.h), one without as itself.
AnyElement div_into_element(Div&& div);

namespace detail {
template <class E>
struct entity_view {};
template <class V>
struct entity_view<Entity<V>> {
  using type = V;
};
template <class E>
concept EntityHandle = requires { typename entity_view<E>::type; };
}  // namespace detail

// Moves an element into the frame's arena behind its phase wrapper (an lvalue is copied there). A
// counted entity handle of a view becomes the view's element (EntityElement).
template <class Arg>
AnyElement into_element(Arg&& arg) {
  using E = std::decay_t<Arg>;
  if constexpr (detail::EntityHandle<E>) {
    return AnyElement::make(WindowElement<EntityElement<typename detail::entity_view<E>::type>>(
        EntityElement<typename detail::entity_view<E>::type>{E(std::forward<Arg>(arg))}));
  } else if constexpr (std::is_same_v<E, AnyElement>) {
    return E(std::forward<Arg>(arg));
  } else if constexpr (std::is_same_v<E, Div>) {
    if constexpr (std::is_rvalue_reference_v<Arg&&> && !std::is_const_v<std::remove_reference_t<Arg>>) {
      return div_into_element(std::move(arg));
    } else {
      return div_into_element(E(arg));
    }
  } else if constexpr (std::is_same_v<E, xstd::SharedString>) {
    return text_element(E(std::forward<Arg>(arg)));
  } else if constexpr (std::is_same_v<E, std::string>) {
    return text_element(xstd::SharedString(E(std::forward<Arg>(arg))));
  } else if constexpr (std::is_convertible_v<E, std::string_view>) {
    return text_element(xstd::SharedString(std::string_view(arg)));
  } else {
    return AnyElement::emplace<WindowElement<E>>(std::forward<Arg>(arg));
  }
}

// Lays an element out on its own against `space` and answers its size. Elements built elsewhere
// than through into_element are laid out as a root each time.
Size<Pixels> measure_element(AnyElement& element, Size<geometry::AvailableSpace> space, Window& window, App& app);

using Children = xstd::SmallVector<AnyElement, 2>;

inline void paint_children(Children& children, Window& window, App& app) {
  for (AnyElement& child : children) child.paint(window, app);
}

// The view's prepaint record: the dispatch node it is drawn under and its place among the frame's
// views, so a notification of a view inside makes this one draw again too.
void enter_view_prepaint(Window& window, EntityId view);

// A view's entity as an element: each frame it renders the view afresh (inside an update of the
// entity) and drives what it rendered with the view on the window's rendered-view stack, under the
// id View(entity id).  V: an element render(Window&, Context<V>&).
template <class V>
struct EntityElement {
  using RequestLayoutState = AnyElement;
  using PrepaintState = std::monostate;

  Entity<V> entity;

  std::optional<ElementId> id() const { return ElementId(entity.entity_id()); }
  std::pair<LayoutId, AnyElement> request_layout(const std::optional<UniqueElementId>&, Window& window, App& app) {
    AnyElement rendered =
        app.update_entity(entity, [&](V& view, Context<V>& cx) { return into_element(view.render(window, cx)); });
    LayoutId id = window.with_rendered_view(entity.entity_id(), [&](Window& w) { return rendered.request_layout(w, app); });
    return {id, std::move(rendered)};
  }
  std::monostate prepaint(const std::optional<UniqueElementId>&, Bounds<Pixels>, AnyElement& rendered, Window& window,
                          App& app) {
    enter_view_prepaint(window, entity.entity_id());
    window.with_rendered_view(entity.entity_id(), [&](Window& w) { rendered.prepaint(w, app); });
    return {};
  }
  void paint(const std::optional<UniqueElementId>&, Bounds<Pixels>, AnyElement& rendered, std::monostate&,
             Window& window, App& app) {
    window.with_rendered_view(entity.entity_id(), [&](Window& w) { rendered.paint(w, app); });
  }
};

// The element that draws nothing: a default-style node without children.
struct Empty {
  using RequestLayoutState = std::monostate;
  using PrepaintState = std::monostate;
  std::optional<ElementId> id() const { return std::nullopt; }
  std::pair<LayoutId, std::monostate> request_layout(const std::optional<UniqueElementId>&, Window& window, App&) {
    return {window.request_layout(style_default(), {}), {}};
  }
  std::monostate prepaint(const std::optional<UniqueElementId>&, Bounds<Pixels>, std::monostate&, Window&, App&) {
    return {};
  }
  void paint(const std::optional<UniqueElementId>&, Bounds<Pixels>, std::monostate&, std::monostate&, Window&, App&) {}
};

}  // namespace zazi
