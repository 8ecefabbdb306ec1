#pragma once
// Deferred: an element that takes its place in the layout where it stands but has its child
// drawn after the rest of the window, over it. Its prepaint hands the child to the window's
// deferred drawing at the element offset in force there; lower priorities are drawn first, equal
// ones in the order they were handed over. It has no id, so the child sees the id path as the
// parent left it.
//
//   div().child(deferred(into_element(toasts)).with_priority(1));
#include <cstdint>
#include <optional>
#include <utility>
#include <variant>

#include "zazi/elements/element.h"

namespace zazi {

struct Deferred {
  using RequestLayoutState = std::monostate;
  using PrepaintState = std::monostate;

  std::optional<AnyElement> child;
  std::uint64_t priority = 0;

  Deferred with_priority(std::uint64_t p) && {
    priority = p;
    return std::move(*this);
  }

  std::optional<ElementId> id() const { return std::nullopt; }
  std::pair<LayoutId, std::monostate> request_layout(const std::optional<UniqueElementId>&, Window& window, App& app);
  std::monostate prepaint(const std::optional<UniqueElementId>&, Bounds<Pixels>, std::monostate&, Window& window,
                          App& app);
  void paint(const std::optional<UniqueElementId>&, Bounds<Pixels>, std::monostate&, std::monostate&, Window&, App&) {}
};

inline Deferred deferred(AnyElement child) { return Deferred{std::move(child), 0}; }

}  // namespace zazi

XSTD_TYPE_NAME(zazi::Deferred, "zazi::components::deferred::Deferred");
