/*
 * Supplies the frame drawn around tooltips: tooltip_init puts kit_tooltip_render into the headless
 * global, and each later call checks the theme family before handing over to the radix frame.
 */
#include "tovana_ui/components/tooltip.h"

#include <functional>
#include <memory>

#include "headless/components/tooltip/tooltip_elements.h"
#include "radix_themes/typography/typography.h"
#include "tovana_ui/xtheme/theme.h"

namespace tovana_ui {

zazi::Div kit_tooltip_render(zazi::Window& window, zazi::App& app) {
  if (is_shadcn(app)) fatal_not_yet_implemented();
  return radix_themes::tooltip_render(window, app);
}

void tooltip_init(zazi::App& app) {
  app.global_mut<headless::TooltipElements>().set_render(
      std::make_shared<const std::function<zazi::Div(zazi::Window&, zazi::App&)>>(&kit_tooltip_render));
}

}  // namespace tovana_ui
