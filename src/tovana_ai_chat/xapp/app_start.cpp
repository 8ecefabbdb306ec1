/*
 * Brings the App up and opens its first window. `app_start` installs state, services, fonts, the
 * store, key bindings, menus and the chat engine in an order where later steps use what earlier
 * ones set up, and returns the state entity. The functions that open the chat window take that
 * entity. One HTTP client is shared by the state, the updater, the chat engine and the App itself.
 */
#include "tovana_ai_chat/xapp/app_start.h"

#include <utility>

#include "syntax/fonts/syntax_asset_manager.h"
#include "tovana_ai_chat/ai_chat/ai_chat_content/ai_chat_content.h"
#include "tovana_ai_chat/ai_chat/ai_chat_window/ai_chat_window.h"
#include "tovana_ai_chat/app_asset_manager/app_asset_manager.h"
#include "tovana_ai_chat/model_lists/xcompute_provider_models.h"
#include "tovana_ai_chat/settings/settings_window.h"
#include "tovana_ai_chat/xai_chat/chat_engine.h"
#include "tovana_ai_chat/xapp/app_tasks.h"
#include "tovana_ai_chat/xapp/first_window_bounds.h"
#include "tovana_ai_chat/xapp/install_app_actions.h"
#include "tovana_ai_chat/xapp/new_syntax_manager.h"
#include "tovana_ai_chat/xapp/send_actions.h"
#include "tovana_ai_chat/xapp/word_key_bindings.h"
#include "tovana_ai_chat/xapp/test_inspector.h"
#include "tovana_ai_chat/xdb/init.h"
#include "tovana_ui/window_root.h"
#include "tovana_ui/xtheme/theme.h"
#include "xapp/action.h"
#include "xapp/app_release.h"
#include "xdirs/xdirs.h"
#include "xkeychain/keychain.h"
#include "xlog/log.h"
#include "xruntime/io_runtime.h"
#include "xstd/fatal.h"
#include "xupdate/update_manager.h"
#include "zazi/elements/img_assets.h"
#include "zazi/input/app_menu.h"
#include "zazi/input/keymap.h"

