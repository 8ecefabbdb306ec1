#pragma once
// PlatformWindow: the fixed operation table through which the framework's window drives its native
// window, with the records it uses (displays, window parameters, the input handler of the focused
// text element) and the callbacks a native window runs.
//
// Callback discipline: a native window takes a callback out of its slot while it runs it, so no
// window state is borrowed while framework code runs and a callback may call any operation of
// the same window. When a callback is registered into the slot meanwhile, the new one is kept and
// the one that ran is released.
//
// Operations in table order (the numbers are the table's; inert ones answer as their comments say):
//    1 window_handle   2 display_handle   3 bounds   4 is_maximized   5 placement   6 content_size
//    7 resize   8 scale_factor   9 appearance   10 display   11 mouse_position   12 modifiers
//   13 caps_lock   14 set_input_handler   15 take_input_handler   16 prompt   17 activate
//   18 is_active   19 is_hovered   20 set_title   21 set_background_appearance   22 minimize
//   23 zoom   24 toggle_fullscreen   25 is_fullscreen   26-35 callback registrations   36 draw
//   37 completed_frame   38 sprite_atlas   39 supported_window_controls   40 gpu_info
//   41-65 operations of systems with window tabs, server decorations or a window menu
//   66 raw_handle   67 window_position   68 refresh_input_method   69 on_input_method_request
//   70 invalidate
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/geometry.h"
#include "xstd/shared_string.h"
#include "zazi/app/window_id.h"
#include "zazi/future/task.h"
#include "zazi/platform/dispatcher.h"
#include "zazi/platform/event_records.h"
#include "zazi/platform/input_event.h"

