/*
 * Builds the App while the runner is constructed, then lends it to the start-up closure from
 * inside the platform's run loop, under a mutable borrow that ends with the closure.
 */
#include "zazi/app/app_runner.h"

#include "xlog/log.h"

namespace zazi {

namespace {

std::shared_ptr<AppCell> start_app(const std::shared_ptr<Platform>& platform) {
  xlog::init_from_env();
  return App::create(platform);
}

}  // namespace

// platform_ is declared before app_, so it is already set when start_app reads it.
AppRunner::AppRunner(std::shared_ptr<Platform> platform)
    : platform_(std::move(platform)), app_(start_app(platform_)) {}

void AppRunner::run(UniqueFunction<void(App&)> on_finish_launching) {
  std::shared_ptr<AppCell> cell = app_;
  platform_->run([cell, &on_finish_launching] {
    auto app = cell->borrow_mut();
    on_finish_launching(*app);
  });
}

}  // namespace zazi
