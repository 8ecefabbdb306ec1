/*
 * Plays a user on the X server: finds a process's windows and sends pointer, button and key events
 * through XTest. connect() must succeed first; it opens the display, installs an error handler for
 * the whole process, checks for XTest and looks up the atoms that Impl keeps. windows_of() yields
 * ids and root coordinates that move_resize() and the pointer methods take. Text and named keys go
 * from keysym to keycode in key_for() and then to press(). Events and placements are followed by
 * XSync, so the server has processed them when the call returns.
 */
#include "x11_user.h"

#include <X11/Xlib.h>
// After Xlib.h, which it needs.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace e2e {

namespace {

// The screen is shared: another test's window can go between listing the top windows and reading
// one of them. Xlib's own handler ends the process on that error; the calls report failure instead.
XErrorHandler g_earlier_handler = nullptr;

// Returning lets the failed Xlib call report its failure to the caller. Other errors go on to the
// handler that was installed before.
int ignore_gone_windows(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow || error->error_code == BadDrawable) return 0;
  return g_earlier_handler ? g_earlier_handler(display, error) : 0;
}

}  // namespace

struct X11User::Impl {
  Display* display = nullptr;
  Atom net_wm_pid = None, net_wm_name = None, utf8_string = None;

  // Reads one 32-bit value; an absent property, another type or a window that is gone gives
  // nothing.
  std::optional<long> cardinal(Window w, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, w, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) !=
        Success) {
      return std::nullopt;
    }
    std::optional<long> value;
    // Xlib hands out format 32 items as longs, even where a long has 64 bits, hence the cast to
    // long.
    if (data && type == XA_CARDINAL && format == 32 && count == 1) value = *reinterpret_cast<long*>(data);
    if (data) XFree(data);
    return value;
  }

  std::string title(Window w) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string out;
    // The length counts 32-bit units, so 1024 allows up to 4096 bytes of title. For format 8 the
    // returned count is in bytes.
    if (XGetWindowProperty(display, w, net_wm_name, 0, 1024, False, utf8_string, &type, &format, &count, &after, &data) ==
            Success &&
        data && format == 8) {
      out.assign(reinterpret_cast<char*>(data), count);
    }
    if (data) XFree(data);
    // An empty or unreadable _NET_WM_NAME falls through to WM_NAME.
    if (!out.empty()) return out;
    char* name = nullptr;
    if (XFetchName(display, w, &name) && name) {
      out = name;
      XFree(name);
    }
    return out;
  }

  // The keycode and whether Shift is needed for a keysym, from the server's keymap.
  std::optional<std::pair<KeyCode, bool>> key_for(KeySym sym) {
    // Looks at the plain and the shifted level of the first group. On a US layout 'a' gives its
    // key without Shift and 'A' the same key with it; a symbol reachable only through another
    // modifier gives nothing.
    KeyCode code = XKeysymToKeycode(display, sym);
    if (code == 0) return std::nullopt;
    if (XkbKeycodeToKeysym(display, code, 0, 0) == sym) return std::pair{code, false};
    if (XkbKeycodeToKeysym(display, code, 0, 1) == sym) return std::pair{code, true};
    return std::nullopt;
  }

  // Shift goes down before the key and up after it; left down, it would alter the keys and clicks
  // that follow.
  void press(KeyCode code, bool shift) {
    KeyCode shift_code = XKeysymToKeycode(display, XK_Shift_L);
    if (shift) XTestFakeKeyEvent(display, shift_code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    if (shift) XTestFakeKeyEvent(display, shift_code, False, CurrentTime);
    XSync(display, False);
  }
};

X11User::X11User(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Defined here because Impl is an incomplete type in the header and unique_ptr needs the full one
// to delete it. The error handler stays installed after the display is closed.
X11User::~X11User() {
  if (impl_->display) XCloseDisplay(impl_->display);
}

std::unique_ptr<X11User> X11User::connect() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return nullptr;
  // At a second connect() the earlier handler is ignore_gone_windows itself; storing that would
  // make it call itself without end.
  if (XErrorHandler earlier = XSetErrorHandler(ignore_gone_windows); earlier != ignore_gone_windows) g_earlier_handler = earlier;
  int event = 0, error = 0, major = 0, minor = 0;
  // No X11User owns the display yet, so this path has to close it.
  if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
    XCloseDisplay(display);
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->display = display;
  impl->net_wm_pid = XInternAtom(display, "_NET_WM_PID", False);
  impl->net_wm_name = XInternAtom(display, "_NET_WM_NAME", False);
  impl->utf8_string = XInternAtom(display, "UTF8_STRING", False);
  // The constructor is private, which std::make_unique could not call.
  return std::unique_ptr<X11User>(new X11User(std::move(impl)));
}

