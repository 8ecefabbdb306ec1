/*
 * Captures one output to a PNG on a detached worker thread and hands the result back through a
 * shared answer slot. The worker's order of steps is what makes the picture right: shapes are
 * saved before they are emptied, the damage watch is set up before anything changes on screen, and
 * the shapes are put back before the grab's result is looked at, so a failed read still gives the
 * window back. Region arithmetic works out which pixels other windows must redraw, and the damage
 * reports are crossed off against it until nothing is left or the time is up.
 */
#include "zazi/platform/linux/x11_screen_capture.h"

#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "xlog/log.h"
#include "xstd/os_error.h"
#include "xstd/str.h"
#include "zazi/platform/linux/answer_slot.h"

#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/shape.h>

namespace zazi {

namespace {

constexpr const char* kTarget = "zazi::platform::linux::screen_capture";

using CaptureResult = tl::expected<ScreenCapture, Error>;

// Lets a unique_ptr own the connection, so every return path of capture() closes it.
struct DisplayCloser {
  void operator()(Display* d) const { XCloseDisplay(d); }
};

// A window's bounding shape as it was, to put back.
struct SavedShape {
  Window window = None;
  // Also stays false when the extents query fails; restore_shape() then gives the window its
  // default rectangle.
  bool shaped = false;
  std::vector<XRectangle> rectangles;
  int ordering = Unsorted;
};

// Asks for the extents first because they tell whether a bounding shape was set at all; the
// rectangles are fetched only in that case. An unshaped window is stored as a flag, not as one
// rectangle of its current size.
SavedShape save_shape(Display* d, Window w) {
  SavedShape saved;
  saved.window = w;
  Bool bounding = False, clip = False;
  int xb = 0, yb = 0, xc = 0, yc = 0;
  unsigned wb = 0, hb = 0, wc = 0, hc = 0;
  if (!XShapeQueryExtents(d, w, &bounding, &xb, &yb, &wb, &hb, &clip, &xc, &yc, &wc, &hc)) return saved;
  saved.shaped = bounding;
  if (bounding) {
    int count = 0;
    // The ordering the server reports is kept with the rectangles, since XShapeCombineRectangles
    // relies on the order it is told.
    XRectangle* rects = XShapeGetRectangles(d, w, ShapeBounding, &count, &saved.ordering);
    if (rects) {
      saved.rectangles.assign(rects, rects + count);
      XFree(rects);
    }
  }
  return saved;
}

void restore_shape(Display* d, const SavedShape& saved) {
  if (saved.shaped) {
    XShapeCombineRectangles(d, saved.window, ShapeBounding, 0, 0, const_cast<XRectangle*>(saved.rectangles.data()),
                            static_cast<int>(saved.rectangles.size()), ShapeSet, saved.ordering);
  } else {
    // A mask of None removes the shape altogether, so the outline follows later resizes again; a
    // rectangle of the present size would not.
    XShapeCombineMask(d, saved.window, ShapeBounding, 0, 0, None, ShapeSet);
  }
}

// The window and, under a reparenting window manager, its frame: the child of the root it sits in.
std::vector<Window> windows_to_hide(Display* d, Window w) {
  // The window comes first and the root's child last, so back() is the top-level that
  // region_to_repaint() looks for. When the window is itself a child of the root, the list holds
  // it alone.
  std::vector<Window> out{w};
  Window current = w;
  // Climbs one parent per round and stops after 16. If a query fails or the limit is reached, only
  // the window itself is returned.
  for (int depth = 0; depth < 16; ++depth) {
    Window root = None, parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, current, &root, &parent, &children, &count)) break;
    if (children) XFree(children);
    if (parent == None || parent == root) {
      if (current != w) out.push_back(current);
      break;
    }
    current = parent;
  }
  return out;
}

struct Area {
  int x = 0, y = 0;
  unsigned width = 0, height = 0;
  double refresh_hz = 0;
};

