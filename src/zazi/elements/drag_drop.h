#pragma once
// Dragging between elements: what an element declares while its view renders — the value it
// drags and the preview shown for it (on_drag), the drops it takes per value type (on_drop) and
// which it refuses (can_drop), how it looks while a drag of a type is over it (drag_over), and
// listeners that follow a drag of a type anywhere in the window (on_drag_move). The element's
// paint hands them to the frame; the drag itself is the App's (zazi/window/drag.h).
//
//   div().with_id("card").on_drag(Card{7}, [](const Card& c, Point<Pixels>, Window&, App& app) {
//     return app.new_entity<CardPreview>(...);
//   });
//   div().on_drop<Card>([](const Card& c, Window&, App&) { ... })
//        .drag_over<Card>([](StyleRefinement& s, const Card&, Window&, App&) { s.background = ...; });
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "xstd/fatal.h"
#include "xstd/shared_string.h"
#include "zazi/style/boxed_vector.h"
#include "zazi/style/style.h"
#include "zazi/window/drag.h"
#include "zazi/window/frame.h"

namespace zazi {

class App;
class Window;
struct InteractiveElementState;

// A mouse move during a drag of a listener's type: the event, the bounds of the listening
// element's hitbox and the dragged value.
struct DragMoveEvent {
  MouseMoveEvent event;
  geometry::Bounds<Pixels> bounds;
  DragValue value;

  template <class T>
  const T& drag() const {
    const T* typed = value.get<T>();
    if (!typed) xstd::fatal("DragMoveEvent is only valid when the stored active drag is of the same type.");
    return *typed;
  }
};

using DragViewBuilder = std::shared_ptr<std::function<AnyView(const DragValue&, geometry::Point<Pixels>, Window&, App&)>>;
using DragValueListener = std::shared_ptr<std::function<void(const DragValue&, Window&, App&)>>;
using DragOverStyleBuilder = std::shared_ptr<std::function<StyleRefinement(const DragValue&, Window&, App&)>>;
using DragMoveListener = std::shared_ptr<std::function<void(const DragMoveEvent&, Window&, App&)>>;
using CanDrop = std::shared_ptr<std::function<bool(const DragValue&, Window&, App&)>>;

struct DragListener {
  DragValue value;
  DragViewBuilder build;
};

template <class T>
struct Typed {
  TypeId type;
  T item;
};

// A refinement shown while a drag is over the hitbox of the nearest enclosing group of a name.
struct GroupDragOverStyle {
  xstd::SharedString group;
  StyleRefinement style;
};

struct DragInteractivity {
  // Boxed, as the lists are: most elements are no drag source.
  BoxedOptional<DragListener> drag_listener;
  BoxedVector<Typed<DragValueListener>> drop_listeners;
  BoxedVector<Typed<DragOverStyleBuilder>> drag_over_styles;
  BoxedVector<Typed<GroupDragOverStyle>> group_drag_over_styles;
  BoxedVector<Typed<DragMoveListener>> drag_move_listeners;
  CanDrop can_drop;

  // build(const T&, Point<Pixels> cursor offset, Window&, App&) -> Entity<V>, V a view. The last
  // call wins.
  template <class T, class F>
  void on_drag(T value, F build) {
    drag_listener = DragListener{
        DragValue::of(std::move(value)),
        std::make_shared<std::function<AnyView(const DragValue&, geometry::Point<Pixels>, Window&, App&)>>(
            [build = std::move(build)](const DragValue& v, geometry::Point<Pixels> offset, Window& w, App& app) mutable {
              const T* typed = v.get<T>();
              if (!typed) xstd::fatal("called `Option::unwrap()` on a `None` value: a drag value of another type");
              return AnyView::from(build(*typed, offset, w, app));
            })};
  }
  // listener(const T&, Window&, App&), for drops of a T on the element.
  template <class T, class F>
  void on_drop(F listener) {
    drop_listeners.push_back({type_id<T>(), std::make_shared<std::function<void(const DragValue&, Window&, App&)>>(
                                                [listener = std::move(listener)](const DragValue& v, Window& w, App& app) mutable {
                                                  listener(*v.get<T>(), w, app);
                                                })});
  }
  // style(StyleRefinement&, const T&, Window&, App&) fills the refinement shown while a drag of a
  // T is over the element.
  template <class T, class F>
  void drag_over(F style) {
    drag_over_styles.push_back(
        {type_id<T>(), std::make_shared<std::function<StyleRefinement(const DragValue&, Window&, App&)>>(
                           [style = std::move(style)](const DragValue& v, Window& w, App& app) mutable {
                             StyleRefinement refinement;
                             style(refinement, *v.get<T>(), w, app);
                             return refinement;
                           })});
  }
  // style(StyleRefinement&) fills the refinement shown while a drag of a T is over the group.
  template <class T, class F>
  void group_drag_over(xstd::SharedString group, F style) {
    GroupDragOverStyle entry{std::move(group), {}};
    style(entry.style);
    group_drag_over_styles.push_back({type_id<T>(), std::move(entry)});
  }
  // listener(const DragMoveEvent&, Window&, App&), for every mouse move while a drag of a T lasts,
  // wherever the pointer is.
  template <class T, class F>
  void on_drag_move(F listener) {
    drag_move_listeners.push_back(
        {type_id<T>(), std::make_shared<std::function<void(const DragMoveEvent&, Window&, App&)>>(std::move(listener))});
  }
  // predicate(const DragValue&, Window&, App&): false refuses the drop and the drag-over styles.
  void set_can_drop(std::function<bool(const DragValue&, Window&, App&)> predicate) {
    can_drop = std::make_shared<std::function<bool(const DragValue&, Window&, App&)>>(std::move(predicate));
  }
  void clear_drop_listeners() { drop_listeners.clear(); }
  void clear_drag_listener() { drag_listener.reset(); }

  bool needs_hitbox() const {
    return drag_listener.has_value() || !drop_listeners.empty() || !drag_move_listeners.empty();
  }
};

// Under an active drag: the group and then the element drag-over refinements whose type matches
// while the group's or the element's hitbox is hovered (none when can_drop refuses), then the
// drag's cursor, whatever can_drop said.
void drag_refine_style(const DragInteractivity& drag, Style& style, const Hitbox& hitbox, Window& window, App& app);

// The element's drag listeners for one frame: drag moves, the drop, and the draw that follows the
// pointer crossing the element while drag-over styles may change.
void install_drag_listeners(DragInteractivity& drag, const Hitbox& hitbox, Window& window, App& app);
// The drag start: a left press pending on the element and a move more than 2 px away.
void install_drag_start(DragInteractivity& drag, const Hitbox& hitbox, InteractiveElementState& state,
                        std::optional<CursorStyle> cursor, Window& window);

}  // namespace zazi
