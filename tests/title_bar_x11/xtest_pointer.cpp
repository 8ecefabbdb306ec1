/*
 * Sends made-up pointer motion and left-button events to the X server over the platform's own
 * display connection, and syncs after each so that the server has handled it before the call
 * returns.
 */
#include "xtest_pointer.h"

#include "zazi/platform/linux/x11_platform.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace x11test {

namespace {
Display* display_of(zazi::Platform& platform) { return static_cast<zazi::X11Platform&>(platform).client()->display(); }
}  // namespace

void pointer_move(zazi::Platform& platform, int root_x, int root_y) {
  Display* dpy = display_of(platform);
  XTestFakeMotionEvent(dpy, DefaultScreen(dpy), root_x, root_y, CurrentTime);
  XSync(dpy, False);
}

void pointer_button(zazi::Platform& platform, bool down) {
  Display* dpy = display_of(platform);
  XTestFakeButtonEvent(dpy, 1, down ? True : False, CurrentTime);
  XSync(dpy, False);
}

}  // namespace x11test
