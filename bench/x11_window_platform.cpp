// The X11 platform of bench_x11_window, in a file of its own: the Xlib headers' names (Window,
// None, Status ...) clash with the framework's.
#include <cstdio>
#include <memory>

#include "zazi/platform/linux/x11_platform.h"

std::shared_ptr<zazi::Platform> x11_platform() {
  auto platform = zazi::X11Platform::create();
  if (!platform) {
    std::fprintf(stderr, "no X display: %s\n", platform.error().message().c_str());
    return nullptr;
  }
  return *platform;
}
