#include "zazi/app/app_runner.h"

#include "xlog/log.h"

namespace zazi {

namespace {

// The platform keeps its callbacks for its whole life and the App keeps the platform, so the
// callbacks refer to the App weakly; they do nothing once the App is gone.
std::shared_ptr<AppCell> start_app(const std::shared_ptr<Platform>& platform) {
  xlog::init_from_env();
  std::shared_ptr<AppCell> cell = App::create(platform);
  std::weak_ptr<AppCell> weak = cell;
  platform->on_quit([weak] {
    if (auto cell = weak.lock()) app_update(*cell, [](App& app) { app.shutdown(); });
  });
  platform->on_keyboard_layout_change([weak] {
    if (auto cell = weak.lock()) app_update(*cell, [](App& app) { app.keyboard_layout_changed(); });
  });
  return cell;
}

}  // namespace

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
