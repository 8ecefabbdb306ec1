#pragma once
// AppRunner: what the program's main function builds and runs. It installs the logger, creates the
// App on the main thread (App::create, which also connects the platform's callbacks), then hands
// control to the platform's run loop with the start-up closure. No flush follows the start-up
// closure: what it queues is delivered by the next entry into the App.
//
// The program picks the platform (the Linux one, or the test platform in tests), so this layer
// links no platform of its own.
//
//   zazi::AppRunner runner(std::make_shared<zazi::LinuxPlatform>());
//   runner.run([](zazi::App& app) { ... open the first window ... });
#include <memory>

#include "zazi/app/app.h"
#include "zazi/app/unique_function.h"
#include "zazi/platform/platform.h"

namespace zazi {

class AppRunner {
 public:
  explicit AppRunner(std::shared_ptr<Platform> platform);

  // Runs until the application ends.
  void run(UniqueFunction<void(App&)> on_finish_launching);

  const std::shared_ptr<AppCell>& app() const noexcept { return app_; }
  const std::shared_ptr<Platform>& platform() const noexcept { return platform_; }

 private:
  std::shared_ptr<Platform> platform_;
  std::shared_ptr<AppCell> app_;
};

}  // namespace zazi
