/*
 * Makes the text input actions known to the action system and supplies their default keys. One
 * registration node per action is expanded from the same macro list that declares the action
 * types, so a new action in that list gets its node without an edit here. The nodes are handed
 * over during static initialization, while the key bindings are built only when the function is
 * called, as a fresh vector each time.
 */
#include "headless/components/text_input/text_input_actions.h"

#include "headless/action_registration.h"

namespace headless {
namespace {

#define HEADLESS_TEXT_INPUT_NODE(T) {&action_registration<text_input::T>},
// The trailing comma of each expansion is legal in an array initializer, so the array takes its
// size from the list.
zazi::ActionRegistrationNode kNodes[] = {HEADLESS_TEXT_INPUT_ACTIONS(HEADLESS_TEXT_INPUT_NODE)};
#undef HEADLESS_TEXT_INPUT_NODE
// Must stay below kNodes: within one source file, objects initialized at run time are set up in
// order of definition.
const ActionRegistrar kRegistrar(kNodes);

}  // namespace

// Eleven actions get no key here, among them Enter, AltLeft and DeleteToLineStart.
std::vector<zazi::KeyBinding> text_input_key_bindings() {
  using namespace text_input;
  constexpr std::string_view kContext = "TextInput";
  std::vector<zazi::KeyBinding> b;
  // Matches the 31 pushes below; a stale number would only cost a reallocation or some spare room.
  b.reserve(31);
  b.push_back(zazi::key_binding_new("up", Up{}, kContext));
  b.push_back(zazi::key_binding_new("down", Down{}, kContext));
  b.push_back(zazi::key_binding_new("pageup", PageUp{}, kContext));
  b.push_back(zazi::key_binding_new("pagedown", PageDown{}, kContext));
  b.push_back(zazi::key_binding_new("left", Left{}, kContext));
  b.push_back(zazi::key_binding_new("right", Right{}, kContext));
  b.push_back(zazi::key_binding_new("home", Home{}, kContext));
  b.push_back(zazi::key_binding_new("end", End{}, kContext));
  b.push_back(zazi::key_binding_new("shift-left", SelectLeft{}, kContext));
  b.push_back(zazi::key_binding_new("shift-right", SelectRight{}, kContext));
  b.push_back(zazi::key_binding_new("shift-up", SelectUp{}, kContext));
  b.push_back(zazi::key_binding_new("shift-down", SelectDown{}, kContext));
  b.push_back(zazi::key_binding_new("shift-home", SelectToHome{}, kContext));
  b.push_back(zazi::key_binding_new("shift-end", SelectToEnd{}, kContext));
  b.push_back(zazi::key_binding_new("ctrl-a", SelectAll{}, kContext));
  b.push_back(zazi::key_binding_new("cmd-c", Copy{}, kContext));
  b.push_back(zazi::key_binding_new("ctrl-c", Copy{}, kContext));
  b.push_back(zazi::key_binding_new("ctrl-x", Cut{}, kContext));
  b.push_back(zazi::key_binding_new("ctrl-v", Paste{}, kContext));
  b.push_back(zazi::key_binding_new("ctrl-z", Undo{}, kContext));
  b.push_back(zazi::key_binding_new("ctrl-y", Redo{}, kContext));
  b.push_back(zazi::key_binding_new("backspace", Backspace{}, kContext));
  b.push_back(zazi::key_binding_new("shift-backspace", Backspace{}, kContext));
  b.push_back(zazi::key_binding_new("ctrl-backspace", Backspace{}, kContext));
  b.push_back(zazi::key_binding_new("delete", Delete{}, kContext));
  b.push_back(zazi::key_binding_new("shift-delete", Delete{}, kContext));
  b.push_back(zazi::key_binding_new("ctrl-delete", Delete{}, kContext));
  // Keep these two below the grapheme deletions on the same keys, or the word deletions lose their
  // precedence.
  b.push_back(zazi::key_binding_new("ctrl-backspace", DeleteToPreviousWordStart{}, kContext));
  b.push_back(zazi::key_binding_new("ctrl-delete", DeleteToNextWordEnd{}, kContext));
  b.push_back(zazi::key_binding_new("shift-enter", ShiftEnter{}, kContext));
  b.push_back(zazi::key_binding_new("secondary-enter", SecondaryEnter{}, kContext));
  return b;
}

}  // namespace headless