// The primary output (else the first one, else the whole root window), inside the root window.
Area primary_output(Display* d, Window root) {
  XWindowAttributes attributes{};
  XGetWindowAttributes(d, root, &attributes);
  Area area{0, 0, static_cast<unsigned>(attributes.width), static_cast<unsigned>(attributes.height), 0};
  int count = 0;
  if (XRRMonitorInfo* monitors = XRRGetMonitors(d, root, True, &count)) {
    int pick = -1;
    for (int i = 0; i < count; ++i) {
      if (monitors[i].primary) pick = i;
    }
    if (pick < 0 && count > 0) pick = 0;
    if (pick >= 0) {
      const XRRMonitorInfo& m = monitors[pick];
      // Clips the monitor to the root window, because reading outside a drawable is an X error.
      // With a root 1920 wide, a monitor at x = 1800 and 400 wide gives x0 = 1800, x1 = 1920 and a
      // width of 120. One that lies wholly outside leaves the root's area in place.
      int x0 = std::max(0, m.x), y0 = std::max(0, m.y);
      int x1 = std::min(attributes.width, m.x + m.width), y1 = std::min(attributes.height, m.y + m.height);
      if (x1 > x0 && y1 > y0) area = {x0, y0, static_cast<unsigned>(x1 - x0), static_cast<unsigned>(y1 - y0), 0};
    }
    XRRFreeMonitors(monitors);
  }
  if (XRRScreenResources* resources = XRRGetScreenResourcesCurrent(d, root)) {
    for (int c = 0; c < resources->ncrtc && area.refresh_hz == 0; ++c) {
      XRRCrtcInfo* crtc = XRRGetCrtcInfo(d, resources, resources->crtcs[c]);
      if (!crtc) continue;
      // The controller is matched by its top-left corner only. Without a match the rate stays 0,
      // and capture() falls back to 60 Hz.
      if (crtc->mode != None && crtc->x == area.x && crtc->y == area.y) {
        for (int k = 0; k < resources->nmode; ++k) {
          const XRRModeInfo& mode = resources->modes[k];
          if (mode.id == crtc->mode && mode.hTotal && mode.vTotal) {
            // Pixels per second over pixels per full scan, blanking included: 148,500,000 / (2200
            // × 1125) = 60 Hz. The cast comes first so that the product is computed in double.
            area.refresh_hz = static_cast<double>(mode.dotClock) / (static_cast<double>(mode.hTotal) * mode.vTotal);
          }
        }
      }
      XRRFreeCrtcInfo(crtc);
    }
    XRRFreeScreenResources(resources);
  }
  return area;
}

// The longest the capture waits for the windows it uncovered to draw themselves again.
constexpr std::chrono::milliseconds kRepaintWait{500};

struct RegionCloser {
  void operator()(_XRegion* r) const { XDestroyRegion(r); }
};
using RegionPtr = std::unique_ptr<_XRegion, RegionCloser>;

RegionPtr new_region() { return RegionPtr(XCreateRegion()); }

void add_rectangle(Region region, int x, int y, int width, int height) {
  // Must come before the casts below: a width of -1 would turn into 65535 as an unsigned short.
  if (width <= 0 || height <= 0) return;
  XRectangle r{static_cast<short>(x), static_cast<short>(y), static_cast<unsigned short>(width),
               static_cast<unsigned short>(height)};
  XUnionRectWithRegion(&r, region, region);
}

// What other windows must draw again once `top` (the hidden window's top-level) is shaped away:
// the part of its area where a window stacked below it shows. The root's own background is the
// server's to paint, at once.
RegionPtr region_to_repaint(Display* d, Window root, Window top, const Area& area) {
  RegionPtr out = new_region();
  Window root_return = None, parent = None;
  Window* children = nullptr;
  unsigned count = 0;
  // An empty region on failure makes wait_for() return at once instead of using up its time.
  if (!XQueryTree(d, root, &root_return, &parent, &children, &count)) return out;
  RegionPtr hidden = new_region(), below = new_region(), above = new_region();
  bool seen = false;
  // Bottom to top.
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes a{};
    // Unmapped and input-only windows show no pixels, so they neither cover anything nor need to
    // redraw.
    if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable || a.c_class != InputOutput) continue;
    // The position is that of the border's outer corner, so both borders count: 100 wide with a
    // border of 2 occupies 104.
    const int w = a.width + 2 * a.border_width, h = a.height + 2 * a.border_width;
    if (children[i] == top) {
      seen = true;
      add_rectangle(hidden.get(), a.x, a.y, w, h);
    } else {
      add_rectangle(seen ? above.get() : below.get(), a.x, a.y, w, h);
    }
  }
  if (children) XFree(children);
  RegionPtr output = new_region();
  add_rectangle(output.get(), area.x, area.y, static_cast<int>(area.width), static_cast<int>(area.height));
  // Computes (hidden ∩ below ∩ output) − above. In one dimension, with the window at 0–100, one
  // beneath at 50–200 and one on top at 80–120, what remains is 50–80. If `top` was not among the
  // viewable children, `hidden` is empty and so is the result.
  XIntersectRegion(hidden.get(), below.get(), out.get());
  XIntersectRegion(out.get(), output.get(), out.get());
  XSubtractRegion(out.get(), above.get(), out.get());
  return out;
}

