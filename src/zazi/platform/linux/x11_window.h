#pragma once
// X11Window: one top-level X window per platform window. The window is undecorated when the
// framework draws its own title bar; the title-bar hit-test answers then drive _NET_WM_MOVERESIZE
// and the caption buttons. Events arrive through X11Client::dispatch on the main thread and run the
// window callbacks with no window state borrowed (see platform_window.h). Without a window manager
// the window carries out maximise, minimise and fullscreen itself.
#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "zazi/platform/linux/x11_client.h"
#include "zazi/platform/platform.h"
#include "zazi/platform/platform_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace zazi {

struct ClickTracker {
  std::chrono::steady_clock::time_point last_click{};
  std::chrono::milliseconds double_click_time{500};
  geometry::Point<std::int32_t> last_position{};
  std::uint32_t current_count = 0;
  std::int32_t tolerance = 4;
  MouseButton last_button = MouseButton::Left;

  // Counts a press: one more when it repeats the last button close enough in time and place.
  std::uint32_t update(MouseButton button, geometry::Point<std::int32_t> position,
                       std::chrono::steady_clock::time_point now);
};

// The double-arrow cursor of a resize edge (a _NET_WM_MOVERESIZE direction).
CursorStyle resize_cursor_style(std::uint8_t edge);

class X11WindowCore : public std::enable_shared_from_this<X11WindowCore> {
 public:
  X11WindowCore(std::shared_ptr<X11Client> client, Window window, const WindowParams& params,
                std::shared_ptr<X11Display> display, float scale_factor, WindowAppearance appearance);
  ~X11WindowCore();

  void handle_event(XEvent& event);
  // Runs the request-frame callback with a forced request.
  void force_frame();
  // A frame the renderer could not draw: logged; a lost context is recovered and drawn again.
  void frame_failed(const Error& error);
  // Asks the pacing thread for a frame.
  void invalidate();
  // A frame opportunity: the request-frame callback runs unforced, so only a changed window draws.
  void request_frame();
  void appearance_changed(WindowAppearance appearance);
  // The application's cursor; over the resize border the border's own cursor shows instead.
  void apply_cursor(Cursor cursor);
  // A new scale factor (Xft.dpi changed): the window keeps its logical size, so its device size
  // follows, and the resize callback runs with the new factor once the window has it.
  void set_scale_factor(float scale);
  // The display list was read again: the window's display record is replaced by its fresh copy, or
  // by the display under the window when its own is gone.
  void displays_changed();
  // Double-click time and distance were read again.
  void settings_changed();
  void deliver_file_drop(FileDropEvent event);
  // The window's input context with the connection's input method (x11_window_input_method.cpp).
  void attach_input_context();
  // A composition's change reaches the focused element's input handler.
  void handle_preedit(PreeditUpdate update);
  // A key press without keycode carries the input method's committed text.
  void commit_text(XEvent& event);
  // Destroys the native window once: the close callback runs, then the client forgets it.
  void destroy();

  // Mutable state (main thread only).
  std::shared_ptr<X11Client> client;
  Window window;
  WindowCallbacks callbacks;
  std::optional<std::function<void(FrameRequest)>> minimized_request_frame;
  std::unique_ptr<X11WindowRenderer> renderer;
  std::unique_ptr<PlatformInputHandler> input_handler;
  std::unique_ptr<X11InputContext> input_context;
  std::shared_ptr<X11Display> display;
  geometry::Point<geometry::Pixels> origin;
  geometry::Size<geometry::Pixels> logical_size;
  geometry::Bounds<geometry::Pixels> restore_bounds;
  std::optional<geometry::Bounds<geometry::Pixels>> fullscreen_restore_bounds;
  std::optional<geometry::Size<geometry::Pixels>> min_size;
  float scale_factor;
  WindowAppearance appearance;
  bool hide_title_bar;
  bool is_movable;
  bool is_resizable;
  bool mapped = false;
  bool ever_mapped = false;
  bool minimized = false;
  bool maximized = false;
  bool fullscreen = false;
  bool focused = false;
  bool hovered = false;
  bool destroyed = false;
  // A scale change is waiting for the ConfigureNotify of the device size it asked for.
  bool scale_resize_pending = false;
  // A hidden window keeps its placement until its first activation.
  struct InitialPlacement {
    geometry::Bounds<std::int32_t> device_bounds;
    enum class Open : std::uint8_t { Windowed, Maximized, Fullscreen } open = Open::Windowed;
  };
  std::optional<InitialPlacement> initial_placement;
  ClickTracker click_tracker;
  std::optional<TitleBarArea> caption_pressed;
  std::optional<Modifiers> last_reported_modifiers;
  std::optional<bool> last_reported_caps_lock;
  std::set<std::uint32_t> keys_down;
  std::set<MouseButton> buttons_down;
  Cursor cursor = None;      // the one defined on the window
  Cursor app_cursor = None;  // the application's, shown away from the resize border
  std::optional<std::uint8_t> border_edge;  // the resize edge under the pointer

