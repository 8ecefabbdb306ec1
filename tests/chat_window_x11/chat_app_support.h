#pragma once
// What every chat-window X11 test installs before it opens the window, and where an element of the
// last frame is, for clicks with the server's pointer.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>

#include "gtest/gtest.h"
#include "syntax/syntax_manager.h"
#include "syntax/syntax_themes.h"
#include "tovana_ai_chat/ai_chat/ai_chat_window/ai_chat_window.h"
#include "tovana_ai_chat/app_asset_manager/app_asset_manager.h"
#include "tovana_ai_chat/app_state/app_state.h"
#include "tovana_ai_chat/xai_chat/chat_engine.h"
#include "tovana_ai_chat/xdb/init.h"
#include "tovana_ui/xtheme/theme.h"
#include "x11_app_fixture.h"
#include "xkeychain/keychain.h"
#include "xruntime/io_runtime.h"
#include "xstd/fatal.h"
#include "zazi/elements/img_assets.h"
#include "xtest_pointer.h"
#include "zazi/window/frame.h"

namespace x11test {

// The runtime, the kit, the assets, pictures from files_dir, the highlighter, the chat engine, the
// store at db_path and a file keychain at keys_path (the window reads the providers' keys as it
// opens; no Secret Service is needed for that).
inline void install_chat_app(zazi::App& a, std::shared_ptr<const zazi::AssetSource> assets,
                             const std::filesystem::path& files_dir, const std::filesystem::path& db_path,
                             const std::filesystem::path& keys_path) {
  xruntime::init(a);
  tovana_ui::kit_init(a);
  zazi::set_app_asset_source(a, std::move(assets));
  zazi::set_app_image_loading(a, nullptr, files_dir);
  auto manager = syntax::SyntaxManager::create(syntax::github_light_theme());
  if (!manager) xstd::fatal(manager.error());
  a.set_global(std::move(*manager));
  tovana_ai_chat::ChatEngine engine;
  engine.files_dir = files_dir;
  tovana_ai_chat::install_chat_engine(a, std::move(engine));
  a.set_global(tovana_ai_chat::xdb::MainDb(db_path));
  a.set_global<xkeychain::Keychain>(xkeychain::Keychain::file(keys_path));
}

// A new AppState whose stored bounds put its chat window at this place of the root window, and
// that window, open.
inline std::pair<zazi::Entity<tovana_ai_chat::AppState>, zazi::AnyWindowHandle> open_chat_window_at(zazi::App& a, int x,
                                                                                                   int y, int width,
                                                                                                   int height) {
  using geometry::Pixels;
  zazi::Entity<tovana_ai_chat::AppState> app_state = tovana_ai_chat::new_app_state(a, nullptr);
  a.update_entity(app_state, [&](tovana_ai_chat::AppState& s, auto&) {
    s.app_config_state.update(a, [&](tovana_ai_chat::AppConfigState& c, auto&) {
      c.ai_chat_window_bounds = zazi::WindowBounds::windowed(
          {{Pixels(static_cast<float>(x)), Pixels(static_cast<float>(y))},
           {Pixels(static_cast<float>(width)), Pixels(static_cast<float>(height))}});
    });
  });
  auto opened = tovana_ai_chat::open_ai_chat_window(a, app_state);
  if (!opened) xstd::fatal(opened.error().debug_text());
  return {app_state, *opened};
}

// The program's own faces in the window's text system, as the program loads them at start.
inline void load_app_fonts(zazi::Window& window) {
  auto loaded = tovana_ai_chat::init_app_fonts(*window.text_system(), tovana_ai_chat::AppAssetManager());
  if (!loaded) ADD_FAILURE() << loaded.error().debug_text();
}

// Whether the composer has finished its slide from the page's middle to its bottom and the fade of
// its separator: until then it passes over the messages, and a press meant for a message's button
// can land on the composer's own controls.
inline bool composer_at_rest(zazi::App& a, const zazi::Entity<tovana_ai_chat::AIChatWindowState>& state) {
  const tovana_ai_chat::ConversationInputAnimator animator = state.read(a).conversation_input_animator.read(a);
  const auto ended = [](const auto& one) {
    if (!one.current_step) return true;
    auto it = one.scenes.find(*one.current_step);
    return it == one.scenes.end() || it->second.completed;
  };
  return ended(animator.top.read(a)) && ended(animator.border.read(a)) && ended(animator.width.read(a));
}

// The centre of the nth element of the window's last frame with this id; none when it was not drawn.
inline std::optional<std::pair<int, int>> element_centre(zazi::Window& window, const zazi::ElementId& id,
                                                         std::size_t nth = 0) {
  for (const zazi::InspectedElement& e : window.rendered_frame().inspected_elements) {
    if (e.id.empty() || !(e.id.back() == id)) continue;
    if (nth-- > 0) continue;
    return std::pair<int, int>{static_cast<int>(e.bounds.origin.x.value + e.bounds.size.width.value / 2),
                               static_cast<int>(e.bounds.origin.y.value + e.bounds.size.height.value / 2)};
  }
  return std::nullopt;
}

class ChatX11Test : public X11AppTest {
 protected:
  // A press and release with the server's pointer as a hand makes them: the button goes down only
  // once the window has taken in the pointer's arrival, which a loaded machine can delay past any
  // fixed pause (the press then lands where the pointer was before).
  void press_at(zazi::AnyWindowHandle handle, std::uint64_t raw, std::pair<int, int> at) {
    // By way of the pixel beside it: a pointer left at this place by an earlier test's window moves
    // nowhere, and the server would report no motion to this one.
    xtest_move(*platform_, raw, at.first + 1, at.second);
    xtest_move(*platform_, raw, at.first, at.second);
    const bool arrived = pump_until([&] {
      return *in_window(handle, [&](zazi::Window& w, zazi::App&) {
        const auto p = w.mouse_position();
        return std::abs(p.x.value - static_cast<float>(at.first)) < 1.0f &&
               std::abs(p.y.value - static_cast<float>(at.second)) < 1.0f;
      });
    });
    EXPECT_TRUE(arrived) << "the window never saw the pointer at " << at.first << "," << at.second;
    // A frame with the hover drawn, as a user's eye would wait for it.
    pump_until([] { return false; }, std::chrono::milliseconds(30));
    xtest_left_button(*platform_, true);
    pump_until([] { return false; }, std::chrono::milliseconds(20));
    xtest_left_button(*platform_, false);
  }
};

}  // namespace x11test
