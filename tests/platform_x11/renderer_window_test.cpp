// A real X11 window (under the Xvfb that scripts/test starts) presents the same frame as the
// offscreen target.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "zazi/renderer/pipelines.h"
#include "zazi/renderer/renderer.h"
#include "zazi/renderer/test_scenes.h"
#include "zazi/renderer/x11_image_present.h"

// Last: Xlib defines macros (None, Bool, Status) that clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace zazi {
namespace {

using namespace test_scenes;

void paint(Scene& scene) {
  scene.insert_primitive(quad(rect(0, 0, 64, 48), rgb(1, 1, 1)));
  Quad rounded = quad(rect(6, 6, 36, 28), rgb(0.2f, 0.4f, 0.9f));
  rounded.corner_radii = corners(8, 2, 8, 2);
  rounded.border_widths = edges(2, 2, 2, 2);
  rounded.border_color = rgb(0, 0, 0);
  scene.insert_primitive(rounded);
  scene.insert_primitive(quad(rect(30, 20, 28, 24), rgb(0.9f, 0.2f, 0.1f, 0.6f)));
  scene.finish();
}

// The window's pixels as the server has them, opaque.
RgbaImage window_pixels(Display* display, Window window, int width, int height) {
  XSync(display, False);
  RgbaImage out{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height * 4))};
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (image == nullptr) return out;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      unsigned long p = XGetPixel(image, x, y);
      std::uint8_t* px = &out.pixels[static_cast<std::size_t>((y * width + x) * 4)];
      px[0] = static_cast<std::uint8_t>((p & image->red_mask) >> 16);
      px[1] = static_cast<std::uint8_t>((p & image->green_mask) >> 8);
      px[2] = static_cast<std::uint8_t>(p & image->blue_mask);
      px[3] = 255;
    }
  }
  XDestroyImage(image);
  return out;
}

Window mapped_window(Display* display, int x, int y, int width, int height) {
  Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                                      static_cast<unsigned>(height), 0, 0, 0);
  XSelectInput(display, window, StructureNotifyMask);
  XMapWindow(display, window);
  for (XEvent event;;) {
    XMaskEvent(display, StructureNotifyMask, &event);
    if (event.type == MapNotify && event.xmap.window == window) break;
  }
  return window;
}

// A frame of a window that changes a little from one to the next: rows scrolled within a column, a
// caret, a badge that comes and goes; opaque throughout.
struct Step {
  float scroll = 0;
  bool caret = false;
  bool badge = false;
};
constexpr int kStepWidth = 200, kStepHeight = 128;
Scene step_scene(const Step& step) {
  Scene scene;
  scene.insert_primitive(quad(rect(0, 0, kStepWidth, kStepHeight), rgb(0.97f, 0.97f, 0.96f)));
  scene.insert_primitive(shadow(rect(150, 20, 36, 24), 6, 0, 0, 2, rgb(0, 0, 0, 0.3f), 4));
  scene.insert_primitive(quad(rect(150, 20, 36, 24), rgb(1, 1, 1)));
  const ContentMask column{rect(8, 16, 130, 100)};
  for (int row = 0; row < 16; ++row) {
    const float y = -20 + static_cast<float>(row) * 14 + step.scroll;
    Quad bubble = quad(rect(12, y, 70 + static_cast<float>(row % 4) * 12, 10), rgb(0.2f + 0.05f * static_cast<float>(row % 5), 0.5f, 0.8f), column);
    if (row % 3 == 0) {
      bubble.border_widths = edges(1, 1, 1, 1);
      bubble.border_color = rgb(0.1f, 0.1f, 0.1f);
      bubble.corner_radii = corners(3, 3, 3, 3);
    }
    scene.insert_primitive(bubble);
    if (row % 4 == 1) scene.insert_primitive(underline(rect(14, y + 11, 40, 1), rgb(0.1f, 0.2f, 0.6f), 1, false, column));
  }
  if (step.caret) scene.insert_primitive(quad(rect(150, 60, 2, 14), rgb(0.1f, 0.1f, 0.1f)));
  if (step.badge) {
    Quad badge = quad(rect(160, 96, 28, 16), rgb(0.9f, 0.2f, 0.1f));
    badge.corner_radii = corners(8, 8, 8, 8);
    scene.insert_primitive(badge);
  }
  scene.finish();
  return scene;
}

