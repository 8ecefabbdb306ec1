// The library's start-up call and its actions: the bindings in the keymap's order (each keystroke,
// action and context), the two renderer globals, what a second call does, and the actions built by
// name from any data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless/actions.h"
#include "headless/components/text_input/text_input_actions.h"
#include "headless/components/popper/popper_backdrop.h"
#include "headless/components/tooltip/tooltip_elements.h"
#include "headless/headless_init.h"
#include "zazi/app/test_app.h"
#include "zazi/input/keymap.h"

namespace headless {
namespace {

// A key binding flattened to text, so whole keymaps can be compared with EXPECT_EQ. The defaulted
// equality covers all three fields, and the stream operator makes a mismatch readable in
// GoogleTest's output.
struct Row {
  std::string keystroke;
  std::string action;
  std::string context;  // empty: none
  friend bool operator==(const Row&, const Row&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Row& r) {
    return os << r.keystroke << " " << r.action << " " << r.context;
  }
};

// Order is part of what is tested, and a keystroke is no unique key: "escape" occurs in four
// contexts, and within TextInput "ctrl-backspace" stands first for Backspace and later for
// DeleteToPreviousWordStart. A binding added to a component needs a row here at the same position.
const std::vector<Row> kBindings = {
    {"tab", "focus_tab::Tab", ""},
    {"shift-tab", "focus_tab::ShiftTab", ""},
    {"up", "text_input::Up", "TextInput"},
    {"down", "text_input::Down", "TextInput"},
    {"pageup", "text_input::PageUp", "TextInput"},
    {"pagedown", "text_input::PageDown", "TextInput"},
    {"left", "text_input::Left", "TextInput"},
    {"right", "text_input::Right", "TextInput"},
    {"home", "text_input::Home", "TextInput"},
    {"end", "text_input::End", "TextInput"},
    {"shift-left", "text_input::SelectLeft", "TextInput"},
    {"shift-right", "text_input::SelectRight", "TextInput"},
    {"shift-up", "text_input::SelectUp", "TextInput"},
    {"shift-down", "text_input::SelectDown", "TextInput"},
    {"shift-home", "text_input::SelectToHome", "TextInput"},
    {"shift-end", "text_input::SelectToEnd", "TextInput"},
    {"ctrl-a", "text_input::SelectAll", "TextInput"},
    {"cmd-c", "text_input::Copy", "TextInput"},
    {"ctrl-c", "text_input::Copy", "TextInput"},
    {"ctrl-x", "text_input::Cut", "TextInput"},
    {"ctrl-v", "text_input::Paste", "TextInput"},
    {"ctrl-z", "text_input::Undo", "TextInput"},
    {"ctrl-y", "text_input::Redo", "TextInput"},
    {"backspace", "text_input::Backspace", "TextInput"},
    {"shift-backspace", "text_input::Backspace", "TextInput"},
    {"ctrl-backspace", "text_input::Backspace", "TextInput"},
    {"delete", "text_input::Delete", "TextInput"},
    {"shift-delete", "text_input::Delete", "TextInput"},
    {"ctrl-delete", "text_input::Delete", "TextInput"},
    {"ctrl-backspace", "text_input::DeleteToPreviousWordStart", "TextInput"},
    {"ctrl-delete", "text_input::DeleteToNextWordEnd", "TextInput"},
    {"shift-enter", "text_input::ShiftEnter", "TextInput"},
    {"secondary-enter", "text_input::SecondaryEnter", "TextInput"},
    {"ctrl-c", "rich_text::Copy", "RichText"},
    {"ctrl-shift-c", "rich_text::CopyRichText", "RichText"},
    {"escape", "dialog_content::Cancel", "DialogContent"},
    {"escape", "drawer_content::Cancel", "DrawerContent"},
    {"up", "select::SelectPrevious", "SelectContent"},
    {"down", "select::SelectNext", "SelectContent"},
    {"escape", "select::Cancel", "SelectContent"},
    {"up", "menu::SelectPrevious", "MenuContent"},
    {"down", "menu::SelectNext", "MenuContent"},
    {"escape", "menu::Cancel", "MenuContent"},
};

std::vector<Row> keymap_rows(zazi::App& app) {
  std::vector<Row> rows;
  for (const zazi::KeyBinding& b : zazi::app_keymap(app)->borrow()->bindings()) {
    Row r;
    // Keystrokes of one binding are joined without a separator, which is unambiguous here because
    // each row of the table has a single keystroke.
    for (const zazi::KeybindingKeystroke& k : b.keystrokes()) r.keystroke += zazi::keystroke_text(k.keystroke);
    r.action = std::string(b.action().name());
    // A binding without a predicate leaves the context empty, which is how the two tab rows are
    // written.
    if (b.predicate()) r.context = zazi::debug_string(*b.predicate());
    rows.push_back(std::move(r));
  }
  return rows;
}

// Sends the table's keystrokes through the parser and back to text, so both sides of a comparison
// are spelled by keystroke_text and the table may use the form in which bindings are written. The
// parse result is dereferenced unchecked, so each keystroke in the table must be valid. The rows
// come in by value, which leaves kBindings as it is.
std::vector<Row> parsed(std::vector<Row> rows) {
  for (Row& r : rows) r.keystroke = zazi::keystroke_text(*zazi::keystroke_parse(r.keystroke));
  return rows;
}

TEST(HeadlessInit, AddsTheBindingsInOrderAndBothGlobals) {
  zazi::TestApp t;
  t.update([](zazi::App& app) {
    headless_init(app);
    // Comparing the full lists catches a missing, moved or extra binding alike. It also relies on
    // a new TestApp having no bindings of its own.
    EXPECT_EQ(keymap_rows(app), parsed(kBindings));
    EXPECT_TRUE(app.has_global<TooltipElements>());
    ASSERT_TRUE(app.has_global<PopperElements>());
  });
}

TEST(HeadlessInit, ASecondCallAddsEveryBindingAgain) {
  zazi::TestApp t;
  t.update([](zazi::App& app) {
    headless_init(app);
    headless_init(app);
    std::vector<Row> twice = parsed(kBindings);
    // A separate copy is needed as the source: inserting a vector's own range into itself is
    // undefined, since growth would invalidate the iterators being read.
    const std::vector<Row> once = twice;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(keymap_rows(app), twice);
  });
}

// Includes actions that have no default binding, such as menu::SelectFirst and the table group, so
// it is longer than the set of actions in kBindings. The text input names come from the action
// list macro: for Up, the literal "text_input::" and the stringized Up join into "text_input::Up".
// A new text input action is thus covered by itself, while the others are added by hand.
const char* const kActionNames[] = {
    "menu::SelectFirst",    "menu::SelectLast",    "menu::SelectPrevious",       "menu::SelectNext",
    "menu::Cancel",         "select::SelectFirst", "select::SelectLast",         "select::SelectPrevious",
    "select::SelectNext",   "select::Cancel",      "table::Cancel",              "table::SelectPreviousRow",
    "table::SelectNextRow", "table::SelectPreviousColumn", "table::SelectNextColumn", "dialog_content::Cancel",
    "drawer_content::Cancel", "rich_text::Copy",   "rich_text::CopyRichText",
#define HEADLESS_TEXT_INPUT_NAME(T) "text_input::" #T,
    HEADLESS_TEXT_INPUT_ACTIONS(HEADLESS_TEXT_INPUT_NAME)
#undef HEADLESS_TEXT_INPUT_NAME
};

TEST(HeadlessActions, EachNameBuildsItsActionFromAnyDataAndNoneHasAnAlias) {
  // No App and no headless_init call are involved: a manager made on its own has to know the names
  // already.
  zazi::ActionManager manager;
  // One value of each shape: null, number, string, array and object. None may cause an error or
  // change the action, so each result must equal the one built without data.
  const xjson::Value data[] = {xjson::Value(), xjson::Value::integer(3), xjson::Value::string("text"),
                               *xjson::parse(R"([true])"), *xjson::parse(R"({"a": [1, {"b": null}]})")};
  for (const char* name : kActionNames) {
    SCOPED_TRACE(name);
    auto bare = manager.build_action(name);
    ASSERT_TRUE(bare) << bare.error();
    EXPECT_EQ((*bare)->name(), name);
    for (const xjson::Value& d : data) {
      auto built = manager.build_action(name, &d);
      ASSERT_TRUE(built) << built.error();
      EXPECT_TRUE((*built)->equals(**bare));
    }
    EXPECT_FALSE(manager.alias_target(name).has_value());
    EXPECT_FALSE(manager.json_schema(name).has_value());
  }
}

// Equality has to take the action's type into account, because these actions carry no data that
// could tell menu::Cancel from select::Cancel. The last check shows that a boxed clone still
// equals its source.
TEST(HeadlessActions, TheSameShortNameInTwoNamespacesIsTwoActions) {
  EXPECT_FALSE(menu::Cancel{}.equals(select::Cancel{}));
  EXPECT_FALSE(rich_text::Copy{}.equals(table::Cancel{}));
  EXPECT_TRUE(rich_text::Copy{}.equals(*rich_text::Copy{}.boxed_clone()));
}

}  // namespace
}  // namespace headless
