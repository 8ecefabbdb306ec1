#pragma once
// For the chat window's tests: the application over a real store in a temporary folder (and a
// configuration folder and a file keychain of its own), the kit set up, the program's assets and
// fonts, and the chat window opened on the headless window with the fake clock; the last frame's
// element bounds and texts for finding and checking what is drawn.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "syntax/syntax_manager.h"
#include "syntax/syntax_themes.h"
#include "title_bar/glyphs.h"
#include "tovana_ai_chat/ai_chat/ai_chat_window/ai_chat_window.h"
#include "tovana_ai_chat/app_asset_manager/app_asset_manager.h"
#include "tovana_ai_chat/xai_chat/chat_engine.h"
#include "tovana_ai_chat/xai_chat/operations.h"
#include "tovana_ai_chat/xdb/conversation/create_conversation.h"
#include "tovana_ai_chat/xdb/init.h"
#include "tovana_ai_chat/xdb/message/create_message.h"
#include "tovana_ai_chat/xdb/thread/create_thread.h"
#include "tovana_ui/xtheme/theme.h"
#include "xdb/test_support.h"
#include "xkeychain/keychain.h"
#include "xruntime/io_runtime.h"
#include "xruntime/test_support.h"
#include "zazi/elements/img_assets.h"
#include "zazi/renderer/golden_test_support.h"
#include "zazi/elements/test_events.h"
#include "zazi/window/frame.h"
#include "zazi/window/headless/window_test_support.h"
#include "zazi/window/headless/golden_frame_test_support.h"

namespace tovana_ai_chat::testing {

struct Place {
  float x = 0, y = 0, w = 0, h = 0;
  float cx() const { return x + w / 2; }
  float cy() const { return y + h / 2; }
};

// The program's assets and the title bar's caption glyphs.
class ChatAssets final : public zazi::AssetSource {
 public:
  tl::expected<std::optional<std::span<const std::uint8_t>>, zazi::Error> load(std::string_view path) const override {
    if (auto glyph = title_bar::title_bar_glyphs_load(path)) {
      return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(glyph->data()), glyph->size());
    }
    return app_assets.load(path);
  }
  tl::expected<std::vector<xstd::SharedString>, zazi::Error> list(std::string_view path) const override {
    return app_assets.list(path);
  }
  AppAssetManager app_assets;
};

struct ChatWindowOptions {
  std::optional<AppThemeMode> theme_mode;
  float width = 1000.0f;
  float height = 640.0f;
  float scale = 1.0f;
  // The providers' client (their model lists are asked for a second after the window opens);
  // without one every request fails at once.
  std::shared_ptr<http_client::HttpClient> http_client;
};

class ChatWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zazi::set_frame_inspection(true);
    config_home = std::filesystem::path(dir.file("config"));
    std::filesystem::create_directories(config_home);
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) old_config_home = old;
    ::setenv("XDG_CONFIG_HOME", config_home.c_str(), 1);
    files_dir = std::filesystem::path(dir.file("files"));
    std::filesystem::create_directories(files_dir);
    app.t.update([&](zazi::App& a) {
      xruntime::init(a);
      tovana_ui::kit_init(a);
      zazi::set_app_asset_source(a, std::make_shared<ChatAssets>());
      zazi::set_app_image_loading(a, nullptr, files_dir);
      auto manager = syntax::SyntaxManager::create(syntax::github_light_theme());
      if (!manager) xstd::fatal(manager.error());
      a.set_global(std::move(*manager));
      ChatEngine engine;
      engine.files_dir = files_dir;
      install_chat_engine(a, std::move(engine));
      a.set_global(tovana_ai_chat::xdb::MainDb(std::filesystem::path(dir.file("main.sqlite"))));
      // The window reads the providers' keys as it opens; the file keychain stands in for the
      // Secret Service here only.
      a.set_global<xkeychain::Keychain>(xkeychain::Keychain::file(std::filesystem::path(dir.file("keys.json"))));
    });
    auto db = app.t.update([](zazi::App& a) { return a.global<tovana_ai_chat::xdb::MainDb>(); });
    pool = xruntime::testing::block_on(db.pool());
    ASSERT_TRUE(pool);
  }
  void TearDown() override {
    zazi::element_arena_clear();
    if (old_config_home) {
      ::setenv("XDG_CONFIG_HOME", old_config_home->c_str(), 1);
    } else {
      ::unsetenv("XDG_CONFIG_HOME");
    }
  }

  // Stores a conversation of `threads` threads, each with a user message and a reply.
  std::int64_t store_conversation(const char* name, bool pinned = false, std::size_t threads = 1,
                                  const std::string& reply = "\"hello\"") {
    auto c = pool->acquire();
    const std::int64_t id = *tovana_ai_chat::xdb::create_conversation(c->get(), std::nullopt, false);
    if (name) {
      EXPECT_TRUE(c->get().execute_script("UPDATE conversations SET name = '" + std::string(name) + "' WHERE id = " +
                                          std::to_string(id) + ";"));
    }
    if (pinned) {
      EXPECT_TRUE(c->get().execute_script("UPDATE conversations SET is_pinned = TRUE WHERE id = " + std::to_string(id) + ";"));
    }
    for (std::size_t i = 0; i < threads; ++i) {
      const std::int64_t thread = *tovana_ai_chat::xdb::create_thread(c->get(), id, {});
      tovana_ai_chat::xdb::create_message(c->get(), thread, tovana_ai_chat::xdb::MessageRole::User, "\"hi\"");
      tovana_ai_chat::xdb::create_message(c->get(), thread, tovana_ai_chat::xdb::MessageRole::Assistant, reply);
    }
    return id;
  }

  // The window starts with its sidebar folded; `unfold` opens it as the title bar's toggle does.
  void open(ChatWindowOptions options = {}, bool unfold = true) {
    std::filesystem::create_directories(config_file().parent_path());
    if (options.theme_mode) {
      std::ofstream(config_file()) << "{\"app_theme_mode\":\"" << (*options.theme_mode == AppThemeMode::Dark ? "DARK" : "LIGHT")
                                   << "\"}";
    }
    handle = app.t.update([&](zazi::App& a) {
      app_state = new_app_state(a, options.http_client);
      // A window of the test's size: the configuration's bounds are the window's own test.
      a.update_entity(*app_state, [&](AppState& s, auto&) {
        s.app_config_state.update(a, [&](AppConfigState& c, auto&) {
          c.ai_chat_window_bounds = zazi::WindowBounds::windowed(
              {{geometry::Pixels(0), geometry::Pixels(0)}, {geometry::Pixels(options.width), geometry::Pixels(options.height)}});
        });
      });
      auto opened = open_ai_chat_window(a, *app_state);
      if (!opened) xstd::fatal(opened.error().debug_text());
      return *opened;
    });
    app.update_window(handle, [](zazi::Window& window, zazi::App&) {
      auto loaded = init_app_fonts(*window.text_system(), AppAssetManager());
      if (!loaded) ADD_FAILURE() << loaded.error().debug_text();
    });
    if (options.scale != 1.0f) control().simulate_scale_factor(options.scale);
    app.update_window(handle, [](zazi::Window& window, zazi::App&) { window.refresh(); });
    settle();
    if (unfold) {
      auto s = state();
      app.t.update([&](zazi::App& a) { tovana_ui::sidebar_animator_toggle(a, s.read(a).sidebar_animator); });
      settle();
      settle();
    }
  }

  std::filesystem::path config_file() const { return config_home / "tovana-ai-chat" / "app_config.json"; }
  zazi::HeadlessWindowControl& control() { return app.windows.last(); }
  void frame() { control().request_frame(); }
  // Runs the store's work and the frames until `done`.
  bool pump(std::function<bool()> done) {
    return xruntime::testing::pump_until(app.t, [&] {
      frame();
      return done();
    });
  }
  void settle(std::chrono::milliseconds d = std::chrono::milliseconds(400)) {
    app.t.run_until_parked();
    app.t.advance_clock(d);
    frame();
    app.t.run_until_parked();
    frame();
  }
  void send(zazi::InputEvent e) {
    control().simulate_input(std::move(e));
    frame();
  }
  void move(float x, float y) { send(zazi::test::move_to(x, y)); }
  void click(float x, float y, zazi::MouseButton b = zazi::MouseButton::Left) {
    send(zazi::test::press_at(x, y, b));
    send(zazi::test::release_at(x, y, b));
  }
  void click(const Place& p) { click(p.cx(), p.cy()); }
  void key(std::string_view k) {
    send(zazi::KeyDownEvent{*zazi::keystroke_parse(k), false});
    send(zazi::KeyUpEvent{*zazi::keystroke_parse(k)});
  }

  zazi::Entity<AIChatWindow> view() { return *app.t.update([&](zazi::App& a) { return ai_chat_window_view(a, handle); }); }
  zazi::Entity<AIChatWindowState> state() { return app.t.read(view(), [](const AIChatWindow& w) { return w.state; }); }
  int tab() {
    auto s = state();
    return app.t.update([&](zazi::App& a) { return s.read(a).content_tab.read(a).tab; });
  }
  std::size_t previews() {
    auto s = state();
    return app.t.update([&](zazi::App& a) { return s.read(a).conversation_preview_vec_entity.len(a); });
  }
  std::vector<std::string> toasts() {
    auto s = state();
    return app.t.update([&](zazi::App& a) { return s.read(a).toaster.read(a).toasts; });
  }
  // One delta of a streamed reply as the engine applies it: the first thread's last message grows,
  // then the conversation is notified.
  void grow_last_message(std::string_view delta) {
    auto s = state();
    app.t.update([&](zazi::App& a) {
      const zazi::Entity<Conversation> conversation = s.read(a).conversation;
      const zazi::Entity<Thread> thread = conversation.read(a).thread_vec_entity.read(a)[0];
      const zazi::EntityList<Message> messages = thread.read(a).message_vec_entity.read(a);
      const std::int64_t last = messages[messages.size() - 1].read(a).id;
      thread.update(a, [&](Thread& t, zazi::Context<Thread>& cx) {
        finish_message(cx, t, last, delta);
        cx.notify();
      });
      a.notify(conversation.entity_id());
    });
  }

  // The last frame's element of this name (or integer) id, the first in paint order.
  std::optional<Place> find(const zazi::ElementId& id, std::size_t nth = 0) {
    return *app.update_window(handle, [&](zazi::Window& window, zazi::App&) -> std::optional<Place> {
      for (const zazi::InspectedElement& e : window.rendered_frame().inspected_elements) {
        if (e.id.empty() || !(e.id.back() == id)) continue;
        if (nth-- > 0) continue;
        return Place{e.bounds.origin.x.value, e.bounds.origin.y.value, e.bounds.size.width.value, e.bounds.size.height.value};
      }
      return std::nullopt;
    });
  }
  Place at(const zazi::ElementId& id, std::size_t nth = 0) {
    auto p = find(id, nth);
    EXPECT_TRUE(p) << "no element " << zazi::debug_string(id);
    return p.value_or(Place{});
  }
  // The last of the last frame's elements with this id (the topmost: a dialog's button over the
  // page's of the same name).
  Place last(const zazi::ElementId& id) {
    auto p = *app.update_window(handle, [&](zazi::Window& window, zazi::App&) -> std::optional<Place> {
      std::optional<Place> out;
      for (const zazi::InspectedElement& e : window.rendered_frame().inspected_elements) {
        if (e.id.empty() || !(e.id.back() == id)) continue;
        out = Place{e.bounds.origin.x.value, e.bounds.origin.y.value, e.bounds.size.width.value, e.bounds.size.height.value};
      }
      return out;
    });
    EXPECT_TRUE(p) << "no element " << zazi::debug_string(id);
    return p.value_or(Place{});
  }
  // The last drawn text that is exactly `text`.
  Place text_at(std::string_view text) {
    auto p = *app.update_window(handle, [&](zazi::Window& window, zazi::App&) -> std::optional<Place> {
      std::optional<Place> out;
      for (const zazi::InspectedText& t : window.rendered_frame().inspected_texts) {
        std::string all;
        for (const zazi::InspectedTextRun& r : t.runs) all += r.text;
        if (all != text) continue;
        out = Place{t.bounds.origin.x.value, t.bounds.origin.y.value, t.bounds.size.width.value, t.bounds.size.height.value};
      }
      return out;
    });
    EXPECT_TRUE(p) << "no text " << text;
    return p.value_or(Place{});
  }
  // Every text run drawn in the last frame, joined by "|".
  std::string texts() {
    return *app.update_window(handle, [&](zazi::Window& window, zazi::App&) {
      std::string out;
      for (const zazi::InspectedText& t : window.rendered_frame().inspected_texts) {
        for (const zazi::InspectedTextRun& r : t.runs) out += r.text + "|";
      }
      return out;
    });
  }
  bool shows(std::string_view text) { return texts().find(text) != std::string::npos; }

  // Attaches a small PNG and a text file with a long name through the composer's Attachment
  // button; true once the PNG's chip shows.
  bool attach_two_files() {
    const std::filesystem::path png = dir.file("holiday-photo.png"), notes = dir.file("a-rather-long-file-name-of-notes.txt");
    std::ofstream(png, std::ios::binary) << std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16);
    std::ofstream(notes) << "notes";
    app.t.platform().set_paths_prompt([png, notes](const zazi::PathPromptOptions&) {
      return tl::expected<std::optional<std::vector<std::filesystem::path>>, zazi::Error>(std::vector{png, notes});
    });
    click(at(zazi::ElementId("Attachment")));
    return pump([&] { return find(zazi::ElementId("holiday-photo.png")).has_value(); });
  }

  void check_golden(const std::string& name) {
    frame();
    zazi::test::expect_golden_frame(control(), name);
  }

  ::xdb::testing::TempDir dir;
  std::filesystem::path config_home;
  std::filesystem::path files_dir;
  std::optional<std::string> old_config_home;
  zazi::WindowTestApp app;
  std::shared_ptr<::xdb::Pool> pool;
  std::optional<zazi::Entity<AppState>> app_state;
  zazi::AnyWindowHandle handle;
};

}  // namespace tovana_ai_chat::testing
