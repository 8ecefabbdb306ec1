/*
 * Lays the child out in the normal flow, then moves it out to the window during prepaint, so
 * layout must come first and each element can be prepainted only once.
 */
#include "zazi/elements/deferred.h"

namespace zazi {

namespace {
[[noreturn]] void fatal_no_child() { xstd::fatal("called `Option::unwrap()` on a `None` value: deferred child taken"); }
}  // namespace

std::pair<LayoutId, std::monostate> Deferred::request_layout(const std::optional<UniqueElementId>&, Window& window,
                                                             App& app) {
  if (!child) fatal_no_child();
  return {child->request_layout(window, app), {}};
}

std::monostate Deferred::prepaint(const std::optional<UniqueElementId>&, Bounds<Pixels>, std::monostate&,
                                  Window& window, App&) {
  if (!child) fatal_no_child();
  AnyElement taken = std::move(*child);
  child.reset();
  // The offset is read now because the child is drawn later, when this place's offset is no longer
  // pushed.
  window.defer_draw(std::move(taken), window.element_offset(), priority);
  return {};
}

}  // namespace zazi
