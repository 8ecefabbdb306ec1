#pragma once
// X11Client: the one connection to the X server (Xlib on the XCB transport), shared by every
// window of the process. The run loop watches its descriptor; `process_events` reads and dispatches
// every queued event to the window it names, on the main thread. No other thread reads it.
// It also owns what is per-connection: atoms, the keyboard, displays (XRandR), cursors, the
// CLIPBOARD selection and an unmapped helper window that owns selections.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <tl/expected.hpp>

#include "zazi/executor/foreground_executor.h"
#include "zazi/future/error.h"
#include "zazi/platform/linux/x11_input_method.h"
#include "zazi/platform/linux/x11_keyboard.h"
#include "zazi/platform/platform.h"
#include "zazi/platform/platform_window.h"

#include <X11/Xlib.h>

namespace zazi {

class X11WindowCore;
class X11Clipboard;

struct X11Atoms {
  Atom wm_protocols, wm_delete_window, wm_state, wm_change_state, net_wm_name, utf8_string, net_wm_state,
      net_wm_state_maximized_vert, net_wm_state_maximized_horz, net_wm_state_fullscreen, net_wm_state_hidden,
      net_wm_state_above, net_wm_state_skip_taskbar, net_wm_moveresize, net_active_window, net_wm_window_type,
      net_wm_window_type_normal, net_wm_window_type_utility, net_wm_pid, net_workarea, net_supporting_wm_check,
      motif_wm_hints, gtk_theme_variant, clipboard, targets, incr, text_plain_utf8, string, image_png, image_jpeg,
      image_gif, image_svg, uri_list, text_hash, metadata, xdnd_aware, xdnd_enter, xdnd_position, xdnd_status,
      xdnd_leave, xdnd_drop, xdnd_finished, xdnd_selection, xdnd_type_list, xdnd_action_copy, zazi_selection,
      xsettings_selection, xsettings_settings, xkb_rules_names, manager;
};

// The renderer a window draws through; created for the window's X drawable.
class X11WindowRenderer {
 public:
  virtual ~X11WindowRenderer() = default;
  virtual tl::expected<void, Error> resize(geometry::Size<std::int32_t> device_size) = 0;
  // A renderer that draws after it returns answers success and reports a failed frame to the
  // handler of `on_failed_frame`, on a thread of its own.
  virtual tl::expected<void, Error> draw(const Scene& scene) = 0;
  virtual void on_failed_frame(std::function<void(Error, bool context_lost)> handler) { (void)handler; }
  // Waits until the last frame is drawn.
  virtual void finish() {}
  // The server dropped what the window showed: the next frame is presented whole.
  virtual void contents_lost() {}
  virtual std::shared_ptr<PlatformAtlas> sprite_atlas() = 0;
  virtual tl::expected<GpuSpecs, Error> gpu_info() = 0;
  // True from a draw that found the GPU context reset until `recover` succeeds.
  virtual bool context_lost() const { return false; }
  // Rebuilds everything the lost context held (retrying a few times); true when it succeeded.
  virtual bool recover() { return true; }
  // Tests: the next draw finds its context reset.
  virtual void simulate_context_reset_for_testing() {}
};
using X11RendererFactory = std::function<tl::expected<std::unique_ptr<X11WindowRenderer>, Error>(
    Display*, Window, geometry::Size<std::int32_t> device_size, bool transparent)>;

// One monitor as XRandR reports it.
class X11Display final : public PlatformDisplay {
 public:
  X11Display(DisplayId id, std::string name, geometry::Bounds<std::int32_t> physical,
             geometry::Bounds<std::int32_t> work_area, float scale_factor, double refresh_hz, bool primary);
  std::string debug_string() const override;
  DisplayId id() const override { return id_; }
  DisplayUuid uuid() const override { return uuid_; }
  geometry::Bounds<geometry::Pixels> bounds() const override;
  geometry::Bounds<geometry::Pixels> visible_bounds() const override;
  const std::string& name() const { return name_; }
  const geometry::Bounds<std::int32_t>& physical_bounds() const { return physical_; }
  double refresh_hz() const { return refresh_hz_; }
  bool is_primary() const { return primary_; }
  float scale_factor() const { return scale_factor_; }

 private:
  DisplayId id_;
  std::string name_;
  DisplayUuid uuid_;
  geometry::Bounds<std::int32_t> physical_;
  geometry::Bounds<std::int32_t> work_area_;
  float scale_factor_;
  double refresh_hz_;
  bool primary_;
};

// Version-5 UUID of a name in the DNS namespace.
DisplayUuid uuid_v5_dns(std::string_view name);
// Refresh rate of a mode in hertz; 0 when a factor is zero. Computed in 64 bits.
double mode_refresh_hz(std::uint64_t dot_clock, std::uint32_t h_total, std::uint32_t v_total);

class X11Client : public std::enable_shared_from_this<X11Client> {
 public:
  // Opens the display named by `display_name` (DISPLAY when empty). `connected` runs as soon as the
  // connection stands, before the keyboard, input method and settings are read (for work that
  // needs only the display and should start as early as it can).
  static tl::expected<std::shared_ptr<X11Client>, Error> open(ForegroundExecutor executor,
                                                             const char* display_name = nullptr,
                                                             const std::function<void(Display*)>& connected = {});
  ~X11Client();
  X11Client(const X11Client&) = delete;
  X11Client& operator=(const X11Client&) = delete;

