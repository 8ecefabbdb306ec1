#pragma once
// Platform: the framework's one interface to the operating system, held once by the App. Every
// operation runs on the main thread (the thread that built the platform) unless noted.
// Operations, in table order; those whose types arrive with the window, text, input and
// credential layers are added there, in their places:
//    1 background_executor          2 foreground_executor        3 text_system (text layer)
//    4 run(on_finish_launching)     5 quit                       6 restart(optional binary)
//    7 activate(ignoring_other_apps) 8 reserved_no_op_1          9 reserved_unimplemented_1
//   10 reserved_unimplemented_2    11 displays (window layer)   12 primary_display (window layer)
//   13 active_window (window layer) 14 reserved_none_query     15 reserved_false_query_1
//   16 screen_capture_sources      17 open_window (window layer) 18 window_appearance (window layer)
//   19 open_url                    20 on_open_urls              21 register_url_scheme
//   22 prompt_for_paths, 23 prompt_for_new_path (dialogs)      24 reserved_false_query_2
//   25 reveal_path                 26 open_with_system          27 on_quit
//   28 on_reopen                   29 set_menus, 30 get_menus, 31 set_dock_menu,
//   32 perform_dock_menu_action (menus)                         33 reserved_no_op_2
//   34 refresh_jump_list (menus)   35-37 app-menu callbacks (menus) 38 reserved_true_query
//   39 app_path                    40 reserved_path_query       41 set_cursor_style (window layer)
//   42 should_auto_hide_scrollbars 43-44 clipboard              45-47 credentials
//   48-49 keyboard layout/mapper (input layer)                  50 on_keyboard_layout_change
//   51 mouse_position (window layer)
// Beyond the table: screen_capture_supported and capture_screen, the attachments' screen capture.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "zazi/executor/background_executor.h"
#include "zazi/executor/foreground_executor.h"
#include "zazi/future/error.h"
#include "zazi/future/task.h"
#include "zazi/platform/clipboard.h"
#include "zazi/platform/menu.h"
#include "zazi/platform/platform_window.h"

namespace zazi {

class KeyboardMapper;  // the input layer's
class Keymap;          // the input layer's
struct PlatformMenuState;

struct PathPromptOptions {
  bool files = true;
  bool directories = false;
  bool multiple = false;
  std::optional<std::string> prompt;
};
// A picture of the screen saved by capture_screen.
struct ScreenCapture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// None: the user chose nothing.
using PathsAnswer = Task<tl::expected<std::optional<std::vector<std::filesystem::path>>, Error>>;
using NewPathAnswer = Task<tl::expected<std::optional<std::filesystem::path>, Error>>;

class Platform {
 public:
  virtual ~Platform() = default;

  virtual BackgroundExecutor background_executor() = 0;
  virtual ForegroundExecutor foreground_executor() = 0;
  // Calls `on_finish_launching` at once, then runs the main loop until quit; the quit callback
  // runs after the loop, then `run` returns.
  virtual void run(std::function<void()> on_finish_launching) = 0;
  // Asks the loop to end on a later turn (the call that asked always finishes first).
  virtual void quit() = 0;
  virtual void restart(std::optional<std::filesystem::path> binary) = 0;
  virtual void activate(bool /*ignoring_other_apps*/) {}

  virtual void reserved_no_op_1() {}
  [[noreturn]] virtual void reserved_unimplemented_1();
  [[noreturn]] virtual void reserved_unimplemented_2();
  // The window layer's operations answer as a platform without windows would.
  virtual std::vector<std::shared_ptr<PlatformDisplay>> displays() { return {}; }
  virtual std::shared_ptr<PlatformDisplay> primary_display() { return nullptr; }
  // The raw handle of this process's active window, if one is active.
  virtual std::optional<std::uint64_t> active_window() { return std::nullopt; }
  virtual std::optional<std::uint64_t> reserved_none_query() { return std::nullopt; }
  virtual std::uint64_t reserved_false_query_1() { return 0; }
  // Always the feature error; never waits for the system.
  virtual Task<tl::expected<std::vector<std::string>, Error>> screen_capture_sources();

  // Whether capture_screen can take a picture of the screen that leaves a window of ours out.
  virtual bool screen_capture_supported() { return false; }
  // One picture of the primary display, without the window whose raw handle is `hidden_window`
  // (0: none), saved as an 8-bit RGB PNG at `png_path`. The work runs off the main thread; the task
  // ends once the file is written. Without support: "Screen capture is not supported on this
  // platform".
  virtual Task<tl::expected<ScreenCapture, Error>> capture_screen(std::uint64_t hidden_window,
                                                                  std::filesystem::path png_path);