// Watches the screen's contents change (the Damage extension, on the root and so on every window).
class ScreenDamage {
 public:
  // The version has to be negotiated before other Damage requests. If either query fails, damage_
  // stays None and available() reports false.
  explicit ScreenDamage(Display* d) : d_(d) {
    int error = 0, major = 1, minor = 1;
    if (!XDamageQueryExtension(d, &event_base_, &error) || !XDamageQueryVersion(d, &major, &minor)) return;
    // Raw rectangles are reported for each drawing operation, so no damage has to be subtracted on
    // the server before the next report comes.
    damage_ = XDamageCreate(d, DefaultRootWindow(d), XDamageReportRawRectangles);
  }
  ~ScreenDamage() {
    if (damage_ != None) XDamageDestroy(d_, damage_);
  }
  ScreenDamage(const ScreenDamage&) = delete;
  ScreenDamage& operator=(const ScreenDamage&) = delete;

  bool available() const { return damage_ != None; }
  // Drops what changed up to now (the server's answers to requests made so far).
  void forget() {
    // The round trip brings the events of all earlier requests into the queue, where the loop
    // drops them. Passing False leaves the discarding to the loop.
    XSync(d_, False);
    while (XPending(d_) > 0) {
      XEvent e;
      XNextEvent(d_, &e);
    }
  }
  // Until everything in `wanted` has changed since forget(), or the time is up; false then.
  bool wait_for(Region wanted, std::chrono::steady_clock::time_point deadline) {
    // Works on a copy, made by a union with an empty region, so the caller's region stays whole.
    RegionPtr rest = new_region();
    XUnionRegion(wanted, rest.get(), rest.get());
    while (!XEmptyRegion(rest.get())) {
      while (XPending(d_) > 0) {
        XEvent e;
        XNextEvent(d_, &e);
        if (e.type != event_base_ + XDamageNotify) continue;
        const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(e);
        RegionPtr changed = new_region();
        add_rectangle(changed.get(), damage.area.x, damage.area.y, damage.area.width, damage.area.height);
        // Crosses the changed rectangle off what is still awaited. Several small repaints may
        // cover the region together, in whatever order they come.
        XSubtractRegion(rest.get(), changed.get(), rest.get());
      }
      if (XEmptyRegion(rest.get())) break;
      // The cast rounds down, so with less than a millisecond left the wait ends. Otherwise the
      // poll gets one more: 3.7 ms left counts as 3 and polls for 4.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      // The result of the poll is not needed: after data, a timeout or a signal, the loop looks at
      // the queue and the clock again.
      pollfd pfd{ConnectionNumber(d_), POLLIN, 0};
      ::poll(&pfd, 1, static_cast<int>(left.count()) + 1);
      // Reads what arrived (XPending reads the connection when the queue is empty).
    }
    return true;
  }

 private:
  Display* d_;
  int event_base_ = 0;
  Damage damage_ = None;
};

