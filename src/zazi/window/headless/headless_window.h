#pragma once
// The test platform's windows: in memory, drawn with the offscreen renderer. A test installs the
// opener on its TestPlatform, opens windows through the window layer as the program does, and
// drives each window through its control: input, resizes, scale and activation changes, frame
// requests, the close message, and the last presented frame read back as an image.
//
//   TestPlatform& platform = ...;
//   HeadlessWindows windows(platform);           // installs the opener
//   auto handle = open_window(app, builder);
//   HeadlessWindowControl& w = windows.last();
//   w.simulate_input(MouseDownEvent{...});
//   w.request_frame();
//   RgbaImage frame = *w.read_frame();
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <tl/expected.hpp>

#include "zazi/platform/platform_window.h"
#include "zazi/platform/test/test_platform.h"
#include "zazi/renderer/image.h"
#include "zazi/renderer/renderer.h"

namespace zazi {

using geometry::Pixels;

class HeadlessWindowControl {
 public:
  // The window's state as the platform window holds it.
  WindowParams params;
  geometry::Size<Pixels> content_size;
  float scale_factor = 1.0f;
  WindowAppearance appearance = WindowAppearance::Light;
  geometry::Point<Pixels> mouse_position;
  Modifiers modifiers;
  bool active = true;
  bool hovered = true;
  bool maximized = false;
  bool fullscreen = false;
  bool open = true;  // false once the framework dropped the window
  std::string title;
  std::uint64_t raw_handle = 0;  // 1 for the first window opened, 2 for the next, ...
  WindowCallbacks callbacks;
  std::unique_ptr<PlatformInputHandler> input_handler;
  std::unique_ptr<Renderer> renderer;
  std::size_t presented_frames = 0;
  // The window asked for a frame (PlatformWindow::invalidate) since the last `request_frame`, as a
  // paced platform would have answered at the next refresh.
  bool frame_wanted = false;
  std::size_t activations = 0;  // how often the framework asked to activate the window
  // How the last frame's drawing failed, if it did (it is drawn on the renderer's thread: this waits).
  std::optional<Error> last_draw_error();
  // As a system with window tabs: the group reported on opening, the tab bar answer, and the five
  // tab callbacks the framework registered.
  std::optional<std::vector<WindowTab>> tabs;
  bool tab_bar_visible = false;
  struct TabCallbacks {
    std::function<void()> move_to_new_window, merge_all_windows, select_next, select_previous, toggle_tab_bar;
  } tab_callbacks;
  // Answers of the platform's own prompt; none (the default) makes the framework show its own.
  std::function<std::optional<PromptAnswer>(PromptLevel, std::string_view)> native_prompt;

  // As the platform would call the window's callbacks.
  InputOutcome simulate_input(InputEvent event);
  void request_frame(FrameRequest request = {});
  void simulate_resize(geometry::Size<Pixels> size);
  void simulate_scale_factor(float scale);
  void simulate_active(bool is_active);
  void simulate_hover(bool is_hovered);
  void simulate_appearance(WindowAppearance value);
  // The window manager's close message: the window is destroyed.
  void simulate_close();
  // The last presented frame, rows top to bottom.
  tl::expected<RgbaImage, Error> read_frame();
};

class HeadlessWindows {
 public:
  // Installs the opener on the platform; the windows stay readable after they closed.
  explicit HeadlessWindows(TestPlatform& platform);
  ~HeadlessWindows();
  HeadlessWindows(const HeadlessWindows&) = delete;
  HeadlessWindows& operator=(const HeadlessWindows&) = delete;

  std::size_t count() const { return windows_.size(); }
  HeadlessWindowControl& at(std::size_t index) { return *windows_.at(index); }
  HeadlessWindowControl& last() { return *windows_.back(); }
  // Opening fails with this error while set.
  std::optional<Error> fail_next_open;
  // The next window opened reports this tab group (taken by that opening).
  std::optional<std::vector<WindowTab>> tabs_for_next_open;
  // Makes the renderer of each window opened from now on (a benchmark's, presenting on a real
  // window); unset, the offscreen renderer.
  std::function<tl::expected<std::unique_ptr<Renderer>, Error>(DeviceSize)> renderer_factory;

 private:
  TestPlatform& platform_;
  std::vector<std::shared_ptr<HeadlessWindowControl>> windows_;
};

}  // namespace zazi
