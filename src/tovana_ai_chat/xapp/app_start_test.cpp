// The start-up's own values: the two send bindings and their actions, the menus it hands the
// platform and the first window's builder; and the start-up itself run on the test platform, with
// a first window that opens and one that cannot.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "http_client/noop_http_client.h"
#include "tovana_ai_chat/ai_chat/ai_chat_window/ai_chat_window.h"
#include "tovana_ai_chat/xapp/app_start.h"
#include "tovana_ai_chat/xapp/send_actions.h"
#include "xjson/json.h"
#include "xkeychain/keychain.h"
#include "tovana_ai_chat/xdb/init.h"
#include "xlog/test_capture.h"
#include "xruntime/test_support.h"
#include "xstd/test_env.h"
#include "xstd/test_temp_dir.h"
#include "zazi/app/test_app.h"
#include "zazi/elements/window_root.h"
#include "zazi/input/key_context.h"
#include "zazi/input/keymap.h"
#include "zazi/text/text_test_support.h"
#include "zazi/window/headless/headless_window.h"
#include "zazi/window/window_layer.h"

namespace tovana_ai_chat {
namespace {

// Resolves one Enter press against a two-level stack, Workspace outside and `context` inside, and
// answers the name of the first binding found. An empty string means that no binding matched, so a
// test can compare the result in either case.
std::string sent_in(const zazi::Keymap& keymap, std::string_view context) {
  std::vector<zazi::KeyContext> stack{zazi::key_context_parse("Workspace"), zazi::key_context_parse(context)};
  const std::vector<zazi::Keystroke> enter{*zazi::keystroke_parse("enter")};
  zazi::BindingsForInput found = keymap.bindings_for_input(enter, stack);
  return found.bindings.empty() ? "" : std::string(found.bindings[0].action().name());
}

TEST(SendKeyBindings, EnterSendsFromTheComposerThatHoldsTheFocus) {
  zazi::Keymap keymap;
  keymap.add_bindings(send_key_bindings());
  // An assertion that stops the test, because the next two lines index the list at 0 and 1.
  ASSERT_EQ(keymap.bindings().size(), 2u);
  EXPECT_EQ(keymap.bindings()[0].action().name(), "new_conversation_input::Send");
  EXPECT_EQ(keymap.bindings()[1].action().name(), "conversation_input::Send");
  EXPECT_EQ(sent_in(keymap, "NewConversationInput"), "new_conversation_input::Send");
  EXPECT_EQ(sent_in(keymap, "ConversationInput"), "conversation_input::Send");
  // A text field with no composer context around it has no send: the bindings hang on the
  // composer, not on text input in general.
  EXPECT_EQ(sent_in(keymap, "TextInput"), "");
}

// The actions carry no data, so the JSON handed to the builder must not matter: null, a string, an
// array and an object each give the same action.
TEST(SendActions, RegisteredUnderTheirNamesBuiltFromAnyValueAndEqualByType) {
  zazi::ActionManager manager;
  for (std::string_view name : {"conversation_input::Send", "new_conversation_input::Send"}) {
    SCOPED_TRACE(std::string(name));
    for (const char* json : {"null", "\"x\"", "[1, 2]", "{\"a\": true}"}) {
      auto value = xjson::parse(json);
      ASSERT_TRUE(value);
      auto built = manager.build_action(name, &*value);
      ASSERT_TRUE(built) << built.error();
      EXPECT_EQ((*built)->name(), name);
    }
  }
  EXPECT_TRUE(conversation_input::Send{}.equals(conversation_input::Send{}));
  // Both types are called Send and differ by namespace alone, so equality has to go by the type
  // and not by the last part of the name.
  EXPECT_FALSE(conversation_input::Send{}.equals(new_conversation_input::Send{}));
}

// Flattens the menus into one line each, so that names, order and actions are compared in one
// string. A separator gives " |", a system menu its name in brackets and an action "name=action";
// an item of none of these kinds adds nothing to the line.
std::string menu_text(const std::vector<zazi::AppMenu>& menus) {
  std::string out;
  for (const zazi::AppMenu& menu : menus) {
    out += std::string(menu.name.view()) + ":";
    for (const zazi::AppMenuItem& item : menu.items) {
      if (std::holds_alternative<zazi::MenuSeparator>(item.value)) out += " |";
      if (auto* system = std::get_if<zazi::SystemMenu>(&item.value)) out += " [" + std::string(system->name.view()) + "]";
      if (auto* action = std::get_if<zazi::MenuActionItem>(&item.value)) {
        out += " " + std::string(action->name.view()) + "=" + std::string(action->action->name());
      }
    }
    out += "\n";
  }
  return out;
}

TEST(AppMenus, ThreeMenusInOrder) {
  EXPECT_EQ(menu_text(app_menus()),
            "Tovana AI Chat: About Tovana AI Chat=action::About | [Services] | Quit=action::Quit\n"
            "File: Close Window=action::CloseWindow\n"
            "Window:\n");
}

// The root passed here is an empty function, which would throw if called: making the builder must
// not build the view.
TEST(FirstWindowBuilder, TitledDrawnByTheAppAtLeast800By200) {
  AppConfigState config;
  zazi::WindowBuilder builder = first_window_builder(config, nullptr, {});
  ASSERT_TRUE(builder.titlebar);
  EXPECT_EQ(builder.titlebar->title, std::optional<std::string>("Tovana AI Chat"));
  EXPECT_TRUE(builder.titlebar->appears_transparent);
  ASSERT_TRUE(builder.min_window_size);
  EXPECT_EQ(builder.min_window_size->width.value, 800.0f);
  EXPECT_EQ(builder.min_window_size->height.value, 200.0f);
  // With no stored placement and no primary display there is nothing to centre on, so the 900 ×
  // 576 default sits at the origin.
  EXPECT_EQ(builder.window_bounds, zazi::WindowBounds::windowed({{geometry::Pixels(0), geometry::Pixels(0)},
                                                                  {geometry::Pixels(900), geometry::Pixels(576)}}));
  EXPECT_FALSE(builder.display_id);
  // A stored display is passed on as it is, even though the primary display is null here.
  config.ai_chat_window_display_id = zazi::DisplayId{7};
  EXPECT_EQ(first_window_builder(config, nullptr, {}).display_id, zazi::DisplayId{7});
}

// The program finds its data folder once per process: every run here shares one, removed at exit.
const std::filesystem::path& shared_data_home() {
  // A function static: made by the first fixture that asks for it, then reused by the later ones
  // and removed at process exit.
  static const xstd::testing::TempDir dir{"start-up-data"};
  return dir.path();
}

// The program's start-up on the test platform, on folders of its own: what it leaves in the App
// and the platform, and the first window it opens.
class StartUpRun : public testing::Test {
 protected:
  // Must run before open(), which dereferences state_. The order inside matters too: the start-up
  // first, then the file keychain, so that this one is the App's global when the window opens,
  // then the wait for the store.
  void start() {
    state_ = t_.update([](zazi::App& app) {
      return app_start(app, {std::make_shared<http_client::NoopHttpClient>(), zazi::test_text_system()});
    });
    // The chat window reads the providers' keys as it opens: a file stands in for the Secret
    // Service, so the run needs no session bus.
    t_.update([&](zazi::App& app) {
      app.set_global<xkeychain::Keychain>(xkeychain::Keychain::file(dir_.path() / "keys.json"));
    });
    // The store the start-up began to make is there before the test goes on, and before its folder goes.
    auto db = t_.update([](zazi::App& app) { return app.global<xdb::MainDb>(); });
    // The store handle was taken out of the App above, so this blocking wait runs outside any App
    // update.
    ASSERT_TRUE(xruntime::testing::block_on(db.pool()));
  }
  int open() {
    return t_.update([&](zazi::App& app) { return open_first_window_or_quit(app, *state_); });
  }
  // Runs while the members are still alive, so the App shuts down with its folders and environment
  // in place. A start() that failed before setting state_ leaves nothing to shut down, but the
  // element arena is emptied either way.
  void TearDown() override {
    if (state_) t_.update([](zazi::App& app) { app.shutdown(); });
    zazi::element_arena_clear();
  }

