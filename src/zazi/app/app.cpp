/*
 * Implements the non-template part of the App: queueing and delivering effects, routing menu
 * actions, connecting the platform and shutting down. Changes go into a queue through push_effect,
 * and flush_effects drains it, releasing dropped entities before each delivery and handing each
 * effect to apply, whose callbacks may queue more. Windows are reached through the window layer,
 * which may be absent, so each use of it is guarded.
 */
#include "zazi/app/app.h"
#include "zazi/app/system_window_tab.h"
#include "zazi/app/weak_app.h"

#include <chrono>

#include "http_client/noop_http_client.h"
#include "xstd/fatal.h"

namespace zazi {

namespace detail {

// With the piece "no global of type " and a type Theme, the message reads "no global of type Theme
// exists", followed by "at file:line:column" on its own line.
void fatal_missing_global(const char* piece, std::string_view type_name, std::source_location location) {
  xstd::fatal_with_backtrace(xstd::str(piece, type_name, " exists\nat ", location.file_name(), ":",
                                       static_cast<std::uint32_t>(location.line()), ":",
                                       static_cast<std::uint32_t>(location.column()), "\n"));
}

void fatal_invalid_event_type() { xstd::fatal("invalid event type"); }

void fatal_lease_type_mismatch() { xstd::fatal("called `Option::unwrap()` on a `None` value"); }

void log_spawn_after_quit(const char* target, std::source_location location) {
  // Tested first so that the backtrace is captured only when the message will be written.
  if (!xlog::enabled(xlog::Level::Error, target)) return;
  std::string message = "Can't spawn on main thread after on_app_quit\n" + xstd::capture_backtrace();
  xlog::write(xlog::Level::Error, target, location.file_name(), static_cast<std::uint32_t>(location.line()),
              message);
}

namespace {

// Completes when every future has completed; polls each unfinished one on every poll.
struct JoinAll {
  std::vector<Future<void>> futures;
  // The loop does not stop at the first pending future, so the later ones also make progress and
  // receive the waker. An empty list completes on the first poll.
  bool poll(const Waker& waker) {
    bool all = true;
    for (Future<void>& f : futures) {
      if (!f.poll(waker)) all = false;
    }
    return all;
  }
  void take() {}
};

// The leaf is a named local: a temporary inside a co_await expression is destroyed twice by g++ 12
// when a suspended coroutine is destroyed.
Future<void> join_all(std::vector<Future<void>> futures) {
  JoinAll join{std::move(futures)};
  co_await poll_leaf(join);
}

}  // namespace
}  // namespace detail

// The executors are read through platform_, since the parameter has already been moved from. This
// relies on platform_ being declared before them in the class.
App::App(std::shared_ptr<Platform> platform)
    : platform_(std::move(platform)),
      background_executor_(platform_->background_executor()),
      foreground_executor_(platform_->foreground_executor()),
      action_manager_(std::make_shared<ActionManager>()),
      window_ids_(std::make_shared<WindowIdTable>()),
      http_client_(std::make_shared<http_client::NoopHttpClient>()) {}

App::~App() {
  // Undelivered effects and stored callbacks may hold handles; release them while the entity
  // store still exists.
  pending_effects_.clear();
  window_layer_.reset();
  globals_.clear();
}

namespace {

// The platform keeps its callbacks for its whole life and the App keeps the platform, so the
// callbacks refer to the App weakly; they do nothing once the App is gone.
void connect_platform(Platform& platform, const std::weak_ptr<AppCell>& weak) {
  platform.on_quit([weak] {
    if (auto cell = weak.lock()) app_update(*cell, [](App& app) { app.shutdown(); });
  });
  platform.on_keyboard_layout_change([weak] {
    if (auto cell = weak.lock()) app_update(*cell, [](App& app) { app.keyboard_layout_changed(); });
  });
  // A menu taking the keyboard ends any half-typed binding.
  platform.on_will_open_app_menu([weak] {
    if (auto cell = weak.lock()) {
      app_update(*cell, [](App& app) {
        if (app.window_layer()) app.window_layer()->drop_pending_keystrokes(app);
      });
    }
  });
  platform.on_app_menu_action([weak](const Action& action) {
    if (auto cell = weak.lock()) app_update(*cell, [&](App& app) { app.dispatch_action(action); });
  });
  platform.on_validate_app_menu_command([weak](const Action& action) {
    // A released App answers false, so its menu commands count as unavailable.
    auto cell = weak.lock();
    return cell && app_update(*cell, [&](App& app) { return app.is_action_available(action); });
  });
}

}  // namespace

std::shared_ptr<AppCell> App::create(std::shared_ptr<Platform> platform) {
  if (!platform->background_executor().dispatcher()->is_main_thread()) xstd::fatal("app should run on main thread");
  // Taken before the pointer is moved into the cell; the reference stays valid because the App
  // keeps the platform alive.
  Platform& p = *platform;
  auto cell = std::make_shared<AppCell>(std::move(platform));
  connect_platform(p, cell);
  {
    // The scope ends the mutable borrow before the cell is handed out, since a second borrow while
    // it lasts is fatal.
    auto app = cell->borrow_mut();
    app->this_ = cell;
    app->set_global(SystemWindowTabController{});
  }
  return cell;
}

// Naming the entity as its own cause records a change of its own, not one passed on.
void App::notify(EntityId id) { notify_following(id, id); }

void App::notify_following(EntityId id, EntityId cause) {
  auto it = window_invalidators_by_entity_.find(id);
  if (it != window_invalidators_by_entity_.end()) {
    for (auto& [window, invalidator] : it->second) {
      auto inv = invalidator->borrow_mut();
      inv->dirty_views.insert(id);
      // Passing on two others' notifications, or one's and its own, is a change of its own.
      auto [entry, first] = inv->following.try_emplace(id, cause);
      // Entity 3 following 7 is stored as 3 -> 7, and a repeat with cause 7 leaves it so. Cause 9,
      // or 3 itself, turns it into 3 -> 3, and later causes cannot turn it back.
      if (!first && entry->second != cause) entry->second = id;
      // A window that is drawing picks the change up from dirty_views; observers still hear it.
      if (!inv->drawing) inv->mark_dirty();
    }
  }
  // A notify that is already queued is dropped in push_effect, but the windows above have been
  // marked by then, so repeated calls still reach them.
  push_effect(NotifyEffect{id});
}

std::optional<AnyWindowHandle> App::updating_window() const {
  if (window_update_stack_.empty()) return std::nullopt;
  return window_update_stack_.back();
}

// With previous {1, 2} and accessed {2, 3}, the window leaves the entry of 1, stays in that of 2
// and joins that of 3. An entry whose last window leaves is erased, so the map does not grow with
// entities that are no longer drawn.
void App::record_rendered_entities(WindowId window, const std::shared_ptr<WindowInvalidatorCell>& invalidator,
                                   const EntityIdSet& previous, const EntityIdSet& accessed) {
  for (EntityId id : previous) {
    if (accessed.contains(id)) continue;
    auto it = window_invalidators_by_entity_.find(id);
    if (it == window_invalidators_by_entity_.end()) continue;
    it->second.erase(window);
    if (it->second.empty()) window_invalidators_by_entity_.erase(it);
  }
  // Only this function edits the entries: one recorded for this window last time is there still.
  for (EntityId id : accessed) {
    if (invalidator && previous.contains(id)) continue;
    window_invalidators_by_entity_[id][window] = invalidator;
  }
}

void App::push_effect(Effect effect) {
  if (auto* n = std::get_if<NotifyEffect>(&effect)) {
    // The earlier effect keeps its place in the queue: notify(5), an emit, then notify(5) again
    // leaves the notify ahead of the emit.
    if (!pending_notifications_.insert(n->emitter).second) return;
  } else if (auto* g = std::get_if<NotifyGlobalObserversEffect>(&effect)) {
    if (!pending_global_notifications_.insert(g->global_type).second) return;
  }
  pending_effects_.push_back(std::move(effect));
}

Subscription App::subscribe_event_listener(EntityId emitter, TypeId event_type,
                                           UniqueFunction<bool(const AnyBox&, App&)> listener) {
  auto [subscription, activate] = event_listeners_.insert(emitter, EventListener{event_type, std::move(listener)});
  push_effect(DeferEffect{[activate = std::move(activate)](App&) { activate(); }});
  // A structured binding is not moved implicitly on return, so the move is written out.
  return std::move(subscription);
}

Subscription App::observe_entity_id(EntityId observed, UniqueFunction<bool(App&)> callback) {
  auto [subscription, activate] = observers_.insert(observed, std::move(callback));
  push_effect(DeferEffect{[activate = std::move(activate)](App&) { activate(); }});
  return std::move(subscription);
}

Subscription App::on_app_quit(UniqueFunction<Future<void>(App&)> callback) {
  auto [subscription, activate] = quit_observers_.insert(UnitKey{}, std::move(callback));
  // Activated here, not by a deferred effect, because shutdown takes the quit callbacks out before
  // it flushes the queue.
  activate();
  return std::move(subscription);
}

Subscription App::on_keyboard_layout_change(UniqueFunction<bool(App&)> callback) {
  auto [subscription, activate] = keyboard_layout_observers_.insert(UnitKey{}, std::move(callback));
  activate();
  return std::move(subscription);
}

void App::keyboard_layout_changed() {
  retain(keyboard_layout_observers_, UnitKey{}, [this](auto& callback) { return callback(*this); });
}

void App::on_action(TypeId action_type, GlobalActionListener listener) {
  global_action_listeners_[action_type].push_back(std::move(listener));
}

void App::dispatch_action(const Action& action) {
  const TypeId type = action.type();
  if (global_action_listeners_.contains(type)) {
    // The list is out of the map while its listeners run; ones added meanwhile follow it.
    auto run = [&](DispatchPhase phase) {
      // Moving the list out lets a listener register another without invalidating this iteration.
      // If A, from [A, B], adds C during capture, the list becomes [A, B, C] afterwards and bubble
      // runs C, B, A. Meanwhile the type has no entry, so a nested dispatch of the same type goes
      // to the active window unless a listener was just added.
      std::vector<GlobalActionListener> listeners = std::move(global_action_listeners_[type]);
      global_action_listeners_.erase(type);
      auto call = [&](const GlobalActionListener& l) {
        (*l)(action, phase, *this);
        return propagate_event_;
      };
      if (phase == DispatchPhase::Capture) {
        for (const auto& l : listeners)
          if (!call(l)) break;
      } else {
        for (auto it = listeners.rbegin(); it != listeners.rend(); ++it)
          if (!call(*it)) break;
      }
      std::vector<GlobalActionListener>& slot = global_action_listeners_[type];
      listeners.insert(listeners.end(), std::make_move_iterator(slot.begin()), std::make_move_iterator(slot.end()));
      slot = std::move(listeners);
    };
    // An earlier dispatch may have left the flag false, which would end this one after its first
    // listener.
    propagate_event_ = true;
    run(DispatchPhase::Capture);
    if (propagate_event_) run(DispatchPhase::Bubble);
    // Global listeners take the action over entirely: the window does not get it even when none of
    // them stopped it.
    return;
  }
  std::optional<std::uint64_t> active = platform_->active_window();
  if (active && window_layer_) (void)window_layer_->dispatch_action_in_window(*this, *active, action);
}

bool App::is_action_available(const Action& action) {
  std::optional<std::uint64_t> active = platform_->active_window();
  if (active && window_layer_ && window_layer_->is_action_available_in_window(*this, *active, action)) return true;
  return global_action_listeners_.contains(action.type());
}

void App::flush_effects() {
  for (;;) {
    auto dropped = entities_.take_dropped();
    if (!dropped.empty()) {
      for (auto& [id, value] : dropped) {
        { auto listeners = event_listeners_.remove(id); }
        { auto callbacks = observers_.remove(id); }
        auto release = release_listeners_.remove(id);
        for (auto& callback : release) callback(*value, *this);
        value.reset();
      }
      // Destroying a value can drop the last handle of another entity, such as a child held by its
      // parent, so the loop looks again until none is left before delivering an effect.
      continue;
    }
    if (window_layer_) window_layer_->release_dropped_focus_handles(*this);
    if (pending_effects_.empty()) return;
    // Taken off the queue before it is applied, because a callback may flush again, as
    // propagate_notify does, and must not find this effect a second time.
    Effect effect = std::move(pending_effects_.front());
    pending_effects_.pop_front();
    apply(effect);
  }
}

void App::apply(Effect& effect) {
  std::visit(
      [this](auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, NotifyEffect>) {
          // Cleared before the observers run, so a notify made by one of them is queued anew
          // instead of being swallowed.
          pending_notifications_.erase(e.emitter);
          retain(observers_, e.emitter, [this](auto& callback) { return callback(*this); });
        } else if constexpr (std::is_same_v<E, EmitEffect>) {
          retain(event_listeners_, e.emitter, [this, &e](EventListener& listener) {
            // Listeners are keyed by emitter alone, so one for another event type is passed over
            // and stays registered.
            if (listener.event_type != e.event_type) return true;
            return listener.callback(*e.event, *this);
          });
        } else if constexpr (std::is_same_v<E, EntityCreatedEffect>) {
          retain(new_entity_observers_, e.entity_type,
                 [this, &e](auto& callback) { return callback(e.entity, e.window, *this); });
        } else if constexpr (std::is_same_v<E, RefreshWindowsEffect>) {
          if (window_layer_) window_layer_->refresh_windows(*this);
        } else if constexpr (std::is_same_v<E, NotifyGlobalObserversEffect>) {
          pending_global_notifications_.erase(e.global_type);
          retain(global_observers_, e.global_type, [this](auto& callback) { return callback(*this); });
        } else {
          // This branch takes whatever the others do not, so a new effect type without a callback
          // member fails to compile until it gets its own branch.
          auto callback = std::move(e.callback);
          callback(*this);
        }
      },
      effect);
}