// What the offscreen renderer draws of a scene, made opaque: the window has no alpha channel and
// the scenes are opaque, so colours alone must match.
RgbaImage offscreen_pixels(Renderer& offscreen, const Scene& scene) {
  EXPECT_TRUE(offscreen.draw(scene).has_value());
  RgbaImage image = *offscreen.read_pixels();
  for (std::size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
  return image;
}
ImageDifference step_window_difference(Display* display, Window window, const RgbaImage& expected) {
  return compare_images(window_pixels(display, window, kStepWidth, kStepHeight), expected, 2);
}

// A window is handed only what changed from one frame to the next (the server moves what was
// scrolled; nothing when nothing changed), through the server (the software driver's windows) and
// through the driver's own present onto a back buffer it keeps: every frame shows what the whole
// frame drawn afresh shows. A window that lost its pixels is handed the whole frame, even unchanged.
TEST(X11Window, PresentingOnlyWhatChangedShowsTheWholeFrame) {
  const char* display_name = std::getenv("DISPLAY");
  if (display_name == nullptr || *display_name == '\0') GTEST_SKIP() << "needs an X server (scripts/test starts Xvfb)";
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  auto whole = Renderer::create_offscreen({kStepWidth, kStepHeight});
  ASSERT_TRUE(whole.has_value()) << whole.error().debug_text();
  (*whole)->set_frame_reuse(false);
  auto expected = [&](const Scene& scene) { return offscreen_pixels(**whole, scene); };
  const std::vector<Step> steps = {{0, false, false},   {0, true, false},    {0, false, false}, {-7, false, false},
                                   {-14, false, true},  {-21, true, true},   {-21, true, true}, {-14, true, false},
                                   {-14, false, false}, {-35, false, false}, {-28, true, true}};
  // Written to the server, the frame's rows are read top-down where the driver can hand them so,
  // and otherwise turned round after a bottom-up read.
  struct Way {
    const char* name;
    bool through_driver, bottom_up;
  };
  for (const Way way : {Way{"written to the server", false, false}, Way{"written to the server, read bottom-up", false, true},
                        Way{"the driver's present", true, false}}) {
    SCOPED_TRACE(way.name);
    const bool through_driver = way.through_driver;
    Window window = mapped_window(display, 0, 0, kStepWidth, kStepHeight);
    {
      auto renderer = Renderer::create_for_window(display, window, {kStepWidth, kStepHeight}, false);
      ASSERT_TRUE(renderer.has_value()) << renderer.error().debug_text();
      if (through_driver) (*renderer)->present_through_driver_for_testing();
      if (way.bottom_up) (*renderer)->read_rows_bottom_up_for_testing();
      auto show = [&](const Scene& scene) {
        ASSERT_TRUE((*renderer)->submit(scene).has_value());
        ASSERT_TRUE((*renderer)->finish().has_value());
      };
      for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        const Scene scene = step_scene(steps[i]);
        show(scene);
        const ImageDifference difference = step_window_difference(display, window, expected(scene));
        EXPECT_EQ(difference.pixels_over_tolerance, 0u) << "largest difference " << difference.max_channel_difference;
      }
      if (!through_driver) {
        // The scrolls moved the column's pixels on the server: each copy answers, here with nothing
        // left to expose.
        XEvent event;
        XSync(display, False);
        EXPECT_TRUE(XCheckTypedWindowEvent(display, window, NoExpose, &event));
        while (XCheckTypedWindowEvent(display, window, NoExpose, &event)) {
        }
      }
      // The server drops what the window shows; told so, the next present gives it all back.
      const Scene last = step_scene(steps.back());
      XClearArea(display, window, 0, 0, 0, 0, False);
      (*renderer)->window_contents_lost();
      show(last);
      const ImageDifference difference = step_window_difference(display, window, expected(last));
      EXPECT_EQ(difference.pixels_over_tolerance, 0u) << "after the window lost its pixels";
      if (!through_driver) {
        // A window over part of the column: a scroll copies pixels the server does not have, and
        // says so (the window then takes the frame whole).
        Window cover = mapped_window(display, 0, 60, 60, 40);
        show(step_scene({-42, false, false}));
        XSync(display, False);
        XEvent event;
        EXPECT_TRUE(XCheckTypedWindowEvent(display, window, GraphicsExpose, &event));
        XDestroyWindow(display, cover);
      }
    }
    XDestroyWindow(display, window);
  }
  XCloseDisplay(display);
}

