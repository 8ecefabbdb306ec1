#pragma once
// The tasks the program leaves running (the start-up loading, the model-list loops, the update
// loop) belong to the App instead of being detached. Quitting drops them, so each chain is
// cancelled from its main-thread end while the executors and the I/O runtime below it still run;
// a detached chain would instead be cut from below when the runtime stops, and its awaiters would
// find their tasks cancelled.
//
//   keep_task_with_error_log(app, load_prompts(app, state));  // logged as detach_with_error_log does
//   drop_app_tasks_on_quit(app);                              // once, at start-up
#include <source_location>
#include <utility>
#include <vector>

#include <tl/expected.hpp>

#include "xstd/type_name.h"
#include "zazi/app/app.h"

namespace tovana_ai_chat {

struct AppTasks {
  std::vector<zazi::Task<void>> tasks;
};

namespace detail {

template <class E>
zazi::Future<void> log_task_failure(zazi::Task<tl::expected<void, E>> task, std::source_location location) {
  tl::expected<void, E> result = co_await task;
  if (result.has_value()) co_return;
  using zazi::debug_text;
  zazi::log_task_error(location, debug_text(result.error()));
}

}  // namespace detail

inline void keep_task(zazi::App& app, zazi::Task<void> task) {
  app.global_or_default<AppTasks>().tasks.push_back(std::move(task));
}

// Keeps `task`; when it ends with an error, the error is logged with the file and line of this
// call, as detach_with_error_log would.
template <class E>
void keep_task_with_error_log(zazi::App& app, zazi::Task<tl::expected<void, E>> task,
                              std::source_location location = std::source_location::current()) {
  keep_task(app, app.foreground_executor(location).spawn(detail::log_task_failure<E>(std::move(task), location),
                                                         location));
}

// Cancels every kept task.
void drop_app_tasks(zazi::App& app);

// Registers the quit callback that drops the kept tasks.
void drop_app_tasks_on_quit(zazi::App& app);

}  // namespace tovana_ai_chat

XSTD_TYPE_NAME(tovana_ai_chat::AppTasks, "tovana_ai_chat::xapp::app_tasks::AppTasks");
