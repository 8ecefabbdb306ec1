#pragma once
// Components: plain values that turn into an element once, when the frame lays them out. Every
// phase of the rendered element runs inside the component's id scope (its type's full name), so
// the element state of what it renders is kept apart from its siblings'.
//
//   struct Badge { AnyElement render(Window&, App&) &&; };   XSTD_TYPE_NAME(Badge, "ui::badge::Badge");
//   div().child(component(Badge{...}));
#include <optional>
#include <utility>

#include "xstd/fatal.h"
#include "xstd/shared_string.h"
#include "xstd/type_name.h"
#include "zazi/elements/element.h"

namespace zazi {

// Runs the three phases itself rather than through the phase wrapper: a component adds no node
// of its own to the frame's dispatch tree, so the element it renders takes its place (the window
// root's container stays the tree's root, which key input without a focused element reaches).
template <class C>
class Component final : public ElementObject {
 public:
  explicit Component(C value) : value_(std::move(value)) {}

  static ElementId scope() { return ElementId(xstd::SharedString::from_static(xstd::type_name<C>())); }

  LayoutId request_layout(Window& window, App& app) override {
    return window.with_element_id(scope(), [&](const GlobalElementId&, Window& w) {
      if (!value_) xstd::fatal("called `Option::unwrap()` on a `None` value: component rendered twice");
      C taken = std::move(*value_);
      value_.reset();
      child_ = into_element(std::move(taken).render(w, app));
      return child_.request_layout(w, app);
    });
  }
  void prepaint(Window& window, App& app) override {
    window.with_element_id(scope(), [&](const GlobalElementId&, Window& w) { child_.prepaint(w, app); });
  }
  void paint(Window& window, App& app) override {
    window.with_element_id(scope(), [&](const GlobalElementId&, Window& w) { child_.paint(w, app); });
  }

 private:
  std::optional<C> value_;
  AnyElement child_;
};

template <class C>
AnyElement component(C value) {
  return AnyElement::make(Component<C>(std::move(value)));
}

}  // namespace zazi