// Frames written through the memory the server shares (a local server does): the whole window,
// then two rectangles of one frame side by side in the memory, then a frame that fills the memory
// again at once; each shows what was put, rows top-down, the first rectangle not overwritten by the
// next frame's fill (the server had read it).
TEST(X11ImagePresent, EachFramePutFromSharedMemoryShowsWhatItWasFilledWith) {
  const char* display_name = std::getenv("DISPLAY");
  if (display_name == nullptr || *display_name == '\0') GTEST_SKIP() << "needs an X server (scripts/test starts Xvfb)";
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  constexpr int kWidth = 64, kHeight = 48;
  Window window = mapped_window(display, 0, 0, kWidth, kHeight);
  {
    std::unique_ptr<X11ImagePresent> present = X11ImagePresent::create(display, window);
    ASSERT_NE(present, nullptr);
    auto pattern = [](int x, int y) { return static_cast<std::uint32_t>(((x * 4) << 16) | ((y * 5) << 8) | 0x40); };
    struct Put {
      int x, y, width, height;
      std::uint32_t colour;  // 0: the pattern
    };
    const std::vector<std::vector<Put>> frames = {
        {{0, 0, kWidth, kHeight, 0}},
        {{2, 3, 16, 8, 0xff0000}, {40, 20, 8, 16, 0x00ff00}},
        {{20, 30, 16, 8, 0x0000ff}},
    };
    std::vector<std::uint32_t> expected(static_cast<std::size_t>(kWidth * kHeight));
    for (const std::vector<Put>& frame : frames) {
      std::size_t words = 0;
      for (const Put& p : frame) words += static_cast<std::size_t>(p.width * p.height);
      const std::span<std::uint32_t> shared = present->shared_pixels(words);
      ASSERT_EQ(shared.size(), words) << "the server shares no memory";
      std::size_t offset = 0;
      for (const Put& p : frame) {
        for (int y = 0; y < p.height; ++y) {
          for (int x = 0; x < p.width; ++x) {
            const std::uint32_t c = p.colour != 0 ? p.colour : pattern(p.x + x, p.y + y);
            shared[offset + static_cast<std::size_t>(y * p.width + x)] = c;
            expected[static_cast<std::size_t>((p.y + y) * kWidth + p.x + x)] = c;
          }
        }
        present->put_shared(p.x, p.y, p.width, p.height, offset);
        offset += static_cast<std::size_t>(p.width * p.height);
      }
      present->flush();
    }
    const RgbaImage shown = window_pixels(display, window, kWidth, kHeight);
    std::size_t wrong = 0;
    for (int i = 0; i < kWidth * kHeight; ++i) {
      const std::uint8_t* px = &shown.pixels[static_cast<std::size_t>(i * 4)];
      const std::uint32_t got = (static_cast<std::uint32_t>(px[0]) << 16) | (static_cast<std::uint32_t>(px[1]) << 8) | px[2];
      if (got != expected[static_cast<std::size_t>(i)]) ++wrong;
    }
    EXPECT_EQ(wrong, 0u);
  }
  XDestroyWindow(display, window);
  XCloseDisplay(display);
}

