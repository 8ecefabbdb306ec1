#pragma once
// The keyboard and focus state a window and each of its frames keep: the frame's dispatch tree,
// tab order and focus, and the window's focus, pending keystrokes and the observer sets of focus
// changes and keystrokes. The operations are in window_focus.h and key_dispatch.h.
#include <optional>

#include "zazi/app/app.h"
#include "zazi/app/unique_function.h"
#include "zazi/input/dispatch_tree.h"
#include "zazi/input/focus.h"
#include "zazi/input/pending_input.h"
#include "zazi/input/tab_stop_map.h"
#include "zazi/subscription/subscriber_set.h"

namespace zazi {

class App;
class Window;

struct FrameInput {
  DispatchTree dispatch_tree;
  TabStopMap tab_stops;
  // Set only when the focused element was prepainted in this frame.
  std::optional<FocusId> focus;

  void clear() {
    dispatch_tree.clear();
    tab_stops.clear();
    focus.reset();
  }
};

using FocusListener = UniqueFunction<bool(const WindowFocusEvent&, Window&, App&)>;
using FocusLostListener = UniqueFunction<bool(Window&, App&)>;
using KeystrokeListener = UniqueFunction<bool(const KeystrokeEvent&, Window&, App&)>;
using PendingInputObserver = UniqueFunction<bool(Window&, App&)>;

struct WindowInput {
  std::optional<FocusId> focus;
  std::optional<PendingInput> pending_input;
  // The modifiers as last reported, and whether a key went down since they were pressed: a lone
  // modifier pressed and released is a keystroke of its own.
  struct ModifierTap {
    Modifiers modifiers;
    bool interrupted = false;
  } tap;
  SubscriberSet<UnitKey, FocusListener> focus_listeners;
  SubscriberSet<UnitKey, FocusLostListener> focus_lost_listeners;
  SubscriberSet<UnitKey, KeystrokeListener> keystroke_interceptors;
  SubscriberSet<UnitKey, KeystrokeListener> keystroke_observers;
  SubscriberSet<UnitKey, PendingInputObserver> pending_input_observers;
};

// Inserts into one of the sets above; the listener becomes active at the next effect flush, so it
// never hears of what happened before it subscribed.
template <class Set, class Listener>
Subscription subscribe_deferred(Set& set, App& app, Listener listener) {
  auto [subscription, activate] = set.insert(UnitKey{}, std::move(listener));
  app.defer([activate = std::move(activate)](App&) { activate(); });
  return std::move(subscription);
}

}  // namespace zazi
