#pragma once
// The element phase machine. Every element of a frame goes through request_layout, (optionally)
// measure, prepaint and paint, in that order, inside a Drawable that lives in the frame's element
// arena. The Drawable keeps the window's element-id stack in step with the tree, hands elements with
// an id their UniqueElementId, turns layout nodes into window bounds before prepaint, and opens the
// element's dispatch node around prepaint and paint. AnyElement is the type-erased handle to one.
//
// An element type E provides:
//   using RequestLayoutState = …;  using PrepaintState = …;
//   std::optional<ElementId> id() const;
//   std::pair<LayoutId, RequestLayoutState> request_layout(const std::optional<UniqueElementId>&, W&, App&);
//   PrepaintState prepaint(const std::optional<UniqueElementId>&, Bounds<Pixels>, RequestLayoutState&, W&, App&);
//   void paint(const std::optional<UniqueElementId>&, Bounds<Pixels>, RequestLayoutState&, PrepaintState&, W&, App&);
//
// The window is a template parameter so that the machine is tested against a small fake; frames
// use `AnyElement` = `BasicAnyElement<Window>`. What the machine asks of a window is
// `WindowAccess<W>` (window_access.h for the real one).
#include <memory>
#include <optional>
#include <utility>
#include <variant>

#include "geometry/geometry.h"
#include "xstd/fatal.h"
#include "xstd/small_vector.h"
#include "zazi/arena/arena.h"
#include "zazi/elements/unique_element_id.h"
#include "zazi/entity/type_id.h"
#include "zazi/layout/layout_engine.h"

namespace zazi {

class App;

using geometry::Bounds;
using geometry::Pixels;
using geometry::Size;

// Specialised per window type: static functions push_element_id, pop_element_id,
// element_id_stack, layout_bounds (with the element offset), compute_layout, computed_size,
// push_dispatch_node, pop_dispatch_node, set_active_dispatch_node, push_absolute_offset,
// pop_offset, frame_focus_id, focus_handle_for_id; types DispatchNodeId, FocusHandle.
template <class W>
struct WindowAccess;

// Equal when both axes have the same kind and definite lengths compare equal as floats: NaN never
// equals anything (so it always recomputes) and −0 equals +0.
constexpr bool same_available_space(const Size<geometry::AvailableSpace>& a, const Size<geometry::AvailableSpace>& b) {
  auto axis = [](geometry::AvailableSpace x, geometry::AvailableSpace y) {
    if (x.kind != y.kind) return false;
    return x.kind != geometry::AvailableSpace::Kind::Definite || x.value.value == y.value.value;
  };
  return axis(a.width, b.width) && axis(a.height, b.height);
}

namespace detail {
[[noreturn]] void fatal_element_id_changed(const char* phase);
}  // namespace detail

template <class E, class W>
class Drawable {
 public:
  using Access = WindowAccess<W>;
  using RequestLayoutState = typename E::RequestLayoutState;
  using PrepaintState = typename E::PrepaintState;

  explicit Drawable(E&& element) : element_(std::move(element)) {}
  explicit Drawable(const E& element) : element_(element) {}

  E& element() noexcept { return element_; }

  // While the element runs a phase the machine stands at Start and the phase holds the state, so a
  // prepaint or paint called back into this element meanwhile is an order violation. The state
  // moves alternative by alternative, not through whole-variant moves: every element pays for them.
  LayoutId request_layout(W& window, App& app) {
    if (!std::holds_alternative<Start>(phase_)) xstd::fatal("must call request_layout only once");
    if (std::optional<ElementId> id = element_.id()) {
      Access::push_element_id(window, std::move(*id));
      const auto& stack = Access::element_id_stack(window);
      unique_ = arena_alloc<std::optional<UniqueElementId>>(
          [&] { return std::optional<UniqueElementId>(UniqueElementId{ElementIdStack(stack.begin(), stack.end())}); });
      identified_ = true;
    }
    auto [layout_id, state] = element_.request_layout(unique(), window, app);
    if (identified_) Access::pop_element_id(window);
    phase_.template emplace<LayoutRequested>(layout_id, std::move(state));
    return layout_id;
  }

