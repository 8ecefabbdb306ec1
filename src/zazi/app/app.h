#pragma once
// The App: the main-thread application context that owns every entity, global, subscription and
// the effect queue. Everything it offers runs on the main thread.
//
//   auto counter = app.new_entity<Counter>([](Context<Counter>& cx) { return Counter{}; });
//   counter.update(app, [](Counter& c, Context<Counter>& cx) { c.n++; cx.notify(); });
//   auto s1 = app.observe(counter, [](Entity<Counter> c, App& app) { ... });
//   auto s2 = app.subscribe(counter, [](Entity<Counter> c, const Changed& e, App& app) { ... });
//   auto task = cx.spawn([](WeakEntity<Counter> self, AsyncApp cx) -> Future<void> { ... });
//
// Contract:
// - Updates lease the entity's value out of the store: the closure may use the whole App, other
//   entities included, but reading or updating the same entity inside is fatal, naming its type.
// - Nothing is delivered where it happens. notify, emit, creation, global changes and the
//   activation of new subscriptions are queued as effects; every entry into the App from outside
//   (AppCell entry, WeakApp update, platform callback) ends with flush_effects, which first
//   releases entities whose last counted handle went away, then delivers one effect per pass.
// - A Notify is queued at most once per entity and a global notification once per type until
//   delivered; events are never merged. A new subscription or observation is activated through a
//   deferred effect, so it never sees effects queued before it.
// - Callbacks registered on the App hold weak handles of the entities they are keyed by; those
//   registered through a Context also hold a weak handle of the subscriber and stop (removing
//   themselves) once either entity is gone.
// - Tasks spawned here run on the main thread and reach the App only through their WeakApp,
//   which never keeps the App alive and fails with "app was released" once it is gone.
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <tl/expected.hpp>

#include "http_client/http_client.h"
#include "xlog/log.h"
#include "xstd/cell.h"
#include "xstd/fatal.h"
#include "xstd/str.h"
#include "xstd/type_name.h"
#include "zazi/action/action.h"
#include "zazi/app/effect.h"
#include "zazi/app/unique_function.h"
#include "zazi/app/window_id.h"
#include "zazi/entity/any_box.h"
#include "zazi/entity/entity.h"
#include "zazi/entity/entity_manager.h"
#include "zazi/executor/background_executor.h"
#include "zazi/executor/foreground_executor.h"
#include "zazi/future/error.h"
#include "zazi/future/future.h"
#include "zazi/future/task.h"
#include "zazi/platform/platform.h"
#include "zazi/subscription/subscriber_set.h"

namespace zazi {

class App;
class WeakApp;
using AsyncApp = WeakApp;
// The single-threaded cell that owns the App; a second mutable borrow is a fatal re-entrant borrow.
using AppCell = xstd::RefCell<App>;

inline constexpr const char* kAppReleased = "app was released";
inline constexpr const char* kEntityReleased = "entity was released";

namespace detail {

template <class F>
struct callable_args : callable_args<decltype(&std::remove_cvref_t<F>::operator())> {};
template <class C, class R, class... A>
struct callable_args<R (C::*)(A...) const> {
  using args = std::tuple<A...>;
};
template <class C, class R, class... A>
struct callable_args<R (C::*)(A...)> {
  using args = std::tuple<A...>;
};
template <class C, class R, class... A>
struct callable_args<R (C::*)(A...) const noexcept> {
  using args = std::tuple<A...>;
};
template <class C, class R, class... A>
struct callable_args<R (C::*)(A...) noexcept> {
  using args = std::tuple<A...>;
};

// The event type of a listener: its second-to-last parameter.
template <class F>
using listener_event_t = std::remove_cvref_t<
    std::tuple_element_t<std::tuple_size_v<typename callable_args<F>::args> - 2, typename callable_args<F>::args>>;

// Calls `f`; a void result counts as "stay registered".
template <class F, class... Args>
bool call_keep(F& f, Args&&... args) {
  if constexpr (std::is_void_v<std::invoke_result_t<F&, Args...>>) {
    std::invoke(f, std::forward<Args>(args)...);
    return true;
  } else {
    return static_cast<bool>(std::invoke(f, std::forward<Args>(args)...));
  }
}

template <class T>
struct future_output;
template <class T>
struct future_output<Future<T>> {
  using type = T;
};

[[noreturn]] void fatal_missing_global(const char* piece, std::string_view type_name, std::source_location location);
[[noreturn]] void fatal_invalid_event_type();
[[noreturn]] void fatal_lease_type_mismatch();
void log_spawn_after_quit(const char* target, std::source_location location);

}  // namespace detail

template <class T>
class Context;
class AppTestAccess;

struct EventListener {
  TypeId event_type;
  UniqueFunction<bool(const AnyBox& event, App& app)> callback;
};

class App {
 public:
  explicit App(std::shared_ptr<Platform> platform);
  App(const App&) = delete;
  App& operator=(const App&) = delete;
  ~App();

