#pragma once
// TestApp: an App on the deterministic test platform, for the tests of every library.
//   zazi::TestApp t;
//   auto e = t.update([](App& app) { return app.new_entity<Counter>(...); });  // flushes after
//   t.run_until_parked();            // runs queued main-thread and background work
//   t.advance_clock(500ms);          // fires due timers
#include <cstddef>
#include <deque>
#include <memory>
#include <utility>

#include "zazi/app/app.h"
#include "zazi/platform/test/test_platform.h"

namespace zazi {

// The App's tables, for tests that check bookkeeping no behaviour shows (counts held by queued
// effects, subscriptions that removed themselves). Tests only.
class AppTestAccess {
 public:
  static EntityManager& entities(App& app) { return app.entities_; }
  static const std::deque<Effect>& pending_effects(const App& app) { return app.pending_effects_; }
  static std::size_t observer_count(App& app) { return app.observers_.len(); }
  static std::size_t event_listener_count(App& app) { return app.event_listeners_.len(); }
  static SubscriberSet<TypeId, UniqueFunction<bool(App&)>>& global_observers(App& app) {
    return app.global_observers_;
  }
  // The windows whose invalidators a notify of `id` reaches.
  static std::size_t windows_rendering(const App& app, EntityId id) {
    auto it = app.window_invalidators_by_entity_.find(id);
    return it == app.window_invalidators_by_entity_.end() ? 0 : it->second.size();
  }
};

class TestApp {
 public:
  TestApp() : platform_(std::make_shared<TestPlatform>()), cell_(App::create(platform_)) {}
  TestApp(const TestApp&) = delete;
  TestApp& operator=(const TestApp&) = delete;

  // An entry into the App: runs f(App&), then flushes effects and processes pending windows.
  template <class F>
  decltype(auto) update(F&& f) {
    return app_update(*cell_, std::forward<F>(f));
  }
  // Runs f(App&) inside a borrow, without flushing (to look at queued effects).
  template <class F>
  decltype(auto) with_app(F&& f) {
    auto app = cell_->borrow_mut();
    return f(*app);
  }
  // A copy of the entity's value.
  template <xstd::Named T>
    requires std::is_copy_constructible_v<T>
  T read(const Entity<T>& entity) {
    auto app = cell_->borrow_mut();
    return app->read_entity(entity);
  }
  // f(const T&) on the entity's value.
  template <xstd::Named T, class F>
  decltype(auto) read(const Entity<T>& entity, F&& f) {
    auto app = cell_->borrow_mut();
    return f(app->read_entity(entity));
  }
  WeakApp weak_app() { return cell_->borrow_mut()->to_weak_app(); }

  void run_until_parked() { platform_->run_until_parked(); }
  void advance_clock(Duration d) { platform_->advance_clock(d); }
  TestPlatform& platform() { return *platform_; }
  const std::shared_ptr<TestDispatcher>& dispatcher() { return platform_->dispatcher(); }
  const std::shared_ptr<AppCell>& cell() { return cell_; }
  // Destroys the App (the platform stays), as the end of the program would.
  void drop_app() { cell_.reset(); }

 private:
  std::shared_ptr<TestPlatform> platform_;
  std::shared_ptr<AppCell> cell_;
};

}  // namespace zazi
