#pragma once
// LinuxPlatform: the platform of the real program. Its run loop polls the dispatcher's
// main-queue eventfd (and, once windows exist, the X11 connection), draining the main-thread
// queue on each wake-up, until `quit`. There is no hidden window. The X11 platform derives from it
// and adds the display server's connection.
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "zazi/platform/linux/linux_dispatcher.h"
#include "zazi/platform/platform.h"

namespace zazi {

class LinuxPlatform : public Platform {
 public:
  // Built on the thread that will call `run`.
  LinuxPlatform();
  ~LinuxPlatform() override;

  BackgroundExecutor background_executor() override { return BackgroundExecutor(dispatcher_); }
  ForegroundExecutor foreground_executor() override { return ForegroundExecutor(dispatcher_); }
  void run(std::function<void()> on_finish_launching) override;
  void quit() override;
  void restart(std::optional<std::filesystem::path> binary) override;

  void open_url(std::string_view url) override;
  void on_open_urls(std::function<void(std::vector<std::string>)> callback) override;
  void reveal_path(const std::filesystem::path& path) override;
  void open_with_system(const std::filesystem::path& path) override;
  void on_quit(std::function<void()> callback) override { on_quit_ = std::move(callback); }
  void on_reopen(std::function<void()> callback) override { on_reopen_ = std::move(callback); }
  tl::expected<std::filesystem::path, Error> app_path() override;
  void on_keyboard_layout_change(std::function<void()> callback) override {
    on_keyboard_layout_change_ = std::move(callback);
  }

  const std::shared_ptr<LinuxDispatcher>& dispatcher() const { return dispatcher_; }

  // Adds a descriptor to the run loop (the X11 connection): `on_ready` runs on the main thread
  // whenever it is readable or hung up. Watching a descriptor again replaces its callback.
  void watch_fd(int fd, std::function<void()> on_ready);
  void unwatch_fd(int fd);

 protected:
  // Runs before each wait of the loop: work queued elsewhere (an X event queue, unsent
  // requests) must be handled before the loop sleeps.
  virtual void before_poll() {}

 private:
  std::shared_ptr<LinuxDispatcher> dispatcher_;
  bool quit_ = false;
  std::vector<std::pair<int, std::shared_ptr<std::function<void()>>>> watched_;
  std::function<void(std::vector<std::string>)> on_open_urls_;
  std::function<void()> on_quit_;
  std::function<void()> on_reopen_;
  std::function<void()> on_keyboard_layout_change_;
};

// The platform of the program: the X11 one over the display named by DISPLAY, without naming its
// X types (Xlib's Window would shadow the framework's where both are seen).
tl::expected<std::shared_ptr<LinuxPlatform>, Error> x11_platform_new();

}  // namespace zazi