  // Builds the App inside its cell: fatal "app should run on main thread" off the main thread.
  // Connects the platform's callbacks (quit runs shutdown; a keyboard layout change reaches its
  // observers; an application menu about to open drops every window's pending keystrokes; a menu
  // action is dispatched and a menu command's availability answered here) and installs the
  // SystemWindowTabController global.
  static std::shared_ptr<AppCell> create(std::shared_ptr<Platform> platform);

  // ---- entities --------------------------------------------------------------------------
  template <xstd::Named T, class F>
    requires std::is_invocable_r_v<T, F&, Context<T>&>
  Entity<T> new_entity(F&& build);

  template <xstd::Named T, class F>
  decltype(auto) update_entity(const Entity<T>& handle, F&& f);

  template <xstd::Named T>
  const T& read_entity(const Entity<T>& handle) const {
    return entities_.read<T>(handle);
  }

  void notify(EntityId id);
  // As notify, for a notification that only passes on `cause`'s (an observer that changed nothing
  // of its own): a window that patches what `cause` changed draws nothing more for this one.
  void notify_following(EntityId id, EntityId cause);

  template <class E>
  void emit(EntityId emitter, E event) {
    pending_effects_.push_back(EmitEffect{type_id<E>(), emitter, make_box<E>(std::move(event))});
  }

  // handler(Entity<U> emitter, const E& event, App&) or handler(const E& event, App&); a bool
  // result says whether to stay registered. E is read from the handler's parameters; name it with
  // subscribe_to<E> when the handler is generic.
  template <class U, class F>
  Subscription subscribe(const Entity<U>& emitter, F handler);
  template <class E, class U, class F>
  Subscription subscribe_to(const Entity<U>& emitter, F handler);
  // A complete listener that checks the event type itself and decides whether it stays.
  Subscription subscribe_event_listener(EntityId emitter, TypeId event_type,
                                        UniqueFunction<bool(const AnyBox&, App&)> listener);

  // callback(Entity<U> observed, App&) or callback(App&); a bool result says whether to stay.
  template <class U, class F>
  Subscription observe(const Entity<U>& observed, F callback);
  Subscription observe_entity_id(EntityId observed, UniqueFunction<bool(App&)> callback);
  // One observer per id, each with its own copy of `callback(App&) -> keep flag`, in list order.
  template <class F>
    requires std::is_copy_constructible_v<F>
  std::vector<Subscription> observe_all(const std::vector<EntityId>& ids, F callback) {
    std::vector<Subscription> out;
    out.reserve(ids.size());
    for (EntityId id : ids) {
      out.push_back(observe_entity_id(id, [callback](App& app) mutable { return detail::call_keep(callback, app); }));
    }
    return out;
  }

  // Runs once with the released entity's value, when it is released at a flush.
  template <class U, class F>
  Subscription observe_release(const Entity<U>& entity, F callback);

  // Called for every entity of type U created from now on: callback(Entity<U>, window, App&).
  template <class U, class F>
  Subscription observe_new(F callback);

  // Notifies `target` whenever `followed` notifies, for as long as both live.
  template <xstd::Named A, xstd::Named B>
  Subscription propagate_notify(const Entity<A>& followed, const Entity<B>& target);

  // Re-emits every E that `from` emits from `to`, for as long as both live.
  template <class E, class A, class B>
  Subscription forward_event(const Entity<A>& from, const Entity<B>& to);

  // Runs `f` and reports the entities it accessed that were not accessed before it.
  template <class F>
  auto track_accessed_entities(F&& f) -> std::pair<std::invoke_result_t<F&, App&>, EntityIdSet>;


