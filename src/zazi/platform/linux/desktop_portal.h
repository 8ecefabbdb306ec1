#pragma once
// DesktopPortal: the freedesktop services the platform uses over the session bus (GDBus): the
// portal's Settings (the colour scheme, with change notifications), its FileChooser (open and save
// dialogs) and the file manager's ShowItems. The bus is served by a thread of its own running a
// GLib main loop; answers come back to the main thread through the dispatcher, so nothing here
// blocks the UI.
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <tl/expected.hpp>

#include "zazi/future/error.h"
#include "zazi/platform/dispatcher.h"
#include "zazi/platform/platform.h"

typedef struct _GMainContext GMainContext;
typedef struct _GMainLoop GMainLoop;
typedef struct _GDBusConnection GDBusConnection;

namespace zazi {

// color-scheme of org.freedesktop.appearance: 1 prefers dark, anything else is light.
WindowAppearance appearance_for_color_scheme(std::uint32_t value);

class DesktopPortal {
 public:
  explicit DesktopPortal(std::shared_ptr<PlatformDispatcher> dispatcher);
  ~DesktopPortal();
  DesktopPortal(const DesktopPortal&) = delete;
  DesktopPortal& operator=(const DesktopPortal&) = delete;

  // The last colour scheme the portal reported (Light until it answers).
  WindowAppearance appearance() const { return appearance_.load(); }
  // Main thread: runs when the portal reports a new appearance.
  void on_appearance_changed(std::function<void(WindowAppearance)> callback) { on_appearance_ = std::move(callback); }

  // `parent` is the portal's parent-window text ("x11:<hex id>") or empty.
  PathsAnswer open_file(std::string parent, PathPromptOptions options);
  NewPathAnswer save_file(std::string parent, std::filesystem::path directory, std::optional<std::string> name);
  // Shows the file selected in its folder; false when no file manager answered.
  Task<bool> show_item(std::filesystem::path path);

  // Waits (tests) until the first appearance read has finished.
  bool wait_until_ready(std::chrono::milliseconds timeout);

 private:
  void run();
  void start_settings();
  void invoke(std::function<void()> body);

  std::shared_ptr<PlatformDispatcher> dispatcher_;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  GDBusConnection* bus_ = nullptr;
  unsigned settings_subscription_ = 0;
  std::thread thread_;
  std::atomic<WindowAppearance> appearance_{WindowAppearance::Light};
  std::atomic<bool> ready_{false};
  std::function<void(WindowAppearance)> on_appearance_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  // The bus thread raises it; a main-thread task waits on it and runs the appearance callback.
  struct ChangeSignal;
  std::shared_ptr<ChangeSignal> change_;
  std::optional<Task<void>> change_task_;
};

}  // namespace zazi
