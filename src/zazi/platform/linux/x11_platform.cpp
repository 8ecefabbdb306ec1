#include "zazi/platform/linux/x11_platform.h"

#include <algorithm>
#include <cstdio>

#include "xlog/log.h"
#include "xstd/str.h"
#include "zazi/platform/linux/application_icon.h"
#include "zazi/platform/linux/desktop_shell.h"
#include "zazi/platform/linux/x11_clipboard.h"
#include "zazi/platform/linux/x11_screen_capture.h"
#include "zazi/platform/linux/x11_window.h"
#include "zazi/renderer/renderer.h"

namespace zazi {

namespace {

constexpr const char* kTarget = "zazi::platform::linux::platform";

// The window's GPU renderer: OpenGL through an EGL surface on the X window.
class GlWindowRenderer final : public X11WindowRenderer {
 public:
  explicit GlWindowRenderer(std::unique_ptr<Renderer> renderer) : renderer_(std::move(renderer)) {}
  tl::expected<void, Error> resize(geometry::Size<std::int32_t> size) override {
    return renderer_->resize({size.width, size.height});
  }
  // Drawn on the renderer's thread while the next frame is built; a failure goes to the handler.
  tl::expected<void, Error> draw(const Scene& scene) override {
    (void)renderer_->submit(scene);
    return {};
  }
  void on_failed_frame(std::function<void(Error, bool)> handler) override { renderer_->on_failed_frame(std::move(handler)); }
  void finish() override { (void)renderer_->finish(); }
  void contents_lost() override { renderer_->window_contents_lost(); }
  std::shared_ptr<PlatformAtlas> sprite_atlas() override { return renderer_->sprite_atlas(); }
  tl::expected<GpuSpecs, Error> gpu_info() override { return renderer_->gpu_info(); }
  bool context_lost() const override { return renderer_->context_lost(); }
  bool recover() override { return renderer_->handle_device_lost(); }
  void simulate_context_reset_for_testing() override { renderer_->simulate_context_reset_for_testing(); }

