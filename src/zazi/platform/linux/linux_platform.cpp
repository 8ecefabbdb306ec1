/*
 * The run loop sleeps in `poll` on the dispatcher's main-queue descriptor and the watched ones,
 * and acts on whichever becomes ready. Quitting goes through the main queue as a task, which both
 * wakes the sleeping loop and keeps the plain `quit_` flag written on the main thread.
 */
#include "zazi/platform/linux/linux_platform.h"

#include <poll.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "xlog/log.h"

namespace zazi {

namespace {

constexpr const char* kTarget = "zazi::platform::linux::platform";

Future<void> set_flag(bool* flag) {
  *flag = true;
  co_return;
}

}  // namespace

LinuxPlatform::LinuxPlatform() : dispatcher_(std::make_shared<LinuxDispatcher>()) {}

// Executors share ownership of the dispatcher and may outlive the platform, so its threads are
// stopped explicitly here.
LinuxPlatform::~LinuxPlatform() { dispatcher_->shutdown(); }

void LinuxPlatform::run(std::function<void()> on_finish_launching) {
  if (on_finish_launching) on_finish_launching();
  std::vector<pollfd> fds;
  std::vector<std::shared_ptr<std::function<void()>>> callbacks;
  while (!quit_) {
    before_poll();
    if (quit_) break;
    // Rebuilt on each turn because callbacks may change `watched_`. Slot 0 is the main queue, so
    // `fds[i]` belongs to `callbacks[i - 1]`. The copied shared pointers keep a function alive if
    // it is unwatched or replaced during the pass.
    fds.assign(1, pollfd{dispatcher_->main_queue_fd(), POLLIN, 0});
    callbacks.clear();
    for (const auto& [fd, callback] : watched_) {
      fds.push_back(pollfd{fd, POLLIN, 0});
      callbacks.push_back(callback);
    }
    int ready = ::poll(fds.data(), fds.size(), -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      XLOG_ERROR(kTarget, std::string("run loop poll failed: ") + std::strerror(errno));
      break;
    }
    if (fds[0].revents & POLLIN) dispatcher_->drain_main_queue();
    for (std::size_t i = 1; i < fds.size() && !quit_; ++i) {
      if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) (*callbacks[i - 1])();
    }
  }
  if (on_quit_) on_quit_();
}

void LinuxPlatform::watch_fd(int fd, std::function<void()> on_ready) {
  auto callback = std::make_shared<std::function<void()>>(std::move(on_ready));
  for (auto& [watched_fd, existing] : watched_) {
    if (watched_fd == fd) {
      existing = std::move(callback);
      return;
    }
  }
  watched_.emplace_back(fd, std::move(callback));
}

void LinuxPlatform::unwatch_fd(int fd) {
  std::erase_if(watched_, [fd](const auto& entry) { return entry.first == fd; });
}

// The flag changes in a later drain, so the caller finishes first.
void LinuxPlatform::quit() { foreground_executor().spawn(set_flag(&quit_)).detach(); }

// Relaunching, URLs and paths arrive with the application services.
void LinuxPlatform::restart(std::optional<std::filesystem::path>) {}

void LinuxPlatform::open_url(std::string_view) {}
void LinuxPlatform::on_open_urls(std::function<void(std::vector<std::string>)> callback) {
  on_open_urls_ = std::move(callback);
}
void LinuxPlatform::reveal_path(const std::filesystem::path&) {}
void LinuxPlatform::open_with_system(const std::filesystem::path&) {}

tl::expected<std::filesystem::path, Error> LinuxPlatform::app_path() {
  // The error_code overload reports failure without throwing.
  std::error_code error;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return tl::unexpected(Error(error.message()));
  return path;
}

}  // namespace zazi
