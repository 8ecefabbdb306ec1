/*
 * Takes a window's key events and turns them into action dispatches, listener calls or typed text.
 * window_dispatch_key_event sends key-downs and lone-modifier taps to dispatch_keystroke, and
 * other events straight to finish_key_event. dispatch_keystroke matches against the rendered
 * frame's dispatch tree, then either holds the keystroke in the window's pending input under a
 * timeout task or dispatches the bound actions along the focused path. Held keystrokes that cannot
 * complete, or that time out, go through replay_pending_input. The steps tell each other the
 * outcome through window.propagate_, so that flag must be on before a step that tests it.
 */
#include "zazi/window/key_dispatch.h"

#include <source_location>

#include "xlog/log.h"
#include "zazi/input/keymap.h"
#include "zazi/input/keystroke.h"
#include "zazi/window/window_focus.h"
#include "zazi/window/window_input_handler.h"
#include "zazi/window/window_internal.h"

namespace zazi {

namespace {

// Gives the rendered frame's tree the App's keymap if it has none yet, so the matching calls have
// bindings to look at. Use this rather than the bare tree before dispatch_key or flush_dispatch.
DispatchTree& rendered_tree(Window& window, App& app) {
  DispatchTree& tree = window.rendered_frame_.input.dispatch_tree;
  if (!tree.keymap()) tree.set_keymap(app_keymap(app));
  return tree;
}

void notify_pending_input_observers(Window& window, App& app) {
  // An observer that returns false is dropped from the set here.
  window.input_.pending_input_observers.retain(UnitKey{}, [&](PendingInputObserver& o) { return o(window, app); });
}

// Key-down events only; the synthetic lone-modifier keystroke reaches no observer.
void dispatch_keystroke_observers(Window& window, const InputEvent& event, const Action* action,
                                  const ContextStackCopy& stack, App& app) {
  // For a lone-modifier tap the event is still the ModifiersChangedEvent, so this test is what
  // filters it out.
  const auto* down = std::get_if<KeyDownEvent>(&event);
  if (!down) return;
  KeystrokeEvent e{down->keystroke, action ? action->boxed_clone() : nullptr, stack};
  window.input_.keystroke_observers.retain(UnitKey{}, [&](KeystrokeListener& o) { return o(e, window, app); });
}

// Key listeners along the path: capture from the root, bubble from the leaf; false once one
// stopped propagation.
bool run_key_listeners(Window& window, const InputEvent& event, std::span<const DispatchNodeId> path, App& app) {
  DispatchTree& tree = window.rendered_frame_.input.dispatch_tree;
  auto run = [&](DispatchNodeId id, DispatchPhase phase) {
    // The path was computed before any listener ran. If one of them left a smaller tree behind,
    // ids past its end are skipped instead of read.
    if (id >= tree.node_count()) return true;
    std::vector<KeyListener> listeners = tree.node(id).key_listeners;  // listeners may rebuild the tree
    for (const KeyListener& l : listeners) {
      (*l)(event, phase, window, app);
      // Checked after each listener, so a stop also silences the later listeners of the same node,
      // not just the other nodes.
      if (!window.propagate_) return false;
    }
    return true;
  };
  for (DispatchNodeId id : path) {
    if (!run(id, DispatchPhase::Capture)) return false;
  }
  for (auto it = path.rbegin(); it != path.rend(); ++it) {
    if (!run(*it, DispatchPhase::Bubble)) return false;
  }
  return true;
}

// Key listeners, then modifiers-changed listeners leaf to root, then the observers without action.
void finish_key_event(Window& window, const InputEvent& event, std::span<const DispatchNodeId> path,
                      const ContextStackCopy& stack, App& app) {
  // A stop among the key listeners ends everything: neither the modifiers-changed listeners nor
  // the observers hear of the event.
  if (!run_key_listeners(window, event, path, app)) return;
  if (const auto* changed = std::get_if<ModifiersChangedEvent>(&event)) {
    DispatchTree& tree = window.rendered_frame_.input.dispatch_tree;
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
      if (*it >= tree.node_count()) continue;
      std::vector<ModifiersChangedListener> listeners = tree.node(*it).modifiers_changed_listeners;
      for (const ModifiersChangedListener& l : listeners) {
        (*l)(*changed, window, app);
        if (!window.propagate_) return;
      }
    }
  }
  dispatch_keystroke_observers(window, event, nullptr, stack, app);
}

// A coroutine that outlives its caller's frame, so its parameters are taken by value and kept
// across the co_await. It holds a handle instead of a Window reference because the window may be
// gone when the timer fires.
Future<void> keyboard_timeout_task(AsyncApp cx, AnyWindowHandle handle, std::source_location location) {
  auto timer = cx.background_executor().timer(kPendingInputTimeout);
  co_await timer;
  auto done = update_window(cx, handle, [](Window& window, App& app) {
    // Taken out of the window before anything else runs, so observers and replayed listeners
    // already find nothing pending.
    std::optional<PendingInput> pending = std::exchange(window.input_.pending_input, std::nullopt);
    // Keystrokes held under another focus are dropped, not replayed to an element they were not
    // typed at.
    if (!pending || pending->focus != window.input_.focus) return;
    if (pending->timer) std::move(*pending->timer).detach();  // this very task: let it finish
    DispatchTree& tree = rendered_tree(window, app);
    DispatchPath path = tree.focused_path(window.input_.focus);
    // No further keystroke is coming, so the tree turns what was held into replays, resolved along
    // the path focused now.
    Replays replays = tree.flush_dispatch(std::move(pending->keystrokes), path);
    notify_pending_input_observers(window, app);
    replay_pending_input(window, std::move(replays), app);
  });
  if (!done) xlog::log_error_at_location(location.file_name(), location.line(), done.error().message());
}

// The pending-input protocol for one keystroke; `event` is what the key listeners receive when no
// binding takes it. Handlers report through the window's propagation flag, which becomes the
// outcome the platform sees: a held or handled keystroke must not also be typed as text.
void dispatch_keystroke(Window& window, const Keystroke& keystroke, const InputEvent& event, App& app) {
  DispatchTree& tree = rendered_tree(window, app);
  DispatchPath path = tree.focused_path(window.input_.focus);
  // The held input is moved out and the window's slot emptied first; it is put back below only if
  // the tree still waits for more keystrokes.
  PendingInput pending = window.input_.pending_input ? std::move(*window.input_.pending_input) : PendingInput{};
  window.input_.pending_input.reset();
  if (pending.focus && pending.focus != window.input_.focus) pending = PendingInput{};

  // The tree splits the input into keystrokes to replay, keystrokes to keep holding, and bindings
  // for the new one. With "ctrl-k ctrl-c" bound, ctrl-k comes back as pending; a following "a"
  // gives ctrl-k to replay and is then matched by itself.
  DispatchResult result = tree.dispatch_key(std::move(pending.keystrokes), keystroke, path);
  // Replay comes first so that effects happen in typing order. It leaves the propagation flag in
  // whatever state its last listener chose, hence the reset after it.
  if (!result.to_replay.empty()) {
    replay_pending_input(window, std::move(result.to_replay), app);
    // The new keystroke is dispatched on its own merits.
    window.propagate_ = true;
  }
  if (!result.pending.empty()) {
    pending.keystrokes = std::move(result.pending);
    pending.focus = window.input_.focus;
    // The previous timer goes before a new one starts, so each further held keystroke gets the
    // full timeout again.
    pending.timer.reset();
    AnyWindowHandle handle = window.handle();
    pending.timer.emplace(app.spawn(
        [handle](AsyncApp& cx) { return keyboard_timeout_task(cx, handle, std::source_location::current()); }));
    window.input_.pending_input = std::move(pending);
    notify_pending_input_observers(window, app);
    window.propagate_ = false;  // held, not typed
    return;
  }
  // Anything held is dropped with its timer.
  pending = PendingInput{};
  DispatchNodeId node = path.back();
  // Bindings are tried in the order the tree gives them until a listener takes one. An action
  // nobody takes leaves the flag on, and the next binding gets its turn.
  for (const KeyBinding& binding : result.bindings) {
    window_dispatch_action_on_node(window, node, binding.action(), app);
    if (!window.propagate_) {
      dispatch_keystroke_observers(window, event, &binding.action(), result.context_stack, app);
      notify_pending_input_observers(window, app);
      return;
    }
  }
  // Reached with the flag on, either because there was no binding or because each one was passed
  // over.
  finish_key_event(window, event, path, result.context_stack, app);
  notify_pending_input_observers(window, app);
}

}  // namespace