namespace zazi {

class Scene;
class PlatformAtlas;

// Light and Dark are what a system reports; the vibrant values exist for systems with them.
enum class WindowAppearance : std::uint8_t { Light = 0, VibrantLight = 1, Dark = 2, VibrantDark = 3 };
enum class WindowBackgroundAppearance : std::uint8_t { Opaque = 0, Transparent = 1, Blurred = 2 };
enum class TitleBarArea : std::uint8_t { Drag, Close, Maximize, Minimize };
enum class WindowKind : std::uint8_t { Normal, PopUp, Floating };
enum class PromptLevel : std::uint8_t { Info = 0, Warning = 1, Critical = 2 };

enum class CursorStyle : std::uint8_t {
  Arrow, IBeam, Crosshair, ClosedHand, OpenHand, PointingHand, ResizeLeft, ResizeRight, ResizeLeftRight,
  ResizeUp, ResizeDown, ResizeUpDown, ResizeUpLeftDownRight, ResizeUpRightDownLeft, ResizeColumn, ResizeRow,
  IBeamCursorForVerticalLayout, OperationNotAllowed, DragLink, DragCopy, ContextualMenu, None,
};
std::string_view debug_name(CursorStyle style);
// For code that also sees Xlib, whose None macro hides the enumerator.
inline constexpr CursorStyle kHiddenCursorStyle = CursorStyle::None;

// A 16-byte display identifier that survives re-enumeration.
using DisplayUuid = std::array<std::uint8_t, 16>;

class PlatformDisplay {
 public:
  virtual ~PlatformDisplay() = default;
  virtual std::string debug_string() const = 0;
  virtual DisplayId id() const = 0;
  virtual DisplayUuid uuid() const = 0;
  // Logical pixels, the whole monitor.
  virtual geometry::Bounds<geometry::Pixels> bounds() const = 0;
  // The part not covered by panels and docks; the whole monitor when the system does not tell.
  virtual geometry::Bounds<geometry::Pixels> visible_bounds() const { return bounds(); }
  // A 1024 × 768 rectangle centred in `bounds`.
  geometry::Bounds<geometry::Pixels> default_bounds() const;
};

// The windowed bounds of that size centred on the display (its whole bounds), at (0, 0) without one;
// the size is never clamped to the display.
WindowBounds centered_window_bounds(std::shared_ptr<PlatformDisplay> display, geometry::Pixels width,
                                    geometry::Pixels height);

// The active keyboard layout: its code ("us", "de") and display name; "unknown" when unreadable.
struct KeyboardLayoutInfo {
  std::string id;
  std::string name;
};

struct TitleBarOptions {
  std::optional<std::string> title;
  bool appears_transparent = false;
};

struct WindowParams {
  std::optional<TitleBarOptions> titlebar;
  geometry::Bounds<geometry::Pixels> bounds;
  std::optional<DisplayId> display_id;
  bool is_visible = true;
  // False: the window opens without taking the keyboard from the window that has it.
  bool is_focused = true;
  WindowKind kind = WindowKind::Normal;
  bool is_movable = true;
  bool is_movable_by_window_background = false;
  bool is_resizable = true;
  bool is_minimizable = true;
  bool transparent = false;
  std::optional<geometry::Size<geometry::Pixels>> min_size;
};

// Offsets and ranges in UTF-16 code units of the element's text.
struct Utf16Range {
  std::size_t start = 0;
  std::size_t end = 0;
  friend bool operator==(const Utf16Range&, const Utf16Range&) = default;
};

// The selection as the platform sees it. `reversed` tells which end is the head; text inputs
// always report false.
struct SelectedTextRange {
  Utf16Range range;
  bool reversed = false;
  friend bool operator==(const SelectedTextRange&, const SelectedTextRange&) = default;
};

// The focused text element, as the window reaches it. Each operation runs one update of the element
// inside its application; when the application or the window is gone it does nothing (the queries
// then answer none).
class PlatformInputHandler {
 public:
  virtual ~PlatformInputHandler() = default;
  virtual std::optional<SelectedTextRange> selected_text_range() = 0;
  virtual std::optional<Utf16Range> marked_text_range() = 0;
  // The text of the range, snapped to characters and clamped to the text; `adjusted` receives the
  // range actually answered.
  virtual std::optional<std::string> text_for_range(Utf16Range range, Utf16Range& adjusted) = 0;
  virtual void replace_text_in_range(std::optional<Utf16Range> range, std::string_view text) = 0;
  virtual void replace_and_mark_text_in_range(std::optional<Utf16Range> range, std::string_view text,
                                              std::optional<Utf16Range> selected_in_marked) = 0;
  virtual void unmark_text() = 0;
  // Window coordinates.
  virtual std::optional<geometry::Bounds<geometry::Pixels>> bounds_for_range(Utf16Range range) = 0;
  virtual std::optional<std::size_t> character_index_for_point(geometry::Point<geometry::Pixels> point) = 0;
  // Whether the element takes text from a press-and-hold accent menu; text inputs do.
  virtual bool accepts_accented_text() { return true; }
};

struct PromptButton {
  enum class Kind : std::uint8_t { Ok = 0, Cancel = 1, Other = 2 };
  Kind kind = Kind::Ok;
  std::string label;
};
// "ok" and "cancel" in any case become Ok "Ok" and Cancel "Cancel"; any other label is Other.
PromptButton prompt_button_from_label(std::string_view label);

struct WindowControls {
  bool fullscreen = true;
  bool maximize = true;
  bool minimize = true;
  bool window_menu = true;
};

struct GpuSpecs {
  bool is_software_emulated = false;
  std::string device_name;
  std::string driver_name;
  std::string driver_info;
};

// The kind of a native handle: X11 gives the window id and the visual id; the display handle is the
// Xlib connection.
struct RawWindowHandle {
  std::uint64_t window = 0;
  std::uint64_t visual_id = 0;
};
struct RawDisplayHandle {
  void* display = nullptr;
  int screen = 0;
};

// Answers of a prompt: the index of the chosen button, or nothing when the prompt was dismissed.
using PromptAnswer = Task<std::optional<std::size_t>>;

// One window's tab as a system with window tabs reports it. The stamp is the window's last
// activation; tabs are equal when all four fields are.
struct WindowTab {
  xstd::SharedString title;
  Instant stamp;
  WindowId id;
  AnyWindowHandle handle;
  friend bool operator==(const WindowTab&, const WindowTab&) = default;
};

struct WindowCallbacks {
  std::function<void(FrameRequest)> request_frame;
  std::function<InputOutcome(InputEvent)> input;
  std::function<void(bool)> active_status_change;
  std::function<void(bool)> hover_status_change;
  std::function<void(geometry::Size<geometry::Pixels>, float)> resize;
  std::function<void()> moved;
  std::function<bool()> should_close;
  std::function<std::optional<TitleBarArea>()> hit_test_title_bar;
  std::function<void()> close;
  std::function<void()> appearance_changed;
};

class PlatformWindow {
 public:
  virtual ~PlatformWindow() = default;