// Counts the zero bits below the mask: 0xFF00 gives 8. A mask of 0 gives 0, since the loop tests
// it first.
int mask_shift(unsigned long mask) {
  int shift = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// The image's pixels as RGB8, whatever its visual's masks.
std::vector<std::uint8_t> to_rgb8(XImage* image) {
  const auto w = static_cast<std::size_t>(image->width), h = static_cast<std::size_t>(image->height);
  std::vector<std::uint8_t> rgb(w * h * 3);
  // The common layout, copied without XGetPixel. A little-endian 0xRRGGBB lies in memory as B, G,
  // R and a spare byte, hence red at offset 2. Rows are stepped by bytes_per_line, which may
  // include padding.
  const bool bgrx = image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->red_mask == 0xFF0000 &&
                    image->green_mask == 0xFF00 && image->blue_mask == 0xFF;
  if (bgrx) {
    for (std::size_t y = 0; y < h; ++y) {
      const auto* row = reinterpret_cast<const std::uint8_t*>(image->data) + y * static_cast<std::size_t>(image->bytes_per_line);
      std::uint8_t* out = rgb.data() + y * w * 3;
      for (std::size_t x = 0; x < w; ++x) {
        out[x * 3] = row[x * 4 + 2];
        out[x * 3 + 1] = row[x * 4 + 1];
        out[x * 3 + 2] = row[x * 4];
      }
    }
    return rgb;
  }
  const unsigned long masks[3] = {image->red_mask, image->green_mask, image->blue_mask};
  int shifts[3];
  unsigned long maxima[3];
  for (int c = 0; c < 3; ++c) {
    shifts[c] = mask_shift(masks[c]);
    // The channel's largest value, used to stretch it to 0–255. For a red mask of 0xF800 the shift
    // is 11 and the maximum 31, so 31 becomes 255 and 16 becomes 16 × 255 / 31 = 131.
    maxima[c] = masks[c] >> shifts[c];
  }
  for (std::size_t y = 0; y < h; ++y) {
    for (std::size_t x = 0; x < w; ++x) {
      unsigned long pixel = XGetPixel(image, static_cast<int>(x), static_cast<int>(y));
      for (int c = 0; c < 3; ++c) {
        unsigned long v = (pixel & masks[c]) >> shifts[c];
        // A visual without a mask for this channel yields 0 here instead of a division by zero.
        rgb[(y * w + x) * 3 + c] = maxima[c] ? static_cast<std::uint8_t>(v * 255 / maxima[c]) : 0;
      }
    }
  }
  return rgb;
}

// Shared memory when the server is on this machine and takes it; XGetImage otherwise.
tl::expected<std::vector<std::uint8_t>, Error> grab(Display* d, Window root, const Area& area) {
  int screen = DefaultScreen(d);
  if (XShmQueryExtension(d)) {
    XShmSegmentInfo info{};
    XImage* image = XShmCreateImage(d, DefaultVisual(d, screen), static_cast<unsigned>(DefaultDepth(d, screen)),
                                    ZPixmap, nullptr, &info, area.width, area.height);
    if (image) {
      info.shmid = ::shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * image->height, IPC_CREAT | 0600);
      if (info.shmid >= 0) {
        // shmat reports failure as -1, not null, which is why the checks below compare with that
        // value.
        info.shmaddr = image->data = static_cast<char*>(::shmat(info.shmid, nullptr, 0));
        info.readOnly = False;
        bool got = false;
        std::vector<std::uint8_t> rgb;
        if (info.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(d, &info)) {
          got = XShmGetImage(d, root, image, area.x, area.y, AllPlanes);
          // The pixels are copied out while the segment is still mapped; after shmdt the image
          // data points nowhere.
          if (got) rgb = to_rgb8(image);
          XShmDetach(d, &info);
          // Waits until the server has dealt with the detach before the segment is unmapped and
          // removed here.
          XSync(d, False);
        }
        if (info.shmaddr != reinterpret_cast<char*>(-1)) ::shmdt(info.shmaddr);
        ::shmctl(info.shmid, IPC_RMID, nullptr);
        // The pixels belonged to the segment, so the image must not be freed with a pointer to
        // them.
        image->data = nullptr;
        XDestroyImage(image);
        if (got) return rgb;
      } else {
        XDestroyImage(image);
      }
    }
    XLOG_DEBUG(kTarget, "shared memory refused: reading the screen with XGetImage");
  }
  XImage* image = XGetImage(d, root, area.x, area.y, area.width, area.height, AllPlanes, ZPixmap);
  if (!image) return tl::unexpected(Error("cannot read the screen"));
  std::vector<std::uint8_t> rgb = to_rgb8(image);
  XDestroyImage(image);
  return rgb;
}

