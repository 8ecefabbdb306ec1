/*
 * Hands each component's key bindings to the App's keymap, group by group in an order that the
 * start-up test compares row by row, then gives the App the two overlay renderers as globals.
 */
#include "headless/headless_init.h"

#include <memory>
#include <utility>
#include <vector>

#include "headless/actions.h"
#include "headless/components/text_input/text_input_actions.h"
#include "headless/components/popper/popper_backdrop.h"
#include "headless/components/tooltip/tooltip_elements.h"
#include "headless/components/tooltip/tooltip_frame.h"
#include "zazi/app/app.h"
#include "zazi/input/keymap.h"

namespace headless {
namespace {

// Makes a single binding fit the list form that bind_keys is given for the other groups. push_back
// moves it in; a braced initializer list would copy it.
std::vector<zazi::KeyBinding> only(zazi::KeyBinding binding) {
  std::vector<zazi::KeyBinding> list;
  list.push_back(std::move(binding));
  return list;
}

}  // namespace

void headless_init(zazi::App& app) {
  zazi::focus_tab_init(app);
  zazi::bind_keys(app, text_input_key_bindings());
  zazi::bind_keys(app, rich_text_key_bindings());
  zazi::bind_keys(app, only(dialog_content_key_binding()));
  zazi::bind_keys(app, only(drawer_content_key_binding()));
  zazi::bind_keys(app, select_content_key_bindings());
  zazi::bind_keys(app, menu_content_key_bindings());

  TooltipElements tooltips;
  // The render function is set before `tooltips` is moved into the App, since the local object is
  // not to be used after that.
  tooltips.set_render(std::make_shared<const std::function<zazi::Div(zazi::Window&, zazi::App&)>>(
      &render_default_tooltip_frame));
  app.set_global(std::move(tooltips));
  app.set_global(PopperElements());
}

}  // namespace headless
