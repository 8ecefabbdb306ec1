// Settings that change while the program runs: Xft.dpi in the root window's RESOURCE_MANAGER, the
// work area, RandR and XSETTINGS, changed by a second X client as a desktop would.
#include <gmock/gmock.h>

#include <cstring>

#include "x11_fixture.h"
#include "xstd/str.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>

namespace x11test {
namespace {

std::string size_text(geometry::Size<geometry::Pixels> s) { return xstd::str(s.width.value, "x", s.height.value); }

// A second client that changes the server's shared state and puts it back when the test ends,
// whatever the test's outcome: later tests see the plain server again.
class Desktop {
 public:
  Desktop() : dpy_(XOpenDisplay(nullptr)) { root_ = DefaultRootWindow(dpy_); }
  ~Desktop() {
    XDeleteProperty(dpy_, root_, XA_RESOURCE_MANAGER);
    XDeleteProperty(dpy_, root_, atom("_NET_WORKAREA"));
    if (xsettings_) XDestroyWindow(dpy_, xsettings_);
    XCloseDisplay(dpy_);
  }
  Atom atom(const char* name) { return XInternAtom(dpy_, name, False); }

  void set_resources(std::string_view text) {
    XChangeProperty(dpy_, root_, XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    XSync(dpy_, False);
  }
  void set_work_area(long x, long y, long w, long h) {
    long area[4] = {x, y, w, h};
    XChangeProperty(dpy_, root_, atom("_NET_WORKAREA"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(area), 4);
    XSync(dpy_, False);
  }
  // XSETTINGS with the two double-click integers, little endian; the first call takes the
  // selection and announces it with MANAGER as a settings daemon does.
  void set_double_click(std::int32_t time_ms, std::int32_t distance) {
    std::string bytes;
    auto u32 = [&](std::uint32_t v) {
      for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(v >> (8 * i)));
    };
    auto integer = [&](std::string_view name, std::int32_t value) {
      bytes += {0, 0, static_cast<char>(name.size()), 0};
      bytes += name;
      bytes.append((4 - name.size() % 4) % 4, '\0');
      u32(0);
      u32(static_cast<std::uint32_t>(value));
    };
    bytes += {0, 0, 0, 0};
    u32(++serial_);
    u32(2);
    integer("Net/DoubleClickTime", time_ms);
    integer("Net/DoubleClickDistance", distance);
    bool announce = xsettings_ == 0;
    if (announce) xsettings_ = XCreateSimpleWindow(dpy_, root_, 0, 0, 1, 1, 0, 0, 0);
    Atom settings = atom("_XSETTINGS_SETTINGS");
    XChangeProperty(dpy_, xsettings_, settings, settings, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    if (announce) {
      Atom selection = atom("_XSETTINGS_S0");
      XSetSelectionOwner(dpy_, selection, xsettings_, CurrentTime);
      XEvent e{};
      e.xclient.type = ClientMessage;
      e.xclient.window = root_;
      e.xclient.message_type = atom("MANAGER");
      e.xclient.format = 32;
      e.xclient.data.l[0] = CurrentTime;
      e.xclient.data.l[1] = static_cast<long>(selection);
      e.xclient.data.l[2] = static_cast<long>(xsettings_);
      XSendEvent(dpy_, root_, False, StructureNotifyMask, &e);
    }
    XSync(dpy_, False);
  }
  void quit_xsettings() {
    XDestroyWindow(dpy_, xsettings_);
    xsettings_ = 0;
    XSync(dpy_, False);
  }

 private:
  Display* dpy_;
  Window root_;
  Window xsettings_ = 0;
  std::uint32_t serial_ = 0;
};

struct ResizeLog {
  std::vector<std::string> lines;
  void attach(zazi::PlatformWindow& w) {
    w.on_resize([this](geometry::Size<geometry::Pixels> s, float scale) {
      lines.push_back(xstd::str("resize ", size_text(s), " @", scale));
    });
    w.on_moved([this] { lines.push_back("moved"); });
  }
  bool has(std::string_view line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
};

std::string device_size(Display* dpy, const zazi::PlatformWindow& w) {
  XWindowAttributes a{};
  XGetWindowAttributes(dpy, static_cast<Window>(w.raw_handle()), &a);
  return xstd::str(a.width, "x", a.height);
}

TEST_F(X11Test, ANewXftDpiRescalesWindowsThatKeepTheirLogicalSize) {
  Desktop desktop;
  auto& w = open(params(100, 60, 400, 300));
  w.activate();
  ResizeLog log;
  log.attach(w);
  pump_for(std::chrono::milliseconds(30));
  log.lines.clear();

  desktop.set_resources("Xft.antialias:\t1\nXft.dpi:\t192\n");
  ASSERT_TRUE(pump_until([&] { return log.has("resize 400x300 @2"); })) << testing::PrintToString(log.lines);
  EXPECT_EQ(w.scale_factor(), 2.0f);
  EXPECT_EQ(size_text(w.content_size()), "400x300");
  EXPECT_EQ(device_size(dpy(), w), "800x600");
  // The device position stays, so the logical origin halves.
  EXPECT_TRUE(log.has("moved"));
  EXPECT_EQ(w.bounds().origin.x.value, 50.0f);
  EXPECT_EQ(w.bounds().origin.y.value, 30.0f);
  EXPECT_EQ(size_text(platform_->displays().front()->bounds().size), "640x512");
  EXPECT_EQ(size_text(w.display()->bounds().size), "640x512");

  // Another resource changes, Xft.dpi does not: nothing happens to the window.
  log.lines.clear();
  desktop.set_resources("Xft.antialias:\t0\nXft.dpi:\t192\n");
  pump_for(std::chrono::milliseconds(50));
  EXPECT_THAT(log.lines, testing::IsEmpty());

  // The resource gone: back to the default scale.
  desktop.set_resources("");
  ASSERT_TRUE(pump_until([&] { return log.has("resize 400x300 @1"); })) << testing::PrintToString(log.lines);
  EXPECT_EQ(device_size(dpy(), w), "400x300");
  EXPECT_EQ(w.bounds().origin.x.value, 100.0f);
}

TEST_F(X11Test, AMaximisedWindowKeepsItsDeviceSizeAndHearsTheNewScaleOnce) {
  Desktop desktop;
  auto& w = open(params(10, 10, 300, 200));
  w.activate();
  pump();
  w.zoom();
  ASSERT_TRUE(pump_until([&] { return size_text(w.content_size()) == "1280x1024"; }));
  ResizeLog log;
  log.attach(w);

  desktop.set_resources("Xft.dpi: 144\n");
  ASSERT_TRUE(pump_until([&] { return !log.lines.empty(); }));
  pump_for(std::chrono::milliseconds(50));
  auto logical = 1280.0f / 1.5f;
  EXPECT_THAT(log.lines, testing::ElementsAre(xstd::str("resize ", logical, "x", 1024.0f / 1.5f, " @1.5")));
  EXPECT_EQ(device_size(dpy(), w), "1280x1024");
  EXPECT_TRUE(w.is_maximized());
}

TEST_F(X11Test, AWorkAreaChangeReachesTheWindowsDisplay) {
  Desktop desktop;
  auto& w = open(params(10, 10, 300, 200));
  pump();
  ASSERT_EQ(w.display()->visible_bounds().size.height.value, 1024.0f);
  desktop.set_work_area(0, 0, 1280, 1000);
  ASSERT_TRUE(pump_until([&] { return w.display()->visible_bounds().size.height.value == 1000.0f; }));
  EXPECT_EQ(platform_->displays().front()->visible_bounds().size.height.value, 1000.0f);
}

// Xvfb cannot change its one monitor, so the server's notice comes as the event RandR would send,
// to the client's own window.
bool send_screen_change(Display* dpy, zazi::X11Client& client) {
  int event_base = 0, error_base = 0;
  if (!XRRQueryExtension(dpy, &event_base, &error_base)) return false;
  XEvent e{};
  auto& change = reinterpret_cast<XRRScreenChangeNotifyEvent&>(e);
  change.type = event_base + RRScreenChangeNotify;
  change.window = client.helper_window();
  change.root = client.root();
  change.width = 1280;
  change.height = 1024;
  return XSendEvent(dpy, client.helper_window(), False, 0, &e) != 0;
}

TEST_F(X11Test, ARandrScreenChangeReadsTheDisplayListAgain) {
  auto& w = open(params(10, 10, 300, 200));
  pump();
  auto before = client().displays();
  ASSERT_FALSE(before.empty());
  ASSERT_EQ(w.display().get(), before.front().get());

  ASSERT_TRUE(send_screen_change(dpy(), client()));
  ASSERT_TRUE(pump_until([&] { return client().displays().front() != before.front(); }));
  auto after = client().displays();
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after.front()->uuid(), before.front()->uuid());
  // The window holds the fresh record of its display, not the one read before the change.
  EXPECT_EQ(w.display().get(), after.front().get());
}

// A maximised or fullscreen window whose display is gone after a screen change is shown normally
// at its windowed bounds, on the display under it. (The window is put on a display that the next
// read of the list will not have.)
TEST_F(X11Test, AWindowWhoseDisplayIsGoneLeavesMaximisedAndFullscreen) {
  for (bool full : {false, true}) {
    auto& w = open(params(40, 30, 300, 200));
    auto& core = *static_cast<zazi::X11Window&>(w).core();
    pump();
    if (full) {
      w.zoom();  // fullscreen over a maximised window: both are left
      w.toggle_fullscreen();
    } else {
      w.zoom();
    }
    ASSERT_TRUE(pump_until([&] { return full ? core.fullscreen : core.maximized; }));
    core.display = std::make_shared<zazi::X11Display>(zazi::DisplayId{7}, "GONE-1", geometry::Bounds<std::int32_t>{{0, 0}, {1280, 1024}},
                                                      geometry::Bounds<std::int32_t>{{0, 0}, {1280, 1024}}, 1.0f, 60.0, false);
    std::vector<std::string> resized;
    w.on_resize([&](geometry::Size<geometry::Pixels> s, float) { resized.push_back(size_text(s)); });
    ASSERT_TRUE(send_screen_change(dpy(), client()));
    ASSERT_TRUE(pump_until([&] { return !resized.empty() && w.bounds().origin.x.value == 40.0f; })) << full;
    EXPECT_FALSE(core.maximized);
    EXPECT_FALSE(core.fullscreen);
    EXPECT_FALSE(w.is_maximized());
    EXPECT_EQ(resized.back(), "300x200");
    EXPECT_EQ(w.bounds().origin.y.value, 30.0f);
    EXPECT_EQ(w.display().get(), client().displays().front().get());
    w.on_resize(nullptr);
  }
}

TEST_F(X11Test, XsettingsChangesReachTheDoubleClickOfEveryWindow) {
  Desktop desktop;
  auto& w = open(params(10, 10, 300, 200));
  auto& core = *static_cast<zazi::X11Window&>(w).core();
  pump();
  ASSERT_EQ(client().double_click_time().count(), 500);

  desktop.set_double_click(250, 9);
  ASSERT_TRUE(pump_until([&] { return core.click_tracker.double_click_time.count() == 250; }));
  EXPECT_EQ(core.click_tracker.tolerance, 9);

  desktop.set_double_click(700, 2);
  ASSERT_TRUE(pump_until([&] { return core.click_tracker.double_click_time.count() == 700; }));
  EXPECT_EQ(core.click_tracker.tolerance, 2);

  // The settings daemon quits: the defaults again.
  desktop.quit_xsettings();
  ASSERT_TRUE(pump_until([&] { return core.click_tracker.double_click_time.count() == 500; }));
  EXPECT_EQ(core.click_tracker.tolerance, 4);
}

}  // namespace
}  // namespace x11test