bool window_dispatch_action_on_node(Window& window, DispatchNodeId node, const Action& action, App& app) {
  DispatchTree& tree = window.rendered_frame_.input.dispatch_tree;
  DispatchPath path = tree.dispatch_path(node);
  // Listeners are matched by the action's type alone; its contents play no part.
  TypeId type = action.type();
  window.propagate_ = true;
  // Copies a node's matching listeners before they are called, so a listener may change the tree
  // or its own node's list while the loop runs. A node that no longer exists yields none.
  auto listeners_of = [&](DispatchNodeId id) {
    std::vector<ActionListener> out;
    if (id >= tree.node_count()) return out;
    for (const DispatchActionListener& l : tree.node(id).action_listeners) {
      if (l.action_type == type) out.push_back(l.listener);
    }
    return out;
  };
  // The flag starts on, so a capture listener must turn it off to take the action. In the bubble
  // loop the default is reversed.
  for (DispatchNodeId id : path) {
    for (const ActionListener& l : listeners_of(id)) {
      (*l)(action, DispatchPhase::Capture, window, app);
      if (!window.propagate_) return true;
    }
  }
  for (auto it = path.rbegin(); it != path.rend(); ++it) {
    for (const ActionListener& l : listeners_of(*it)) {
      // A bubble listener takes the action unless it turns propagation back on.
      window.propagate_ = false;
      (*l)(action, DispatchPhase::Bubble, window, app);
      if (!window.propagate_) return true;
    }
  }
  window.propagate_ = true;
  return false;
}

