#pragma once
// Context<T>: what a closure receives while it creates or updates one entity of type T (see
// zazi/app/app.h). Including this header includes the App.
#include <source_location>
#include <utility>

#include "zazi/app/app.h"

namespace zazi {

// What a closure receives while it creates or updates one entity of type T: the App and a counted
// handle of that entity. It converts to App&, so every App operation takes it directly.
template <class T>
class Context {
 public:
  Context(App& app, Entity<T> entity) : app_(app), entity_(std::move(entity)) {}
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  App& app() noexcept { return app_; }
  operator App&() noexcept { return app_; }
  App* operator->() noexcept { return &app_; }

  const Entity<T>& entity() const noexcept { return entity_; }
  WeakEntity<T> weak_entity() const { return entity_.downgrade(); }
  EntityId entity_id() const noexcept { return entity_.entity_id(); }

  void notify() { app_.notify(entity_.entity_id()); }
  template <class E>
  void emit(E event) {
    app_.emit<E>(entity_.entity_id(), std::move(event));
  }

  template <xstd::Named U, class F>
  Entity<U> new_entity(F&& build) {
    return app_.new_entity<U>(std::forward<F>(build));
  }

  // handler(T& self, Entity<U> emitter, const E& event, Context<T>& cx)
  template <class U, class F>
  Subscription subscribe(const Entity<U>& emitter, F handler) {
    return subscribe_to<detail::listener_event_t<F>>(emitter, std::move(handler));
  }
  template <class E, class U, class F>
  Subscription subscribe_to(const Entity<U>& emitter, F handler);

  // callback(T& self, Entity<U> observed, Context<T>& cx)
  template <class U, class F>
  Subscription observe(const Entity<U>& observed, F callback);

  // f(WeakEntity<T> self, AsyncApp& cx) -> Future<R>
  template <class F>
  auto spawn(F f, std::source_location location = std::source_location::current());

 private:
  App& app_;
  Entity<T> entity_;
};

// ---- Context templates ---------------------------------------------------------------------

template <class T>
template <class E, class U, class F>
Subscription Context<T>::subscribe_to(const Entity<U>& emitter, F handler) {
  WeakEntity<U> weak_emitter = emitter.downgrade();
  WeakEntity<T> weak_self = entity_.downgrade();
  return app_.subscribe_event_listener(
      emitter.entity_id(), type_id<E>(),
      [weak_emitter = std::move(weak_emitter), weak_self = std::move(weak_self), handler = std::move(handler)](
          const AnyBox& event, App& app) mutable -> bool {
        const E* e = event.downcast<E>();
        if (!e) detail::fatal_invalid_event_type();
        auto emitter = weak_emitter.upgrade();
        if (!emitter) return false;
        auto self = weak_self.upgrade();
        if (!self) return false;
        app.update_entity(*self, [&](T& state, Context<T>& cx) { handler(state, *emitter, *e, cx); });
        return true;
      });
}

template <class T>
template <class U, class F>
Subscription Context<T>::observe(const Entity<U>& observed, F callback) {
  WeakEntity<U> weak_observed = observed.downgrade();
  WeakEntity<T> weak_self = entity_.downgrade();
  return app_.observe_entity_id(
      observed.entity_id(),
      [weak_observed = std::move(weak_observed), weak_self = std::move(weak_self),
       callback = std::move(callback)](App& app) mutable -> bool {
        auto observed = weak_observed.upgrade();
        if (!observed) return false;
        auto self = weak_self.upgrade();
        if (!self) return false;
        app.update_entity(*self, [&](T& state, Context<T>& cx) { callback(state, *observed, cx); });
        return true;
      });
}

template <class T>
template <class F>
auto Context<T>::spawn(F f, std::source_location location) {
  return app_.spawn(
      [f = std::move(f), weak = entity_.downgrade()](WeakApp& app) mutable { return f(weak, app); }, location);
}

}  // namespace zazi
