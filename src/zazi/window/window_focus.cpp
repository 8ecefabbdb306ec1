/*
 * Keeps the focused id on the window and works out from drawn frames what changed. Moving or
 * clearing focus edits the window's input state at once and asks for a refresh. While the next
 * frame is built, elements register their focus ids, listeners and tab stops on it; containment
 * queries and tab moves read the rendered frame instead. Once the frames have swapped, snapshots
 * of the old and new one are compared and the listeners told.
 */
#include "zazi/window/window_focus.h"

#include "zazi/window/window_internal.h"

namespace zazi {

namespace {

// With handle_is_parent true this asks whether the focus lies within the handle's element, with
// false the reverse. The answer follows the last rendered tree, even if focus has moved since.
bool focus_relation(const FocusHandle& handle, Window& window, App& app, bool handle_is_parent) {
  if (!window.input_.focus) return false;
  // A temporary handle keeps the focused id from being swept while it is asked about.
  std::optional<FocusHandle> focused = app_focus_map(app)->handle_for_id(*window.input_.focus);
  if (!focused) return false;
  const DispatchTree& tree = window.rendered_frame_.input.dispatch_tree;
  return handle_is_parent ? tree.focus_contains(handle.id(), focused->id())
                          : tree.focus_contains(focused->id(), handle.id());
}

}  // namespace

void window_focus(Window& window, FocusId id) {
  if (window.input_.focus == id) return;
  window.input_.focus = id;
  // Keystrokes begun under the old focus would otherwise carry over to the new one.
  window.input_.pending_input.reset();
  window.refresh();
}

void window_blur(Window& window) {
  window.input_.focus.reset();
  window.refresh();
}

bool window_is_focused(const Window& window, FocusId id) { return window.input_.focus == id; }

std::optional<FocusHandle> window_focused(Window& window, App& app) {
  if (!window.input_.focus) return std::nullopt;
  return app_focus_map(app)->handle_for_id(*window.input_.focus);
}

void window_focus_next(Window& window) {
  if (auto handle = window.rendered_frame_.input.tab_stops.next(window.input_.focus)) window_focus(window, handle->id());
}

void window_focus_prev(Window& window) {
  if (auto handle = window.rendered_frame_.input.tab_stops.prev(window.input_.focus)) window_focus(window, handle->id());
}

Subscription window_observe_focus(Window& window, App& app, FocusListener listener) {
  return subscribe_deferred(window.input_.focus_listeners, app, std::move(listener));
}

Subscription window_on_focus_lost(Window& window, App& app, FocusLostListener listener) {
  return subscribe_deferred(window.input_.focus_lost_listeners, app, std::move(listener));
}

bool focus_contains_focused(const FocusHandle& handle, Window& window, App& app) {
  return focus_relation(handle, window, app, true);
}

bool focus_within_focused(const FocusHandle& handle, Window& window, App& app) {
  return focus_relation(handle, window, app, false);
}

void window_make_focusable(Window& window, FocusId id) {
  // The window's focus may be set before its element is drawn; copying it here lets focus_snapshot
  // find a path in this frame.
  if (window.input_.focus == id) window.next_frame_.input.focus = id;
  window.next_frame_.input.dispatch_tree.make_focusable(id);
}

void window_set_key_context(Window& window, const KeyContext& context) {
  window.next_frame_.input.dispatch_tree.set_key_context(context);
}

void window_on_key_event(Window& window, KeyListener listener) {
  window.next_frame_.input.dispatch_tree.on_key_event(std::move(listener));
}

void window_on_modifiers_changed(Window& window, ModifiersChangedListener listener) {
  window.next_frame_.input.dispatch_tree.on_modifiers_changed(std::move(listener));
}

void window_on_action(Window& window, TypeId action_type, ActionListener listener) {
  window.next_frame_.input.dispatch_tree.on_action(action_type, std::move(listener));
}

TabStopMap& window_tab_stops(Window& window) { return window.next_frame_.input.tab_stops; }

FocusSnapshot focus_snapshot(const Frame& frame) {
  FocusSnapshot s;
  if (frame.input.focus) s.path = frame.input.dispatch_tree.focus_path(*frame.input.focus);
  s.window_active = frame.window_active;
  return s;
}

void announce_focus_change(Window& window, const FocusSnapshot& before, App& app) {
  FocusSnapshot now = focus_snapshot(window.rendered_frame_);
  if (before.path == now.path && before.window_active == now.window_active) return;
  // Tests the raw paths, so moving from one element to another, or merely deactivating the window,
  // is no loss.
  if (!before.path.empty() && now.path.empty()) {
    window.input_.focus_lost_listeners.retain(UnitKey{}, [&](FocusLostListener& l) { return l(window, app); });
  }
  // An inactive window reports an empty path. If the path stays [A, B] while the window goes
  // inactive, listeners get before = [A, B] and now = {}.
  WindowFocusEvent event{before.window_active ? before.path : FocusPath{},
                         now.window_active ? now.path : FocusPath{}};
  window.input_.focus_listeners.retain(UnitKey{}, [&](FocusListener& l) { return l(event, window, app); });
}

void window_release_dropped_focus(App& app) {
  if (!has_window_layer(app)) return;
  release_dropped_focus_handles(app, [&](FocusId id) {
    // Focus is held per window, so several windows may be focused on the same dropped id; empty
    // slots are skipped.
    WindowLayerImpl::of(app).windows_.for_each([&](WindowId, std::unique_ptr<Window>& window) {
      if (window && window->input_.focus == id) window_blur(*window);
    });
  });
}

}  // namespace zazi
