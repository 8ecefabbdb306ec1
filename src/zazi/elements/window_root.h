#pragma once
// The root of every window: WindowRoot holds the application's root view and the views overlay
// components register above it, lays them out over the whole window inside a WindowBorder, and
// turns the tab actions into focus traversal.
//
// WindowBorder wraps window content in the window's frame container. The window manager draws the
// frame of an X11 window, so the border draws nothing: two nested full-size containers, the inner
// one keeping mouse moves over the content from the border's own listeners, and a client inset of 0.
//
//   WindowBuilder::for_root<WindowRoot>([](Window&, App& app) {
//     return AnyView::from(window_root_new(app, AnyView::from(app.new_entity<ChatView>(...))));
//   });
#include <functional>
#include <utility>
#include <vector>

#include "zazi/elements/component.h"
#include "zazi/elements/div.h"

namespace zazi {

struct WindowBorder {
  Interactivity interactivity;
  Children children;

  WindowBorder child(Div content) &&;
  AnyElement render(Window& window, App& app) &&;
};

WindowBorder window_border_new();

struct WindowRoot {
  std::vector<std::pair<UniqueElementId, AnyView>> children;
  AnyView view;
  // Applied to the inner root container every frame.
  std::function<Div(Div, Window&, App&)> decorate;

  AnyElement render(Window& window, Context<WindowRoot>& cx);
};

Entity<WindowRoot> window_root_new(App& app, AnyView view);
// Overlay views drawn above the root view, in the order they were added.
void window_root_add_child(WindowRoot& root, UniqueElementId id, AnyView view);
// Removes every child added under `id`.
void window_root_remove_child(WindowRoot& root, const UniqueElementId& id);

// The window's root view as the window root; a window whose root is another view (or none)
// stops the program with "root should be window root".
Entity<WindowRoot> window_root(const Window& window);
// The same without the check: none when the root is another view.
std::optional<Entity<WindowRoot>> window_root_view_downcast(const Window& window);

}  // namespace zazi

XSTD_TYPE_NAME(zazi::WindowBorder, "zazi::components::window::window_border::window_border::WindowBorder");
XSTD_TYPE_NAME(zazi::WindowRoot, "zazi::components::window::window_root::WindowRoot");
