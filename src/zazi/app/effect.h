#pragma once
// The App's queued side effects, delivered in queue order by App::flush_effects. Dropping an
// undelivered effect releases what it owns (an event, an entity handle, an unrun closure).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>

#include <tl/expected.hpp>

#include "xstd/cell.h"
#include "zazi/action/action.h"
#include "zazi/app/unique_function.h"
#include "zazi/app/window_id.h"
#include "zazi/entity/any_box.h"
#include "zazi/entity/entity.h"
#include "zazi/entity/entity_manager.h"
#include "zazi/future/error.h"

namespace zazi {

class App;

struct NotifyEffect {
  EntityId emitter;
};
struct EmitEffect {
  TypeId event_type;
  EntityId emitter;
  std::unique_ptr<AnyBox> event;
};
struct EntityCreatedEffect {
  AnyEntity entity;
  TypeId entity_type;
  std::optional<AnyWindowHandle> window;
};
struct RefreshWindowsEffect {};
struct NotifyGlobalObserversEffect {
  TypeId global_type;
};
struct DeferEffect {
  UniqueFunction<void(App&)> callback;
};

using Effect = std::variant<NotifyEffect, EmitEffect, EntityCreatedEffect, RefreshWindowsEffect,
                            NotifyGlobalObserversEffect, DeferEffect>;

// What a window shares with the App so that notifying an entity it rendered marks it dirty.
struct WindowInvalidator {
  EntityIdSet dirty_views;
  // Of dirty_views, each one notified so far only in passing on another's notification
  // (App::notify_following), with that other; one notified itself maps to itself.
  std::unordered_map<EntityId, EntityId, EntityIdHash> following;
  bool drawing = false;  // a frame of the window is being drawn
  bool dirty = false;    // the window must draw again
  // Asks the platform for a frame (PlatformWindow::invalidate); none once the window is gone.
  std::function<void()> wake;
  // A frame request of the window runs: it asks for the next frame itself at its end if need be.
  bool requesting = false;

  void ask_for_frame() {
    if (!requesting && wake) wake();
  }
  void mark_dirty() {
    if (!std::exchange(dirty, true)) ask_for_frame();
  }
};
using WindowInvalidatorCell = xstd::RefCell<WindowInvalidator>;

// The window layer's part of the flush and of quitting; the App runs without one.
class WindowLayer {
 public:
  virtual ~WindowLayer() = default;
  // Flush step after entity release: drop focus handles whose count reached zero.
  virtual void release_dropped_focus_handles(App& app) = 0;
  // RefreshWindowsEffect: every open window redraws.
  virtual void refresh_windows(App& app) = 0;
  // End of every entry into the App: open queued windows, release closed ones.
  virtual void process_pending_windows(App& app) = 0;
  // Quitting: drop every window without calling window-closed observers.
  virtual void drop_all_windows(App& app) = 0;
  // The window whose platform window has this raw handle dispatches the action on its focused
  // element, after the current update; false when no window has the handle.
  virtual bool dispatch_action_in_window(App&, std::uint64_t /*raw_window*/, const Action&) { return false; }
  // Whether that window's focused path has a listener for the action (false without the window).
  virtual bool is_action_available_in_window(App&, std::uint64_t /*raw_window*/, const Action&) { return false; }
  // Brings the window to the front with the keyboard focus; "window is released" without it.
  virtual tl::expected<void, Error> activate_window(App&, AnyWindowHandle) {
    return tl::unexpected(Error("window is released"));
  }
  // Every window forgets the keystrokes it holds as the start of a longer binding.
  virtual void drop_pending_keystrokes(App&) {}
};

}  // namespace zazi
