// The chat window bench's real window, in a file of its own: the Xlib headers' names (Window,
// None, Status ...) clash with the framework's. The window's renderer presents on an X11 window of
// the server at DISPLAY, as the program's windows do, so that a frame pays the present a real
// window pays; and the server's CPU is read as well (it takes what a present sends).
#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "zazi/renderer/renderer.h"

// Last: Xlib defines macros (None, Bool, Status) that clash with the headers above.
#include <X11/Xlib.h>

tl::expected<std::unique_ptr<zazi::Renderer>, zazi::Error> x11_window_renderer(zazi::DeviceSize size) {
  static Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return tl::unexpected(zazi::Error("no X server at DISPLAY"));
  const ::Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(size.width),
                                              static_cast<unsigned>(size.height), 0, 0, 0);
  XSelectInput(display, window, StructureNotifyMask);
  XMapWindow(display, window);
  for (XEvent event;;) {
    XNextEvent(display, &event);
    if (event.type == MapNotify && event.xmap.window == window) break;
  }
  return zazi::Renderer::create_for_window(display, window, size, false);
}

// The X server this process draws on: the Xvfb started beside it (a child of this process's
// parent, as scripts/with-services starts it); 0 when there is none.
pid_t x_server_pid() {
  const pid_t parent = getppid();
  pid_t found = 0;
  if (DIR* proc = opendir("/proc")) {
    while (dirent* entry = readdir(proc)) {
      const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
      if (pid <= 0) continue;
      std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
      std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
      const std::size_t open = text.find('('), close = text.rfind(')');
      if (open == std::string::npos || close == std::string::npos) continue;
      const std::string name = text.substr(open + 1, close - open - 1);
      const long ppid = std::atol(text.c_str() + close + 4);
      if (name == "Xvfb" && ppid == parent) found = pid;
    }
    closedir(proc);
  }
  return found;
}
