/*
 * Draws a menu item as one clickable div, or hands the whole item to its own renderer.
 */
#include "headless/components/menu/menu_item.h"

namespace headless {

zazi::AnyElement MenuItem::render(zazi::Window& window, zazi::App& app) && {
  if (render_with) {
    MenuItemRenderer render = std::move(render_with);
    // Cleared before the item is moved on, so a renderer that calls render() on it gets the
    // standard drawing and not itself again.
    render_with.reset();
    return (*render)(std::move(*this), window, app);
  }
  const bool highlight = highlighted();
  zazi::Div div;
  div.interactivity = std::move(interactivity);
  zazi::refine_style(div.interactivity.base_style, style);
  // Refined last, so the highlight wins where both styles set a field.
  if (highlight) zazi::refine_style(div.interactivity.base_style, highlight_style);
  // The click runs the owner's callback before the menu's dismissal.
  div = menu_item_click(std::move(div), !disabled, std::move(dismiss_menu), std::move(on_click));
  return zazi::into_element(append_content(std::move(div), std::move(content), window, app));
}

}  // namespace headless