// Once a window's frames stop coming, its own context draws the scissored states its damage is
// drawn with (a software driver builds them per context, tens of milliseconds each on the first
// damage otherwise), and the frames after show what the whole frame drawn afresh shows.
TEST(X11Window, AnIdleWindowDrawsTheScissoredStatesOnItsOwnContext) {
  const char* display_name = std::getenv("DISPLAY");
  if (display_name == nullptr || *display_name == '\0') GTEST_SKIP() << "needs an X server (scripts/test starts Xvfb)";
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  auto whole = Renderer::create_offscreen({kStepWidth, kStepHeight});
  ASSERT_TRUE(whole.has_value()) << whole.error().debug_text();
  (*whole)->set_frame_reuse(false);
  Window window = mapped_window(display, 0, 0, kStepWidth, kStepHeight);
  {
    auto renderer = Renderer::create_for_window(display, window, {kStepWidth, kStepHeight}, false);
    ASSERT_TRUE(renderer.has_value()) << renderer.error().debug_text();
    const std::size_t all = scissored_warm_states().size();
    EXPECT_EQ((*renderer)->scissored_states_warmed_for_testing(), 0u) << "none before the first frame";
    ASSERT_TRUE((*renderer)->submit(step_scene({0, false, false})).has_value());
    ASSERT_TRUE((*renderer)->finish().has_value());
    // Asked seldom: each question is work on the thread, which waits to be idle again.
    for (int waited = 0; waited < 40 && (*renderer)->scissored_states_warmed_for_testing() < all; ++waited) {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    EXPECT_EQ((*renderer)->scissored_states_warmed_for_testing(), all);
    // Damage drawn after: a caret, rows scrolled in their column, a badge.
    for (const Step& step : {Step{0, true, false}, Step{-7, true, false}, Step{-7, false, true}}) {
      const Scene scene = step_scene(step);
      ASSERT_TRUE((*renderer)->submit(scene).has_value());
      ASSERT_TRUE((*renderer)->finish().has_value());
      const ImageDifference difference = step_window_difference(display, window, offscreen_pixels(**whole, scene));
      EXPECT_EQ(difference.pixels_over_tolerance, 0u) << "largest difference " << difference.max_channel_difference;
    }
  }
  XDestroyWindow(display, window);
  XCloseDisplay(display);
}

// A window on the started driver notes, once its first frame is drawn, the first-frame states that
// frame drew with, beside the shader cache; the next start's window loads those on its own thread
// before its first frame is handed over, and that frame shows what the offscreen target draws. A
// window whose first frame is one box (a clear) notes none and loads none.
TEST(X11Window, AFirstFrameNotesTheStatesItDrewAndTheNextStartLoadsThemAhead) {
  const char* display_name = std::getenv("DISPLAY");
  if (display_name == nullptr || *display_name == '\0') GTEST_SKIP() << "needs an X server (scripts/test starts Xvfb)";
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("zazi-first-frame-note-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const char* kept = std::getenv("MESA_SHADER_CACHE_DIR");
  const std::optional<std::string> old_folder = kept != nullptr ? std::optional<std::string>(kept) : std::nullopt;
  setenv("MESA_SHADER_CACHE_DIR", folder.c_str(), 1);
  const std::filesystem::path note = folder / "first-frame-drawn";
  auto note_lines = [&] {
    std::ifstream in(note);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  };
  struct Case {
    const char* name;
    Scene scene;
    bool draws_states;
  };
  Scene one_box;
  one_box.insert_primitive(quad(rect(0, 0, kStepWidth, kStepHeight), rgb(0.3f, 0.6f, 0.2f)));
  one_box.finish();
  std::vector<Case> cases;
  cases.push_back({"boxes, borders, a shadow and underlines", step_scene({-7, true, true}), true});
  cases.push_back({"one box", std::move(one_box), false});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(note);
    RgbaImage expected;
    {
      auto offscreen = Renderer::create_offscreen({kStepWidth, kStepHeight});
      ASSERT_TRUE(offscreen.has_value()) << offscreen.error().debug_text();
      expected = offscreen_pixels(**offscreen, c.scene);
    }
    std::size_t noted = 0;
    for (int start = 0; start < 2; ++start) {
      SCOPED_TRACE(start == 0 ? "first start" : "next start");
      Renderer::start_driver_for_x11(display);
      Window window = mapped_window(display, 0, 0, kStepWidth, kStepHeight);
      {
        // Setting the window up waits for none of the loading: held, it still returns, with
        // nothing loaded yet.
        const bool hold = start == 1 && noted >= 2;
        if (hold) Renderer::hold_loading_ahead_for_testing(true);
        auto renderer = Renderer::create_for_window(display, window, {kStepWidth, kStepHeight}, false);
        if (hold) {
          if (renderer.has_value()) {
            (*renderer)->on_failed_frame([](Error, bool) {});
            EXPECT_EQ((*renderer)->states_loaded_ahead_for_testing(), 0u);
          }
          Renderer::hold_loading_ahead_for_testing(false);
        }
        ASSERT_TRUE(renderer.has_value()) << renderer.error().debug_text();
        ASSERT_TRUE((*renderer)->finish().has_value());
        EXPECT_EQ((*renderer)->states_loaded_ahead_for_testing(), start == 0 ? 0u : noted);
        ASSERT_TRUE((*renderer)->submit(c.scene).has_value());
        ASSERT_TRUE((*renderer)->finish().has_value());
        const ImageDifference difference =
            step_window_difference(display, window, expected);
        EXPECT_EQ(difference.pixels_over_tolerance, 0u) << "largest difference " << difference.max_channel_difference;
      }
      XDestroyWindow(display, window);
      // The driver's name and version, then one line a state.
      const std::vector<std::string> lines = note_lines();
      ASSERT_GE(lines.size(), 2u);
      EXPECT_NE(lines[0].find("llvmpipe"), std::string::npos) << lines[0];
      if (start == 0) noted = lines.size() - 2;
      EXPECT_EQ(lines.size() - 2, noted) << "the next start's frame drew the same states";
    }
    if (c.draws_states) EXPECT_GE(noted, 3u);
    else EXPECT_EQ(noted, 0u);
  }
  Renderer::drop_started_driver(display);
  if (old_folder) setenv("MESA_SHADER_CACHE_DIR", old_folder->c_str(), 1);
  else unsetenv("MESA_SHADER_CACHE_DIR");
  std::filesystem::remove_all(folder);
  XCloseDisplay(display);
}

// Both ways a window gets its context: made for it, or the one started when the display opened,
// with the programs built ahead on a second context that shared them and is gone.
TEST(X11Window, PresentsTheFrameTheOffscreenTargetDraws) {
  const char* display_name = std::getenv("DISPLAY");
  if (display_name == nullptr || *display_name == '\0') GTEST_SKIP() << "needs an X server (scripts/test starts Xvfb)";
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  const int width = 64, height = 48;
  Scene scene;
  paint(scene);
  RgbaImage expected;
  {
    auto offscreen = Renderer::create_offscreen({width, height});
    ASSERT_TRUE(offscreen.has_value()) << offscreen.error().debug_text();
    ASSERT_TRUE((*offscreen)->draw(scene).has_value());
    auto pixels = (*offscreen)->read_pixels();
    ASSERT_TRUE(pixels.has_value());
    expected = std::move(*pixels);
  }
  // The window has no alpha channel; the scene is opaque, so colours alone must match.
  for (std::size_t i = 3; i < expected.pixels.size(); i += 4) expected.pixels[i] = 255;
  for (bool started : {false, true}) {
    SCOPED_TRACE(started ? "the started driver's context" : "a context of its own");
    // The sanitizer builds start the driver in line: every program it builds ahead is built before
    // the window takes them.
    if (started) Renderer::start_driver_for_x11(display);
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, width, height, 0, 0, 0);
    XSelectInput(display, window, ExposureMask | StructureNotifyMask);
    XMapWindow(display, window);
    for (XEvent event;;) {
      XNextEvent(display, &event);
      if (event.type == MapNotify) break;
    }
    {
      auto renderer = Renderer::create_for_window(display, window, {width, height}, false);
      ASSERT_TRUE(renderer.has_value()) << renderer.error().debug_text();
      auto drawn = (*renderer)->draw(scene);
      ASSERT_TRUE(drawn.has_value()) << drawn.error().debug_text();
      XSync(display, False);
      XImage* image = XGetImage(display, window, 0, 0, width, height, AllPlanes, ZPixmap);
      ASSERT_NE(image, nullptr);
      RgbaImage actual{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height * 4))};
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          unsigned long p = XGetPixel(image, x, y);
          std::uint8_t* out = &actual.pixels[static_cast<std::size_t>((y * width + x) * 4)];
          out[0] = static_cast<std::uint8_t>((p & image->red_mask) >> 16);
          out[1] = static_cast<std::uint8_t>((p & image->green_mask) >> 8);
          out[2] = static_cast<std::uint8_t>(p & image->blue_mask);
          out[3] = 255;
        }
      }
      XDestroyImage(image);
      ImageDifference difference = compare_images(actual, expected, 2);
      EXPECT_EQ(difference.pixels_over_tolerance, 0u) << "largest difference " << difference.max_channel_difference;
    }
    XDestroyWindow(display, window);
  }
  Renderer::drop_started_driver(display);
  XCloseDisplay(display);
}

}  // namespace
}  // namespace zazi
