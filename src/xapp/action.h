#pragma once
// The application's own actions (About, Quit, Close Window) and what makes the program end when
// its last window closes. xapp_init sets them up once at start-up.
//
// The listeners are plain functions of the dispatched action and its phase: each acts only in the
// bubble phase and only on its own action type. About and Close Window work on the active window,
// which arrives with the window layer; until then they find none and do nothing.
#include <cstdint>

#include "xapp/app_release.h"
#include "zazi/action/action.h"
#include "zazi/app/app.h"

namespace xapp {

namespace action {
struct About : zazi::ActionBase<About> {};
struct Quit : zazi::ActionBase<Quit> {};
struct CloseWindow : zazi::ActionBase<CloseWindow> {};
}  // namespace action

enum class DispatchPhase : std::uint8_t { Capture = 0, Bubble = 1 };

// Stores a copy of `release` as the App's AppRelease global.
void xapp_init(const AppRelease& release, zazi::App& app);

// Logs "quit" (debug, "xapp::action") and quits the application.
void quit(zazi::App& app);

void quit_action(const zazi::Action& action, DispatchPhase phase, zazi::App& app);
void about_action(const zazi::Action& action, DispatchPhase phase, zazi::App& app);
void close_window_action(const zazi::Action& action, DispatchPhase phase, zazi::App& app);
// Every listener in registration order: Quit, About, Close Window.
void dispatch_app_action(const zazi::Action& action, DispatchPhase phase, zazi::App& app);

// Run after a window closed: quits when no window is left.
void quit_when_last_window_closed(zazi::App& app);

}  // namespace xapp

template <>
struct zazi::ActionName<xapp::action::About> {
  static constexpr std::string_view value = "action::About";
};
template <>
struct zazi::ActionName<xapp::action::Quit> {
  static constexpr std::string_view value = "action::Quit";
};
template <>
struct zazi::ActionName<xapp::action::CloseWindow> {
  static constexpr std::string_view value = "action::CloseWindow";
};