  // Members are destroyed from the last to the first, so this order is needed: the state handle
  // goes before the App, the App before the environment is restored, and the folder last. config_
  // also reads dir_ and windows_ reads t_ while being built.
  xstd::testing::TempDir dir_{"start-up"};
  xstd::testing::ScopedEnv data_{"XDG_DATA_HOME", shared_data_home().string()};
  xstd::testing::ScopedEnv config_{"XDG_CONFIG_HOME", (dir_.path() / "config").string()};
  xstd::testing::ScopedEnv update_{"TOVANA_UPDATE_SERVER", ""};
  zazi::TestApp t_;
  zazi::HeadlessWindows windows_{t_.platform()};
  std::optional<zazi::Entity<AppState>> state_;
};

TEST_F(StartUpRun, OpensOneChatWindowWithItsBindingsMenusAndFont) {
  start();
  ASSERT_EQ(open(), 0);
  // Lets the work queued by the opening run, so that a quit asked for late would be seen by the
  // next check.
  t_.run_until_parked();
  EXPECT_FALSE(t_.platform().quit_requested());
  ASSERT_EQ(windows_.count(), 1u);
  const zazi::HeadlessWindowControl& window = windows_.at(0);
  EXPECT_EQ(window.title, "Tovana AI Chat");
  ASSERT_TRUE(window.params.min_size);
  EXPECT_EQ(window.params.min_size->width.value, 800.0f);
  EXPECT_EQ(window.params.min_size->height.value, 200.0f);

  // The root: the window root in the UI font over the chat window.
  const std::optional<zazi::AnyWindowHandle> handle = t_.update([](zazi::App& app) {
    // The count was checked to be one above, so the front handle is the chat window's.
    auto all = zazi::window_handles(app);
    return all.empty() ? std::nullopt : std::optional(all.front());
  });
  ASSERT_TRUE(handle);
  auto family = t_.update([&](zazi::App& app) {
    // The result has a layer of its own for a failed window update, checked before the family name
    // is read.
    return zazi::update_window(app, *handle, [](zazi::Window& w, zazi::App& a) -> std::string {
      const zazi::WindowRoot& root = a.read_entity(zazi::window_root(w));
      // A root without a decorate function gives an empty name, which fails the font comparison
      // instead of calling an empty function.
      if (!root.decorate) return "";
      // Applies the root's decoration to a bare div and reads the font family from the resulting
      // style, so the font is checked without drawing a frame.
      zazi::Div inner = root.decorate(zazi::div(), w, a);
      const auto& text = inner.interactivity.base_style.text;
      return text && text->font_family ? std::string(text->font_family->view()) : "";
    });
  });
  ASSERT_TRUE(family);
  EXPECT_EQ(*family, "IBM Plex Sans");
  EXPECT_TRUE(t_.update([&](zazi::App& app) { return ai_chat_window_view(app, *handle).has_value(); }));

  // Enter: the two send bindings are its first, the new conversation's before the conversation's,
  // and each composer's text sends.
  std::vector<std::string> enter;
  std::string in_new, in_open;
  t_.update([&](zazi::App& app) {
    const zazi::Keymap& keymap = *zazi::app_keymap(app)->borrow();
    const std::vector<zazi::Keystroke> stroke{*zazi::keystroke_parse("enter")};
    for (const zazi::KeyBinding& b : keymap.bindings()) {
      // The size is checked first, so a longer sequence that merely begins with Enter is left out.
      // Names are gathered in keymap order, which the comparison below relies on.
      if (b.keystrokes().size() == 1 && b.keystrokes()[0].keystroke == stroke[0]) enter.emplace_back(b.action().name());
    }
    auto sent = [&](std::string_view composer) {
      // Unlike sent_in, this stack has a TextInput innermost, as when the caret is in the
      // composer's field. The composer's send must still come first there.
      std::vector<zazi::KeyContext> stack{zazi::key_context_parse("Workspace"), zazi::key_context_parse(composer),
                                          zazi::key_context_parse("TextInput")};
      auto found = keymap.bindings_for_input(stroke, stack);
      return found.bindings.empty() ? std::string() : std::string(found.bindings[0].action().name());
    };
    in_new = sent("NewConversationInput");
    in_open = sent("ConversationInput");
  });
  // At least two, not exactly two: other bindings of Enter may follow, and just the first two are
  // compared.
  ASSERT_GE(enter.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(enter.begin(), enter.begin() + 2),
            (std::vector<std::string>{"new_conversation_input::Send", "conversation_input::Send"}));
  EXPECT_EQ(in_new, "new_conversation_input::Send");
  EXPECT_EQ(in_open, "conversation_input::Send");

  // The three menus, as the platform was handed them.
  auto menus = t_.update([](zazi::App& app) { return app.platform()->get_menus(); });
  ASSERT_TRUE(menus);
  EXPECT_EQ(menu_text(*menus),
            "Tovana AI Chat: About Tovana AI Chat=action::About | [Services] | Quit=action::Quit\n"
            "File: Close Window=action::CloseWindow\n"
            "Window:\n");
}

TEST_F(StartUpRun, AFirstWindowThatCannotOpenIsOneErrorRecordAQuitAndStatusOne) {
  start();
  // Set after the start-up and just before open(), so that the chat window's opening is the one
  // that fails.
  windows_.fail_next_open = zazi::Error("no window for you");
  // Capturing begins after start(), so the single error expected below can come from the failed
  // opening alone.
  xlog::testing::LogCapture logs("error");
  EXPECT_EQ(open(), 1);
  t_.run_until_parked();
  EXPECT_TRUE(t_.platform().quit_requested());
  EXPECT_EQ(windows_.count(), 0u);
  const std::vector<std::string> errors = logs.messages("ERROR");
  // Exactly one record: the failure must not be logged again on its way up. The two checks below
  // look for the context and the cause in that same record.
  ASSERT_EQ(errors.size(), 1u) << logs.all();
  EXPECT_NE(errors[0].find("Unable to open the chat window: "), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("no window for you"), std::string::npos) << errors[0];
}

}  // namespace
}  // namespace tovana_ai_chat