 private:
  std::unique_ptr<Renderer> renderer_;
};

}  // namespace

tl::expected<std::shared_ptr<LinuxPlatform>, Error> x11_platform_new() {
  auto created = X11Platform::create();
  if (!created) return tl::unexpected(std::move(created.error()));
  return std::shared_ptr<LinuxPlatform>(std::move(*created));
}

tl::expected<std::shared_ptr<X11Platform>, Error> X11Platform::create() {
  auto platform = std::shared_ptr<X11Platform>(new X11Platform());
  // The portal's thread starts first: a thread started while the driver thread below loads the GL
  // libraries waits until the dynamic loader is done (tens of milliseconds).
  platform->portal_ = std::make_unique<DesktopPortal>(platform->dispatcher());
  // The driver loads and the first window's programs build while the program goes on starting:
  // from the moment the display is open, before the keyboard's compose tables and the input
  // method are read (tens of milliseconds that would otherwise come first).
  auto client = X11Client::open(platform->foreground_executor(), nullptr,
                                [](Display* display) { Renderer::start_driver_for_x11(display); });
  if (!client) return tl::unexpected(std::move(client.error()));
  platform->client_ = std::move(*client);
  // Without a readable icon windows open without one.
  if (auto icon = net_wm_icon_from_png(embedded_application_icon_png())) platform->client_->application_icon = std::move(*icon);
  platform->watch_fd(platform->client_->fd(), [raw = platform.get()] { raw->client_->process_events(); });
  // Closing the last window ends the loop.
  platform->client_->on_last_window_closed = [raw = platform.get()] { raw->quit(); };
  platform->client_->renderer_factory = [](Display* display, Window window, geometry::Size<std::int32_t> size,
                                           bool transparent) -> tl::expected<std::unique_ptr<X11WindowRenderer>, Error> {
    auto renderer = Renderer::create_for_window(display, window, {size.width, size.height}, transparent);
    if (!renderer) return tl::unexpected(std::move(renderer.error()));
    return std::make_unique<GlWindowRenderer>(std::move(*renderer));
  };
  platform->frame_pacer_ = std::make_unique<X11FramePacer>(platform->client_, platform->dispatcher());
  platform->client_->on_windows_changed = [raw = platform.get()] { raw->frame_pacer_->windows_changed(); };
  platform->client_->on_frame_wanted = [raw = platform.get()](Window window) { raw->frame_pacer_->frame_wanted(window); };
  // Every window hears of a new system appearance; each runs its callback, then updates its theme.
  platform->portal_->on_appearance_changed([raw = platform.get()](WindowAppearance appearance) {
    for (auto& core : raw->client_->windows()) core->appearance_changed(appearance);
  });
  return platform;
}

X11Platform::~X11Platform() {
  if (client_) Renderer::drop_started_driver(client_->display());
  if (frame_pacer_) frame_pacer_->stop();
  if (client_) client_->on_windows_changed = nullptr;
  if (client_) client_->on_frame_wanted = nullptr;
  portal_.reset();
  if (client_) unwatch_fd(client_->fd());
}

void X11Platform::before_poll() { client_->process_events(); }

VSyncProvider X11Platform::vsync_provider() {
  return vsync_provider_new(X11FramePacer::timing_of(client_->primary_display().get()));
}

void X11Platform::run(std::function<void()> on_finish_launching) {
  LinuxPlatform::run([&] {
    if (on_finish_launching) on_finish_launching();
    frame_pacer_->start(vsync_provider());
  });
  frame_pacer_->stop();
}

std::vector<std::shared_ptr<PlatformDisplay>> X11Platform::displays() {
  auto all = client_->displays();
  return {all.begin(), all.end()};
}

std::shared_ptr<PlatformDisplay> X11Platform::primary_display() { return client_->primary_display(); }

std::optional<std::uint64_t> X11Platform::active_window() {
  for (const auto& core : client_->windows()) {
    if (core->focused) return core->window;
  }
  return std::nullopt;
}

bool X11Platform::screen_capture_supported() {
  if (!screen_capture_supported_) screen_capture_supported_ = x11_screen_capture_supported(client_->display());
  return *screen_capture_supported_;
}

Task<tl::expected<ScreenCapture, Error>> X11Platform::capture_screen(std::uint64_t hidden_window,
                                                                     std::filesystem::path png_path) {
  return x11_capture_screen(foreground_executor(), DisplayString(client_->display()), hidden_window, std::move(png_path));
}

tl::expected<std::unique_ptr<PlatformWindow>, Error> X11Platform::open_window(const WindowParams& params) {
  auto window = X11Window::open(client_, params, window_appearance());
  if (!window) return tl::unexpected(std::move(window.error()));
  return std::unique_ptr<PlatformWindow>(std::move(*window));
}

WindowAppearance X11Platform::window_appearance() { return portal_->appearance(); }

void X11Platform::open_url(std::string_view url) {
  if (url.empty()) return;
  if (!is_openable_url(url)) {
    XLOG_ERROR(kTarget, xstd::str("Opening url: ", url, ": only http, https and mailto links are opened"));
    return;
  }
  if (auto started = spawn_detached({"xdg-open", std::string(url)}); !started) {
    xlog::log_error_at_location(__FILE__, __LINE__,
                                std::move(started.error()).context(xstd::str("Opening url: ", url)).debug_text());
  }
}

void X11Platform::open_with_system(const std::filesystem::path& path) {
  if (path.empty()) return;
  if (!openable_folder_ || !is_inside_folder(path, *openable_folder_)) {
    XLOG_ERROR(kTarget, xstd::str("Opening ", path.string(), " with system: only files of the program's files folder are opened"));
    return;
  }
  if (auto started = spawn_detached({"xdg-open", path.string()}); !started) {
    xlog::log_error_at_location(
        __FILE__, __LINE__, std::move(started.error()).context(xstd::str("Opening ", path.string(), " with system")).debug_text());
  }
}

void X11Platform::reveal_path(const std::filesystem::path& path) {
  if (path.empty()) return;
  // Only an absolute path whose folder exists: the fallback hands that folder to the opener, which
  // must never see an option or a URL in its place.
  std::error_code error;
  std::filesystem::path parent;
  if (path.is_absolute() && path.has_relative_path()) parent = std::filesystem::canonical(path.parent_path(), error);
  if (parent.empty() || error || !std::filesystem::is_directory(parent, error)) {
    XLOG_ERROR(kTarget, xstd::str("Revealing path ", path.string(), " in file manager: No parent folder found"));
    return;
  }
  // The file manager selects the file; without one the parent folder opens.
  auto shown = portal_->show_item(path);
  foreground_executor()
      .spawn([](Task<bool> shown, std::filesystem::path parent) -> Future<void> {
        bool ok = co_await shown;
        if (ok) co_return;
        if (auto started = spawn_detached({"xdg-open", parent.string()}); !started) {
          xlog::log_error_at_location(__FILE__, __LINE__,
                                      std::move(started.error()).context("Opening target parent folder").debug_text());
        }
      }(std::move(shown), parent))
      .detach();
}

void X11Platform::restart(std::optional<std::filesystem::path> binary) {
  auto path = binary ? tl::expected<std::filesystem::path, Error>(*binary) : app_path();
  if (!path) {
    xlog::log_error_at_location(__FILE__, __LINE__, path.error().debug_text());
    return;
  }
  auto arguments = own_arguments();
  if (!arguments.empty()) arguments.erase(arguments.begin());
  if (auto started = spawn_restart_helper(*path, arguments); !started) {
    XLOG_ERROR(kTarget, started.error().debug_text());
    return;
  }
  quit();
}

namespace {
// The portal's parent-window text: the active window of this process, if any.
std::string portal_parent(const std::optional<std::uint64_t>& window) {
  if (!window) return {};
  char text[32];
  std::snprintf(text, sizeof text, "x11:%llx", static_cast<unsigned long long>(*window));
  return text;
}
}  // namespace

PathsAnswer X11Platform::prompt_for_paths(PathPromptOptions options) {
  return portal_->open_file(portal_parent(active_window()), std::move(options));
}

NewPathAnswer X11Platform::prompt_for_new_path(std::filesystem::path directory, std::optional<std::string> name) {
  return portal_->save_file(portal_parent(active_window()), std::move(directory), std::move(name));
}

void X11Platform::set_cursor_style(CursorStyle style) { client_->set_cursor_style(style); }

bool X11Platform::write_to_clipboard(ClipboardItem item) { return client_->clipboard().write(std::move(item)); }

std::optional<ClipboardItem> X11Platform::read_from_clipboard() { return client_->clipboard().read(); }

KeyboardLayoutInfo X11Platform::keyboard_layout() { return client_->keyboard().layout(); }

std::shared_ptr<const KeyboardMapper> X11Platform::keyboard_mapper() { return client_->keyboard().mapper(); }

void X11Platform::on_keyboard_layout_change(std::function<void()> callback) {
  client_->on_keyboard_layout_change = std::move(callback);
}

}  // namespace zazi
