#include "xapp/action.h"

#include "xlog/log.h"

namespace {

// Registered before main, like every action; the names live with the types in the header.
template <class A>
zazi::ActionRegistration registration() {
  zazi::ActionRegistration r;
  r.name = zazi::ActionName<A>::value;
  r.build = &zazi::detail::build_default_action<A>;
  r.type = zazi::type_id<A>();
  return r;
}

zazi::ActionRegistrationNode about_node{&registration<xapp::action::About>};
zazi::ActionRegistrationNode quit_node{&registration<xapp::action::Quit>};
zazi::ActionRegistrationNode close_window_node{&registration<xapp::action::CloseWindow>};
zazi::detail::ActionRegistrar about_registrar{&about_node};
zazi::detail::ActionRegistrar quit_registrar{&quit_node};
zazi::detail::ActionRegistrar close_window_registrar{&close_window_node};

}  // namespace

namespace xapp {

namespace {

constexpr const char* kTarget = "xapp::action";

template <class A>
bool is_bubbling(const zazi::Action& action, DispatchPhase phase) {
  return phase == DispatchPhase::Bubble && action.type() == zazi::type_id<A>();
}

}  // namespace

void xapp_init(const AppRelease& release, zazi::App& app) { app.set_global<AppRelease>(release); }

void quit(zazi::App& app) {
  XLOG_DEBUG(kTarget, "quit");
  app.quit();
}

void quit_action(const zazi::Action& action, DispatchPhase phase, zazi::App& app) {
  if (!is_bubbling<action::Quit>(action, phase)) return;
  quit(app);
}

void about_action(const zazi::Action& action, DispatchPhase phase, zazi::App& app) {
  if (!is_bubbling<action::About>(action, phase)) return;
  XLOG_DEBUG(kTarget, "about");
  // Read first: a missing release is a broken start-up, whatever windows exist.
  const AppRelease& release = app.global<AppRelease>();
  (void)about_message(release);
  // No window can be active before the window layer exists: nothing to show the message in.
}

void close_window_action(const zazi::Action& action, DispatchPhase phase, zazi::App& app) {
  if (!is_bubbling<action::CloseWindow>(action, phase)) return;
  XLOG_DEBUG(kTarget, "close window");
  (void)app;  // no active window yet: nothing to close
}

void dispatch_app_action(const zazi::Action& action, DispatchPhase phase, zazi::App& app) {
  quit_action(action, phase, app);
  about_action(action, phase, app);
  close_window_action(action, phase, app);
}

void quit_when_last_window_closed(zazi::App& app) {
  if (app.window_ids()->live_count() == 0) app.quit();
}

}  // namespace xapp
