// The start-up's own values: the two send bindings and their actions, the menus it hands the
// platform and the first window's builder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tovana_ai_chat/xapp/app_start.h"
#include "tovana_ai_chat/xapp/send_actions.h"
#include "xjson/json.h"
#include "zazi/input/key_context.h"
#include "zazi/input/keymap.h"

namespace tovana_ai_chat {
namespace {

std::string sent_in(const zazi::Keymap& keymap, std::string_view context) {
  std::vector<zazi::KeyContext> stack{zazi::key_context_parse("Workspace"), zazi::key_context_parse(context)};
  const std::vector<zazi::Keystroke> enter{*zazi::keystroke_parse("enter")};
  zazi::BindingsForInput found = keymap.bindings_for_input(enter, stack);
  return found.bindings.empty() ? "" : std::string(found.bindings[0].action().name());
}

TEST(SendKeyBindings, EnterSendsFromTheComposerThatHoldsTheFocus) {
  zazi::Keymap keymap;
  keymap.add_bindings(send_key_bindings());
  ASSERT_EQ(keymap.bindings().size(), 2u);
  EXPECT_EQ(keymap.bindings()[0].action().name(), "new_conversation_input::Send");
  EXPECT_EQ(keymap.bindings()[1].action().name(), "conversation_input::Send");
  EXPECT_EQ(sent_in(keymap, "NewConversationInput"), "new_conversation_input::Send");
  EXPECT_EQ(sent_in(keymap, "ConversationInput"), "conversation_input::Send");
  EXPECT_EQ(sent_in(keymap, "TextInput"), "");
}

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
  EXPECT_FALSE(conversation_input::Send{}.equals(new_conversation_input::Send{}));
}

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

TEST(FirstWindowBuilder, TitledDrawnByTheAppAtLeast800By200) {
  AppConfigState config;
  zazi::WindowBuilder builder = first_window_builder(config, nullptr, {});
  ASSERT_TRUE(builder.titlebar);
  EXPECT_EQ(builder.titlebar->title, std::optional<std::string>("Tovana AI Chat"));
  EXPECT_TRUE(builder.titlebar->appears_transparent);
  ASSERT_TRUE(builder.min_window_size);
  EXPECT_EQ(builder.min_window_size->width.value, 800.0f);
  EXPECT_EQ(builder.min_window_size->height.value, 200.0f);
  EXPECT_EQ(builder.window_bounds, zazi::WindowBounds::windowed({{geometry::Pixels(0), geometry::Pixels(0)},
                                                                  {geometry::Pixels(900), geometry::Pixels(576)}}));
  EXPECT_FALSE(builder.display_id);
  config.ai_chat_window_display_id = zazi::DisplayId{7};
  EXPECT_EQ(first_window_builder(config, nullptr, {}).display_id, zazi::DisplayId{7});
}

}  // namespace
}  // namespace tovana_ai_chat
