#pragma once
// X11Platform: the Linux platform with its display server. The X connection opens with the
// platform and its descriptor joins the run loop; windows, displays, cursors, the clipboard and
// the keyboard layout come from it. Shell operations go through xdg-open (an argument vector, no
// shell) and the file manager's D-Bus interface; appearance and file dialogs through the desktop
// portal. Closing the last window ends the loop.
#include <filesystem>
#include <memory>
#include <optional>

#include "zazi/platform/linux/desktop_portal.h"
#include "zazi/platform/linux/linux_platform.h"
#include "zazi/platform/linux/x11_client.h"
#include "zazi/platform/linux/x11_frame_pacing.h"

namespace zazi {

class X11Platform final : public LinuxPlatform {
 public:
  // Opens the display named by DISPLAY.
  static tl::expected<std::shared_ptr<X11Platform>, Error> create();
  ~X11Platform() override;

  // Starts the frame pacing thread once the launch callback has run; it ends with the loop.
  void run(std::function<void()> on_finish_launching) override;
  void restart(std::optional<std::filesystem::path> binary) override;
  std::vector<std::shared_ptr<PlatformDisplay>> displays() override;
  std::shared_ptr<PlatformDisplay> primary_display() override;
  std::optional<std::uint64_t> active_window() override;
  bool screen_capture_supported() override;
  Task<tl::expected<ScreenCapture, Error>> capture_screen(std::uint64_t hidden_window,
                                                          std::filesystem::path png_path) override;
  tl::expected<std::unique_ptr<PlatformWindow>, Error> open_window(const WindowParams& params) override;
  WindowAppearance window_appearance() override;
  void open_url(std::string_view url) override;
  PathsAnswer prompt_for_paths(PathPromptOptions options) override;
  NewPathAnswer prompt_for_new_path(std::filesystem::path directory, std::optional<std::string> name) override;
  void reveal_path(const std::filesystem::path& path) override;
  void open_with_system(const std::filesystem::path& path) override;
  void set_cursor_style(CursorStyle style) override;
  bool write_to_clipboard(ClipboardItem item) override;
  std::optional<ClipboardItem> read_from_clipboard() override;
  KeyboardLayoutInfo keyboard_layout() override;
  std::shared_ptr<const KeyboardMapper> keyboard_mapper() override;
  void on_keyboard_layout_change(std::function<void()> callback) override;

  const std::shared_ptr<X11Client>& client() const { return client_; }
  DesktopPortal& portal() { return *portal_; }
  // The folder whose files `open_with_system` may open (the application's files folder).
  void set_openable_folder(std::filesystem::path folder) { openable_folder_ = std::move(folder); }
  void set_renderer_factory(X11RendererFactory factory) { client_->renderer_factory = std::move(factory); }
  X11FramePacer& frame_pacer() { return *frame_pacer_; }
  // The pacing of the primary display's refresh (60 Hz when its rate is unknown).
  VSyncProvider vsync_provider();

 protected:
  void before_poll() override;

 private:
  X11Platform() = default;

  std::shared_ptr<X11Client> client_;
  std::unique_ptr<DesktopPortal> portal_;
  std::unique_ptr<X11FramePacer> frame_pacer_;
  std::optional<std::filesystem::path> openable_folder_;
  // The server's extensions do not change while we are connected; the composers ask every frame.
  std::optional<bool> screen_capture_supported_;
};

}  // namespace zazi