CaptureResult capture(const std::string& display_name, Window hidden, const std::filesystem::path& path) {
  // A null name makes Xlib use the DISPLAY environment variable.
  std::unique_ptr<Display, DisplayCloser> d(XOpenDisplay(display_name.empty() ? nullptr : display_name.c_str()));
  if (!d) return tl::unexpected(Error("cannot open the X display"));
  if (!x11_screen_capture_supported(d.get())) return tl::unexpected(Error("Screen capture is not supported on this platform"));
  Window root = DefaultRootWindow(d.get());
  Area area = primary_output(d.get(), root);
  std::vector<SavedShape> saved;
  if (hidden != None) {
    const std::vector<Window> windows = windows_to_hide(d.get(), hidden);
    RegionPtr repaint = region_to_repaint(d.get(), root, windows.back(), area);
    // Created before the shapes change, so that no repaint can happen unwatched.
    ScreenDamage damage(d.get());
    for (Window w : windows) {
      saved.push_back(save_shape(d.get(), w));
      // Setting a shape of zero rectangles leaves the window no visible pixel. The old shape has
      // to be read first, as this replaces it.
      XShapeCombineRectangles(d.get(), w, ShapeBounding, 0, 0, nullptr, 0, ShapeSet, YXBanded);
    }
    if (damage.available()) {
      // The server's own painting of what was uncovered comes with its answer to the shape change;
      // what the windows beneath draw in answer to their exposure comes after.
      damage.forget();
      // A timeout is only logged: a window that does not redraw costs half a second, not the
      // picture.
      if (!damage.wait_for(repaint.get(), std::chrono::steady_clock::now() + kRepaintWait)) {
        XLOG_DEBUG(kTarget, "the uncovered windows did not all draw again in time");
      }
    } else {
      XSync(d.get(), False);
      // One frame for the windows now uncovered to draw themselves again.
      double hz = area.refresh_hz > 1 ? area.refresh_hz : 60.0;
      // At 60 Hz this sleeps 16,666 microseconds. Rates of 1 or below count as unknown.
      std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long>(1e6 / hz)));
    }
    XSync(d.get(), False);
  }
  // The error is held, not returned here, so that the shapes are restored first. Encoding the PNG
  // comes after that, with the window already visible again.
  auto rgb = grab(d.get(), root, area);
  for (auto it = saved.rbegin(); it != saved.rend(); ++it) restore_shape(d.get(), *it);
  XSync(d.get(), False);
  if (!rgb) return tl::unexpected(std::move(rgb.error()));
  auto written = write_rgb8_png(path, area.width, area.height, *rgb);
  if (!written) return tl::unexpected(std::move(written.error()));
  XLOG_DEBUG(kTarget, xstd::str("captured ", area.width, "x", area.height));
  return ScreenCapture{area.width, area.height};
}

}  // namespace

bool x11_screen_capture_supported(Display* display) {
  int opcode = 0, event = 0, error = 0;
  // The server announces itself by this extension, so its presence alone rules the capture out.
  if (XQueryExtension(display, "XWAYLAND", &opcode, &event, &error)) return false;
  int shape_event = 0, shape_error = 0;
  return XShapeQueryExtension(display, &shape_event, &shape_error);
}

tl::expected<void, Error> write_rgb8_png(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height,
                                         std::span<const std::uint8_t> rgb) {
  // The product is taken in size_t and must match exactly, because libpng is given no buffer
  // length and would read past a short one. 100 × 50 needs 15,000 bytes.
  if (rgb.size() != static_cast<std::size_t>(width) * height * 3 || width == 0 || height == 0) {
    return tl::unexpected(Error("the picture has no pixels"));
  }
  // O_EXCL fails if the path exists, even as a symbolic link, so the unlink calls below can only
  // remove a file made here.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return tl::unexpected(Error(xstd::str("cannot create ", path.string(), ": ", xstd::os_error_text(errno))));
  // From here the FILE owns the descriptor, and fclose closes both.
  FILE* file = ::fdopen(fd, "wb");
  if (!file) {
    ::close(fd);
    ::unlink(path.c_str());
    return tl::unexpected(Error("cannot write " + path.string()));
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGB;
  // A row stride of 0 tells libpng that the rows are packed, width × 3 bytes each.
  bool ok = png_image_write_to_stdio(&image, file, 0, rgb.data(), 0, nullptr) != 0;
  std::string why = ok ? "" : image.message;
  png_image_free(&image);
  // Buffered bytes may reach the disk only now, so a full disk can show up here after a successful
  // encode. The file is removed in that case too.
  if (std::fclose(file) != 0) ok = false;
  if (!ok) {
    ::unlink(path.c_str());
    return tl::unexpected(Error("cannot write " + path.string() + (why.empty() ? "" : ": " + why)));
  }
  return {};
}

Task<CaptureResult> x11_capture_screen(ForegroundExecutor executor, std::string display_name, std::uint64_t hidden_window,
                                       std::filesystem::path png_path) {
  // Both the thread and the waiting task hold the slot, so it lives until the later of the two is
  // done with it.
  auto slot = std::make_shared<AnswerSlot<CaptureResult>>();
  // Everything the detached thread uses is moved or copied into it; nothing refers back to the
  // caller's arguments.
  std::thread([slot, display_name = std::move(display_name), hidden_window, png_path = std::move(png_path)] {
    slot->fulfil(capture(display_name, static_cast<Window>(hidden_window), png_path));
  }).detach();
  return executor.spawn(receive_answer(slot));
}

}  // namespace zazi
