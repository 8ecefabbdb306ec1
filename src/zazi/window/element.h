#pragma once
// The window's view of an element: three phases behind one interface, the element itself living in
// this thread's element arena for one frame. The element layer's phase wrapper implements
// ElementObject for every element type; the window only ever holds AnyElement (the root, deferred
// draws, overlays).
//
//   AnyElement e = AnyElement::make(MyElement{...});   // placed in the arena
//   e.layout_as_root(available, window, app);           // request layout + compute
//   e.prepaint_at({0, 0}, window, app);
//   e.paint(window, app);
#include <optional>
#include <utility>

#include "geometry/geometry.h"
#include "zazi/arena/arena.h"
#include "zazi/entity/type_id.h"
#include "zazi/input/focus.h"
#include "zazi/layout/layout_engine.h"

namespace zazi {

class App;
class Window;

class ElementObject {
 public:
  virtual ~ElementObject() = default;
  virtual LayoutId request_layout(Window& window, App& app) = 0;
  // Bounds come from the window: window.layout_bounds(id) of the id request_layout returned.
  virtual void prepaint(Window& window, App& app) = 0;
  virtual void paint(Window& window, App& app) = 0;
  // The element value behind the object and its type, for downcasting; none by default.
  virtual TypeId element_type() const noexcept { return type_id<ElementObject>(); }
  virtual void* element_address() noexcept { return nullptr; }
};

class AnyElement {
 public:
  AnyElement() = default;
  explicit AnyElement(ArenaBox<ElementObject> box) : box_(std::move(box)) {}

  // Places the element (an ElementObject) in this thread's element arena.
  template <class E>
  static AnyElement make(E element) {
    return emplace<E>(std::move(element));
  }
  // Builds the element (an ElementObject) from `args` right in the arena: a large element is not
  // moved on its way there.
  template <class E, class... Args>
  static AnyElement emplace(Args&&... args) {
    ArenaBox<E> typed = arena_alloc<E>([&]() -> E { return E(std::forward<Args>(args)...); });
    return AnyElement(std::move(typed).template map<ElementObject>(
        +[](E* e) -> ElementObject* { return e; }));
  }

  explicit operator bool() const noexcept { return box_.is_valid(); }
  ElementObject& object() const { return box_.get(); }

  LayoutId request_layout(Window& window, App& app);
  // Answers the focused element's handle when it lies in this subtree and nothing prepainted
  // earlier in the frame had been recorded as focused; callers without a use for it drop it.
  std::optional<FocusHandle> prepaint(Window& window, App& app);
  void paint(Window& window, App& app);

  // Requests the layout and computes it as a root in `available`; answers the laid-out size.
  Size<Pixels> layout_as_root(Size<AvailableSpace> available, Window& window, App& app);
  // Prepaints with `origin` as the absolute element offset (after layout_as_root).
  std::optional<FocusHandle> prepaint_at(geometry::Point<Pixels> origin, Window& window, App& app);

  // The element value when it is of type E (the value the phase wrapper drives, not the wrapper).
  template <class E>
  E* downcast() const {
    ElementObject& o = box_.get();
    if (o.element_type() != type_id<E>()) return nullptr;
    return static_cast<E*>(o.element_address());
  }

 private:
  ArenaBox<ElementObject> box_;
  LayoutId layout_id_;
  bool laid_out_ = false;
};

}  // namespace zazi