  // ---- effects ---------------------------------------------------------------------------
  void push_effect(Effect effect);
  void defer(UniqueFunction<void(App&)> callback) { push_effect(DeferEffect{std::move(callback)}); }
  void refresh_windows() { pending_effects_.push_back(RefreshWindowsEffect{}); }
  void flush_effects();
  void process_pending_windows();
  std::size_t pending_effect_count() const noexcept { return pending_effects_.size(); }

  // ---- globals ---------------------------------------------------------------------------
  template <class G>
  void set_global(G value) {
    std::unique_ptr<AnyBox> box = make_box<G>(std::move(value));
    std::unique_ptr<AnyBox>& slot = globals_[type_id<G>()];
    std::unique_ptr<AnyBox> old = std::exchange(slot, std::move(box));
  }
  template <class G>
  bool has_global() const {
    return globals_.contains(type_id<G>());
  }
  template <xstd::Named G>
  const G& global(std::source_location location = std::source_location::current()) const {
    auto it = globals_.find(type_id<G>());
    if (it == globals_.end()) detail::fatal_missing_global("no global of type ", xstd::type_name<G>(), location);
    const G* value = it->second->template downcast<G>();
    if (!value) xstd::fatal("global stored under another type");
    return *value;
  }
  template <xstd::Named G>
  G& global_mut(std::source_location location = std::source_location::current()) {
    notify_global_observers(type_id<G>());
    auto it = globals_.find(type_id<G>());
    G* value = it == globals_.end() ? nullptr : it->second->template downcast<G>();
    if (!value) detail::fatal_missing_global("no state of type ", xstd::type_name<G>(), location);
    return *value;
  }
  template <class G>
    requires std::is_default_constructible_v<G>
  G& global_or_default() {
    notify_global_observers(type_id<G>());
    std::unique_ptr<AnyBox>& slot = globals_[type_id<G>()];
    if (!slot) slot = make_box<G>();
    G* value = slot->template downcast<G>();
    if (!value) xstd::fatal("global stored under another type");
    return *value;
  }
  void notify_global_observers(TypeId global_type) { push_effect(NotifyGlobalObserversEffect{global_type}); }

  // ---- tasks -----------------------------------------------------------------------------
  // f(AsyncApp&) -> Future<R>, run on the main thread; nothing of it runs before spawn returns.
  template <class F>
  auto spawn(F f, std::source_location location = std::source_location::current());
  WeakApp to_weak_app() const;
  const ForegroundExecutor& foreground_executor(
      std::source_location location = std::source_location::current()) const;
  const BackgroundExecutor& background_executor() const noexcept { return background_executor_; }

  // ---- quitting --------------------------------------------------------------------------
  // callback(App&) -> Future<void>: work awaited (at most 100 ms) when the application ends.
  Subscription on_app_quit(UniqueFunction<Future<void>(App&)> callback);
  void shutdown();
  void quit() { platform_->quit(); }

  // callback(App&) -> keep flag, run after the platform's keyboard layout changed; active at once.
  Subscription on_keyboard_layout_change(UniqueFunction<bool(App&)> callback);
  void keyboard_layout_changed();
  bool quitting() const noexcept { return quitting_; }

  // ---- actions -------------------------------------------------------------------------
  // listener(action, phase, app) for every dispatch_action of type A, in both phases; global
  // listeners stop an action with stop_propagation.
  using GlobalActionListener = std::shared_ptr<std::function<void(const Action&, DispatchPhase, App&)>>;
  void on_action(TypeId action_type, GlobalActionListener listener);
  template <class A, class F>
  void on_action(F listener) {
    on_action(type_id<A>(), std::make_shared<std::function<void(const Action&, DispatchPhase, App&)>>(
                                [listener = std::move(listener)](const Action& a, DispatchPhase phase, App& app) mutable {
                                  listener(static_cast<const A&>(a), phase, app);
                                }));
  }
  // An action chosen in an application menu: to the global listeners of its type (capture in
  // registration order, then bubble in reverse); without any, to the focused element of the
  // active window after the current update; without an active window of this App it is dropped.
  void dispatch_action(const Action& action);
  // A menu command's availability: a listener on the active window's focused path, else a
  // global listener of its type.
  bool is_action_available(const Action& action);

