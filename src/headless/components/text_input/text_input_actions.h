#pragma once
// The 37 actions of the text inputs and the 31 keys the library binds to them in the "TextInput"
// context. "ctrl-backspace" and "ctrl-delete" are bound twice; the later binding (the word
// deletion) is tried first, and the grapheme deletion only where nothing handles it.
#include <vector>

#include "zazi/action/action.h"
#include "zazi/input/keymap.h"

namespace headless::text_input {
#define HEADLESS_TEXT_INPUT_ACTIONS(X)                                                                       \
  X(Up) X(Down) X(PageUp) X(PageDown) X(Left) X(Right) X(AltLeft) X(AltRight) X(Home) X(End)                  \
  X(MoveToStartOfLine) X(MoveToEndOfLine) X(SelectLeft) X(SelectRight) X(SelectUp) X(SelectDown)              \
  X(SelectAltLeft) X(SelectAltRight) X(SelectAll) X(SelectToHome) X(SelectToEnd) X(Backspace) X(Delete)       \
  X(Copy) X(Cut) X(Paste) X(Undo) X(Redo) X(DeleteToPreviousWordStart) X(DeleteToNextWordEnd)                 \
  X(DeleteToLineStart) X(DeleteToLineEnd) X(TextChanged) X(Enter) X(ShiftEnter) X(SecondaryEnter)             \
  X(ShowCharacterPalette)
#define HEADLESS_TEXT_INPUT_ACTION_TYPE(T) \
  struct T : zazi::ActionBase<T> {};
HEADLESS_TEXT_INPUT_ACTIONS(HEADLESS_TEXT_INPUT_ACTION_TYPE)
#undef HEADLESS_TEXT_INPUT_ACTION_TYPE
}  // namespace headless::text_input

namespace headless {
// In the keymap's order.
std::vector<zazi::KeyBinding> text_input_key_bindings();
}  // namespace headless

#define HEADLESS_TEXT_INPUT_ACTION_NAME(T)                 \
  template <>                                              \
  struct zazi::ActionName<headless::text_input::T> {       \
    static constexpr std::string_view value = "text_input::" #T; \
  };
HEADLESS_TEXT_INPUT_ACTIONS(HEADLESS_TEXT_INPUT_ACTION_NAME)
#undef HEADLESS_TEXT_INPUT_ACTION_NAME
