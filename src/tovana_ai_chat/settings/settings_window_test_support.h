#pragma once
// The settings window on the headless window layer: the kit's set-up, the application state over a
// configuration folder of its own, a store in a temporary folder with its prompts in the list as
// the start-up puts them, a file keychain, the two theme states, the program's fonts and icons, the fake clock, and
// frame inspection to find elements by their id.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "syntax/syntax_themes.h"
#include "title_bar/glyphs.h"
#include "tovana_ai_chat/app_asset_manager/app_asset_manager.h"
#include "tovana_ai_chat/settings/settings_window.h"
#include "tovana_ai_chat/xdb/init.h"
#include "tovana_ai_chat/xdb/prompt/read_prompts.h"
#include "tovana_ui/xtheme/theme.h"
#include "xkeychain/keychain.h"
#include "xruntime/io_runtime.h"
#include "xruntime/test_support.h"
#include "xstd/test_env.h"
#include "xstd/test_temp_dir.h"
#include "zazi/elements/headless_test_window.h"
#include "zazi/elements/img_assets.h"
#include "zazi/renderer/golden_test_support.h"
#include "zazi/window/frame.h"
#include "zazi/window/headless/window_test_support.h"
#include "zazi/window/headless/golden_frame_test_support.h"

namespace tovana_ai_chat::settings::testing {

using geometry::Pixels;

struct Point {
  float x, y;
};

// The program's assets and the caption buttons' glyphs, which the program's source does not serve.
class TestAssets final : public zazi::AssetSource {
 public:
  tl::expected<std::optional<std::span<const std::uint8_t>>, zazi::Error> load(std::string_view path) const override {
    if (auto glyph = title_bar::title_bar_glyphs_load(path)) {
      return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(glyph->data()), glyph->size());
    }
    return app_.load(path);
  }
  tl::expected<std::vector<xstd::SharedString>, zazi::Error> list(std::string_view path) const override {
    return app_.list(path);
  }

 private:
  AppAssetManager app_;
};

class SettingsWindowTest {
 public:
  explicit SettingsWindowTest(tovana_ui::AppThemeMode mode = tovana_ui::AppThemeMode::Light, float scale = 1.0f)
      : scale_(scale) {
    zazi::set_frame_inspection(true);
    app.t.platform().set_displays({});
    app.t.update([&](zazi::App& a) {
      tovana_ui::kit_init(a);
      zazi::set_app_asset_source(a, std::make_shared<TestAssets>());
      xruntime::init(a);
      // The file keychain stands in for the Secret Service here only.
      a.set_global<xkeychain::Keychain>(xkeychain::Keychain::file(dir.path() / "keys.json"));
      a.set_global(xdb::MainDb(dir.path() / "main.sqlite"));
      state = new_app_state(a, nullptr);
      themes.theme_state = tovana_ui::new_theme_state(a);
      tovana_ui::theme_state_start(themes.theme_state, mode, a);
      themes.syntax_theme_state =
          tovana_ui::new_syntax_theme_state(a, syntax::github_light_theme(), syntax::github_dark_theme(),
                                            syntax::syntax_themes(), themes.theme_state.read(a).theme_mode);
    });
    auto db = app.t.with_app([](zazi::App& a) { return a.global<xdb::MainDb>(); });
    auto rows = xruntime::testing::block_on(db.run([](::xdb::Pool& pool) { return xdb::read_prompts(pool); }));
    EXPECT_TRUE(rows);
    app.t.update([&](zazi::App& a) {
      const zazi::VecEntity<Prompt> list = state->read(a).prompt_vec_entity;
      for (const xdb::PromptRecord& r : rows.value_or(std::vector<xdb::PromptRecord>{})) {
        list.push(a, a.new_entity<Prompt>([&](zazi::Context<Prompt>&) {
          return Prompt{r.id, xstd::SharedString(r.name), xstd::SharedString(r.content)};
        }));
      }
    });
  }
  ~SettingsWindowTest() {
    zazi::element_arena_clear();
    zazi::set_frame_inspection(false);
  }

