#pragma once
// The program's start-up: everything the App needs before its first window, in an order where
// each step finds what the earlier ones made (state and configuration, the code highlighter and
// the themes, the services, fonts, the store, bindings, menus, the asset source, the HTTP client),
// and the first window's builder.
//
//   zazi::Entity<AppState> state = app_start(app, {http_client, text_system});
//   auto opened = zazi::open_window(app, first_window_builder(config, primary, chat_root));
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "http_client/http_client.h"
#include "tovana_ai_chat/app_config_state/app_config_state.h"
#include "tovana_ai_chat/app_state/app_state.h"
#include "zazi/platform/menu.h"
#include "zazi/text/platform_text_system.h"
#include "zazi/window/window_layer.h"

namespace tovana_ai_chat {

inline constexpr std::string_view kAppTitle = "Tovana AI Chat";

struct StartUp {
  std::shared_ptr<http_client::HttpClient> http_client;
  std::shared_ptr<zazi::PlatformTextSystem> text_system;
};

// Runs the start-up on the main thread, once; a missing code theme or font face stops the program.
zazi::Entity<AppState> app_start(zazi::App& app, StartUp start_up);

// The chat window, with "Settings" and "Open Settings" opening the one settings window; the error
// when the window cannot be opened.
tl::expected<zazi::AnyWindowHandle, zazi::Error> open_first_window(zazi::App& app, const zazi::Entity<AppState>& app_state);

// The program's last start-up step: opens the first window and answers the exit status, 0; a
// window that cannot be opened is logged, the App quits and the status is 1 (the program would
// otherwise run on unseen).
int open_first_window_or_quit(zazi::App& app, const zazi::Entity<AppState>& app_state);

// "Tovana AI Chat" (About, the system's Services, Quit), "File" (Close Window) and an empty "Window".
std::vector<zazi::AppMenu> app_menus();

// The chat window's builder: `root` inside the kit's window root in the UI font, the title bar drawn
// by the application, the stored placement (else 900 × 576 centred on `primary`), at least 800 × 200.
using RootViewBuilder = std::function<zazi::AnyView(zazi::Window&, zazi::App&)>;
zazi::WindowBuilder first_window_builder(const AppConfigState& config,
                                         const std::shared_ptr<zazi::PlatformDisplay>& primary, RootViewBuilder root);

}  // namespace tovana_ai_chat
