/*
 * Carries a Div through a frame: layout collects the layout ids of the children, prepaint turns
 * those ids into bounds and a content size for scrolling, and paint draws the children within the
 * box's own styling. The phases depend on that order, as prepaint reads the ids from layout and
 * paint takes the hitbox from prepaint. Style, listeners and scrolling are handled by the
 * interactivity functions, which call back into the Div when it is the children's turn.
 */
#include "zazi/elements/div.h"

#include <limits>

#include "xstd/stack_guard.h"

namespace zazi {

AnyElement div_into_element(Div&& div) {
  if (div.interactivity.element_id) return AnyElement::emplace<WindowElement<IdentifiedDiv>>(IdentifiedDiv{std::move(div)});
  return AnyElement::emplace<WindowElement<Div>>(std::move(div));
}

// Runs once in layout and again in paint, so a provider that built a new cache on each call would
// give the two phases different ones.
std::optional<ImageCacheHandle> Div::provided_cache(Window& window, App& app) {
  if (!asset_cache_provider) return std::nullopt;
  return asset_cache_provider(window, app);
}

std::pair<LayoutId, Div::RequestLayoutState> Div::request_layout(const std::optional<UniqueElementId>&, Window& window,
                                                                 App& app) {
  std::pair<LayoutId, RequestLayoutState> out;
  xstd::with_stack_guard([&] {
    window.with_image_cache(provided_cache(window, app), [&](Window& scoped) {
      out.first = interactivity_request_layout(interactivity, scoped, app, [&](const Style& style, Window& w) {
        // Children go first because the parent's node is made from their ids, kept in child order.
        for (AnyElement& child : children) out.second.push_back(child.request_layout(w, app));
        return w.request_layout(style, std::span<const LayoutId>(out.second.data(), out.second.size()));
      });
    });
  });
  return out;
}

Div::PrepaintState Div::prepaint(const std::optional<UniqueElementId>&, Bounds<Pixels> bounds,
                                 RequestLayoutState& child_ids, Window& window, App& app) {
  PrepaintState hitbox;
  xstd::with_stack_guard([&] {
    // The children's common box. The maximum corner starts at the origin, so children above and
    // left of it count from there. Without children the Div's own size stands in, and a scroll
    // handle keeps the child bounds of the last frame that had children. Only scrolling reads the
    // box, and only a scroll handle or a listener the bounds.
    Size<Pixels> content = bounds.size;
    std::vector<Bounds<Pixels>> for_listener;  // a scroll handle takes the bounds instead
    const bool record = interactivity.scroll_handle.has_value() || static_cast<bool>(children_prepainted);
    if (!child_ids.empty() && (record || interactivity.scroll_offset)) {
      const Pixels largest(std::numeric_limits<float>::max());
      // Children spanning 10..60 and 70..90 give lo 10, hi 90 and a content width of 80. A lone
      // child at -30..-10 gives lo -30 but hi 0, so 30 rather than 20.
      Point<Pixels> lo{largest, largest};
      Point<Pixels> hi{};
      std::vector<Bounds<Pixels>> child_bounds;
      if (record) child_bounds.reserve(child_ids.size());
      for (LayoutId id : child_ids) {
        Bounds<Pixels> b = window.layout_bounds(id);
        lo = {geometry::min(lo.x, b.origin.x), geometry::min(lo.y, b.origin.y)};
        hi = {geometry::max(hi.x, b.right()), geometry::max(hi.y, b.bottom())};
        if (record) child_bounds.push_back(b);
      }
      content = Size<Pixels>{hi.x - lo.x, hi.y - lo.y};
      if (interactivity.scroll_handle)
        interactivity.scroll_handle->state().borrow_mut()->child_bounds = std::move(child_bounds);
      else
        for_listener = std::move(child_bounds);
    }
    // Comes after this frame's child bounds are stored and before interactivity_prepaint, so a
    // scroll applied here can still count in this frame.
    if (interactivity.scroll_handle) interactivity.scroll_handle->apply_scroll_to_item();
    hitbox = interactivity_prepaint(
        interactivity, bounds, content, window, app,
        [&](const Style& style, Point<Pixels> offset, const std::optional<Hitbox>&, Window& w) {
          // A hidden Div skips the children_prepainted listener as well as its children.
          if (style.display == Display::None) return;
          w.with_element_offset(offset, [&](Window& inner) {
            for (AnyElement& child : children) child.prepaint(inner, app);
          });
          // Called once the children are done and the scroll offset is popped. The list is empty
          // when there are no children or a scroll handle took the bounds.
          if (children_prepainted) children_prepainted(for_listener, w, app);
        });
  });
  return hitbox;
}

void Div::paint(const std::optional<UniqueElementId>&, Bounds<Pixels> bounds, RequestLayoutState&,
                PrepaintState& hitbox, Window& window, App& app) {
  xstd::with_stack_guard([&] {
    window.with_image_cache(provided_cache(window, app), [&](Window& scoped) {
      interactivity_paint(interactivity, bounds, hitbox, scoped, app,
                          [&](const Style&, Window& w) { paint_children(children, w, app); });
    });
  });
}

}  // namespace zazi
