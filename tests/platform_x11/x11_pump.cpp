/*
 * Drives the X11 platform from the test's own thread, where pump_until reads events and runs
 * queued work. The helpers cast to zazi::X11Platform unchecked, so they need a platform from
 * make_x11_platform. send_wm_delete and expose only send a request, whose effect shows once the
 * test pumps again.
 */
#include "x11_pump.h"

#include <cstdlib>
#include <thread>

#include "zazi/platform/linux/x11_platform.h"
#include "zazi/platform/linux/x11_window.h"

#include <X11/Xlib.h>

namespace x11test {

std::shared_ptr<zazi::Platform> make_x11_platform() {
  if (std::getenv("DISPLAY") == nullptr) return nullptr;
  auto platform = zazi::X11Platform::create();
  // A failed creation looks the same to the caller as a missing display.
  if (!platform) return nullptr;
  return *platform;
}

bool pump_until(zazi::Platform& platform, const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  auto& x11 = static_cast<zazi::X11Platform&>(platform);
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // The round trip queues the events caused by earlier requests, so process_events sees them in
    // this pass.
    XSync(x11.client()->display(), False);
    x11.client()->process_events();
    x11.dispatcher()->drain_main_queue();
    // Tested before the deadline, so even a zero timeout pumps once. A condition that stays false
    // turns the call into a pump of fixed length.
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

bool wait_until_portal_ready(zazi::Platform& platform, std::chrono::milliseconds timeout) {
  return static_cast<zazi::X11Platform&>(platform).portal().wait_until_ready(timeout);
}

void send_wm_delete(zazi::Platform& platform, std::uint64_t raw_window) {
  auto& x11 = static_cast<zazi::X11Platform&>(platform);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = static_cast<::Window>(raw_window);
  e.xclient.message_type = x11.client()->atoms().wm_protocols;
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(x11.client()->atoms().wm_delete_window);
  // With an empty event mask the server delivers to the client that created the window.
  XSendEvent(x11.client()->display(), e.xclient.window, False, NoEventMask, &e);
  XFlush(x11.client()->display());
}

namespace {

// Null when no open window has this handle; the callers then do nothing or answer false.
zazi::X11WindowRenderer* renderer_of(zazi::Platform& platform, std::uint64_t raw_window) {
  auto& x11 = static_cast<zazi::X11Platform&>(platform);
  for (const auto& core : x11.client()->windows()) {
    if (core->window == raw_window) return core->renderer.get();
  }
  return nullptr;
}

}  // namespace

void simulate_context_loss(zazi::Platform& platform, std::uint64_t raw_window) {
  if (auto* renderer = renderer_of(platform, raw_window)) renderer->simulate_context_reset_for_testing();
}

bool renderer_context_lost(zazi::Platform& platform, std::uint64_t raw_window) {
  auto* renderer = renderer_of(platform, raw_window);
  // False also covers a window that was not found.
  return renderer && renderer->context_lost();
}

void finish_drawing(zazi::Platform& platform, std::uint64_t raw_window) {
  if (auto* renderer = renderer_of(platform, raw_window)) renderer->finish();
}

void expose(zazi::Platform& platform, std::uint64_t raw_window) {
  auto& x11 = static_cast<zazi::X11Platform&>(platform);
  // Zero width and height reach to the window's far edges, and True asks for the Expose events.
  XClearArea(x11.client()->display(), static_cast<::Window>(raw_window), 0, 0, 0, 0, True);
  XFlush(x11.client()->display());
}

}  // namespace x11test

// Mesa's X11 EGL driver keeps two small blocks that LeakSanitizer reports once the driver is
// unloaded at exit, where no frame names them to suppress; the headless window tests check leaks
// of the same frames drawn offscreen.
extern "C" const char* __lsan_default_options() { return "detect_leaks=0"; }