  // ---- misc ------------------------------------------------------------------------------
  void stop_propagation() noexcept { propagate_event_ = false; }
  bool propagate_event() const noexcept { return propagate_event_; }
  void set_propagate_event(bool value) noexcept { propagate_event_ = value; }
  const std::shared_ptr<Platform>& platform() const noexcept { return platform_; }
  // The client every request of the application goes through: a no-op one (every request fails
  // with "http client is not provided") until the program installs the network client. A task
  // that took the client keeps it alive after it is replaced.
  std::shared_ptr<http_client::HttpClient> http_client() const { return http_client_; }
  void set_http_client(std::shared_ptr<http_client::HttpClient> client) { http_client_ = std::move(client); }
  const std::shared_ptr<ActionManager>& action_manager() const noexcept { return action_manager_; }

  // ---- the window layer's interface ----------------------------------------------------
  // What zazi/window needs of the App, and all of it: the hook for its flush steps, the ids of
  // windows, the stack of windows being updated, the invalidator bookkeeping after a draw and the
  // entity store's accessed set around a frame. The App's tables stay its own.
  void set_window_layer(std::unique_ptr<WindowLayer> layer) { window_layer_ = std::move(layer); }
  WindowLayer* window_layer() const noexcept { return window_layer_.get(); }
  const std::shared_ptr<WindowIdTable>& window_ids() const noexcept { return window_ids_; }
  // The window on whose behalf the App works while a window is built or updated; entities created
  // meanwhile record the innermost one. Pops nothing when the stack is empty.
  void push_window_update(AnyWindowHandle window) { window_update_stack_.push_back(window); }
  void pop_window_update() {
    if (!window_update_stack_.empty()) window_update_stack_.pop_back();
  }
  std::optional<AnyWindowHandle> updating_window() const;
  // After a draw: the window leaves the entries of the entities its previous frame accessed and
  // joins those of the entities its new frame accessed, so that notifying one of them marks it
  // dirty. A closing window passes an empty `accessed` set.
  void record_rendered_entities(WindowId window, const std::shared_ptr<WindowInvalidatorCell>& invalidator,
                                const EntityIdSet& previous, const EntityIdSet& accessed);
  // The entity store's accessed set: emptied before a frame, taken after it; a reused view adds
  // the entities it accessed when it last rendered.
  void clear_accessed_entities() { entities_.clear_accessed_entities(); }
  EntityIdSet take_accessed_entities() { return entities_.take_accessed_entities(); }
  void restore_accessed_entities(EntityIdSet ids) { entities_.restore_accessed_entities(std::move(ids)); }
  void extend_accessed_entities(const EntityIdSet& ids) { entities_.extend_accessed_entities(ids); }
  // A notify of the entity waits in the effect queue (a window that read it while drawing must
  // draw again).
  bool notify_pending(EntityId id) const { return pending_notifications_.contains(id); }
  // The App's own cell, uncounted: platform callbacks of a window take a counted handle from it.
  const std::weak_ptr<AppCell>& this_cell() const noexcept { return this_; }

 private:
  friend class AppTestAccess;  // zazi/app/test_app.h
  void apply(Effect& effect);
  template <class Set, class Key, class F>
  static void retain(Set& set, const Key& key, F&& f) {
    Set running = set;  // callbacks may use the set while it runs
    running.retain(key, std::forward<F>(f));
  }

  // Declared first so that it is destroyed last: everything below may still hold handles.
  EntityManager entities_;
  std::shared_ptr<Platform> platform_;
  BackgroundExecutor background_executor_;
  ForegroundExecutor foreground_executor_;
  std::shared_ptr<ActionManager> action_manager_;
  std::shared_ptr<WindowIdTable> window_ids_;
  std::shared_ptr<http_client::HttpClient> http_client_;
  std::unordered_map<TypeId, std::unique_ptr<AnyBox>> globals_;

