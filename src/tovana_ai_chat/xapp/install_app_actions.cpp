/*
 * Connects the application's actions to its windows: listeners registered on the App look up the
 * active window when an action arrives, then prompt in it or remove it. An observer of closed
 * windows leads to the quit after the last one. No state is kept here; the release that About
 * shows is read from the App's globals, so it must be set before that action is dispatched.
 */
#include "tovana_ai_chat/xapp/install_app_actions.h"

#include <source_location>

#include "xapp/action.h"
#include "xapp/app_release.h"
#include "xlog/log.h"
#include "zazi/future/task.h"
#include "zazi/window/window_layer.h"

namespace tovana_ai_chat {

namespace {

constexpr const char* kTarget = "xapp::action";

xapp::DispatchPhase xapp_phase(zazi::DispatchPhase phase) {
  return phase == zazi::DispatchPhase::Bubble ? xapp::DispatchPhase::Bubble : xapp::DispatchPhase::Capture;
}

// The default argument is evaluated at the call, so the log names the line in about or
// close_window, not this helper.
void log_released(const zazi::Error& error, std::source_location location = std::source_location::current()) {
  zazi::log_task_error(location, error.debug_text());
}

void about(zazi::App& app) {
  XLOG_DEBUG(kTarget, "about");
  const xapp::AppRelease& release = app.global<xapp::AppRelease>();
  std::string message = xapp::about_message(release);
  // A copy, like the message, so the lambda below can move both without touching the global
  // release.
  std::string tagline = release.tagline;
  auto window = active_window(app);
  if (!window) return;
  auto shown = zazi::update_window(app, *window, [&](zazi::Window& w, zazi::App& a) {
    // The answer is not waited for: choosing "OK" does nothing further.
    (void)w.prompt(zazi::PromptLevel::Info, std::move(message), std::move(tagline),
                   {zazi::prompt_button_from_label("OK")}, a);
  });
  if (!shown) log_released(shown.error());
}

void close_window(zazi::App& app) {
  XLOG_DEBUG(kTarget, "close window");
  auto window = active_window(app);
  if (!window) return;
  auto closed = zazi::update_window(app, *window, [](zazi::Window& w, zazi::App&) { w.remove(); });
  if (!closed) log_released(closed.error());
}

}  // namespace

std::optional<zazi::AnyWindowHandle> active_window(zazi::App& app) {
  if (!zazi::has_window_layer(app)) return std::nullopt;
  for (zazi::AnyWindowHandle handle : zazi::window_handles(app)) {
    auto active = zazi::update_window(app, handle, [](zazi::Window& w, zazi::App&) { return w.is_active(); });
    // A window whose update fails counts as inactive and the search goes on.
    if (active && *active) return handle;
  }
  return std::nullopt;
}

void install_app_actions(zazi::App& app) {
  app.on_action<xapp::action::Quit>([](const xapp::action::Quit& a, zazi::DispatchPhase phase, zazi::App& app) {
    // Quit hands its phase on to xapp, while the two listeners below test it themselves.
    xapp::quit_action(a, xapp_phase(phase), app);
  });
  app.on_action<xapp::action::About>([](const xapp::action::About&, zazi::DispatchPhase phase, zazi::App& app) {
    if (phase == zazi::DispatchPhase::Bubble) about(app);
  });
  app.on_action<xapp::action::CloseWindow>(
      [](const xapp::action::CloseWindow&, zazi::DispatchPhase phase, zazi::App& app) {
        if (phase == zazi::DispatchPhase::Bubble) close_window(app);
      });
  // Without a window layer no window can close (the program before its windows exist).
  if (!zazi::has_window_layer(app)) return;
  zazi::add_window_closed_observer(app, [](zazi::Window&, zazi::App& app) { xapp::quit_when_last_window_closed(app); })
      .detach();
}

}  // namespace tovana_ai_chat
