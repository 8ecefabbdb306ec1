// Event round trip under an X server (DISPLAY): a key press injected with XTest until the key-down
// record reaches the window's input callback, against the same press read by a bare Xlib client
// (XNextEvent on its own window). Rounds alternate A, B, A, B …; min, median and p99 per side.
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "zazi/platform/linux/x11_platform.h"
#include "zazi/platform/linux/x11_window.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

using Clock = std::chrono::steady_clock;

double micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// Takes the samples by value because it sorts its own copy, which leaves the caller's round order
// untouched.
void report(const char* name, std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  // Picks the sample at index floor(q * n), capped at the last one: with 300 samples the median is
  // index 150 and p99 is index 297.
  auto at = [&](double q) { return samples[std::min(samples.size() - 1, static_cast<std::size_t>(q * samples.size()))]; };
  std::printf("%-34s n=%zu  min %8.1f us  median %8.1f us  p99 %8.1f us\n", name, samples.size(), samples.front(),
              at(0.5), at(0.99));
}

// Maps and raises the window, then polls for up to 200 tries of 1 ms until it is viewable, since
// the X server answers XSetInputFocus on an unviewable window with BadMatch.
void focus(Display* dpy, Window w) {
  XMapRaised(dpy, w);
  XSync(dpy, False);
  for (int i = 0; i < 200; ++i) {
    XWindowAttributes a{};
    XGetWindowAttributes(dpy, w, &a);
    if (a.map_state == IsViewable) break;
    usleep(1000);
  }
  XSetInputFocus(dpy, w, RevertToParent, CurrentTime);
  // Keys are injected over another connection, so this round trip makes sure the server has
  // handled the focus change before a press can arrive.
  XSync(dpy, False);
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : 300;
  if (std::getenv("DISPLAY") == nullptr) {
    std::fprintf(stderr, "DISPLAY is not set: run under scripts/with-services\n");
    return 1;
  }
  auto platform = zazi::X11Platform::create();
  if (!platform) return 1;
  auto& client = *(*platform)->client();
  zazi::WindowParams params;
  params.bounds = {{geometry::Pixels(10), geometry::Pixels(10)}, {geometry::Pixels(200), geometry::Pixels(100)}};
  auto window = (*platform)->open_window(params);
  if (!window) return 1;
  bool got = false;
  (*window)->on_input([&](zazi::InputEvent e) {
    if (std::holds_alternative<zazi::KeyDownEvent>(e)) got = true;
    return zazi::InputOutcome{};
  });

  Display* injector = XOpenDisplay(nullptr);
  Display* bare = XOpenDisplay(nullptr);
  Window bare_window = XCreateSimpleWindow(bare, DefaultRootWindow(bare), 300, 10, 200, 100, 0, 0, 0);
  // Releases are selected too, because bare_round waits for one after each press.
  XSelectInput(bare, bare_window, KeyPressMask | KeyReleaseMask);
  KeyCode key = XKeysymToKeycode(injector, XK_a);

  auto press_release = [&] {
    XTestFakeKeyEvent(injector, key, True, CurrentTime);
    XTestFakeKeyEvent(injector, key, False, CurrentTime);
    // The fake events only sit in Xlib's output buffer until this flush, so its cost falls inside
    // both timed intervals.
    XFlush(injector);
  };
  auto platform_round = [&] {
    got = false;
    auto start = Clock::now();
    press_release();
    while (!got) {
      // The 100 ms timeout bounds each wait, and process_events runs even when poll reports
      // nothing, so events Xlib has already queued are still handled.
      pollfd fd{client.fd(), POLLIN, 0};
      ::poll(&fd, 1, 100);
      client.process_events();
    }
    return Clock::now() - start;
  };
  auto bare_round = [&] {
    auto start = Clock::now();
    press_release();
    XEvent e{};
    do {
      XNextEvent(bare, &e);
    } while (e.type != KeyPress);
    // The clock stops at the press; the loop below only takes the matching release off the queue,
    // untimed.
    auto elapsed = Clock::now() - start;
    do {
      XNextEvent(bare, &e);
    } while (e.type != KeyRelease);
    return elapsed;
  };

  std::vector<double> through_platform, bare_xlib;
  for (int i = 0; i < rounds; ++i) {
    focus(client.display(), static_cast<Window>((*window)->raw_handle()));
    client.process_events();
    through_platform.push_back(micros(platform_round()));
    // platform_round returns at the press, so its release may still be pending; handle what has
    // arrived before focus moves to the bare window.
    client.process_events();
    focus(bare, bare_window);
    bare_xlib.push_back(micros(bare_round()));
  }
  report("XTest press -> KeyDown record", through_platform);
  report("XTest press -> bare XNextEvent", bare_xlib);
  std::fflush(stdout);
  XCloseDisplay(injector);
  XCloseDisplay(bare);
  return 0;
}