  Size<Pixels> measure(Size<geometry::AvailableSpace> space, W& window, App& app) {
    if (std::holds_alternative<Start>(phase_)) request_layout(window, app);
    Phase phase = take_phase();
    LayoutId layout_id;
    if (auto* requested = std::get_if<LayoutRequested>(&phase)) {
      layout_id = requested->layout_id;
      Access::compute_layout(window, app, layout_id, space);
      phase_.template emplace<LayoutComputed>(layout_id, std::move(requested->state), space);
    } else if (auto* earlier = std::get_if<LayoutComputed>(&phase)) {
      layout_id = earlier->layout_id;
      if (!same_available_space(earlier->space, space)) Access::compute_layout(window, app, layout_id, space);
      earlier->space = space;
      phase_ = std::move(*earlier);
    } else {
      xstd::fatal("cannot measure after painting");
    }
    return Access::computed_size(window, layout_id);
  }

  void prepaint(W& window, App& app) {
    LayoutId layout_id;
    RequestLayoutState* held = nullptr;
    if (auto* requested = std::get_if<LayoutRequested>(&phase_)) {
      layout_id = requested->layout_id;
      held = &requested->state;
    } else if (auto* computed = std::get_if<LayoutComputed>(&phase_)) {
      layout_id = computed->layout_id;
      held = &computed->state;
    } else {
      xstd::fatal("must call request_layout before prepaint");
    }
    RequestLayoutState state = std::move(*held);
    phase_.template emplace<Start>();
    push_stored_id(window, unique(), "prepaint");
    const Bounds<Pixels> bounds = Access::layout_bounds(window, layout_id);
    auto node = Access::push_dispatch_node(window);
    PrepaintState prepainted = element_.prepaint(unique(), bounds, state, window, app);
    Access::pop_dispatch_node(window);
    if (identified_) Access::pop_element_id(window);
    phase_.template emplace<Prepainted>(node, bounds, std::move(state), std::move(prepainted));
  }

  void paint(W& window, App& app) {
    auto* held = std::get_if<Prepainted>(&phase_);
    if (!held) xstd::fatal("must call prepaint before paint");
    Prepainted prepainted = std::move(*held);
    phase_.template emplace<Start>();
    push_stored_id(window, unique(), "paint");
    Access::set_active_dispatch_node(window, prepainted.node);
    element_.paint(unique(), prepainted.bounds, prepainted.state, prepainted.prepaint, window, app);
    if (identified_) Access::pop_element_id(window);
    phase_.template emplace<Painted>();
    // The id path's ids go now; both states go with `prepainted`.
    if (std::exchange(identified_, false)) unique_->reset();
  }

  // For tests and debug checks: the phase index (0 Start … 4 Painted).
  std::size_t phase_index() const noexcept { return phase_.index(); }

 private:
  struct Start {};
  struct LayoutRequested {
    LayoutId layout_id;
    RequestLayoutState state;
  };
  struct LayoutComputed {
    LayoutId layout_id;
    RequestLayoutState state;
    Size<geometry::AvailableSpace> space;
  };
  struct Prepainted {
    typename Access::DispatchNodeId node;
    Bounds<Pixels> bounds;
    RequestLayoutState state;
    PrepaintState prepaint;
  };
  struct Painted {};
  using Phase = std::variant<Start, LayoutRequested, LayoutComputed, Prepainted, Painted>;

  Phase take_phase() { return std::exchange(phase_, Phase{Start{}}); }

  // The id path stored at request_layout is the element's key for the whole frame; an element that
  // reports another id (or none) in a later phase would unbalance the window's id stack.
  void push_stored_id(W& window, const std::optional<UniqueElementId>& unique, const char* phase) {
    std::optional<ElementId> now = element_.id();
    if (now.has_value() != unique.has_value() || (now && !(*now == unique->ids.back())))
      detail::fatal_element_id_changed(phase);
    if (unique) Access::push_element_id(window, unique->ids.back());
  }

  // The id path stored at request_layout, none for an element without an id.
  const std::optional<UniqueElementId>& unique() const { return identified_ ? *unique_ : kNoUniqueId; }
  static inline const std::optional<UniqueElementId> kNoUniqueId;

