/*
 * Builds the entry's element by laying its own style over the div's base style, then passing the
 * div through the state, click and content helpers.
 */
#include "headless/components/select/select_item.h"

namespace headless {

zazi::AnyElement SelectItem::render(zazi::Window& window, zazi::App& app) && {
  zazi::Div div;
  div.interactivity = std::move(interactivity);
  zazi::refine_style(div.interactivity.base_style, style);
  return zazi::into_element(append_content(
      select_item_styles(std::move(div), disabled, styles, ix, selected_ix, focused_ix, std::move(on_click)),
      std::move(content), window, app));
}

}  // namespace headless
