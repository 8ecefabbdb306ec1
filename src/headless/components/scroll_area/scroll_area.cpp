/*
 * Creates scroll area entities and renders one by moving the frame's children into a div, wrapped
 * in a scrollable built with the area's handle.
 */
#include "headless/components/scroll_area/scroll_area.h"

namespace headless {

zazi::Entity<ScrollArea> new_scroll_area_entity(zazi::App& app) {
  return app.new_entity<ScrollArea>([](zazi::Context<ScrollArea>&) { return ScrollArea{}; });
}

zazi::ScrollableElement ScrollArea::render(zazi::Window&, zazi::Context<ScrollArea>& cx) {
  zazi::Div content = zazi::div();
  for (zazi::AnyElement& child : children.replace_default()) content.children.push_back(std::move(child));
  zazi::ScrollableElement element = zazi::scrollable(std::move(content), scroll_handle);
  element.view = cx.entity_id();
  // Applied on top of the style the scrollable already has, so what the area sets takes
  // precedence.
  zazi::refine_style(element.style, style);
  return element;
}

}  // namespace headless
