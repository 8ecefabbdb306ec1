/*
 * Builds a scroll container from two absolutely positioned children: a wrapper that scrolls the
 * content through the scroll handle, and a vertical scrollbar laid over its right edge. Layout
 * looks up the bar's state under the element's id path, moves the content into the wrapper and
 * hands both children on to prepaint and paint, which visit them in the same order. The id has to
 * be the same from frame to frame for the bar to find its hover, drag and visibility again.
 */
#include "zazi/elements/scrollable_element.h"

#include <algorithm>

namespace zazi {
namespace {

using geometry::Length;
using geometry::Pixels;

constexpr const char kName[] = "ScrollableElement";

// Two scrollable elements asking for one state in one frame would share its scrollbar.
void check_first_use(const GlobalElementId& id, Window& window) {
#ifndef NDEBUG
  // The key pairs the id path with the state's type, so another kind of state kept under the same
  // path does not count as a clash.
  const ElementStateKey key{id, type_id<ScrollableElementState>()};
  const auto& used = window.next_frame().accessed_element_states;
  if (std::find(used.begin(), used.end(), key) != used.end())
    xstd::fatal("two scrollable elements share one id path: give siblings distinct keys");
#else
  (void)id;
  (void)window;
#endif
}

}  // namespace

std::optional<ElementId> ScrollableElement::id() const {
  if (key) return ElementId::named_child(*key, xstd::SharedString(kName));
  return ElementId(kName);
}

std::pair<LayoutId, ScrollableElement::RequestLayoutState> ScrollableElement::request_layout(
    const std::optional<UniqueElementId>& id, Window& window, App& app) {
  if (!id) xstd::fatal("unique_element_id should be provided for scrollable element");
  const GlobalElementId& global = window.element_id_stack();
  check_first_use(global, window);
  // The state holds only the bar's cells; the children are built outside its scope.
  ScrollbarState bar_state = window.with_element_state<ScrollableElementState>(
      global, [&](std::optional<ScrollableElementState> stored, Window&) {
        // State found under the id is moved out and handed back below; when none is found, new
        // cells are made around this element's scroll source.
        ScrollableElementState state =
            stored ? std::move(*stored) : ScrollableElementState{new_scrollbar_state(scroll_handle.as_source())};
        // Copying duplicates shared pointers, not cells: a drag recorded through the bar's copy is
        // seen by the stored state as well, and so by the next frame.
        ScrollbarState copy = state.scrollbar;
        return std::pair<ScrollbarState, ScrollableElementState>(std::move(copy), std::move(state));
      });
  if (!content) xstd::fatal("called `Option::unwrap()` on a `None` value: scrollable content taken twice");
  AnyElement inner = std::move(*content);
  content.reset();
  const ElementId wrapper_id = view ? ElementId(*view) : ElementId("content");
  RequestLayoutState children;
  children.content = into_element(div()
                                      .with_id(wrapper_id)
                                      .style([](StyleRefinement& s) {
                                        s.position = Position::Absolute;
                                        s.inset = {Length(Pixels(0)), Length(Pixels(0)), Length(Pixels(0)),
                                                   Length(Pixels(0))};
                                        s.overflow = {Overflow::Scroll, Overflow::Scroll};
                                      })
                                      .track_scroll(scroll_handle)
                                      .child(std::move(inner)));
  // With no left inset set, the overlay is pinned to the right edge and takes its width from the
  // bar inside it.
  children.bar = into_element(div()
                                  .style([](StyleRefinement& s) {
                                    s.position = Position::Absolute;
                                    s.inset.top = Length(Pixels(0));
                                    s.inset.right = Length(Pixels(0));
                                    s.inset.bottom = Length(Pixels(0));
                                  })
                                  .child(new_scrollbar(std::move(bar_state), Axis::Vertical)));
  const LayoutId ids[2] = {children.content.request_layout(window, app), children.bar.request_layout(window, app)};
  Style s = style_default();
  s.size = {geometry::fraction_length(1.0f), geometry::fraction_length(1.0f)};
  // The caller's style is merged after the full-size default, so a size set through with_style
  // wins over it.
  style_refine_merging(s, style);
  const LayoutId layout = window.request_layout(s, ids);
  return {layout, std::move(children)};
}

std::monostate ScrollableElement::prepaint(const std::optional<UniqueElementId>&, Bounds<Pixels>,
                                           RequestLayoutState& children, Window& window, App& app) {
  // A focus handle either child reports is released at once: nothing above needs it.
  (void)children.content.prepaint(window, app);
  (void)children.bar.prepaint(window, app);
  return {};
}

void ScrollableElement::paint(const std::optional<UniqueElementId>&, Bounds<Pixels>, RequestLayoutState& children,
                              std::monostate&, Window& window, App& app) {
  // The content goes first so that the bar is drawn on top of it.
  children.content.paint(window, app);
  children.bar.paint(window, app);
}

}  // namespace zazi
