/*
 * Forwards each frame phase to the boxed element and builds the root helpers on top of them.
 * layout_as_root must run before prepaint_at, which prepaints at a given absolute offset.
 */
#include "zazi/window/element.h"

#include "zazi/window/window.h"

namespace zazi {

LayoutId AnyElement::request_layout(Window& window, App& app) {
  layout_id_ = box_.get().request_layout(window, app);
  laid_out_ = true;
  return layout_id_;
}

std::optional<FocusHandle> AnyElement::prepaint(Window& window, App& app) {
  // Read before the element prepaints: afterwards, a focus recorded by this subtree could not be
  // told from one recorded earlier in the frame.
  const bool had_focus = window.next_frame_.input.focus.has_value();
  box_.get().prepaint(window, app);
  if (had_focus) return std::nullopt;
  if (std::optional<FocusId> id = window.next_frame_.input.focus) return focus_handle_for_id(app, *id);
  return std::nullopt;
}

void AnyElement::paint(Window& window, App& app) { box_.get().paint(window, app); }

Size<Pixels> AnyElement::layout_as_root(Size<AvailableSpace> available, Window& window, App& app) {
  LayoutId id = request_layout(window, app);
  window.compute_layout(id, available, app);
  return window.layout_engine().layout_bounds(id, window.scale_factor()).size;
}

std::optional<FocusHandle> AnyElement::prepaint_at(geometry::Point<Pixels> origin, Window& window, App& app) {
  return window.with_absolute_element_offset(origin, [&](Window& w) { return prepaint(w, app); });
}

}  // namespace zazi
