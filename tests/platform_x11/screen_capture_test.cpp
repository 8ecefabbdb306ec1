// The screen capture under Xvfb: a second client's window of a known colour lies under a window of
// ours; the picture shows that colour where our window is, at the primary output's size, and our
// window is back afterwards. A client that draws its window late, on a loaded machine, is waited for.
#include <png.h>
#include <poll.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "x11_fixture.h"
#include "xstd/test_temp_dir.h"
#include "zazi/executor/foreground_executor.h"
#include "zazi/platform/linux/x11_screen_capture.h"

#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

namespace x11test {
namespace {

constexpr unsigned long kColour = 0x2A7FD4;

struct Picture {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  png_uint_32 format = 0;
  unsigned long at(int x, int y) const {
    const std::uint8_t* p = rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
    return (static_cast<unsigned long>(p[0]) << 16) | (p[1] << 8) | p[2];
  }
};

Picture read_png(const std::filesystem::path& path) {
  Picture picture;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
  picture.format = image.format;
  image.format = PNG_FORMAT_RGB;
  picture.width = image.width;
  picture.height = image.height;
  picture.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) picture.rgb.clear();
  return picture;
}

unsigned long root_pixel(Display* d, int x, int y) {
  XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap);
  unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
  XDestroyImage(image);
  return pixel;
}

// A second client whose window has no background: it fills the window with `colour` `delay` after
// each exposure, on a thread of its own, as a slow client draws. Until then the server shows what
// was there before.
class LateClient {
 public:
  LateClient(int x, int y, unsigned width, unsigned height, unsigned long colour, std::chrono::milliseconds delay)
      : d_(XOpenDisplay(nullptr)), colour_(colour), delay_(delay) {
    XSetWindowAttributes attributes{};
    attributes.background_pixmap = None;
    attributes.event_mask = ExposureMask;
    window_ = XCreateWindow(d_, DefaultRootWindow(d_), x, y, width, height, 0, CopyFromParent, InputOutput,
                            CopyFromParent, CWBackPixmap | CWEventMask, &attributes);
    gc_ = XCreateGC(d_, window_, 0, nullptr);
    XSetForeground(d_, gc_, colour_);
    XMapWindow(d_, window_);
    XSync(d_, False);
    thread_ = std::thread([this] { run(); });
  }
  ~LateClient() {
    stop_ = true;
    thread_.join();
    XFreeGC(d_, gc_);
    XDestroyWindow(d_, window_);
    XCloseDisplay(d_);
  }
  int paints() const { return paints_; }

 private:
  void run() {
    while (!stop_) {
      if (XPending(d_) == 0) {
        pollfd pfd{ConnectionNumber(d_), POLLIN, 0};
        ::poll(&pfd, 1, 10);
        continue;
      }
      XEvent e;
      XNextEvent(d_, &e);
      if (e.type != Expose || e.xexpose.count != 0) continue;
      std::this_thread::sleep_for(delay_);
      XFillRectangle(d_, window_, gc_, 0, 0, 10000, 10000);
      XSync(d_, False);
      ++paints_;
    }
  }

  Display* d_;
  Window window_ = None;
  GC gc_ = nullptr;
  unsigned long colour_;
  std::chrono::milliseconds delay_;
  std::atomic<bool> stop_{false};
  std::atomic<int> paints_{0};
  std::thread thread_;
};

class ScreenCaptureTest : public X11Test {
 protected:
  template <class T>
  std::optional<T> await(zazi::Task<T> task) {
    auto out = std::make_shared<std::optional<T>>();
    platform_->foreground_executor()
        .spawn([](zazi::Task<T> t, std::shared_ptr<std::optional<T>> o) -> zazi::Future<void> {
          T value = co_await t;
          *o = std::move(value);
        }(std::move(task), out))
        .detach();
    pump_until([&] { return out->has_value(); }, std::chrono::seconds(10));
    return std::move(*out);
  }
  xstd::testing::TempDir dir{"capture"};
};