  virtual RawWindowHandle window_handle() const = 0;                                         // 1
  virtual RawDisplayHandle display_handle() const = 0;                                       // 2
  virtual geometry::Bounds<geometry::Pixels> bounds() const = 0;                             // 3
  virtual bool is_maximized() const = 0;                                                     // 4
  virtual WindowBounds placement() const = 0;                                                // 5
  virtual geometry::Size<geometry::Pixels> content_size() const = 0;                         // 6
  virtual void resize(geometry::Size<geometry::Pixels> size) = 0;                            // 7
  virtual float scale_factor() const = 0;                                                    // 8
  virtual WindowAppearance appearance() const = 0;                                           // 9
  virtual std::shared_ptr<PlatformDisplay> display() const = 0;                              // 10
  virtual geometry::Point<geometry::Pixels> mouse_position() const = 0;                      // 11
  virtual Modifiers modifiers() const = 0;                                                   // 12
  virtual bool caps_lock() const = 0;                                                        // 13
  virtual void set_input_handler(std::unique_ptr<PlatformInputHandler> handler) = 0;         // 14
  virtual std::unique_ptr<PlatformInputHandler> take_input_handler() = 0;                    // 15
  // Nothing when the system has no prompt of its own; the framework then shows its own.
  virtual std::optional<PromptAnswer> prompt(PromptLevel level, std::string_view message,    // 16
                                             std::optional<std::string_view> detail,
                                             const std::vector<PromptButton>& answers) = 0;
  virtual void activate() = 0;                                                               // 17
  virtual bool is_active() const = 0;                                                        // 18
  virtual bool is_hovered() const = 0;                                                       // 19
  virtual void set_title(std::string_view title) = 0;                                        // 20
  virtual void set_background_appearance(WindowBackgroundAppearance appearance) = 0;         // 21
  virtual void minimize() = 0;                                                               // 22
  virtual void zoom() = 0;                                                                   // 23
  virtual void toggle_fullscreen() = 0;                                                      // 24
  virtual bool is_fullscreen() const = 0;                                                    // 25
  virtual void on_request_frame(std::function<void(FrameRequest)> callback) = 0;             // 26
  virtual void on_input(std::function<InputOutcome(InputEvent)> callback) = 0;               // 27
  virtual void on_active_status_change(std::function<void(bool)> callback) = 0;              // 28
  virtual void on_hover_status_change(std::function<void(bool)> callback) = 0;               // 29
  virtual void on_resize(std::function<void(geometry::Size<geometry::Pixels>, float)> callback) = 0;  // 30
  virtual void on_moved(std::function<void()> callback) = 0;                                 // 31
  virtual void on_should_close(std::function<bool()> callback) = 0;                          // 32
  virtual void on_hit_test_title_bar(std::function<std::optional<TitleBarArea>()> callback) = 0;  // 33
  virtual void on_close(std::function<void()> callback) = 0;                                 // 34
  virtual void on_appearance_changed(std::function<void()> callback) = 0;                    // 35
  virtual void draw(const Scene& scene) = 0;                                                 // 36
  virtual void completed_frame() {}                                                          // 37
  virtual std::shared_ptr<PlatformAtlas> sprite_atlas() = 0;                                 // 38
  virtual WindowControls supported_window_controls() const { return {}; }                    // 39
  virtual std::optional<GpuSpecs> gpu_info() = 0;                                            // 40

  // 41-65: tabs, server-side decorations and window menus; inert unless a system has them.
  virtual void set_edited(bool) {}                                                           // 41
  virtual void set_document_path(std::string_view) {}                                        // 42
  virtual void show_character_palette() {}                                                   // 43
  virtual void titlebar_double_click() {}                                                    // 44
  virtual std::vector<std::string> tab_titles() const { return {}; }                         // 45
  // The tabs of the group this window joins when it opens (itself among them); none without tabs.
  virtual std::optional<std::vector<WindowTab>> tabbed_windows() const { return std::nullopt; }  // 46
  virtual bool tab_bar_visible() const { return false; }                                     // 47
  virtual void on_move_tab_to_new_window(std::function<void()>) {}                           // 48
  virtual void on_merge_all_windows(std::function<void()>) {}                                // 49
  virtual void on_select_next_tab(std::function<void()>) {}                                  // 50
  virtual void on_select_previous_tab(std::function<void()>) {}                              // 51
  virtual void on_toggle_tab_bar(std::function<void()>) {}                                   // 52
  virtual void merge_all_windows() {}                                                        // 53
  virtual void move_tab_to_new_window() {}                                                   // 54
  virtual void toggle_window_tab_overview() {}                                               // 55
  virtual void set_tabbing_identifier(std::optional<std::string>) {}                         // 56
  virtual WindowBounds inner_window_bounds() const { return placement(); }                   // 57
  virtual void request_decorations(bool /*client_side*/) {}                                  // 58
  virtual void show_window_menu(geometry::Point<geometry::Pixels>) {}                        // 59
  virtual void start_window_move() {}                                                        // 60
  virtual void start_window_resize(std::uint8_t /*edge*/) {}                                 // 61
  // Client-side decorations are drawn by the framework (the third kind).
  virtual std::uint8_t window_decorations() const { return 2; }                              // 62
  virtual void set_app_id(std::string_view) {}                                               // 63
  virtual bool is_subpixel_rendering_supported() const { return false; }                     // 64
  virtual void set_client_inset(geometry::Pixels) {}                                         // 65
  virtual std::uint64_t raw_handle() const = 0;                                              // 66
  virtual geometry::Point<geometry::Pixels> window_position() const { return {}; }           // 67
  virtual void refresh_input_method() {}                                                     // 68
  virtual void on_input_method_request(std::uint64_t, std::function<void()>) {}              // 69
  // The window has something to draw or present: the request-frame callback runs at the next
  // refresh, once; a window that wants more frames asks again. Without it a paced platform asks
  // nothing of the window.
  virtual void invalidate() {}                                                               // 70
};

}  // namespace zazi
