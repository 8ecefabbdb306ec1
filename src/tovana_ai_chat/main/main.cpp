// The program: the X11 platform, the start-up, and the platform's loop until SIGINT or SIGTERM,
// the Quit action or the closing of the last window, which all quit through the App's quit path
// (quit callbacks, then the end of the loop). A chat window that cannot be opened ends the program
// with status 1.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

#include "network_http_client/network_http_client.h"
#include "tovana_ai_chat/app_state/app_state.h"
#include "tovana_ai_chat/xapp/app_start.h"
#include "xapp/action.h"
#include "xdirs/xdirs.h"
#include "xstd/fatal.h"
#include "zazi/app/app_runner.h"
#include "zazi/image/decoders.h"
#include "zazi/platform/linux/linux_platform.h"
#include "zazi/renderer/renderer.h"
#include "zazi/text/platform_text_system.h"

namespace {

int exit_status = 0;

// A termination request seen by the signal thread, handed to the main thread through a waker.
struct QuitRequest {
  std::mutex mutex;
  bool requested = false;
  zazi::Waker waker;

  void request() {
    zazi::Waker w;
    {
      std::lock_guard lock(mutex);
      requested = true;
      w = waker;
    }
    w.wake();
  }
};

zazi::Future<void> quit_on_request(std::shared_ptr<QuitRequest> request, zazi::WeakApp app) {
  QuitRequest* shared = request.get();
  auto requested = zazi::poll_fn([shared](const zazi::Waker& waker) -> bool {
    std::lock_guard lock(shared->mutex);
    if (shared->requested) return true;
    if (!shared->waker.will_wake(waker)) shared->waker = waker;
    return false;
  });
  co_await requested;
  auto quit = app.update([](zazi::App& a) { xapp::quit(a); });
  (void)quit;
}

void start(zazi::App& app, const std::shared_ptr<QuitRequest>& quit_request) {
  using namespace tovana_ai_chat;
  auto text_system = zazi::linux_text_system_new();
  if (!text_system) xstd::fatal("text system should start: " + text_system.error().debug_text());
  zazi::Entity<AppState> app_state = app_start(app, {network_http_client::network_http_client_new(), *text_system});
  app.spawn([quit_request](zazi::WeakApp& cx) { return quit_on_request(quit_request, cx); }).detach();
  exit_status = open_first_window_or_quit(app, app_state);
}

}  // namespace

int main() {
  // Blocked before any thread starts, so that only the signal thread receives them.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGUSR1);  // the program's own "stop watching"
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  auto quit_request = std::make_shared<QuitRequest>();
  std::thread signal_thread([signals, quit_request] {
    for (;;) {
      int received = 0;
      if (sigwait(&signals, &received) != 0) continue;
      if (received == SIGUSR1) return;
      quit_request->request();
    }
  });

  if (auto cache = xdirs::app_cache_dir()) zazi::use_shader_cache_folder(*cache);
  zazi::install_clipboard_png_converter();
  auto x11 = zazi::x11_platform_new();
  if (!x11) {
    std::fprintf(stderr, "Unable to open the display: %s\n", x11.error().debug_text().c_str());
    pthread_kill(signal_thread.native_handle(), SIGUSR1);
    signal_thread.join();
    return 1;
  }
  std::shared_ptr<zazi::LinuxPlatform> platform = *x11;
  {
    zazi::AppRunner runner(platform);
    runner.run([&](zazi::App& app) { start(app, quit_request); });
    // The quit path dropped the App's tasks; their futures are destroyed as the platform's
    // executors stop, which cancels the work they wait for while the I/O runtime still runs. Only
    // then do the App's globals go, the runtime among them.
    platform->dispatcher()->shutdown();
  }
  // While the App went away, other threads may still have handed tasks to the main thread;
  // dropping them destroys their futures here, on the thread they belong to, without polling them.
  platform->dispatcher()->drain_main_queue();

  pthread_kill(signal_thread.native_handle(), SIGUSR1);
  signal_thread.join();
  return exit_status;
}