namespace tovana_ai_chat {

std::vector<zazi::AppMenu> app_menus() {
  // Only the type of `action` counts: the item owns a new default-constructed one, so a field set
  // in the argument would not reach the menu.
  auto action_item = [](std::string_view name, auto action) {
    return zazi::AppMenuItem{zazi::MenuActionItem(xstd::SharedString(name), std::make_unique<decltype(action)>())};
  };
  zazi::AppMenu app_menu{xstd::SharedString(kAppTitle), {}};
  app_menu.items.push_back(action_item("About Tovana AI Chat", xapp::action::About{}));
  app_menu.items.push_back(zazi::AppMenuItem{zazi::MenuSeparator{}});
  app_menu.items.push_back(zazi::AppMenuItem{zazi::SystemMenu{xstd::SharedString("Services")}});
  app_menu.items.push_back(zazi::AppMenuItem{zazi::MenuSeparator{}});
  app_menu.items.push_back(action_item("Quit", xapp::action::Quit{}));
  zazi::AppMenu file_menu{xstd::SharedString("File"), {}};
  file_menu.items.push_back(action_item("Close Window", xapp::action::CloseWindow{}));
  std::vector<zazi::AppMenu> menus;
  menus.push_back(std::move(app_menu));
  menus.push_back(std::move(file_menu));
  menus.push_back(zazi::AppMenu{xstd::SharedString("Window"), {}});
  return menus;
}

// Describes the first window without opening it. `root` is kept in the closure and called once
// there is a window to build for; its view is then wrapped in the kit's window root with the UI
// font. Without a saved display id, the builder's own choice of display stands.
zazi::WindowBuilder first_window_builder(const AppConfigState& config,
                                         const std::shared_ptr<zazi::PlatformDisplay>& primary, RootViewBuilder root) {
  auto builder = zazi::WindowBuilder::for_root<zazi::WindowRoot>([root = std::move(root)](zazi::Window& window, zazi::App& app) {
    return zazi::AnyView::from(
        tovana_ui::kit_window_root(root(window, app), xstd::SharedString(tovana_ui::kUiFontFamily), window, app));
  });
  builder.titlebar = zazi::TitleBarOptions{std::string(kAppTitle), true};
  builder.window_bounds = first_window_bounds(config, primary);
  if (config.ai_chat_window_display_id) builder.display_id = *config.ai_chat_window_display_id;
  builder.min_window_size = kFirstWindowMinimumSize;
  return builder;
}

// The settings hook is set before the window opens, so it is in place for whatever the window
// shows. It looks the themes up when settings are opened rather than capturing them here.
tl::expected<zazi::AnyWindowHandle, zazi::Error> open_first_window(zazi::App& app, const zazi::Entity<AppState>& app_state) {
  app.set_global(OpenSettingsHook{[](zazi::App& app, const zazi::Entity<AppState>& state) {
    const ChatThemeStates& themes = chat_theme_states(app, state);
    settings::open_settings_window(state, settings::SettingsThemes{themes.theme_state, themes.syntax_theme_state}, app);
  }});
  return open_ai_chat_window(app, app_state);
}

// Gives 0 when the window opened. Otherwise it logs the error, asks the App to quit and gives 1,
// so the caller can tell the two apart.
int open_first_window_or_quit(zazi::App& app, const zazi::Entity<AppState>& app_state) {
  auto opened = open_first_window(app, app_state);
  if (opened) return 0;
  XLOG_ERROR("tovana_ai_chat", "Unable to open the chat window: " + opened.error().debug_text());
  xapp::quit(app);
  return 1;
}

zazi::Entity<AppState> app_start(zazi::App& app, StartUp start_up) {
  // Moved out of `start_up`, then copied as a shared pointer to each user below.
  std::shared_ptr<http_client::HttpClient> http_client = std::move(start_up.http_client);

  install_provider_models_compute(app);
  // Has to precede the updater's init, which takes the `update_state` entity read from this state.
  zazi::Entity<AppState> app_state = install_app_state(app, http_client);
  zazi::Entity<xupdate::UpdateState> update_state = app_state.read(app).update_state;
  // The check spares building the config's debug text when nobody logs at this level.
  if (xlog::enabled(xlog::Level::Debug, "tovana_ai_chat")) {
    XLOG_DEBUG("tovana_ai_chat", "app_config_state=" + debug_string(app_state.read(app).app_config_state.read(app)));
  }

  // The code highlighter first: the kit's code-theme state reads it.
  app.set_global(new_syntax_manager());
  tovana_ui::kit_init(app);

  xupdate::init(update_state, http_client, app);
  xkeychain::init(app);
  xapp::xapp_init(xapp::app_release(), app);
  xruntime::init(app);

  // Uses up `start_up.text_system`; the window layer and both font loaders below work on this one
  // shared object, so fonts loaded here are the ones windows draw with.
  auto text_system = std::make_shared<zazi::TextSystem>(std::move(start_up.text_system));
  zazi::install_window_layer(app, text_system);
  install_app_actions(app);
  // A failure here is fatal: start-up does not go on without the code fonts.
  if (auto loaded = syntax::load_code_fonts(*text_system); !loaded) {
    xstd::fatal("syntax asset manager should init: " + loaded.error().debug_text());
  }
  init_app_fonts_or_die(*text_system);

  // The database path is passed as a function, leaving it to the init to ask for it. The task is
  // handed to `keep_task` and not awaited, so start-up carries on while the store may still be
  // opening.
  keep_task(app, xdb::spawn_main_db_init(app, [] { return xdirs::app_db_path(); }));
  drop_app_tasks_on_quit(app);
  app.on_app_quit([](zazi::App& app) { return xdb::close_main_db_on_quit(app); }).detach();

  zazi::bind_keys(app, send_key_bindings());
  zazi::bind_keys(app, word_key_bindings());
  zazi::set_menus(app, app_menus());
  zazi::set_app_asset_source(app, std::make_shared<AppAssetManager>());

  // What the conversation engine needs; its quit hook finishes the replies' final writes.
  ChatEngine engine;
  // `delete_thread` reads this directory from the global engine to find the content files it
  // removes.
  engine.files_dir = xdirs::app_files_dir();
  engine.http_client = http_client;
  // The engine is moved away here, so its fields must be filled in before this call.
  install_chat_engine(app, std::move(engine));

  // From here on every request of the application goes through the network client; the App's
  // own was the no-op one.
  app.set_http_client(http_client);
  app.platform()->activate(true);

  // Follows both `xupdate::init` and the switch to the network client, so the manager starts with
  // its state and a working client in place.
  keep_task(app, xupdate::update_manager_start(app));
  // Debug builds only, and only when a test names its socket.
  start_test_inspector(app);
  return app_state;
}

}  // namespace tovana_ai_chat
