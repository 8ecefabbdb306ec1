#pragma once
// MenuItem: one ordinary entry of a menu. The menu numbers it, tells it which entry is focused and
// gives it its dismiss callback; a click on an enabled item runs `on_click`, then `dismiss_menu`.
// A disabled item is never highlighted and ignores clicks. An item with `render_with` is drawn by
// that callback instead, given the item as the menu prepared it (index, focus, look, dismissal).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "headless/style_builders.h"
#include "xstd/type_name.h"
#include "zazi/elements/div.h"

namespace headless {

struct MenuItem;
using MenuItemRenderer = std::shared_ptr<const std::function<zazi::AnyElement(MenuItem, zazi::Window&, zazi::App&)>>;

struct MenuItem {
  zazi::Interactivity interactivity;
  std::optional<std::size_t> focused_ix;
  zazi::StyleRefinement style;
  zazi::StyleRefinement highlight_style;
  std::size_t ix = 0;
  ContentBuilder content;
  EntryCallback on_click;
  EntryCallback dismiss_menu;
  bool disabled = false;
  // Read by themed items only.
  std::uint8_t variant = 0;
  std::uint8_t size_step = 1;
  std::uint8_t color_role = 2;
  MenuItemRenderer render_with;

  bool highlighted() const { return !disabled && focused_ix && *focused_ix == ix; }
  zazi::AnyElement render(zazi::Window& window, zazi::App& app) &&;
};

// Sets the item's render callback, releasing the one before.
template <class F>
MenuItem menu_item_render_with(MenuItem item, F render) {
  item.render_with =
      std::make_shared<const std::function<zazi::AnyElement(MenuItem, zazi::Window&, zazi::App&)>>(std::move(render));
  return item;
}

}  // namespace headless

XSTD_TYPE_NAME(headless::MenuItem, "headless::components::menu::menu_item::MenuItem");
