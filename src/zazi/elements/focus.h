#pragma once
// Keyboard focus and key input on interactive elements: an element that tracks a focus handle (its
// own, kept in its element state when it is focusable, or one its view gave it) ties the handle to
// its dispatch node each frame, becomes a tab stop, takes the focus on a press, styles itself while
// focused, and receives key events and actions along the focused path through its key context.
#include <functional>
#include <optional>
#include <string_view>

#include "zazi/elements/interactivity.h"

namespace zazi {

// ---- registrations (while a view renders) --------------------------------------------------------
// listener(event, window, app) in the bubble phase, for key-downs only.
void on_key_down(Interactivity& it, std::function<void(const KeyDownEvent&, Window&, App&)> listener);
// Both phases, key-ups only.
void on_key_up(Interactivity& it, std::function<void(const KeyUpEvent&, DispatchPhase, Window&, App&)> listener);
void on_modifiers_changed(Interactivity& it, std::function<void(const ModifiersChangedEvent&, Window&, App&)> listener);

namespace detail {
[[noreturn]] void fatal_action_type();
}  // namespace detail

// listener(action, window, app) when an action of type A reaches the element in the bubble phase.
template <class A>
void on_action(Interactivity& it, std::function<void(const A&, Window&, App&)> listener) {
  it.extras_mut().action_listeners.emplace_back(
      type_id<A>(), std::make_shared<std::function<void(const Action&, DispatchPhase, Window&, App&)>>(
                        [listener = std::move(listener)](const Action& action, DispatchPhase phase, Window& w, App& app) {
                          if (action.type() != type_id<A>()) detail::fatal_action_type();
                          if (phase != DispatchPhase::Bubble) return;
                          listener(static_cast<const A&>(action), w, app);
                        }));
}

// Parses the context; a text that does not parse is logged and the element keeps its context.
void set_key_context(Interactivity& it, std::string_view text);
// The element tracks a copy of `handle` (the previous one is released).
void track_focus(Interactivity& it, const FocusHandle& handle);

// ---- the phases' focus steps (called by interactivity.cpp) ----------------------------------------
// request_layout: a focusable element with an id gets its own handle from its state, with the
// element's tab stop and tab index written through to the focus map.
void focus_request_layout(Interactivity& it, InteractiveElementState* state, App& app);
// prepaint: ties the tracked handle to the element's dispatch node (and records the frame's focus).
void focus_prepaint(const Interactivity& it, Window& window);
// compute_style: in-focus, then focus refinements.
void apply_focus_styles(Style& style, const Interactivity& it, const Window& window);
// paint: the handle becomes a tab stop of the frame.
void paint_tab_stop(const Interactivity& it, Window& window);
// paint, with a hitbox: a press on the hovered element focuses it first (and prevents the default,
// so elements behind it keep out). Answers whether the handle was focused already.
bool paint_focus_on_press(const Interactivity& it, const Hitbox& hitbox, Window& window);
// paint: the key context and the key and action lists move onto the element's dispatch node.
void paint_key_context(Interactivity& it, Window& window);
// paint, focused with click listeners: enter or space released clicks the element.
void paint_keyboard_click(const BoxedVector<ClickListener>& clicks, const Hitbox& hitbox, Window& window);

}  // namespace zazi