  virtual tl::expected<std::unique_ptr<PlatformWindow>, Error> open_window(const WindowParams&) {
    return tl::unexpected(Error("this platform has no windows"));
  }
  virtual WindowAppearance window_appearance() { return WindowAppearance::Light; }
  virtual void open_url(std::string_view url) = 0;
  virtual void on_open_urls(std::function<void(std::vector<std::string>)> callback) = 0;
  // A ready task holding "register_url_scheme unimplemented".
  virtual Task<tl::expected<void, Error>> register_url_scheme(std::string_view scheme);
  virtual PathsAnswer prompt_for_paths(PathPromptOptions) {
    return PathsAnswer::ready(tl::unexpected(Error("this platform has no file dialogs")));
  }
  virtual NewPathAnswer prompt_for_new_path(std::filesystem::path, std::optional<std::string>) {
    return NewPathAnswer::ready(tl::unexpected(Error("this platform has no file dialogs")));
  }
  virtual std::uint64_t reserved_false_query_2() { return 0; }
  virtual void reveal_path(const std::filesystem::path& path) = 0;
  virtual void open_with_system(const std::filesystem::path& path) = 0;
  virtual void on_quit(std::function<void()> callback) = 0;
  virtual void on_reopen(std::function<void()> callback) = 0;

  // Menus, the dock menu and the jump list. X11 shows none of them: this keeps what it is given
  // and answers from it, and a dock action still reaches the app-menu-action callback.
  // Keeps copies of the menus; the keymap (for their shortcuts) is read during the call only.
  virtual void set_menus(std::vector<AppMenu> menus, const Keymap& keymap);
  // A copy of the last menus set; present (and empty) before any.
  virtual std::optional<std::vector<AppMenu>> get_menus();
  // Keeps the action items as dock entries; any other item is logged and left out.
  virtual void set_dock_menu(std::vector<AppMenuItem> items);
  // On a later turn of the loop, calls the app-menu-action callback with a copy of that dock
  // entry's action; an index past the entries is logged. Without the callback nothing happens.
  virtual void perform_dock_menu_action(std::size_t index);
  virtual void reserved_no_op_2() {}
  // Keeps the dock entries as set_dock_menu does and the recent entries; answers the entries the
  // user removed from the system's list, which is none here.
  virtual std::vector<RecentEntry> refresh_jump_list(std::vector<AppMenuItem> items, std::vector<RecentEntry> entries);
  virtual void on_app_menu_action(std::function<void(const Action&)> callback);
  virtual void on_will_open_app_menu(std::function<void()> callback);
  virtual void on_validate_app_menu_command(std::function<bool(const Action&)> callback);
  virtual bool reserved_true_query() { return true; }
  virtual tl::expected<std::filesystem::path, Error> app_path() = 0;
  virtual tl::expected<std::filesystem::path, Error> reserved_path_query() {
    return tl::unexpected(Error("not yet implemented"));
  }
  virtual void set_cursor_style(CursorStyle) {}
  virtual bool should_auto_hide_scrollbars() { return false; }
  // False when the item did not reach the clipboard (X11: another program kept the selection).
  virtual bool write_to_clipboard(ClipboardItem) { return true; }
  virtual std::optional<ClipboardItem> read_from_clipboard() { return std::nullopt; }
  virtual KeyboardLayoutInfo keyboard_layout() { return {"unknown", "unknown"}; }
  // A mapper of the layout in use, built anew on every call; none keeps bindings as written.
  virtual std::shared_ptr<const KeyboardMapper> keyboard_mapper() { return nullptr; }
  virtual void on_keyboard_layout_change(std::function<void()> callback) = 0;
  virtual geometry::Point<geometry::Pixels> mouse_position() { return {}; }

 protected:
  Platform();
  // What a system with menus calls when one opens and when it asks whether a command can run
  // (false without a callback).
  void will_open_app_menu();
  bool validate_app_menu_command(const Action& action);
  // The dock entries and recent entries last kept.
  const std::vector<DockMenuItem>& dock_menu_items() const;
  const std::vector<RecentEntry>& jump_list_entries() const;

 private:
  std::shared_ptr<PlatformMenuState> menus_;
};

}  // namespace zazi
