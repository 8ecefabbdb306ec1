#include "x11_window_props.h"

#include "zazi/platform/linux/x11_platform.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace x11test {

namespace {

Display* display_of(zazi::Platform& platform) { return static_cast<zazi::X11Platform&>(platform).client()->display(); }

struct Property {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned char* data = nullptr;
  ~Property() {
    if (data) XFree(data);
  }
};

bool read_property(Display* dpy, std::uint64_t raw_window, const char* name, Property& out) {
  unsigned long after = 0;
  const int status = XGetWindowProperty(dpy, static_cast<::Window>(raw_window), XInternAtom(dpy, name, False), 0, 1 << 16,
                                        False, AnyPropertyType, &out.type, &out.format, &out.count, &after, &out.data);
  return status == Success && out.type != None;
}

}  // namespace

std::vector<long> window_long_property(zazi::Platform& platform, std::uint64_t raw_window, const char* name) {
  Property p;
  if (!read_property(display_of(platform), raw_window, name, p) || p.format != 32) return {};
  const long* items = reinterpret_cast<const long*>(p.data);
  return std::vector<long>(items, items + p.count);
}

std::optional<std::string> window_text_property(zazi::Platform& platform, std::uint64_t raw_window, const char* name) {
  Property p;
  if (!read_property(display_of(platform), raw_window, name, p) || p.format != 8) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(p.data), p.count);
}

bool window_viewable(zazi::Platform& platform, std::uint64_t raw_window) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display_of(platform), static_cast<::Window>(raw_window), &attributes)) return false;
  return attributes.map_state == IsViewable;
}

}  // namespace x11test