  Display* display() const { return display_; }
  int screen() const { return screen_; }
  Window root() const { return root_; }
  Window helper_window() const { return helper_; }
  int fd() const { return ConnectionNumber(display_); }
  const X11Atoms& atoms() const { return atoms_; }
  X11Keyboard& keyboard() { return *keyboard_; }
  X11InputMethod& input_method() { return *input_method_; }
  const ForegroundExecutor& executor() const { return executor_; }
  X11Clipboard& clipboard() { return *clipboard_; }
  Time last_event_time() const { return last_time_; }
  float scale_factor() const { return scale_factor_; }
  bool has_window_manager() const { return has_wm_; }

  // Sends a 32-bit client message about `window` to `target`; to the root window it goes with the
  // redirect masks a window manager listens with.
  void send_client_message(Window target, Window window, Atom type, std::array<long, 5> data);

  // Reads whatever the server sent and dispatches every queued event; flushes requests.
  void process_events();
  // Dispatches one event; the clipboard's waits use it for events that are not theirs.
  void dispatch(XEvent& event);

  // A window's draw found its renderer's context reset. Without a frame pacing thread, on a later
  // turn of the loop every lost renderer is rebuilt, then every window draws a forced frame (so
  // nothing names a dropped tile); with one, the thread does the same between its pauses.
  void renderer_context_lost();
  // Set while the frame pacing thread runs: it takes the loss report and drives the recovery.
  bool frame_pacing_recovers = false;

  // A window was mapped, its first frame presented with it: the input method is looked for a
  // moment later, off the first frame's path. A key before then opens it at once.
  void window_mapped();
  // How long after the first map: long enough for the first frame to be seen and the program's
  // next steps after it to run first. Tests hold the input method back with a long one.
  std::chrono::milliseconds input_method_delay{250};

  void register_window(Window window, std::weak_ptr<X11WindowCore> core);
  // Called when a window was destroyed: it leaves the list; the last one gone ends the loop.
  void window_closed(Window window);
  std::vector<std::shared_ptr<X11WindowCore>> windows() const;
  std::size_t window_count() const { return windows_.size(); }

  std::function<void()> on_last_window_closed;
  // After a window joined or left the list.
  std::function<void()> on_windows_changed;
  // A window has something to draw or present (the frame pacing thread's wake-up).
  std::function<void(Window)> on_frame_wanted;
  std::function<void()> on_keyboard_layout_change;
  X11RendererFactory renderer_factory;
  // Every new window's _NET_WM_ICON (width, height, pixels); empty: windows open without an icon.
  std::vector<unsigned long> application_icon;

  // Displays in XRandR monitor order; ids are positions. Read once and again whenever RandR, the
  // work area or the scale factor changes.
  std::vector<std::shared_ptr<X11Display>> displays();
  std::shared_ptr<X11Display> primary_display();
  std::shared_ptr<X11Display> display_with_id(DisplayId id);
  // The display whose bounds hold the point (device pixels), or none.
  std::shared_ptr<X11Display> display_at(geometry::Point<std::int32_t> point);

  // Cursors by style; None is an empty cursor. Loaded once per style.
  Cursor cursor_for(CursorStyle style);
  void set_cursor_style(CursorStyle style);
  CursorStyle cursor_style() const { return cursor_style_; }

  // Double-click settings: XSETTINGS when present, else 500 ms and 4 pixels.
  std::chrono::milliseconds double_click_time() const { return double_click_time_; }
  std::int32_t double_click_distance() const { return double_click_distance_; }

  // Waits up to `timeout` for an event that `match` accepts, dispatching every other event that
  // arrives meanwhile is left queued. True when one was found (it is in `out`).
  bool wait_for_event(std::chrono::milliseconds timeout, const std::function<bool(const XEvent&)>& match,
                      XEvent& out);

 private:
  X11Client(Display* display, ForegroundExecutor executor);
  void intern_atoms();
  void read_settings();
  // Reads Xft.dpi from the root window's RESOURCE_MANAGER again; a new scale reaches every window.
  void read_resource_scale();
  // Watches the XSETTINGS owner's window, so a change of its settings is seen.
  void watch_xsettings_owner();
  void refresh_displays();
  std::vector<std::shared_ptr<X11Display>> read_displays();
  void handle_xkb_event(XEvent& event);
  void recover_renderers();
  void read_layout_codes();

  Display* display_;
  ForegroundExecutor executor_;
  int screen_ = 0;
  Window root_ = 0;
  Window helper_ = 0;
  X11Atoms atoms_{};
  std::unique_ptr<X11Keyboard> keyboard_;
  std::unique_ptr<X11InputMethod> input_method_;
  std::unique_ptr<X11Clipboard> clipboard_;
  int xkb_event_base_ = -1;
  int randr_event_base_ = -1;
  std::map<Window, std::weak_ptr<X11WindowCore>> windows_;
  Time last_time_ = CurrentTime;
  float scale_factor_ = 1.0f;
  Window xsettings_owner_ = None;
  std::vector<std::shared_ptr<X11Display>> displays_;
  bool has_wm_ = false;
  std::map<CursorStyle, Cursor> cursors_;
  CursorStyle cursor_style_ = CursorStyle::Arrow;
  std::chrono::milliseconds double_click_time_{500};
  std::int32_t double_click_distance_ = 4;
  bool recovery_scheduled_ = false;
  bool input_method_scheduled_ = false;
};

// The scale factor from Xft.dpi in the resource string, then GDK_SCALE, then 1.
float scale_factor_from(const char* resource_string, const char* gdk_scale);

}  // namespace zazi
