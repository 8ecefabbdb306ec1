#pragma once
// Chaining steps after a Task:
//   spawn_io_task(app, task, [](T out, zazi::AsyncApp& cx) -> zazi::Future<R> { ... })
//       awaits `task` on the main thread, then runs the continuation there with the App's weak
//       handle (apply results with cx.update(...); it fails with "app was released" once the App
//       is gone). The returned Task is a foreground task.
//   spawn_io_after(app, task, [](T out) -> zazi::Future<R> { ... })
//       awaits `task` on an IoRuntime worker, then runs the continuation there (through spawn_io).
// For a Task<void> the continuations take no output. Each step owns its predecessor: dropping
// the last Task of a chain cancels every step back to the first runtime future; no continuation
// of a cancelled chain runs.
#include <source_location>
#include <type_traits>
#include <utility>

#include "xruntime/spawn_io.h"
#include "zazi/app/app.h"

namespace xruntime {

namespace detail {

template <class T, class F>
struct StepOutput {
  using type = typename zazi::detail::future_output<std::remove_cvref_t<std::invoke_result_t<F&, T, zazi::AsyncApp&>>>::type;
};
template <class F>
struct StepOutput<void, F> {
  using type = typename zazi::detail::future_output<std::remove_cvref_t<std::invoke_result_t<F&, zazi::AsyncApp&>>>::type;
};

template <class T, class F>
struct AfterOutput {
  using type = typename zazi::detail::future_output<std::remove_cvref_t<std::invoke_result_t<F&, T>>>::type;
};
template <class F>
struct AfterOutput<void, F> {
  using type = typename zazi::detail::future_output<std::remove_cvref_t<std::invoke_result_t<F&>>>::type;
};

template <class R, class T, class F>
zazi::Future<R> main_step(zazi::Task<T> task, F continuation, zazi::AsyncApp cx) {
  if constexpr (std::is_void_v<T>) {
    co_await task;
    if constexpr (std::is_void_v<R>) {
      co_await continuation(cx);
    } else {
      co_return co_await continuation(cx);
    }
  } else {
    T output = co_await task;
    if constexpr (std::is_void_v<R>) {
      co_await continuation(std::move(output), cx);
    } else {
      co_return co_await continuation(std::move(output), cx);
    }
  }
}

template <class R, class T, class F>
zazi::Future<R> after_step(zazi::Task<T> task, F continuation) {
  if constexpr (std::is_void_v<T>) {
    co_await task;
    if constexpr (std::is_void_v<R>) {
      co_await continuation();
    } else {
      co_return co_await continuation();
    }
  } else {
    T output = co_await task;
    if constexpr (std::is_void_v<R>) {
      co_await continuation(std::move(output));
    } else {
      co_return co_await continuation(std::move(output));
    }
  }
}

}  // namespace detail

template <class T, class F>
auto spawn_io_task(zazi::App& app, zazi::Task<T> task, F continuation)
    -> zazi::Task<typename detail::StepOutput<T, F>::type> {
  using R = typename detail::StepOutput<T, F>::type;
  return app.spawn(
      [task = std::move(task), continuation = std::move(continuation)](zazi::AsyncApp& cx) mutable {
        return detail::main_step<R, T, F>(std::move(task), std::move(continuation), cx);
      });
}

template <class T, class F>
auto spawn_io_after(zazi::App& app, zazi::Task<T> task, F continuation,
                    std::source_location location = std::source_location::current())
    -> zazi::Task<typename detail::AfterOutput<T, F>::type> {
  using R = typename detail::AfterOutput<T, F>::type;
  return spawn_io(app, detail::after_step<R, T, F>(std::move(task), std::move(continuation)), location);
}

}  // namespace xruntime
