#pragma once
// What a user does on the X server, through a connection of the test's own: the program's top-level
// windows found by their process id, the pointer and the keyboard driven through XTest, and a window
// moved and resized the way a window manager would. Only x11_user.cpp sees Xlib.
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

struct ScreenRect {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

struct TopWindow {
  std::uint64_t id = 0;
  std::string title;  // _NET_WM_NAME, else WM_NAME
  ScreenRect rect;    // on the root window
};

class X11User {
 public:
  // Null when no X server answers at DISPLAY.
  static std::unique_ptr<X11User> connect();
  ~X11User();
  X11User(const X11User&) = delete;
  X11User& operator=(const X11User&) = delete;

  // The viewable top-level windows whose _NET_WM_PID is `pid`, in stacking order (bottom first).
  std::vector<TopWindow> windows_of(pid_t pid);

  void move_pointer(int root_x, int root_y);
  void button(bool down);
  void click(int root_x, int root_y);
  // Types the text with the server's keymap, Shift where a character needs it. Characters the
  // keymap lacks are skipped; false when there was one.
  bool type(std::string_view text);
  // Presses and releases one key given by its keysym name ("Return", "Tab").
  bool key(const char* keysym_name);
  // A new placement for a top-level window, as a window manager would give it.
  void move_resize(std::uint64_t window, const ScreenRect& rect);

 private:
  struct Impl;
  explicit X11User(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace e2e
