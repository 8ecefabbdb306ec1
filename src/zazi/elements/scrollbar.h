#pragma once
// Scrollbar: the leaf element that draws one axis of a ScrollSource and lets the user move it —
// dragging the thumb, pressing the track, turning the wheel over the bar. What must outlive the
// frame (hover, drag, shown or hidden) is in the ScrollbarState its owner keeps; an auto-hiding bar
// fades one second after the pointer last moved over the scrolled viewport.
#include <optional>
#include <utility>

#include "zazi/elements/element.h"
#include "zazi/elements/scrollbar_state.h"

namespace zazi {

inline constexpr Duration kScrollbarFadeDelay = std::chrono::seconds(1);

// Thumb colours: idle and dragging, and hovered. Computed once.
Hsla scrollbar_thumb_color(bool hovered);

// Shows the bar (a fresh hide delay; a pending one is cancelled) for `entity`, notified when it hides.
void scrollbar_set_visible(const ScrollbarState& state, EntityId entity, App& app);
// Shows the bar when `position` lies over the source's viewport (and the bar left Initial already).
void scrollbar_state_show_at(const ScrollbarState& state, Point<Pixels> position, App& app);

struct Scrollbar {
  using RequestLayoutState = std::monostate;
  using PrepaintState = Hitbox;

  ScrollbarState state;
  std::optional<Thumb> thumb;
  Axis axis = Axis::Vertical;

  // Starts the hide cycle on first use; call it every frame after new_scrollbar.
  Scrollbar auto_hide(EntityId entity, App& app) &&;

  std::optional<ElementId> id() const { return std::nullopt; }
  std::pair<LayoutId, std::monostate> request_layout(const std::optional<UniqueElementId>&, Window& window, App&);
  Hitbox prepaint(const std::optional<UniqueElementId>&, Bounds<Pixels> bounds, std::monostate&, Window& window, App&);
  void paint(const std::optional<UniqueElementId>&, Bounds<Pixels> bounds, std::monostate&, Hitbox& hitbox,
             Window& window, App&);
};

// The thumb is taken from the source as its last prepaint left it.
Scrollbar new_scrollbar(ScrollbarState state, Axis axis);

}  // namespace zazi
