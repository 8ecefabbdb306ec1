#pragma once
// Strings as elements. A shared string or a static text placed in the tree builds a fresh Span over
// the same characters each frame (a counted text gains one count, nothing is copied) and lets the
// Span lay out, prepaint and paint.
#include <string_view>
#include <utility>

#include "zazi/elements/span.h"

namespace zazi {

struct SharedText {
  using RequestLayoutState = Span;
  using PrepaintState = std::monostate;

  xstd::SharedString text;

  std::optional<ElementId> id() const { return std::nullopt; }
  std::pair<LayoutId, Span> request_layout(const std::optional<UniqueElementId>& id, Window& window, App& app) {
    Span span(text);
    LayoutId layout_id = span.request_layout(id, window, app).first;
    return {layout_id, std::move(span)};
  }
  std::monostate prepaint(const std::optional<UniqueElementId>& id, Bounds<Pixels> bounds, Span& span,
                          Window& window, App& app) {
    std::monostate none;
    return span.prepaint(id, bounds, none, window, app);
  }
  void paint(const std::optional<UniqueElementId>& id, Bounds<Pixels> bounds, Span& span, std::monostate&,
             Window& window, App& app) {
    std::monostate none, prepainted;
    span.paint(id, bounds, none, prepainted, window, app);
  }
};

// Text that lives for the whole run (a literal).
struct StaticText : SharedText {
  explicit StaticText(std::string_view text) : SharedText{xstd::SharedString::from_static(text)} {}
};

}  // namespace zazi
