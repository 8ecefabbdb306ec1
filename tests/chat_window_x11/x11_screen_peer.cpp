/*
 * Puts a solid window on screen through its own X connection, reads single pixels back from the
 * root window, and measures the main monitor through the platform's connection. A ColourWindow
 * keeps its connection from constructor to destructor, and its pixel reads go over it too.
 */
#include "x11_screen_peer.h"

#include "zazi/platform/linux/x11_platform.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

namespace x11test {

struct ColourWindow::Parts {
  Display* display = nullptr;
  ::Window window = 0;
};

ColourWindow::ColourWindow(int x, int y, unsigned width, unsigned height, std::uint32_t rgb) : parts_(std::make_unique<Parts>()) {
  parts_->display = XOpenDisplay(nullptr);
  // Without a connection the object stays inert: root_pixel returns 0, the same as black, and the
  // destructor does nothing.
  if (!parts_->display) return;
  // Override-redirect: placed exactly there by any window manager.
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.background_pixel = rgb;
  Display* d = parts_->display;
  parts_->window = XCreateWindow(d, DefaultRootWindow(d), x, y, width, height, 0, CopyFromParent, InputOutput,
                                 CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
  XMapWindow(d, parts_->window);
  // Waits until the server has handled the create and map requests, so requests sent later on
  // another connection find the window mapped.
  XSync(d, False);
}

ColourWindow::~ColourWindow() {
  if (!parts_->display) return;
  XDestroyWindow(parts_->display, parts_->window);
  XCloseDisplay(parts_->display);
}

std::uint32_t ColourWindow::root_pixel(int x, int y) const {
  Display* d = parts_->display;
  if (!d) return 0;
  XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return 0;
  // Drops bits above the low 24: 0xFF336699 becomes 0x336699.
  auto pixel = static_cast<std::uint32_t>(XGetPixel(image, 0, 0) & 0xFFFFFF);
  XDestroyImage(image);
  return pixel;
}

OutputSize primary_output_size(zazi::Platform& platform) {
  // The cast is unchecked, so the platform must be the X11 one; its display is borrowed and stays
  // open.
  Display* d = static_cast<zazi::X11Platform&>(platform).client()->display();
  ::Window root = DefaultRootWindow(d);
  XWindowAttributes attributes{};
  XGetWindowAttributes(d, root, &attributes);
  OutputSize size{static_cast<unsigned>(attributes.width), static_cast<unsigned>(attributes.height)};
  int count = 0;
  if (XRRMonitorInfo* monitors = XRRGetMonitors(d, root, True, &count)) {
    for (int i = 0; i < count; ++i) {
      // The first monitor is a provisional choice that a later primary replaces; with no monitors
      // the root size stands.
      if (monitors[i].primary || (i == 0 && count > 0)) {
        size = {static_cast<unsigned>(monitors[i].width), static_cast<unsigned>(monitors[i].height)};
        if (monitors[i].primary) break;
      }
    }
    XRRFreeMonitors(monitors);
  }
  return size;
}

}  // namespace x11test
