#include <utility>

#include "zazi/arena/arena.h"
#include "zazi/window/drag.h"
#include "zazi/window/window_internal.h"

namespace zazi {

namespace {

bool is_mouse_event(const InputEvent& event) {
  return std::holds_alternative<MouseDownEvent>(event) || std::holds_alternative<MouseUpEvent>(event) ||
         std::holds_alternative<MouseMoveEvent>(event) || std::holds_alternative<ScrollWheelEvent>(event) ||
         std::holds_alternative<FileDropEvent>(event);
}

// The event as a listener whose work was moved by `offset` since it was recorded sees it: its
// position, and the window's pointer while it runs, moved back.
void call_listener(MouseListener& listener, geometry::Point<Pixels> offset, const InputEvent& event, DispatchPhase phase,
                   Window& window, App& app) {
  if (offset.x.value == 0.0f && offset.y.value == 0.0f) {
    listener(event, phase, window, app);
    return;
  }
  InputEvent moved = event;
  std::visit(
      [&](auto& e) {
        if constexpr (requires { e.position; }) e.position = e.position - offset;
      },
      moved);
  const geometry::Point<Pixels> pointer = window.mouse_position_;
  window.mouse_position_ = pointer - offset;
  listener(moved, phase, window, app);
  window.mouse_position_ = pointer;
}

// Where the move that ends every hover goes: far from anything the window shows.
constexpr geometry::Point<Pixels> kPointerAway{Pixels(-1.0e6f), Pixels(-1.0e6f)};

std::uint8_t button_bit(MouseButton button) { return static_cast<std::uint8_t>(1u << static_cast<unsigned>(button)); }

// The buttons held, as the window's mouse events tell them (a move says which one it carries).
void note_buttons(Window& window, const InputEvent& event) {
  if (const auto* down = std::get_if<MouseDownEvent>(&event)) {
    window.buttons_held_ |= button_bit(down->button);
  } else if (const auto* up = std::get_if<MouseUpEvent>(&event)) {
    window.buttons_held_ &= static_cast<std::uint8_t>(~button_bit(up->button));
  } else if (const auto* move = std::get_if<MouseMoveEvent>(&event)) {
    window.buttons_held_ = move->pressed_button ? button_bit(*move->pressed_button) : 0;
  }
}

void run_mouse_listeners(Window& window, const InputEvent& event, App& app);

void dispatch_mouse_event(Window& window, const InputEvent& event, App& app) {
  window.pointer_away_ = false;
  MouseHitTest hit = window.rendered_frame_.hit_test(window.mouse_position_);
  if (!(hit == window.mouse_hit_test_)) {
    window.mouse_hit_test_ = std::move(hit);
    window_reset_cursor_style(window, app);
  }
  run_mouse_listeners(window, event, app);
}

void run_mouse_listeners(Window& window, const InputEvent& event, App& app) {
  // Taken out so listeners may use the window freely; what they register meanwhile is dropped.
  std::vector<std::optional<MouseListener>> listeners = std::move(window.rendered_frame_.mouse_listeners);
  std::vector<geometry::Point<Pixels>> offsets = std::move(window.rendered_frame_.mouse_listener_offsets);
  std::vector<std::uint8_t> kinds = std::move(window.rendered_frame_.mouse_listener_kinds);
  window.rendered_frame_.mouse_listeners.clear();
  window.rendered_frame_.mouse_listener_offsets.clear();
  window.rendered_frame_.mouse_listener_kinds.clear();
  if (kinds.size() != listeners.size() || offsets.size() != listeners.size())
    xstd::fatal("a frame's mouse listeners, offsets and kinds differ in number");
  const auto kind = static_cast<std::uint8_t>(event.index());
  // A listener of another kind of event would only have looked at its kind.
  auto takes = [&](std::size_t i) { return kinds[i] == kind || kinds[i] == kAnyMouseEvent; };
  for (std::size_t i = 0; i < listeners.size(); ++i) {
    if (!listeners[i]) xstd::fatal("called `Option::unwrap()` on a `None` value: an emptied mouse listener");
    if (!takes(i)) continue;
    call_listener(*listeners[i], offsets[i], event, DispatchPhase::Capture, window, app);
    if (!window.propagate_) break;
  }
  if (window.propagate_) {
    for (std::size_t i = listeners.size(); i-- > 0;) {
      if (!listeners[i]) xstd::fatal("called `Option::unwrap()` on a `None` value: an emptied mouse listener");
      if (!takes(i)) continue;
      call_listener(*listeners[i], offsets[i], event, DispatchPhase::Bubble, window, app);
      if (!window.propagate_) break;
    }
  }
  window.rendered_frame_.mouse_listeners = std::move(listeners);
  window.rendered_frame_.mouse_listener_offsets = std::move(offsets);
  window.rendered_frame_.mouse_listener_kinds = std::move(kinds);
}

}  // namespace

InputOutcome window_dispatch_event(Window& window, InputEvent event, App& app) {
  // Hit tests and key matching must meet what the window shows now: a changed window draws
  // first; presenting that frame is left to the next frame request.
  if (window.invalidator_->borrow()->dirty) {
    window_draw(window, app);
    element_arena_clear();
  }
  *window.last_input_time_ = std::chrono::steady_clock::now();
  // The frame drawn above, or a present within a second.
  if (window.platform_window_) window.platform_window_->invalidate();
  window.propagate_ = true;
  window.default_prevented_ = false;
  std::visit(
      [&](auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, MouseDownEvent> || std::is_same_v<E, MouseUpEvent> ||
                      std::is_same_v<E, MouseMoveEvent> || std::is_same_v<E, ScrollWheelEvent>) {
          window.mouse_position_ = e.position;
          window.modifiers_ = e.modifiers;
        } else if constexpr (std::is_same_v<E, ModifiersChangedEvent>) {
          window.modifiers_ = e.modifiers;
          window.capslock_ = e.caps_lock;
        }
      },
      event);
  // Files dragged in from outside reach listeners as a left-button drag and its release.
  if (auto* drop = std::get_if<FileDropEvent>(&event)) {
    switch (drop->kind) {
      case FileDropKind::Entered:
        drag_begin_external(*drop, app);
        [[fallthrough]];
      case FileDropKind::Hovering: {
        window.mouse_position_ = drop->position;
        geometry::Point<Pixels> position = drop->position;
        event = MouseMoveEvent{position, MouseButton::Left, Modifiers{}};
        break;
      }
      case FileDropKind::Dropped: {
        app.platform()->activate(true);
        window.mouse_position_ = drop->position;
        MouseUpEvent up;
        up.button = MouseButton::Left;
        up.position = drop->position;
        up.click_count = 1;
        event = up;
        break;
      }
      case FileDropKind::Exited:
        take_active_drag(app);
        break;
    }
  }
  if (is_mouse_event(event)) {
    note_buttons(window, event);
    dispatch_mouse_event(window, event, app);
    drag_follow_up(window, event, app);
    if (window.hover_end_pending_ && window.buttons_held_ == 0) window_end_hover(window, app);
  } else {
    window_dispatch_key_event(window, event, app);
  }
  return InputOutcome{window.propagate_, window.default_prevented_};
}

void window_end_hover(Window& window, App& app) {
  if (window.buttons_held_ != 0) {
    window.hover_end_pending_ = true;
    return;
  }
  window.hover_end_pending_ = false;
  if (window.pointer_away_) return;
  if (window.invalidator_->borrow()->dirty) {
    window_draw(window, app);
    element_arena_clear();
  }
  window.pointer_away_ = true;
  window.mouse_hit_test_ = MouseHitTest{};
  // Hover styles, hover listeners and tooltips end as for a move off their element; the window's
  // own idea of the pointer stays where it was last seen, and the outcome of an event being
  // dispatched (the release that ended a drag) stays that event's.
  const bool propagate = std::exchange(window.propagate_, true);
  const bool prevented = std::exchange(window.default_prevented_, false);
  run_mouse_listeners(window, MouseMoveEvent{kPointerAway, std::nullopt, window.modifiers_}, app);
  window.propagate_ = propagate;
  window.default_prevented_ = prevented;
  window.refresh();
}

void window_keep_hover(Window& window) { window.hover_end_pending_ = false; }

}  // namespace zazi