// Looks at direct children of the root window only. An empty list stands for a failed query as
// well as for no match.
std::vector<TopWindow> X11User::windows_of(pid_t pid) {
  Display* d = impl_->display;
  XSync(d, False);
  Window root = DefaultRootWindow(d), parent = None, *children = nullptr;
  unsigned int count = 0;
  std::vector<TopWindow> out;
  if (!XQueryTree(d, root, &root, &parent, &children, &count)) return out;
  for (unsigned int i = 0; i < count; ++i) {
    Window w = children[i];
    // A window without the property yields nothing, which never equals a pid.
    if (impl_->cardinal(w, impl_->net_wm_pid) != std::optional<long>(pid)) continue;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(d, w, &attributes) || attributes.map_state != IsViewable) continue;
    int x = 0, y = 0;
    Window child = None;
    // The attributes give a position relative to the parent and outside the border; translating
    // the window's own 0,0 gives where its content starts on the root.
    XTranslateCoordinates(d, w, root, 0, 0, &x, &y, &child);
    out.push_back({static_cast<std::uint64_t>(w), impl_->title(w), {x, y, attributes.width, attributes.height}});
  }
  if (children) XFree(children);
  return out;
}

void X11User::move_pointer(int root_x, int root_y) {
  XTestFakeMotionEvent(impl_->display, DefaultScreen(impl_->display), root_x, root_y, CurrentTime);
  XSync(impl_->display, False);
}

void X11User::button(bool down) {
  // Button 1 is the primary one. A press needs its matching call with false, or the button stays
  // held.
  XTestFakeButtonEvent(impl_->display, 1, down ? True : False, CurrentTime);
  XSync(impl_->display, False);
}

void X11User::click(int root_x, int root_y) {
  move_pointer(root_x, root_y);
  button(true);
  button(false);
}

// A character without a key makes the result false, but the rest of the text is still typed.
bool X11User::type(std::string_view text) {
  bool all = true;
  for (char c : text) {
    KeySym sym = NoSymbol;
    // As a code point a newline would be 0x0a, which is not the keysym of the Return key.
    if (c == '\n') {
      sym = XK_Return;
    } else if (c == ' ') {
      sym = XK_space;
    } else {
      const char name[2] = {c, 0};
      // Letters and digits are their own keysym names. A comma is not, as its name is "comma", so
      // it falls back to its code 0x2c, which is that keysym's value.
      sym = XStringToKeysym(name);
      if (sym == NoSymbol) {
        // Punctuation has long keysym names; Latin-1 keysyms equal their code points.
        sym = static_cast<KeySym>(static_cast<unsigned char>(c));
      }
    }
    auto key = impl_->key_for(sym);
    if (!key) {
      all = false;
      continue;
    }
    impl_->press(key->first, key->second);
  }
  return all;
}

// Sends nothing when the name is unknown or the keymap has no key for it; Shift is added when the
// keysym sits on the shifted level.
bool X11User::key(const char* keysym_name) {
  KeySym sym = XStringToKeysym(keysym_name);
  if (sym == NoSymbol) return false;
  auto key = impl_->key_for(sym);
  if (!key) return false;
  impl_->press(key->first, key->second);
  return true;
}

// Width and height must be above zero: the server answers zero with BadValue, which
// ignore_gone_windows passes on. A window that is already gone is ignored.
void X11User::move_resize(std::uint64_t window, const ScreenRect& rect) {
  XMoveResizeWindow(impl_->display, static_cast<Window>(window), rect.x, rect.y, static_cast<unsigned>(rect.width),
                    static_cast<unsigned>(rect.height));
  XSync(impl_->display, False);
}

}  // namespace e2e