  E element_;
  Phase phase_{Start{}};
  // Beside the element in the frame's arena: the path holds room for many ids inline (1.8 KB), and
  // most elements have none; inline it would make every element of a frame several times larger
  // than itself, and from the heap every identified element of every frame took its slow path for
  // large blocks (which sweeps the small freed ones together first).
  ArenaBox<std::optional<UniqueElementId>> unique_;
  bool identified_ = false;
};

// The arena's view of a Drawable of an unknown element type.
struct ErasedDrawable {};

template <class W>
struct DrawableTable {
  TypeId element_type;
  void* (*element)(ErasedDrawable*);
  LayoutId (*request_layout)(ErasedDrawable*, W&, App&);
  void (*prepaint)(ErasedDrawable*, W&, App&);
  void (*paint)(ErasedDrawable*, W&, App&);
  Size<Pixels> (*measure)(ErasedDrawable*, Size<geometry::AvailableSpace>, W&, App&);
};

template <class E, class W>
inline constexpr DrawableTable<W> kDrawableTable{
    type_id<E>(),
    [](ErasedDrawable* d) -> void* { return &reinterpret_cast<Drawable<E, W>*>(d)->element(); },
    [](ErasedDrawable* d, W& w, App& a) { return reinterpret_cast<Drawable<E, W>*>(d)->request_layout(w, a); },
    [](ErasedDrawable* d, W& w, App& a) { reinterpret_cast<Drawable<E, W>*>(d)->prepaint(w, a); },
    [](ErasedDrawable* d, W& w, App& a) { reinterpret_cast<Drawable<E, W>*>(d)->paint(w, a); },
    [](ErasedDrawable* d, Size<geometry::AvailableSpace> s, W& w, App& a) {
      return reinterpret_cast<Drawable<E, W>*>(d)->measure(s, w, a);
    },
};

template <class W>
class BasicAnyElement {
 public:
  using Access = WindowAccess<W>;
  using FocusHandle = typename Access::FocusHandle;

  BasicAnyElement() = default;

  // into_any_element: moves the element into a Drawable in this thread's element arena.
  template <class E>
  static BasicAnyElement from(E element) {
    ArenaBox<Drawable<E, W>> box = arena_alloc<Drawable<E, W>>([&] { return Drawable<E, W>(std::move(element)); });
    BasicAnyElement out;
    out.box_ = std::move(box).template map<ErasedDrawable>(
        [](Drawable<E, W>* d) { return reinterpret_cast<ErasedDrawable*>(d); });
    out.table_ = &kDrawableTable<E, W>;
    return out;
  }

  explicit operator bool() const noexcept { return table_ != nullptr; }

  LayoutId request_layout(W& window, App& app) { return table_->request_layout(&box_.get(), window, app); }

  // Returns the focused element's handle when the focused element lies in this subtree and no
  // element prepainted earlier in the frame had been recorded as focused.
  std::optional<FocusHandle> prepaint(W& window, App& app) {
    const bool had_focus = Access::frame_focus_id(window).has_value();
    table_->prepaint(&box_.get(), window, app);
    if (had_focus) return std::nullopt;
    if (auto id = Access::frame_focus_id(window)) return Access::focus_handle_for_id(window, app, *id);
    return std::nullopt;
  }

  // Prepaint with `origin` as the absolute element offset.
  std::optional<FocusHandle> prepaint_at(geometry::Point<Pixels> origin, W& window, App& app) {
    Access::push_absolute_offset(window, origin);
    auto focus = prepaint(window, app);
    Access::pop_offset(window);
    return focus;
  }

  void paint(W& window, App& app) { table_->paint(&box_.get(), window, app); }

  Size<Pixels> measure(Size<geometry::AvailableSpace> space, W& window, App& app) {
    return table_->measure(&box_.get(), space, window, app);
  }

  // The element when it is of type E.
  template <class E>
  E* downcast() {
    if (table_->element_type != type_id<E>()) return nullptr;
    return static_cast<E*>(table_->element(&box_.get()));
  }

  // An AnyElement is itself an element.
  using RequestLayoutState = std::monostate;
  using PrepaintState = std::monostate;
  std::optional<ElementId> id() const { return std::nullopt; }
  std::pair<LayoutId, RequestLayoutState> request_layout(const std::optional<UniqueElementId>&, W& window, App& app) {
    return {request_layout(window, app), {}};
  }
  PrepaintState prepaint(const std::optional<UniqueElementId>&, Bounds<Pixels>, RequestLayoutState&, W& window,
                         App& app) {
    prepaint(window, app);
    return {};
  }
  void paint(const std::optional<UniqueElementId>&, Bounds<Pixels>, RequestLayoutState&, PrepaintState&, W& window,
             App& app) {
    paint(window, app);
  }

 private:
  ArenaBox<ErasedDrawable> box_;
  const DrawableTable<W>* table_ = nullptr;
};

template <class W>
using BasicChildren = xstd::SmallVector<BasicAnyElement<W>, 2>;

template <class W>
void paint_children(BasicChildren<W>& children, W& window, App& app) {
  for (auto& child : children) child.paint(window, app);
}

}  // namespace zazi
