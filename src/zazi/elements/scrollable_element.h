#pragma once
// ScrollableElement: a scroll container of a content element and a vertical scrollbar drawn over
// it. The content sits in a wrapper that fills the container and scrolls through the element's
// ScrollHandle; the bar's hover, drag and visibility outlive the frame in the element's state
// under its id path.
#include <optional>
#include <utility>

#include "xstd/type_name.h"
#include "zazi/elements/div.h"
#include "zazi/elements/scrollbar.h"

namespace zazi {

struct ScrollableElementState {
  ScrollbarState scrollbar;
};

struct ScrollableChildren {
  AnyElement content;  // the wrapper that scrolls
  AnyElement bar;      // the overlay holding the bar
};

struct ScrollableElement {
  using RequestLayoutState = ScrollableChildren;
  using PrepaintState = std::monostate;

  StyleRefinement style;
  std::optional<AnyElement> content;  // used once, by request_layout
  ScrollHandle scroll_handle;
  // The wrapper's id: the view the element was built for, else "content".
  std::optional<EntityId> view;
  // Tells siblings apart: every scrollable element reports the same name, so two of them under one
  // parent would share one state without a key.
  std::optional<ElementId> key;

  template <class F>
  ScrollableElement with_style(F&& f) && {
    f(style);
    return std::move(*this);
  }
  ScrollableElement with_key(ElementId k) && {
    key = std::move(k);
    return std::move(*this);
  }

  std::optional<ElementId> id() const;
  std::pair<LayoutId, RequestLayoutState> request_layout(const std::optional<UniqueElementId>& id, Window& window,
                                                         App& app);
  std::monostate prepaint(const std::optional<UniqueElementId>&, Bounds<Pixels>, RequestLayoutState& children,
                          Window& window, App& app);
  void paint(const std::optional<UniqueElementId>&, Bounds<Pixels>, RequestLayoutState& children, std::monostate&,
             Window& window, App& app);
};

// A container scrolling `content` through `handle` (a fresh handle when none is given).
template <class E>
ScrollableElement scrollable(E content, std::optional<ScrollHandle> handle = std::nullopt) {
  ScrollableElement out;
  out.content = into_element(std::move(content));
  if (handle) out.scroll_handle = *handle;
  return out;
}

}  // namespace zazi

XSTD_TYPE_NAME(zazi::ScrollableElementState, "zazi::components::scrollable_element::xelement_state::ElementState");