  SubscriberSet<EntityId, UniqueFunction<bool(App&)>> observers_;
  SubscriberSet<EntityId, EventListener> event_listeners_;
  SubscriberSet<EntityId, UniqueFunction<void(AnyBox&, App&)>> release_listeners_;
  SubscriberSet<TypeId, UniqueFunction<bool(const AnyEntity&, const std::optional<AnyWindowHandle>&, App&)>>
      new_entity_observers_;
  SubscriberSet<TypeId, UniqueFunction<bool(App&)>> global_observers_;
  SubscriberSet<UnitKey, UniqueFunction<Future<void>(App&)>> quit_observers_;
  SubscriberSet<UnitKey, UniqueFunction<bool(App&)>> keyboard_layout_observers_;
  std::unordered_map<TypeId, std::vector<GlobalActionListener>> global_action_listeners_;

  std::deque<Effect> pending_effects_;
  EntityIdSet pending_notifications_;
  std::unordered_set<TypeId> pending_global_notifications_;
  std::unordered_map<EntityId, std::unordered_map<WindowId, std::shared_ptr<WindowInvalidatorCell>>, EntityIdHash>
      window_invalidators_by_entity_;
  std::vector<AnyWindowHandle> window_update_stack_;
  std::unique_ptr<WindowLayer> window_layer_;

  bool propagate_event_ = true;
  bool quitting_ = false;
  std::weak_ptr<AppCell> this_;
};

}  // namespace zazi

// Context and WeakApp are the App's own types; every includer of this header gets them.
#include "zazi/app/context.h"
#include "zazi/app/weak_app.h"