// The focused handle is captured now and kept alive until the deferred call, so a later focus
// change does not redirect the action. The action is cloned because the caller's reference may be
// gone by then.
void window_dispatch_action(Window& window, const Action& action, App& app) {
  std::optional<FocusHandle> focus = window_focused(window, app);
  AnyWindowHandle handle = window.handle();
  std::shared_ptr<const Action> boxed = action.boxed_clone();
  app.defer([focus = std::move(focus), handle, boxed, at = std::source_location::current()](App& app) {
    auto done = update_window(app, handle, [&](Window& w, App& a) {
      std::optional<FocusId> id;
      if (focus) id = focus->id();
      DispatchPath path = w.rendered_frame_.input.dispatch_tree.focused_path(id);
      window_dispatch_action_on_node(w, path.back(), *boxed, a);
    });
    if (!done) xlog::log_error_at_location(at.file_name(), at.line(), done.error().message());
  });
}

bool window_is_action_available(Window& window, const Action& action, App& app) {
  const DispatchTree& tree = window.rendered_frame_.input.dispatch_tree;
  std::optional<FocusHandle> focused = window_focused(window, app);
  // Goes through the handle and not the stored focus id, so an element whose last handle was
  // released counts as no focus and the question is asked at the root.
  DispatchPath path = tree.focused_path(focused ? std::optional<FocusId>(focused->id()) : std::nullopt);
  return tree.is_action_available(action, path.back());
}

ContextStackCopy window_context_stack(Window& window) {
  const DispatchTree& tree = window.rendered_frame_.input.dispatch_tree;
  DispatchPath path = tree.focused_path(window.input_.focus);
  return tree.context_stack(path);
}

// One path serves all the replays, so they go to the element focused when the replay began even if
// an action moves the focus. Each keystroke tries its bindings, then the key listeners, then text
// input.
void replay_pending_input(Window& window, Replays replays, App& app) {
  DispatchPath path = window.rendered_frame_.input.dispatch_tree.focused_path(window.input_.focus);
  for (Replay& replay : replays) {
    InputEvent event = KeyDownEvent{replay.keystroke, false};
    window.propagate_ = true;
    bool taken = false;
    for (const KeyBinding& binding : replay.bindings) {
      window_dispatch_action_on_node(window, path.back(), binding.action(), app);
      if (!window.propagate_) {
        // Observers of a replayed keystroke get its action but an empty context stack; a replayed
        // keystroke that no binding takes is not reported to them.
        dispatch_keystroke_observers(window, event, &binding.action(), {}, app);
        taken = true;
        break;
      }
    }
    if (taken) continue;
    run_key_listeners(window, event, path, app);
    // Text goes in only if no listener stopped the keystroke and it carries a character.
    if (window.propagate_ && replay.keystroke.key_char && window.platform_window_) {
      // The handler is taken out of the platform window for the call and must be handed back
      // afterwards, or later text input would find none.
      if (std::unique_ptr<PlatformInputHandler> handler = window.platform_window_->take_input_handler()) {
        // The window's own handler has a variant that works with the window and App already in
        // hand here; other handlers get just the text.
        if (auto* in_update = dynamic_cast<WindowInputHandler*>(handler.get())) {
          in_update->replace_text_in_range_in_update(window, app, std::nullopt, *replay.keystroke.key_char);
        } else {
          handler->replace_text_in_range(std::nullopt, *replay.keystroke.key_char);
        }
        window.platform_window_->set_input_handler(std::move(handler));
      }
    }
  }
}

