/*
 * Lets elements style themselves by the hitbox of a named group, found through per-name entries
 * reached via the App. with_group pushes an element's hitbox before its paint callback and pops it
 * afterwards, and the other functions look the name up; when no entry is found they apply no
 * style, add no listener or return nothing.
 */
#include "zazi/elements/group.h"

#include "zazi/input/group_hitboxes.h"

namespace zazi {

void apply_group_hover_style(Style& style, const Interactivity& it, const Window& window, App& app) {
  const auto& hover = it.extras().group_hover_style;
  if (!hover) return;
  std::optional<GroupHitboxId> id = group_hitboxes_get(app, hover->group.view());
  if (id && window.is_hitbox_hovered(*id)) style_refine(style, hover->style);
}

void register_group_hover(const Interactivity& it, Window& window, App& app) {
  const auto& hover = it.extras().group_hover_style;
  if (!hover) return;
  std::optional<GroupHitboxId> id = group_hitboxes_get(app, hover->group.view());
  if (!id) return;
  // `was` is the hover state at paint time, and every move is compared with it. Testing in the
  // capture phase alone gives one check per move.
  window.on_mouse_event<MouseMoveEvent>([id = *id, was = window.is_hitbox_hovered(*id)](
                                            const MouseMoveEvent&, DispatchPhase phase, Window& w, App&) {
    if (phase == DispatchPhase::Capture && w.is_hitbox_hovered(id) != was) w.refresh();
  });
}

void with_group(const Interactivity& it, const std::optional<Hitbox>& hitbox, Window& window, App& app,
                xstd::FunctionRef<void(Window&)> paint) {
  const auto& group = it.extras().group;
  if (!hitbox || !group) {
    paint(window);
    return;
  }
  group_hitboxes_push(app, *group, hitbox->id);
  // Pops in the destructor so that push and pop stay paired even if `paint` throws. It holds
  // references, so the group name must stay unchanged while painting.
  struct Pop {
    App& app;
    const xstd::SharedString& name;
    ~Pop() { group_hitboxes_pop(app, name.view()); }
  } pop{app, *group};
  paint(window);
}

std::optional<HitboxId> group_active_hitbox(const Interactivity& it, App& app) {
  const auto& active = it.extras().group_active_style;
  if (!active) return std::nullopt;
  return group_hitboxes_get(app, active->group.view());
}

}  // namespace zazi
