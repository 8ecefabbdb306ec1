/*
 * Consumes a ButtonBase record and moves its parts into a Div, deciding on the way which style
 * serves which state. Refinements are applied in order of precedence, so the selected or disabled
 * style comes after the ordinary one it has to override.
 */
#include "headless/components/button/button_base.h"

#include <utility>

#include "zazi/elements/svg.h"

namespace headless {

namespace {

// Every listener of the element, emptied: the element still takes part in layout, focus and ids.
void clear_listeners(zazi::Interactivity& it) {
  it.mouse_down_listeners.clear();
  it.click_listeners.clear();
  if (!it.extras_box) return;
  zazi::InteractivityExtras& x = *it.extras_box;
  x.key_down_listeners.clear();
  x.key_up_listeners.clear();
  x.modifiers_changed_listeners.clear();
  x.action_listeners.clear();
  x.mouse_up_listeners.clear();
  x.mouse_move_listeners.clear();
  x.scroll_wheel_listeners.clear();
  x.hover_listener.reset();
  x.drag = zazi::DragInteractivity{};
}

}  // namespace

zazi::Div render_button_base(ButtonBase b) {
  // Adjusts the style before it is laid on the base, so the selected and disabled styles still win
  // over what the callback sets.
  if (b.style_fn) (*b.style_fn)(b.style);
  if (b.disabled) clear_listeners(b.interactivity);
  zazi::Div div = zazi::div_with_interactivity(std::move(b.interactivity));
  zazi::Interactivity& it = div.interactivity;
  zazi::refine_style(it.base_style, b.style);
  if (!b.disabled) {
    if (it.extras().focus_handle) it.focus_style = std::move(b.focus_style);
    std::optional<zazi::StyleRefinement> hover = std::move(b.hover_style);
    if (hover && b.hover_style_fn) (*b.hover_style_fn)(*hover);
    // Laid over the hover style, so a field set by both keeps its selected value under the
    // pointer.
    if (b.selected && b.selected_style) {
      if (!hover) hover.emplace();
      zazi::refine_style(*hover, *b.selected_style);
    }
    it.hover_style = std::move(hover);
    if (b.selected) {
      if (b.selected_style) zazi::refine_style(it.base_style, *b.selected_style);
      // The interactivity comes from the caller and may already carry an active style, so leaving
      // it alone would not be enough.
      it.active_style.reset();
    } else {
      it.active_style = std::move(b.active_style);
    }
  } else {
    if (b.disabled_style) zazi::refine_style(it.base_style, *b.disabled_style);
    it.focus_style = std::move(b.disabled_focus_style);
  }
  div.children = std::move(b.children);
  return div;
}

zazi::AnyElement ButtonBase::render(zazi::Window&, zazi::App&) && {
  return zazi::into_element(render_button_base(std::move(*this)));
}

bool button_is_icon_only(const zazi::Children& children) {
  if (children.size() != 1) return false;
  const zazi::AnyElement& only = children.front();
  // Looks at the concrete element type, so an Svg wrapped in a div does not count as an icon.
  return only && dynamic_cast<zazi::WindowElement<zazi::Svg>*>(&only.object()) != nullptr;
}

}  // namespace headless
