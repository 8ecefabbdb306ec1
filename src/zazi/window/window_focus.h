#pragma once
// The window side of focus: which element has the keyboard, moving it (directly, by tab order),
// the focus each drawn frame records, and the announcement of focus changes after a draw.
// Focus changes refresh the window; listeners hear of them after the next drawn frame, and only
// when the focus path or the window's activity changed.
#include <optional>

#include "zazi/input/focus.h"
#include "zazi/window/window_input.h"

namespace zazi {

class App;
class Window;
struct Frame;

// Discards pending keystrokes (cancelling their time-out) and refreshes; nothing when the id is
// already focused.
void window_focus(Window& window, FocusId id);
// Always refreshes; pending keystrokes stay.
void window_blur(Window& window);
bool window_is_focused(const Window& window, FocusId id);
// A counted handle of the focused id; none without focus or once its last handle was dropped.
std::optional<FocusHandle> window_focused(Window& window, App& app);
// Along the rendered frame's tab order; nothing without tab stops.
void window_focus_next(Window& window);
void window_focus_prev(Window& window);

// listener(event, window, app) -> keep; active from the next effect flush on.
Subscription window_observe_focus(Window& window, App& app, FocusListener listener);
Subscription window_on_focus_lost(Window& window, App& app, FocusLostListener listener);

// Whether the window's focused element is the handle's element or inside it, and the reverse.
bool focus_contains_focused(const FocusHandle& handle, Window& window, App& app);
bool focus_within_focused(const FocusHandle& handle, Window& window, App& app);

// ---- element-side registrations on the next frame ------------------------------------------------
// Ties the id to the current dispatch node; when it is the window's focus the frame records it.
void window_make_focusable(Window& window, FocusId id);
void window_set_key_context(Window& window, const KeyContext& context);
void window_on_key_event(Window& window, KeyListener listener);
void window_on_modifiers_changed(Window& window, ModifiersChangedListener listener);
void window_on_action(Window& window, TypeId action_type, ActionListener listener);
TabStopMap& window_tab_stops(Window& window);
// paint(window) with a tab group of that index open around it (none: no group).
template <class F>
decltype(auto) with_tab_group(Window& window, std::optional<std::int64_t> tab_index, F&& paint);

// ---- frame cycle ----------------------------------------------------------------------------------
struct FocusSnapshot {
  FocusPath path;
  bool window_active = false;
};
FocusSnapshot focus_snapshot(const Frame& frame);
// After the frames swapped: compares with the old rendered frame's snapshot and tells listeners.
void announce_focus_change(Window& window, const FocusSnapshot& before, App& app);
// The flush's sweep: frees dropped focus ids and blurs every window focused on one.
void window_release_dropped_focus(App& app);

template <class F>
decltype(auto) with_tab_group(Window& window, std::optional<std::int64_t> tab_index, F&& paint) {
  if (!tab_index) return paint(window);
  window_tab_stops(window).begin_group(*tab_index);
  struct End {
    Window& w;
    ~End() { window_tab_stops(w).end_group(); }
  } end{window};
  return paint(window);
}

}  // namespace zazi
