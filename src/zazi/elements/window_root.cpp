/*
 * Draws the root view and its overlays over the whole window and turns the tab actions into focus
 * moves. A render builds a new border, hangs both action listeners on its interactivity, fills one
 * full-size container with the root view and then the overlays, and gives that container to the
 * border as its child. The border in turn renders as two nested containers. Adding or removing an
 * overlay only edits the list, so the caller has to ask for the redraw, as with cx.notify().
 */
#include "zazi/elements/window_root.h"

#include <algorithm>

#include "xlog/log.h"
#include "zazi/elements/view_listener.h"
#include "zazi/input/keymap.h"
#include "zazi/window/window_focus.h"

namespace zazi {
namespace {

constexpr std::string_view kFocusTarget = "zazi::components::focus_tab::focus_tab";

void full_size(StyleRefinement& s) {
  s.size.width = geometry::fraction_length(1.0f);
  s.size.height = geometry::fraction_length(1.0f);
}

void transparent_full_size(StyleRefinement& s) {
  s.background = Fill(Hsla{0.0f, 0.0f, 0.0f, 0.0f});
  full_size(s);
}

}  // namespace

WindowBorder window_border_new() { return WindowBorder{}; }

WindowBorder WindowBorder::child(Div content) && {
  children.push_back(into_element(std::move(content)));
  return std::move(*this);
}

AnyElement WindowBorder::render(Window& window, App&) && {
  // An X11 window's frame comes from the window manager: nothing to draw or inset here.
  if (window.platform_window_) (void)window.platform_window_->window_decorations();
  window.set_client_inset(Pixels(0.0f));
  Div inner = div()
                  .on_mouse_move([](const MouseMoveEvent&, Window& w, App&) { w.stop_propagation(); })
                  .style(transparent_full_size);
  for (AnyElement& c : children) inner.children.push_back(std::move(c));
  Interactivity outer_interactivity = std::move(interactivity);
  // Replaces whatever id the caller gave the border, so element state below it is keyed under this
  // one fixed name.
  outer_interactivity.element_id = ElementId("WindowBorder");
  return into_element(div_with_interactivity(std::move(outer_interactivity))
                          .style(transparent_full_size)
                          .child(std::move(inner)));
}

AnyElement WindowRoot::render(Window& window, Context<WindowRoot>& cx) {
  App& app = cx.app();
  WindowBorder outer = window_border_new();
  full_size(outer.interactivity.base_style);
  // The listeners capture a weak handle, so the elements they hang on add no count that would keep
  // the root alive.
  WeakEntity<WindowRoot> weak = cx.weak_entity();
  on_action<focus_tab::Tab>(
      outer.interactivity,
      weak_listener<WindowRoot, focus_tab::Tab>(weak, [](WindowRoot&, const focus_tab::Tab&, Window& w,
                                                         Context<WindowRoot>&) {
        if (xlog::enabled(xlog::Level::Debug, kFocusTarget)) XLOG_DEBUG(kFocusTarget, "tab");
        window_focus_next(w);
      }));
  on_action<focus_tab::ShiftTab>(
      outer.interactivity,
      weak_listener<WindowRoot, focus_tab::ShiftTab>(weak, [](WindowRoot&, const focus_tab::ShiftTab&, Window& w,
                                                              Context<WindowRoot>&) {
        if (xlog::enabled(xlog::Level::Debug, kFocusTarget)) XLOG_DEBUG(kFocusTarget, "shift_tab");
        window_focus_prev(w);
      }));
  Div inner = div().style(full_size);
  // Runs before the views are appended, so children that decorate adds come ahead of the root
  // view. The container it returns replaces the one passed in. An empty function is skipped, since
  // calling it would throw.
  if (decorate) inner = decorate(std::move(inner), window, app);
  inner.children.push_back(view.into_element());
  for (const auto& [id, child] : children) inner.children.push_back(child.into_element());
  return component(std::move(outer).child(std::move(inner)));
}

Entity<WindowRoot> window_root_new(App& app, AnyView view) {
  return app.new_entity<WindowRoot>([&](Context<WindowRoot>&) { return WindowRoot{{}, std::move(view), {}}; });
}

void window_root_add_child(WindowRoot& root, UniqueElementId id, AnyView view) {
  root.children.emplace_back(std::move(id), std::move(view));
}

void window_root_remove_child(WindowRoot& root, const UniqueElementId& id) {
  // Matches the whole id: removing {menu} takes out each entry under {menu} but leaves {menu,
  // item}. An unknown id removes nothing.
  std::erase_if(root.children, [&](const auto& entry) { return entry.first == id; });
}

std::optional<Entity<WindowRoot>> window_root_view_downcast(const Window& window) {
  if (!window.root()) return std::nullopt;
  // downcast consumes its handle, so it runs on a temporary and the window's own root stays in
  // place.
  return AnyEntity(window.root()->entity()).downcast<WindowRoot>();
}

Entity<WindowRoot> window_root(const Window& window) {
  std::optional<Entity<WindowRoot>> root = window_root_view_downcast(window);
  if (!root) xstd::fatal("root should be window root");
  return std::move(*root);
}

}  // namespace zazi