  // "Settings" pressed; the window opens (or comes forward) when the update ends.
  void open() {
    const std::size_t before = app.windows.count();
    app.t.update([&](zazi::App& a) { open_settings_window(*state, themes, a); });
    if (app.windows.count() > before) {
      window = *settings_handle();
      if (!fonts_loaded_) {
        app.update_window(*window, [](zazi::Window& w, zazi::App&) {
          auto fonts = init_app_fonts(*w.text_system(), AppAssetManager());
          if (!fonts) ADD_FAILURE() << fonts.error().debug_text();
        });
        fonts_loaded_ = true;
      }
      if (scale_ != 1.0f) control().simulate_scale_factor(scale_);
      redraw();
    }
  }
  std::optional<zazi::AnyWindowHandle> settings_handle() {
    return app.t.with_app([&](zazi::App& a) { return state->read(a).settings_window; });
  }
  zazi::HeadlessWindowControl& control() { return app.windows.last(); }
  void frame() { control().request_frame(); }
  void redraw() {
    app.update_window(*window, [](zazi::Window& w, zazi::App&) { w.refresh(); });
    frame();
  }
  void send(zazi::InputEvent event) {
    control().simulate_input(std::move(event));
    frame();
  }
  void click(Point p) {
    send(zazi::test::move_to(p.x, p.y));
    send(zazi::test::press_at(p.x, p.y, zazi::MouseButton::Left));
    send(zazi::test::release_at(p.x, p.y, zazi::MouseButton::Left));
  }
  void key(std::string_view keystroke) {
    send(zazi::KeyDownEvent{*zazi::keystroke_parse(keystroke), false});
    send(zazi::KeyUpEvent{*zazi::keystroke_parse(keystroke)});
  }
  // Characters as a keyboard types them into the focused input.
  void type(std::string_view text) {
    for (char c : text) {
      std::string ch(1, c);
      zazi::Keystroke k{{}, ch, ch};
      zazi::InputOutcome outcome = control().simulate_input(zazi::KeyDownEvent{k, false});
      if (outcome.propagate && control().input_handler) control().input_handler->replace_text_in_range(std::nullopt, ch);
      frame();
    }
  }
  // Past exits and fades.
  void settle(std::chrono::milliseconds d = std::chrono::milliseconds(300)) {
    app.t.advance_clock(d);
    frame();
  }
  // Store halves on the runtime, then their main-thread halves, then a frame.
  void run_store() {
    for (int i = 0; i < 50; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      app.t.run_until_parked();
    }
    redraw();
  }

  // Every element of the last frame whose own id is `name`, in paint order.
  std::vector<geometry::Bounds<Pixels>> all_bounds(std::string_view name) {
    return *app.update_window(*window, [&](zazi::Window& w, zazi::App&) {
      std::vector<geometry::Bounds<Pixels>> out;
      for (const zazi::InspectedElement& e : w.rendered_frame().inspected_elements) {
        if (e.id.empty()) continue;
        const auto* n = std::get_if<zazi::ElementIdName>(&e.id.back().variant());
        if (n != nullptr && n->name.view() == name) out.push_back(e.bounds);
      }
      return out;
    });
  }
  bool shown(std::string_view name) { return !all_bounds(name).empty(); }
  // The centre of the first element with that id; fails the test without one.
  Point centre_of(std::string_view name, std::size_t nth = 0) {
    auto all = all_bounds(name);
    if (all.size() <= nth) {
      ADD_FAILURE() << "no element " << name;
      return {0, 0};
    }
    const auto& b = all[nth];
    return {b.origin.x.value + b.size.width.value / 2, b.origin.y.value + b.size.height.value / 2};
  }
  void click(std::string_view name, std::size_t nth = 0) { click(centre_of(name, nth)); }
  // The texts painted in the last frame, in paint order.
  std::vector<std::string> texts() {
    return *app.update_window(*window, [&](zazi::Window& w, zazi::App&) {
      std::vector<std::string> out;
      for (const zazi::InspectedText& t : w.rendered_frame().inspected_texts) {
        std::string all;
        for (const zazi::InspectedTextRun& r : t.runs) all += r.text;
        out.push_back(all);
      }
      return out;
    });
  }
  bool shows_text(std::string_view text) {
    for (const std::string& t : texts()) {
      if (t == text) return true;
    }
    return false;
  }
  std::vector<std::string> prompt_names() {
    return app.t.with_app([&](zazi::App& a) {
      std::vector<std::string> out;
      for (const auto& p : state->read(a).prompt_vec_entity.read(a)) out.push_back(p.read(a).name.str());
      return out;
    });
  }
  // The open poppers of the settings window's root.
  std::size_t layers() {
    return *app.update_window(*window, [](zazi::Window& w, zazi::App& a) {
      return a.read_entity(zazi::window_root(w)).children.size();
    });
  }
  void check_golden(const std::string& name) {
    redraw();
    zazi::test::expect_golden_frame(control(), name);
  }

  xstd::testing::TempDir dir{"settings-window"};
  xstd::testing::ScopedEnv config_home{"XDG_CONFIG_HOME", (dir.path() / "config").string()};
  zazi::WindowTestApp app;
  std::optional<zazi::Entity<AppState>> state;
  SettingsThemes themes;
  std::optional<zazi::AnyWindowHandle> window;

 private:
  float scale_;
  bool fonts_loaded_ = false;
};

}  // namespace tovana_ai_chat::settings::testing
