#include "xtest_pointer.h"

#include <iterator>

#include "zazi/platform/linux/x11_platform.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace x11test {

namespace {

Display* display_of(zazi::Platform& platform) { return static_cast<zazi::X11Platform&>(platform).client()->display(); }

}  // namespace

bool xtest_available(zazi::Platform& platform) {
  int event = 0, error = 0, major = 0, minor = 0;
  return XTestQueryExtension(display_of(platform), &event, &error, &major, &minor);
}

void xtest_move(zazi::Platform& platform, std::uint64_t raw_window, int x, int y) {
  Display* dpy = display_of(platform);
  ::Window child = 0;
  int root_x = 0, root_y = 0;
  XTranslateCoordinates(dpy, static_cast<::Window>(raw_window), DefaultRootWindow(dpy), x, y, &root_x, &root_y, &child);
  XTestFakeMotionEvent(dpy, DefaultScreen(dpy), root_x, root_y, CurrentTime);
  XFlush(dpy);
}

void xtest_left_button(zazi::Platform& platform, bool down) { xtest_button(platform, 1, down); }

void xtest_button(zazi::Platform& platform, unsigned button, bool down) {
  Display* dpy = display_of(platform);
  XTestFakeButtonEvent(dpy, button, down ? True : False, CurrentTime);
  XFlush(dpy);
}

void xtest_key(zazi::Platform& platform, unsigned long keysym) {
  Display* dpy = display_of(platform);
  const KeyCode code = XKeysymToKeycode(dpy, static_cast<KeySym>(keysym));
  XTestFakeKeyEvent(dpy, code, True, CurrentTime);
  XTestFakeKeyEvent(dpy, code, False, CurrentTime);
  XFlush(dpy);
}

void xtest_chord(zazi::Platform& platform, std::initializer_list<const char*> keysyms) {
  Display* dpy = display_of(platform);
  for (const char* name : keysyms) XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, XStringToKeysym(name)), True, CurrentTime);
  for (auto it = std::rbegin(keysyms); it != std::rend(keysyms); ++it) {
    XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, XStringToKeysym(*it)), False, CurrentTime);
  }
  XFlush(dpy);
}

}  // namespace x11test
