/*
 * Measures elements and records views on the real window.
 */
#include "zazi/elements/element.h"

namespace zazi {

Size<Pixels> measure_element(AnyElement& element, Size<geometry::AvailableSpace> space, Window& window, App& app) {
  return window.while_measuring([&](Window& w) {
    // Wrappers made by into_element also derive from MeasurableObject, so they take this path.
    if (auto* measurable = dynamic_cast<MeasurableObject*>(&element.object())) return measurable->measure(space, w, app);
    return element.layout_as_root(space, w, app);
  });
}

void enter_view_prepaint(Window& window, EntityId view) {
  std::optional<EntityId> parent;
  // The top of the stack is the enclosing view only until this view is pushed, so callers must
  // enter first.
  if (!window.rendered_view_stack_.empty()) parent = window.rendered_view_stack_.back();
  window.next_frame_.views.push_back(ViewRecord{view, parent});
  window.next_frame_.input.dispatch_tree.set_view_id(view);
}

}  // namespace zazi
