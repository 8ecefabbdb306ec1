#pragma once
// The window side of keyboard input: a key event travels the focused element's path in the
// rendered frame's dispatch tree. A key-down first meets the keystroke interceptors, then the
// keymap with the pending multi-keystroke input: a binding's action is dispatched along the path
// (capture from the root, bubble back up, the first bubble listener takes it), held keystrokes
// wait up to kPendingInputTimeout and are replayed when they can no longer complete; what no
// binding takes goes to the key listeners, and typed text of replayed keystrokes to the input
// handler.
#include "zazi/action/action.h"
#include "zazi/input/dispatch_tree.h"
#include "zazi/input/pending_input.h"
#include "zazi/window/window_input.h"

namespace zazi {

class App;
class Window;

// Capture from the root to the node, then bubble back; true when a listener took the action
// (the window's propagation flag is then off).
bool window_dispatch_action_on_node(Window& window, DispatchNodeId node, const Action& action, App& app);
// After the current update, in a window update of its own, dispatches a copy of the action on the
// node of the element focused now (the root when nothing is focused then, or when the rendered
// frame has no node for it); a window released meanwhile is logged.
void window_dispatch_action(Window& window, const Action& action, App& app);
// A listener for the action on the path from the focused element (while its handle lives and the
// rendered frame has its node; else the root) to the root.
bool window_is_action_available(Window& window, const Action& action, App& app);

// The context stack of the rendered frame's focused element (the root's without focus).
ContextStackCopy window_context_stack(Window& window);

void replay_pending_input(Window& window, Replays replays, App& app);

// callback(event, window, app) -> keep; active from the next effect flush on.
Subscription window_intercept_keystrokes(Window& window, App& app, KeystrokeListener callback);
Subscription window_observe_keystrokes(Window& window, App& app, KeystrokeListener callback);
Subscription window_observe_pending_input(Window& window, App& app, PendingInputObserver callback);
bool window_has_pending_keystrokes(const Window& window);

// The keyboard click of an interactive element: the key-up of exactly "enter" or "space" without
// modifiers, in the bubble phase, unless the default was prevented, calls each listener with the
// element's bounds.
enum class KeyboardClickButton : std::uint8_t { Enter, Space };
struct KeyboardClickEvent {
  geometry::Bounds<geometry::Pixels> bounds;
  KeyboardClickButton button = KeyboardClickButton::Enter;
};
using KeyboardClickListener = std::shared_ptr<std::function<void(const KeyboardClickEvent&, Window&, App&)>>;
KeyListener keyboard_click_listener(std::vector<KeyboardClickListener> listeners,
                                    geometry::Bounds<geometry::Pixels> bounds);

}  // namespace zazi
