#pragma once
// Tooltips of interactive elements: an element with a tooltip keeps its tooltip cell in its
// element state; the pointer resting on it shows the tooltip after the delay, and the window draws
// the shown tooltip above the tree each frame the element asks for it at prepaint.
#include <functional>

#include "zazi/elements/interactivity.h"

namespace zazi {

// build(window, app) -> the tooltip's view, built when the delay has passed.
void set_tooltip(Interactivity& it, std::function<AnyView(Window&, App&)> build, bool hoverable = false);

// prepaint: a shown tooltip is requested for this frame; an element that no longer declares one
// forgets its tooltip.
void tooltip_prepaint(Interactivity& it, InteractiveElementState& state, Window& window);

// paint, with a hitbox: the mouse-move listener that shows and hides the tooltip, and the press and
// wheel listeners that hide a tooltip the pointer cannot enter.
void paint_tooltip(Interactivity& it, const Hitbox& hitbox, InteractiveElementState& state, Window& window);

}  // namespace zazi