  // Operations shared by the event procedure and the window's table.
  void set_maximized(bool on);
  void set_fullscreen(bool on);
  void set_minimized();
  void show_and_activate();
  void apply_initial_placement();
  void move_resize_device(geometry::Bounds<std::int32_t> device_bounds);
  geometry::Bounds<std::int32_t> to_device(geometry::Bounds<geometry::Pixels> bounds) const;
  geometry::Point<geometry::Pixels> to_logical(int x, int y) const;
  void set_theme_variant();
  // Min (and, when not resizable, max) size in WM_NORMAL_HINTS, in device pixels at the current scale.
  void write_size_hints(geometry::Size<std::int32_t> device_size);
  // Hands a move (or a resize from an edge) to the window manager.
  void start_move_resize(int x_root, int y_root, long direction, int button);

 private:
  // Runs `run` on the input handler, taken out meanwhile; nothing without one.
  template <class F>
  void with_input_handler(F&& run);
  template <class F>
  void with_callback(F WindowCallbacks::*slot, const std::function<void(F&)>& run);
  InputOutcome run_input(InputEvent event, bool* had_callback = nullptr);
  void run_hover(bool hovered);
  void paint(bool forced);
  void handle_configure(const XConfigureEvent& e);
  void handle_property(const XPropertyEvent& e);
  void handle_client_message(const XClientMessageEvent& e);
  void handle_button(const XButtonEvent& e, bool press);
  void handle_motion(const XMotionEvent& e);
  void handle_key(XKeyEvent& e, bool press);
  void handle_close_request();
  void handle_focus(bool in);
  std::optional<std::uint8_t> resize_edge_at(int x, int y) const;
  void update_border_cursor(int x, int y);
  // Leaves maximised and fullscreen states for the windowed bounds; answers those bounds.
  geometry::Bounds<geometry::Pixels> show_normally();
  void show_cursor();
  void handle_dnd_message(const XClientMessageEvent& e);
  void send_dnd_status(Window source, bool accept);

  struct DndState {
    Window source = 0;
    std::vector<Atom> types;
    bool entered = false;
    bool accepted = false;
    geometry::Point<geometry::Pixels> position;
  } dnd_;
};

class X11Window final : public PlatformWindow {
 public:
  static tl::expected<std::unique_ptr<X11Window>, Error> open(std::shared_ptr<X11Client> client,
                                                              const WindowParams& params,
                                                              WindowAppearance appearance);
  explicit X11Window(std::shared_ptr<X11WindowCore> core) : core_(std::move(core)) {}
  ~X11Window() override;

  RawWindowHandle window_handle() const override;
  RawDisplayHandle display_handle() const override;
  geometry::Bounds<geometry::Pixels> bounds() const override;
  bool is_maximized() const override;
  WindowBounds placement() const override;
  geometry::Size<geometry::Pixels> content_size() const override;
  void resize(geometry::Size<geometry::Pixels> size) override;
  float scale_factor() const override;
  WindowAppearance appearance() const override;
  std::shared_ptr<PlatformDisplay> display() const override;
  geometry::Point<geometry::Pixels> mouse_position() const override;
  Modifiers modifiers() const override;
  bool caps_lock() const override;
  void set_input_handler(std::unique_ptr<PlatformInputHandler> handler) override;
  std::unique_ptr<PlatformInputHandler> take_input_handler() override;
  std::optional<PromptAnswer> prompt(PromptLevel level, std::string_view message,
                                     std::optional<std::string_view> detail,
                                     const std::vector<PromptButton>& answers) override;
  void activate() override;
  bool is_active() const override;
  bool is_hovered() const override;
  void set_title(std::string_view title) override;
  void set_background_appearance(WindowBackgroundAppearance appearance) override;
  void minimize() override;
  void zoom() override;
  void toggle_fullscreen() override;
  bool is_fullscreen() const override;
  void on_request_frame(std::function<void(FrameRequest)> callback) override;
  void on_input(std::function<InputOutcome(InputEvent)> callback) override;
  void on_active_status_change(std::function<void(bool)> callback) override;
  void on_hover_status_change(std::function<void(bool)> callback) override;
  void on_resize(std::function<void(geometry::Size<geometry::Pixels>, float)> callback) override;
  void on_moved(std::function<void()> callback) override;
  void on_should_close(std::function<bool()> callback) override;
  void on_hit_test_title_bar(std::function<std::optional<TitleBarArea>()> callback) override;
  void on_close(std::function<void()> callback) override;
  void on_appearance_changed(std::function<void()> callback) override;
  void draw(const Scene& scene) override;
  std::shared_ptr<PlatformAtlas> sprite_atlas() override;
  std::optional<GpuSpecs> gpu_info() override;
  void titlebar_double_click() override;
  void show_window_menu(geometry::Point<geometry::Pixels> position) override;
  void start_window_move() override;
  std::uint64_t raw_handle() const override;
  void invalidate() override;

  const std::shared_ptr<X11WindowCore>& core() const { return core_; }

 private:
  std::shared_ptr<X11WindowCore> core_;
};

}  // namespace zazi
