/*
 * Opens an X11 window filled by one coloured box and measures the wall and CPU time until its
 * first frame is out. run_bare_window builds the platform, then opens the window inside the
 * runner's callback and spawns report_first_frame, which polls the window and prints the sample.
 * The start stamps are taken in the former and copied into the latter, which goes on after the
 * callback has returned.
 */
#include "bare_window.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "bench_support.h"
#include "process_support.h"
#include "xdirs/xdirs.h"
#include "zazi/app/app_runner.h"
#include "zazi/elements/div.h"
#include "zazi/platform/platform.h"
#include "zazi/renderer/renderer.h"
#include "zazi/text/text_system.h"
#include "zazi/text/text_test_support.h"
#include "zazi/window/headless/window_test_support.h"
#include "zazi/window/window_layer.h"

using namespace zazi;

// x11_window_platform.cpp: apart, since the Xlib headers' names clash with the framework's.
std::shared_ptr<Platform> x11_platform();

namespace {

// The parameters are taken by value since the coroutine outlives its caller's locals.
Future<void> report_first_frame(WeakApp cx, AnyWindowHandle handle, double opened_at, double start_cpu, bool quit) {
  for (;;) {
    auto tick = cx.background_executor().timer(std::chrono::milliseconds(1));
    co_await tick;
    auto shown = cx.update([&](App& app) {
      return update_window(app, handle, [](Window& w, App&) { return !w.needs_present() && !w.dirty(); });
    });
    // A failed update counts as not shown yet, and the next tick asks again.
    if (shown && *shown && **shown) break;
  }
  double now = monotonic_ms();
  std::printf("frame %.3f %.3f %.3f\n", now, now - opened_at, process_cpu_ms() - start_cpu);
  // _exit does not flush stdio, so without this a piped line would be lost.
  std::fflush(stdout);
  // The sample is taken; the tear-down is not part of it.
  if (quit) _exit(0);
}

}  // namespace

int run_bare_window(int width, int height, bool quit_after_frame) {
  // Taken ahead of all set-up, so the CPU figure includes the platform and text system; the wall
  // figure starts only just before open_window.
  double start_cpu = process_cpu_ms();
  if (auto cache = xdirs::app_cache_dir()) use_shader_cache_folder(*cache);
  std::shared_ptr<Platform> platform = x11_platform();
  if (!platform) return 1;
  AppRunner runner(platform);
  double opened_at = 0;
  runner.run([&](App& app) {
    install_window_layer(app, std::make_shared<TextSystem>(test_text_system()));
    WindowBuilder builder = WindowBuilder::for_root<TestView>([width, height](Window&, App& app) {
      return AnyView::from(app.new_entity<TestView>([width, height](Context<TestView>&) {
        return TestView{[width, height](Window&, App&) {
          return into_element(div().style([width, height](StyleRefinement& s) {
            s.size.width = geometry::Length(Pixels(static_cast<float>(width)));
            s.size.height = geometry::Length(Pixels(static_cast<float>(height)));
            s.background = Fill(Hsla{0.6f, 0.5f, 0.5f, 1.0f});
          }));
        }};
      }));
    });
    builder.window_bounds = WindowBounds::windowed(
        {{Pixels(0), Pixels(0)}, {Pixels(static_cast<float>(width)), Pixels(static_cast<float>(height))}});
    opened_at = monotonic_ms();
    auto handle = open_window(app, std::move(builder));
    if (!handle) {
      std::fprintf(stderr, "open_window: %s\n", handle.error().debug_text().c_str());
      // The callback's result is not the program's status, so a failed open ends the process here.
      std::exit(1);
    }
    // Polled on a 1 ms timer: the first frame is drawn before open_window returns and presented
    // when the window is mapped.
    app.spawn([handle = *handle, opened_at = opened_at, start_cpu, quit_after_frame](WeakApp& cx) {
         return report_first_frame(cx, handle, opened_at, start_cpu, quit_after_frame);
       })
        .detach();
  });
  return 0;
}
