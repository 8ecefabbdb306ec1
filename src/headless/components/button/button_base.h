#pragma once
// ButtonBase: the interactive element under the themed buttons and select triggers — an element
// with listeners, children and one style per state (hover, active, focus, selected, disabled).
// The themed set fills the record; rendering turns it into a Div once (a component). Disabled, it
// keeps its id and focus tracking but loses every listener.
#include <functional>
#include <memory>
#include <optional>

#include "xstd/type_name.h"
#include "zazi/elements/div.h"

namespace headless {

struct ButtonBase {
  zazi::Interactivity interactivity;
  zazi::Children children;
  zazi::StyleRefinement style;
  std::optional<zazi::StyleRefinement> active_style;
  std::optional<zazi::StyleRefinement> disabled_style;
  std::optional<zazi::StyleRefinement> disabled_focus_style;
  std::optional<zazi::StyleRefinement> focus_style;
  std::optional<zazi::StyleRefinement> selected_style;  // at rest and under the pointer, never the active style
  std::optional<zazi::StyleRefinement> hover_style;
  std::shared_ptr<std::function<void(zazi::StyleRefinement&)>> style_fn;
  std::shared_ptr<std::function<void(zazi::StyleRefinement&)>> hover_style_fn;
  bool disabled = false;
  bool selected = false;

  zazi::AnyElement render(zazi::Window& window, zazi::App& app) &&;
};

zazi::Div render_button_base(ButtonBase button);

// Whether the content is exactly one icon (an Svg): such a button is sized as a square.
bool button_is_icon_only(const zazi::Children& children);

}  // namespace headless

XSTD_TYPE_NAME(headless::ButtonBase, "headless::components::button::button_base::ButtonBase");
