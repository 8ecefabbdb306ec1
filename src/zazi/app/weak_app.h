#pragma once
// WeakApp (AsyncApp): how tasks and platform callbacks reach the App between its updates, and the
// App's task spawning that hands one to every task (see zazi/app/app.h). Including this header
// includes the App.
#include <memory>
#include <source_location>
#include <type_traits>
#include <utility>

#include <tl/expected.hpp>

#include "zazi/app/app.h"

namespace zazi {

// The handle through which tasks and platform callbacks reach the App between its updates. It
// never keeps the App alive; every operation fails with "app was released" once the App is gone,
// dropping its closure unrun. Main thread only. Using it inside an update of the same App is the
// fatal re-entrant borrow.
class WeakApp {
 public:
  WeakApp(std::weak_ptr<AppCell> cell, BackgroundExecutor background, ForegroundExecutor foreground)
      : cell_(std::move(cell)), background_(std::move(background)), foreground_(std::move(foreground)) {}

  tl::expected<std::shared_ptr<AppCell>, Error> upgrade() const;

  // Runs f(App&), then flushes effects and processes pending windows.
  template <class F>
  auto update(F&& f) const -> tl::expected<std::invoke_result_t<F&, App&>, Error>;
  template <xstd::Named T, class F>
  auto update_entity(const Entity<T>& entity, F&& f) const
      -> tl::expected<std::invoke_result_t<F&, T&, Context<T>&>, Error>;
  // Reads without flushing: f(const T&, App&).
  template <xstd::Named T, class F>
  auto read_entity(const Entity<T>& entity, F&& f) const
      -> tl::expected<std::invoke_result_t<F&, const T&, App&>, Error>;
  template <xstd::Named G>
  tl::expected<G, Error> read_global(std::source_location location = std::source_location::current()) const;

  template <class F>
  auto spawn(F f, std::source_location location = std::source_location::current()) const;

  const BackgroundExecutor& background_executor() const noexcept { return background_; }
  const ForegroundExecutor& foreground_executor() const noexcept { return foreground_; }

 private:
  std::weak_ptr<AppCell> cell_;
  BackgroundExecutor background_;
  ForegroundExecutor foreground_;
};

// An entry into the App from outside: borrow, run, flush, process pending windows.
template <class F>
decltype(auto) app_update(AppCell& cell, F&& f) {
  auto app = cell.borrow_mut();
  if constexpr (std::is_void_v<std::invoke_result_t<F&, App&>>) {
    f(*app);
    app->flush_effects();
    app->process_pending_windows();
  } else {
    auto result = f(*app);
    app->flush_effects();
    app->process_pending_windows();
    return result;
  }
}

namespace detail {

template <class R, class F>
Future<R> spawn_wrapper(F f, WeakApp app) {
  if constexpr (std::is_void_v<R>) {
    co_await f(app);
  } else {
    co_return co_await f(app);
  }
}

}  // namespace detail

template <class F>
auto App::spawn(F f, std::source_location location) {
  using Fut = std::invoke_result_t<F&, WeakApp&>;
  using R = typename detail::future_output<std::remove_cvref_t<Fut>>::type;
  if (quitting_) detail::log_spawn_after_quit("zazi::app::app::futures", location);
  return foreground_executor_.spawn(detail::spawn_wrapper<R>(std::move(f), to_weak_app()), location);
}

// ---- WeakApp templates ---------------------------------------------------------------------

template <class F>
auto WeakApp::update(F&& f) const -> tl::expected<std::invoke_result_t<F&, App&>, Error> {
  using R = std::invoke_result_t<F&, App&>;
  auto cell = upgrade();
  if (!cell) return tl::unexpected(cell.error());
  if constexpr (std::is_void_v<R>) {
    app_update(**cell, f);
    return {};
  } else {
    return app_update(**cell, f);
  }
}

template <xstd::Named T, class F>
auto WeakApp::update_entity(const Entity<T>& entity, F&& f) const
    -> tl::expected<std::invoke_result_t<F&, T&, Context<T>&>, Error> {
  return update([&](App& app) -> decltype(auto) { return app.update_entity(entity, f); });
}

template <xstd::Named T, class F>
auto WeakApp::read_entity(const Entity<T>& entity, F&& f) const
    -> tl::expected<std::invoke_result_t<F&, const T&, App&>, Error> {
  using R = std::invoke_result_t<F&, const T&, App&>;
  auto cell = upgrade();
  if (!cell) return tl::unexpected(cell.error());
  auto app = (*cell)->borrow_mut();
  if constexpr (std::is_void_v<R>) {
    f(app->read_entity(entity), *app);
    return {};
  } else {
    return f(app->read_entity(entity), *app);
  }
}

template <xstd::Named G>
tl::expected<G, Error> WeakApp::read_global(std::source_location location) const {
  return update([&](App& app) { return G(app.global<G>(location)); });
}

template <class F>
auto WeakApp::spawn(F f, std::source_location location) const {
  using Fut = std::invoke_result_t<F&, WeakApp&>;
  using R = typename detail::future_output<std::remove_cvref_t<Fut>>::type;
  return foreground_.spawn(detail::spawn_wrapper<R>(std::move(f), *this), location);
}

// From a task: fails with "entity was released" or "app was released"; flushes like any entry.
template <class T, class F>
auto update_weak_entity(const WeakEntity<T>& weak, const WeakApp& app, F&& f)
    -> tl::expected<std::invoke_result_t<F&, T&, Context<T>&>, Error> {
  auto entity = weak.upgrade();
  if (!entity) return tl::unexpected(Error(kEntityReleased));
  return app.update_entity(*entity, std::forward<F>(f));
}

template <class T>
template <class F>
auto WeakEntity<T>::update(const WeakApp& app, F&& f) const {
  return update_weak_entity(*this, app, std::forward<F>(f));
}

template <class T>
template <class F>
auto Entity<T>::update(const WeakApp& app, F&& f) const {
  return app.update_entity(*this, std::forward<F>(f));
}


}  // namespace zazi