// An interceptor keeps a keystroke from the keymap by turning off the App's propagation flag, not
// the window's. Lone-modifier taps do not pass here.
Subscription window_intercept_keystrokes(Window& window, App& app, KeystrokeListener callback) {
  return subscribe_deferred(window.input_.keystroke_interceptors, app, std::move(callback));
}

// Called once dispatch is over, with the action that took the keystroke or null. A keystroke being
// held, or stopped by a key listener, is not reported.
Subscription window_observe_keystrokes(Window& window, App& app, KeystrokeListener callback) {
  return subscribe_deferred(window.input_.keystroke_observers, app, std::move(callback));
}

// Also called after keystrokes that neither found nor left anything held, so a callback should ask
// window_has_pending_keystrokes instead of assuming a change.
Subscription window_observe_pending_input(Window& window, App& app, PendingInputObserver callback) {
  return subscribe_deferred(window.input_.pending_input_observers, app, std::move(callback));
}

bool window_has_pending_keystrokes(const Window& window) { return window.input_.pending_input.has_value(); }

// The bounds are copied into the listener when it is made, so a click reports the element's place
// at that moment.
KeyListener keyboard_click_listener(std::vector<KeyboardClickListener> listeners,
                                    geometry::Bounds<geometry::Pixels> bounds) {
  return std::make_shared<std::function<void(const InputEvent&, DispatchPhase, Window&, App&)>>(
      [listeners = std::move(listeners), bounds](const InputEvent& event, DispatchPhase phase, Window& window,
                                                 App& app) {
        const auto* up = std::get_if<KeyUpEvent>(&event);
        if (!up || phase != DispatchPhase::Bubble || window.default_prevented_) return;
        const Keystroke& k = up->keystroke;
        if (!modifiers_none(k.modifiers) || (k.key != "enter" && k.key != "space")) return;
        KeyboardClickEvent click{bounds, k.key == "enter" ? KeyboardClickButton::Enter : KeyboardClickButton::Space};
        for (const KeyboardClickListener& l : listeners) (*l)(click, window, app);
      });
}

// The window's key input entry (window_dispatch_event sets both flags first).
void window_dispatch_key_event(Window& window, const InputEvent& event, App& app) {
  WindowInput& input = window.input_;
  std::optional<Keystroke> tap;
  if (const auto* changed = std::get_if<ModifiersChangedEvent>(&event)) {
    // A lone modifier's release: the modifiers held just before it were exactly that one, and no
    // key went down since it was pressed.
    if (modifiers_count(changed->modifiers) == 0 && modifiers_count(input.tap.modifiers) == 1 &&
        !input.tap.interrupted)
      tap = lone_modifier_keystroke(input.tap.modifiers);
    // Only going from no modifier to one starts a new tap. Control, control+shift, control, none
    // counts as a control tap; control+shift straight to none does not, since two were held before
    // the release.
    if (modifiers_count(input.tap.modifiers) == 0 && modifiers_count(changed->modifiers) == 1)
      input.tap.interrupted = false;
    // Stored last, because both tests above compare the old state with the new one.
    input.tap.modifiers = changed->modifiers;
  }
  const auto* down = std::get_if<KeyDownEvent>(&event);
  if (down) input.tap.interrupted = true;
  // Key-ups and plain modifier changes bypass the keymap and leave pending input alone, so
  // releasing ctrl between ctrl-k and ctrl-c does not break the sequence.
  if (!down && !tap) {
    DispatchPath path = rendered_tree(window, app).focused_path(input.focus);
    finish_key_event(window, event, path, rendered_tree(window, app).context_stack(path), app);
    return;
  }
  app.set_propagate_event(true);
  if (down) {
    ContextStackCopy stack = window_context_stack(window);
    KeystrokeEvent e{down->keystroke, nullptr, stack};
    input.keystroke_interceptors.retain(UnitKey{}, [&](KeystrokeListener& l) { return l(e, window, app); });
    // A stopped keystroke still reaches key listeners and observers, while keystrokes already held
    // stay held.
    if (!app.propagate_event()) {
      DispatchPath path = rendered_tree(window, app).focused_path(input.focus);
      finish_key_event(window, event, path, stack, app);
      return;
    }
  }
  // For a tap, the keymap sees the synthetic keystroke but key listeners get the original
  // modifiers event.
  dispatch_keystroke(window, down ? down->keystroke : *tap, event, app);
}

}  // namespace zazi
