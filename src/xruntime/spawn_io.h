#pragma once
// spawn_io: runs a future on the App's IoRuntime. The returned Task belongs to the background
// executor: a small completion future there awaits the runtime task, so the result travels
// worker -> background thread -> whoever awaits. Dropping the Task aborts the runtime future;
// detaching it lets the future finish and drops its output. Main thread only; without an
// installed IoRuntime it is fatal ("no global of type xruntime::io_runtime::IoRuntime exists").
#include <source_location>
#include <type_traits>
#include <utility>

#include "xruntime/io_runtime.h"
#include "zazi/app/app.h"

namespace xruntime {

namespace detail {

// The runtime closes its queued work when it stops, as the App goes: the completion then stays
// pending and goes with the background executor, and so does whoever awaits it.
template <class T>
zazi::Future<T> completion(zazi::Task<T> job) {
  bool stopped = false;
  co_await zazi::poll_fn([&](const zazi::Waker& waker) { return job.poll_unless_closed(waker, stopped); });
  if constexpr (std::is_void_v<T>) {
    co_await job;
  } else {
    co_return co_await job;
  }
}

}  // namespace detail

template <class T>
zazi::Task<T> spawn_io(zazi::App& app, zazi::Future<T> future,
                       std::source_location location = std::source_location::current()) {
  const IoRuntime& runtime = app.global<IoRuntime>(location);
  zazi::Task<T> job = runtime.spawn(std::move(future));
  return app.background_executor().spawn(detail::completion<T>(std::move(job)));
}

}  // namespace xruntime
