#pragma once
// Named groups: an element with a group name puts its hitbox under that name while it and its
// children paint, so elements inside can style themselves by the group's hover or press (a row
// whose buttons light up while the row is hovered).
#include "zazi/elements/interactivity.h"

namespace zazi {

// compute_style, with a hitbox and no drag: the group-hover refinement while the innermost
// painted hitbox of its group is hovered.
void apply_group_hover_style(Style& style, const Interactivity& it, const Window& window, App& app);

// paint: a mouse move that changes whether the group's hitbox is hovered draws the window again.
void register_group_hover(const Interactivity& it, Window& window, App& app);

// paint(window) with the element's hitbox pushed under its group name (when it has both).
void with_group(const Interactivity& it, const std::optional<Hitbox>& hitbox, Window& window, App& app,
                xstd::FunctionRef<void(Window&)> paint);

// The hitbox of the group of the group-active refinement, if one is painted around the element.
std::optional<HitboxId> group_active_hitbox(const Interactivity& it, App& app);

}  // namespace zazi
