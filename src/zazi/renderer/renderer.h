#pragma once
// The GPU renderer of one window (or of one offscreen target): OpenGL 3.3 core through EGL. It draws
// a finished Scene batch by batch and presents it; offscreen targets read their frame back as RGBA8.
// The context is current on a thread of the renderer's own, which runs every GL call in the order
// asked: a frame handed over by `submit` is drawn there while the caller goes on. Operations are
// called from one thread at a time.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <utility>
#include <vector>

#include <tl/expected.hpp>

#include "zazi/future/error.h"
#include "zazi/renderer/gpu_info.h"
#include "zazi/renderer/image.h"

typedef struct _XDisplay Display;

namespace zazi {

class Scene;
class PlatformAtlas;
class GlAtlas;

struct DeviceSize {
  std::int32_t width = 0;
  std::int32_t height = 0;
  friend bool operator==(const DeviceSize&, const DeviceSize&) = default;
};

// The GL driver keeps the shaders it compiled under this folder from one run to the next, unless
// the environment names a folder of its own or turns the cache off. Call before the driver loads.
void use_shader_cache_folder(const std::filesystem::path& folder);

class Renderer {
 public:
  // A renderer presenting on the X11 window through an EGL window surface. `transparent` asks for
  // an alpha channel (the window must have a visual with one).
  static tl::expected<std::unique_ptr<Renderer>, Error> create_for_window(Display* display, unsigned long window,
                                                                          DeviceSize size, bool transparent);
  // A renderer drawing into an RGBA8 offscreen target on a surfaceless EGL context; needs no X server.
  static tl::expected<std::unique_ptr<Renderer>, Error> create_offscreen(DeviceSize size);

  // Loads the GL driver for windows of this X11 connection while the program starts, on a thread of
  // its own: the display is initialised, the context of a first window of the screen's default
  // visual is made and the programs of a first frame are built (on a second context that shares
  // them and goes after the window's first frame). The first opaque window of that visual takes them, waiting
  // for the program being built if the thread still runs; the rest are built at their first use.
  // Once per connection.
  static void start_driver_for_x11(Display* display);
  // Drops what that start made and no window took; before the connection closes.
  static void drop_started_driver(Display* display);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Sizes in device pixels. A zero width or height (a minimised window) is kept: such a surface is
  // not drawn, and draw answers success without drawing.
  tl::expected<void, Error> resize(DeviceSize size);
  DeviceSize size() const;

  // Draws the scene and presents it: a window is handed only what changed since the frame before
  // (nothing when nothing did). Nothing is presented when it fails: a scene with more
  // primitives than the driver can hold ("scene too large: ..."), a scene naming atlas textures that
  // are gone, or a context that was reset (reported to the frame pacing thread as well).
  tl::expected<void, Error> draw(const Scene& scene);
  // The same, drawn on the renderer's thread while the caller goes on: the scene is copied, and
  // the call waits only for the frame handed over before. Answers how that frame's drawing went
  // (a frame's failure is known at the next submit or `finish`).
  tl::expected<void, Error> submit(const Scene& scene);
  // Runs on the renderer's thread for each submitted frame that fails, with its error and whether
  // the context is lost.
  void on_failed_frame(std::function<void(Error, bool context_lost)> handler);
  // Waits for the frame submitted last and answers how its drawing went (success when none was or
  // after a `draw`).
  tl::expected<void, Error> finish();

  // The sprite atlas that the window's paint code fills; it lives as long as the renderer and
  // survives context recovery (emptied).
  std::shared_ptr<PlatformAtlas> sprite_atlas() const;
  const std::shared_ptr<GlAtlas>& gl_atlas() const;

  tl::expected<GpuSpecs, Error> gpu_info();

  // Context loss. `context_lost` is true from a draw that found a reset (a submitted frame's once
  // it was drawn) until a successful `recreate`. `handle_device_lost` runs `recreate` under the
  // retry scheme (five attempts, 100 ms apart) and answers whether it succeeded.
  bool context_lost() const;
  tl::expected<void, Error> recreate();
  bool handle_device_lost();
  // Test hook: the next draw finds its context reset, as a real GPU reset would show.
  void simulate_context_reset_for_testing();

  // Whether a frame keeps the pixels of the last one that it would draw the same (on unless
  // turned off): off, every frame is drawn whole.
  void set_frame_reuse(bool reuse);

  // A window's pixels were dropped (an expose): the next present hands over the whole frame, even
  // one that changed nothing (which is otherwise not presented). Any thread.
  void window_contents_lost();

  // Test hook: a window on a software driver is shown through the driver's present (copying the
  // changes onto its back buffer) instead of writing them to the server; the next frame is drawn whole.
  void present_through_driver_for_testing();
  // Test hook: a window written to the server reads its frame's rows bottom-up and turns them
  // round itself, as on a driver that cannot hand them top-down.
  void read_rows_bottom_up_for_testing();

  // Test hook: how many first-frame states this window loaded before its first frame was handed
  // over, from the note an earlier window's first frame left beside the shader cache.
  std::size_t states_loaded_ahead_for_testing();
  // Test hook: while held, a window's loading of noted states waits before each state (any thread).
  static void hold_loading_ahead_for_testing(bool held);
  // Test hook: the renderer waits for first-frame states compiled elsewhere, as a window on a
  // first start waits for the driver's fillers: each by its step in the table of warm states, done
  // when its future is; and how many of them it loaded on its own context.
  void fill_states_for_testing(std::vector<std::pair<std::size_t, std::shared_future<void>>> steps);
  std::size_t filled_states_loaded_for_testing();
  // Test hook: how many of the scissored states a window draws damage with it drew on its own
  // context while idle.
  std::size_t scissored_states_warmed_for_testing();
  // Test hook: how many draws of rectangles the last frame made.
  std::size_t rectangle_draws_for_testing();

  // Offscreen targets only: the last drawn frame, rows top to bottom.
  tl::expected<RgbaImage, Error> read_pixels();

  struct Impl;

 private:
  explicit Renderer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace zazi
