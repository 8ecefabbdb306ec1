#pragma once
// TestPlatform: the headless platform every test drives the App with. Its dispatcher is the
// deterministic TestDispatcher (see there); `run` calls the launch callback, runs until parked,
// and returns after the quit callback when quit was asked (or when nothing is left to run).
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "zazi/platform/platform.h"
#include "zazi/platform/test/test_dispatcher.h"

namespace zazi {

class TestPlatform final : public Platform {
 public:
  TestPlatform();
  ~TestPlatform() override;

  BackgroundExecutor background_executor() override { return BackgroundExecutor(dispatcher_); }
  ForegroundExecutor foreground_executor() override { return ForegroundExecutor(dispatcher_); }
  void run(std::function<void()> on_finish_launching) override;
  void quit() override;
  void restart(std::optional<std::filesystem::path> binary) override;

  void open_url(std::string_view url) override { opened_urls_.emplace_back(url); }
  void on_open_urls(std::function<void(std::vector<std::string>)> callback) override {
    on_open_urls_ = std::move(callback);
  }
  void reveal_path(const std::filesystem::path& path) override { revealed_paths_.push_back(path); }
  void open_with_system(const std::filesystem::path& path) override { opened_paths_.push_back(path); }
  void on_quit(std::function<void()> callback) override { on_quit_ = std::move(callback); }
  void on_reopen(std::function<void()> callback) override { on_reopen_ = std::move(callback); }
  tl::expected<std::filesystem::path, Error> app_path() override;
  void on_keyboard_layout_change(std::function<void()> callback) override {
    on_keyboard_layout_change_ = std::move(callback);
  }
  // Windows come from the opener a test installs (the window layer's headless windows); without one
  // opening a window fails as on a platform without windows.
  using WindowOpener = std::function<tl::expected<std::unique_ptr<PlatformWindow>, Error>(const WindowParams&)>;
  void set_window_opener(WindowOpener opener) { window_opener_ = std::move(opener); }
  tl::expected<std::unique_ptr<PlatformWindow>, Error> open_window(const WindowParams& params) override {
    if (!window_opener_) return Platform::open_window(params);
    return window_opener_(params);
  }
  void set_displays(std::vector<std::shared_ptr<PlatformDisplay>> displays) { displays_ = std::move(displays); }
  std::vector<std::shared_ptr<PlatformDisplay>> displays() override { return displays_; }
  std::shared_ptr<PlatformDisplay> primary_display() override { return displays_.empty() ? nullptr : displays_[0]; }
  // The raw handle the platform reports as the active window (none by default).
  void set_active_window(std::optional<std::uint64_t> raw_window) { active_window_ = raw_window; }
  std::optional<std::uint64_t> active_window() override { return active_window_; }
  void set_cursor_style(CursorStyle style) override { cursor_styles_.push_back(style); }
  // An in-memory clipboard that keeps, as a real one does, only the first entry of what is written;
  // an item without entries empties it. Once a test made writes fail, they leave it as it is.
  bool write_to_clipboard(ClipboardItem item) override {
    if (clipboard_writes_fail_) return false;
    if (item.entries.size() > 1) item.entries.resize(1);
    clipboard_ = item.entries.empty() ? std::nullopt : std::optional<ClipboardItem>(std::move(item));
    ++clipboard_writes_;
    return true;
  }
  void set_clipboard_writes_fail(bool fail) { clipboard_writes_fail_ = fail; }
  std::optional<ClipboardItem> read_from_clipboard() override { return clipboard_; }
  // File dialogs answer what a test installs (each asking is recorded); without it they fail as on
  // a platform without dialogs.
  using PathsPrompt = std::function<tl::expected<std::optional<std::vector<std::filesystem::path>>, Error>(const PathPromptOptions&)>;
  void set_paths_prompt(PathsPrompt prompt) { paths_prompt_ = std::move(prompt); }
  PathsAnswer prompt_for_paths(PathPromptOptions options) override {
    paths_prompts_.push_back(options);
    if (!paths_prompt_) return Platform::prompt_for_paths(std::move(options));
    return PathsAnswer::ready(paths_prompt_(options));
  }
  const std::vector<PathPromptOptions>& paths_prompts() const { return paths_prompts_; }
  // Screen capture is supported once a test installs what a capture does.
  using ScreenCapturer = std::function<tl::expected<ScreenCapture, Error>(std::uint64_t, const std::filesystem::path&)>;
  void set_screen_capturer(ScreenCapturer capturer) { screen_capturer_ = std::move(capturer); }
  bool screen_capture_supported() override { return static_cast<bool>(screen_capturer_); }
  Task<tl::expected<ScreenCapture, Error>> capture_screen(std::uint64_t hidden_window, std::filesystem::path png_path) override {
    if (!screen_capturer_) return Platform::capture_screen(hidden_window, std::move(png_path));
    return Task<tl::expected<ScreenCapture, Error>>::ready(screen_capturer_(hidden_window, png_path));
  }
  std::size_t clipboard_writes() const { return clipboard_writes_; }
  // Every cursor the window layer asked for, in order.
  const std::vector<CursorStyle>& cursor_styles() const { return cursor_styles_; }

  const std::shared_ptr<TestDispatcher>& dispatcher() const { return dispatcher_; }
  void run_until_parked() { dispatcher_->run_until_parked(); }
  void advance_clock(Duration duration) { dispatcher_->advance_clock(duration); }

  bool quit_requested() const { return quit_requested_; }
  std::optional<std::optional<std::filesystem::path>> restart_requested() const { return restart_requested_; }
  const std::vector<std::string>& opened_urls() const { return opened_urls_; }
  const std::vector<std::filesystem::path>& revealed_paths() const { return revealed_paths_; }
  const std::vector<std::filesystem::path>& opened_paths() const { return opened_paths_; }
  // Runs the stored keyboard-layout callback, as a layout change would.
  void simulate_keyboard_layout_change();
  // As a system with application menus would call them.
  void simulate_will_open_app_menu() { will_open_app_menu(); }
  bool simulate_validate_app_menu_command(const Action& action) { return validate_app_menu_command(action); }
  using Platform::dock_menu_items;
  using Platform::jump_list_entries;

 private:
  std::shared_ptr<TestDispatcher> dispatcher_;
  bool quit_requested_ = false;
  std::optional<std::optional<std::filesystem::path>> restart_requested_;
  std::vector<std::string> opened_urls_;
  std::vector<std::filesystem::path> revealed_paths_;
  std::vector<std::filesystem::path> opened_paths_;
  std::function<void(std::vector<std::string>)> on_open_urls_;
  std::function<void()> on_quit_;
  std::function<void()> on_reopen_;
  std::function<void()> on_keyboard_layout_change_;
  WindowOpener window_opener_;
  std::vector<std::shared_ptr<PlatformDisplay>> displays_;
  std::vector<CursorStyle> cursor_styles_;
  std::optional<std::uint64_t> active_window_;
  std::optional<ClipboardItem> clipboard_;
  std::size_t clipboard_writes_ = 0;
  bool clipboard_writes_fail_ = false;
  PathsPrompt paths_prompt_;
  std::vector<PathPromptOptions> paths_prompts_;
  ScreenCapturer screen_capturer_;
};

}  // namespace zazi