TEST_F(ScreenCaptureTest, ThePictureShowsWhatLiesUnderOurWindow) {
  ASSERT_TRUE(platform_->screen_capture_supported());
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  Window below = XCreateSimpleWindow(other, DefaultRootWindow(other), 200, 150, 500, 400, 0, 0, kColour);
  XMapWindow(other, below);
  XSync(other, False);
  auto& ours = open(params(250, 200, 300, 200));
  ASSERT_TRUE(pump_until([&] { return root_pixel(other, 400, 300) == 0; })) << "our window does not cover the other";
  EXPECT_EQ(root_pixel(other, 220, 170), kColour);

  std::filesystem::path path = dir.path() / "ScreenCapture-test.png";
  auto started = std::chrono::steady_clock::now();
  auto task = platform_->capture_screen(ours.raw_handle(), path);
  // The work is the worker's: the main thread goes on at once.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(200));
  auto captured = await(std::move(task));
  ASSERT_TRUE(captured);
  ASSERT_TRUE(*captured) << captured->error().message();
  EXPECT_EQ((*captured)->width, 1280u);
  EXPECT_EQ((*captured)->height, 1024u);

  Picture picture = read_png(path);
  ASSERT_FALSE(picture.rgb.empty());
  EXPECT_EQ(picture.format, PNG_FORMAT_RGB);
  EXPECT_EQ(picture.width, 1280u);
  EXPECT_EQ(picture.height, 1024u);
  EXPECT_EQ(picture.at(400, 300), kColour);  // where our window is
  EXPECT_EQ(picture.at(260, 210), kColour);
  EXPECT_EQ(picture.at(220, 170), kColour);  // beside it
  EXPECT_NE(picture.at(100, 100), kColour);  // the root window
  EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  // Our window is back, unshaped.
  EXPECT_TRUE(pump_until([&] { return root_pixel(other, 400, 300) == 0; }));
  Bool bounding = True, clip = False;
  int xb, yb, xc, yc;
  unsigned wb, hb, wc, hc;
  XShapeQueryExtents(other, static_cast<Window>(ours.raw_handle()), &bounding, &xb, &yb, &wb, &hb, &clip, &xc, &yc, &wc,
                     &hc);
  EXPECT_FALSE(bounding);

  // A second capture never writes over the first file.
  auto again = await(platform_->capture_screen(ours.raw_handle(), path));
  ASSERT_TRUE(again);
  EXPECT_FALSE(*again);
  XDestroyWindow(other, below);
  XCloseDisplay(other);
}

TEST_F(ScreenCaptureTest, AWindowThatDrawsLateUnderLoadIsCapturedOnceItDrew) {
  ASSERT_TRUE(platform_->screen_capture_supported());
  LateClient late(200, 150, 500, 400, kColour, std::chrono::milliseconds(30));
  ASSERT_TRUE(pump_until([&] { return root_pixel(dpy(), 400, 300) == kColour; })) << "the late client never drew";
  auto& ours = open(params(250, 200, 300, 200));
  // The machine is busy: every core but one (up to eight) spins while the captures run.
  struct Load {
    std::atomic<bool> done{false};
    std::vector<std::thread> threads;
    ~Load() {
      done = true;
      for (std::thread& t : threads) t.join();
    }
  } load;
  const unsigned spinners = std::min(8u, std::max(2u, std::thread::hardware_concurrency()) - 1);
  for (unsigned i = 0; i < spinners; ++i) {
    load.threads.emplace_back([&load] {
      volatile std::uint64_t n = 0;
      while (!load.done) n = n + 1;
    });
  }
  for (int round = 0; round < 20; ++round) {
    // Our window shows again before each capture: what lies under it is the late client's to draw.
    ASSERT_TRUE(pump_until([&] { return root_pixel(dpy(), 400, 300) == 0; })) << "round " << round;
    const std::filesystem::path path = dir.path() / ("late-" + std::to_string(round) + ".png");
    auto captured = await(platform_->capture_screen(ours.raw_handle(), path));
    ASSERT_TRUE(captured && *captured) << "round " << round;
    Picture picture = read_png(path);
    ASSERT_FALSE(picture.rgb.empty()) << "round " << round;
    EXPECT_EQ(picture.at(400, 300), kColour) << "round " << round << ": captured before the window drew";
    EXPECT_EQ(picture.at(260, 210), kColour) << "round " << round;
    std::filesystem::remove(path);
  }
  EXPECT_GE(late.paints(), 21);
}

TEST_F(ScreenCaptureTest, AShapedWindowGetsItsShapeBack) {
  auto& ours = open(params(300, 300, 200, 200));
  pump();
  Window w = static_cast<Window>(ours.raw_handle());
  XRectangle half{0, 0, 100, 200};
  XShapeCombineRectangles(dpy(), w, ShapeBounding, 0, 0, &half, 1, ShapeSet, Unsorted);
  XSync(dpy(), False);
  auto captured = await(platform_->capture_screen(ours.raw_handle(), dir.path() / "shaped.png"));
  ASSERT_TRUE(captured && *captured);
  int count = 0, ordering = 0;
  XRectangle* rects = XShapeGetRectangles(dpy(), w, ShapeBounding, &count, &ordering);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(rects[0].width, 100);
  EXPECT_EQ(rects[0].height, 200);
  XFree(rects);
}

TEST(ScreenCapturePng, RefusesAnEmptyPicture) {
  xstd::testing::TempDir dir("capture");
  EXPECT_FALSE(zazi::write_rgb8_png(dir.path() / "a.png", 0, 0, {}));
  std::vector<std::uint8_t> two(6, 0);
  EXPECT_FALSE(zazi::write_rgb8_png(dir.path() / "b.png", 2, 2, two));  // too few bytes
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "b.png"));
  EXPECT_TRUE(zazi::write_rgb8_png(dir.path() / "c.png", 2, 1, two));
}

}  // namespace
}  // namespace x11test
