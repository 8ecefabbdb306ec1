#include "zazi/platform/linux/linux_platform.h"

#include <poll.h>

#include <cerrno>
#include <cstring>
#include <string>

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

LinuxPlatform::~LinuxPlatform() { dispatcher_->shutdown(); }

void LinuxPlatform::run(std::function<void()> on_finish_launching) {
  if (on_finish_launching) on_finish_launching();
  pollfd fds[1] = {{dispatcher_->main_queue_fd(), POLLIN, 0}};
  while (!quit_) {
    int ready = ::poll(fds, 1, -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      XLOG_ERROR(kTarget, std::string("run loop poll failed: ") + std::strerror(errno));
      break;
    }
    if (fds[0].revents & POLLIN) dispatcher_->drain_main_queue();
  }
  if (on_quit_) on_quit_();
}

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
  std::error_code error;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return tl::unexpected(Error(error.message()));
  return path;
}

}  // namespace zazi