namespace zazi {

// ---- App templates ------------------------------------------------------------------------

template <xstd::Named T, class F>
  requires std::is_invocable_r_v<T, F&, Context<T>&>
Entity<T> App::new_entity(F&& build) {
  Entity<T> reserved = entities_.reserve<T>();
  std::optional<T> value;
  {
    Context<T> cx(*this, reserved);
    value.emplace(build(cx));
  }
  push_effect(EntityCreatedEffect{AnyEntity(reserved), type_id<T>(), updating_window()});
  entities_.insert(reserved.entity_id(), make_box<T>(std::move(*value)));
  return reserved;
}

template <xstd::Named T, class F>
decltype(auto) App::update_entity(const Entity<T>& handle, F&& f) {
  using R = std::invoke_result_t<F&, T&, Context<T>&>;
  std::unique_ptr<AnyBox> box = entities_.lease<T>(handle);
  T* value = box->downcast<T>();
  if (!value) detail::fatal_lease_type_mismatch();
  if constexpr (std::is_void_v<R>) {
    {
      Context<T> cx(*this, handle);
      f(*value, cx);
    }
    entities_.insert(handle.entity_id(), std::move(box));
  } else {
    std::optional<R> result;
    {
      Context<T> cx(*this, handle);
      result.emplace(f(*value, cx));
    }
    entities_.insert(handle.entity_id(), std::move(box));
    return R(std::move(*result));
  }
}

template <class U, class F>
Subscription App::subscribe(const Entity<U>& emitter, F handler) {
  return subscribe_to<detail::listener_event_t<F>>(emitter, std::move(handler));
}

template <class E, class U, class F>
Subscription App::subscribe_to(const Entity<U>& emitter, F handler) {
  if constexpr (xstd::Named<U>) {
    if (xlog::enabled(xlog::Level::Debug, "zazi::app::app::entity")) {
      XLOG_DEBUG("zazi::app::app::entity", xstd::str("notify_entity_event_callbacks.len=", event_listeners_.len(),
                                                     ", notify_name=", xstd::type_name<U>()));
    }
  }
  WeakEntity<U> weak = emitter.downgrade();
  return subscribe_event_listener(
      emitter.entity_id(), type_id<E>(),
      [weak = std::move(weak), handler = std::move(handler)](const AnyBox& event, App& app) mutable -> bool {
        const E* e = event.downcast<E>();
        if (!e) return false;
        if constexpr (std::is_invocable_v<F&, Entity<U>, const E&, App&>) {
          auto emitter = weak.upgrade();
          if (!emitter) return false;
          return detail::call_keep(handler, std::move(*emitter), *e, app);
        } else {
          return detail::call_keep(handler, *e, app);
        }
      });
}

template <class U, class F>
Subscription App::observe(const Entity<U>& observed, F callback) {
  WeakEntity<U> weak = observed.downgrade();
  return observe_entity_id(observed.entity_id(),
                           [weak = std::move(weak), callback = std::move(callback)](App& app) mutable -> bool {
                             if constexpr (std::is_invocable_v<F&, Entity<U>, App&>) {
                               auto entity = weak.upgrade();
                               if (!entity) return false;
                               return detail::call_keep(callback, std::move(*entity), app);
                             } else {
                               return detail::call_keep(callback, app);
                             }
                           });
}

template <class U, class F>
Subscription App::observe_release(const Entity<U>& entity, F callback) {
  auto [subscription, activate] = release_listeners_.insert(
      entity.entity_id(), [callback = std::move(callback)](AnyBox& value, App& app) mutable {
        if (U* v = value.downcast<U>()) callback(*v, app);
      });
  activate();
  return std::move(subscription);
}

template <class U, class F>
Subscription App::observe_new(F callback) {
  auto [subscription, activate] = new_entity_observers_.insert(
      type_id<U>(),
      [callback = std::move(callback)](const AnyEntity& entity, const std::optional<AnyWindowHandle>& window,
                                       App& app) mutable -> bool {
        auto typed = AnyEntity(entity).downcast<U>();
        if (!typed) return true;
        return detail::call_keep(callback, std::move(*typed), window, app);
      });
  activate();
  return std::move(subscription);
}

template <xstd::Named A, xstd::Named B>
Subscription App::propagate_notify(const Entity<A>& followed, const Entity<B>& target) {
  WeakEntity<A> observed = followed.downgrade();
  WeakEntity<B> observer = target.downgrade();
  return observe_entity_id(followed.entity_id(), [observed, observer](App& app) -> bool {
    auto a = observed.upgrade();
    auto b = observer.upgrade();
    bool alive = a && b;
    if (alive) {
      // Through an update of the observer: one in the middle of its own update is the lease
      // fatal, and the access is recorded as any other.
      app.update_entity(*b, [](B&, Context<B>& cx) {
        XLOG_DEBUG("zazi::entity::propagate_notify_entity",
                   xstd::str("notify_entity=", xstd::type_name<A>(), ", entity=", xstd::type_name<B>()));
        cx.notify();
      });
    }
    a.reset();
    b.reset();
    // The target's observers hear of it before the followed entity's next observer runs.
    app.flush_effects();
    app.process_pending_windows();
    return alive;
  });
}

template <class E, class A, class B>
Subscription App::forward_event(const Entity<A>& from, const Entity<B>& to) {
  WeakEntity<B> target = to.downgrade();
  return subscribe_event_listener(from.entity_id(), type_id<E>(),
                                  [target = std::move(target)](const AnyBox& event, App& app) -> bool {
                                    const E* e = event.downcast<E>();
                                    if (!e) return true;
                                    auto to = target.upgrade();
                                    if (!to) return false;
                                    XLOG_DEBUG("zazi::event::propagate_notify_entity_event",
                                               "propagate_notify_entity_event");
                                    app.emit<E>(to->entity_id(), E(*e));
                                    return true;
                                  });
}

template <class F>
auto App::track_accessed_entities(F&& f) -> std::pair<std::invoke_result_t<F&, App&>, EntityIdSet> {
  EntityIdSet before = entities_.accessed_entities();
  auto result = f(*this);
  EntityIdSet after = entities_.accessed_entities();
  EntityIdSet fresh;
  for (EntityId id : after) {
    if (!before.contains(id)) fresh.insert(id);
  }
  return {std::move(result), std::move(fresh)};
}

// ---- handle members that need the App ------------------------------------------------------

template <class T>
const T& Entity<T>::read(const App& app) const {
  return app.read_entity(*this);
}

template <class T>
template <class F>
decltype(auto) Entity<T>::update(App& app, F&& f) const {
  return app.update_entity(*this, std::forward<F>(f));
}

// Updates the entity when it is still alive; fails with "entity was released" otherwise.
template <class T>
template <class F>
auto WeakEntity<T>::update(App& app, F&& f) const {
  using R = std::invoke_result_t<F&, T&, Context<T>&>;
  using Result = tl::expected<R, Error>;
  auto entity = upgrade();
  if (!entity) return Result(tl::unexpected(Error(kEntityReleased)));
  if constexpr (std::is_void_v<R>) {
    app.update_entity(*entity, f);
    return Result();
  } else {
    return Result(app.update_entity(*entity, f));
  }
}

}  // namespace zazi