void App::process_pending_windows() {
  if (window_layer_) window_layer_->process_pending_windows(*this);
}

WeakApp App::to_weak_app() const { return WeakApp(this_, background_executor_, foreground_executor_); }

const ForegroundExecutor& App::foreground_executor(std::source_location location) const {
  // Only logs: the executor is returned even while quitting.
  if (quitting_) detail::log_spawn_after_quit("zazi::app::app::app_fields", location);
  return foreground_executor_;
}

// Quit callbacks run while the windows still exist; then the windows are dropped and the flush
// releases what they held. The flag goes up only after that, so work spawned by those steps is not
// logged as late, while a spawn during the wait is. The callbacks have been removed, so a second
// call does not run them again.
void App::shutdown() {
  // The callbacks outlive their futures: a coroutine lambda's future refers to its captures.
  auto callbacks = quit_observers_.remove(UnitKey{});
  std::vector<Future<void>> futures;
  for (auto& callback : callbacks) futures.push_back(callback(*this));
  if (window_layer_) window_layer_->drop_all_windows(*this);
  flush_effects();
  quitting_ = true;
  // The limit covers all futures together: two that each wait 80 ms side by side fit into it,
  // whereas 80 ms of waiting after another 80 does not.
  auto result =
      background_executor_.block_with_timeout(std::chrono::milliseconds(100), detail::join_all(std::move(futures)));
  // On a timeout the error carries the unfinished future, which is destroyed here while the
  // callbacks it may refer to are still alive.
  if (!result) {
    { Future<void> unfinished = std::move(result.error()); }
    XLOG_ERROR("zazi::app::app_manager", "timed out waiting on app shutdown");
  }
  quitting_ = false;
}

// The returned pointer is counted and keeps the App alive for as long as the caller holds it.
tl::expected<std::shared_ptr<AppCell>, Error> WeakApp::upgrade() const {
  auto cell = cell_.lock();
  if (!cell) return tl::unexpected(Error(kAppReleased));
  return cell;
}

}  // namespace zazi
