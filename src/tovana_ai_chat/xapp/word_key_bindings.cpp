/*
 * Binds the Ctrl and Ctrl+Shift arrow keys to the word-wise actions of the text inputs; the
 * actions carry Alt in their names although the keys here use Ctrl, and the bindings are tied to
 * the "TextInput" context.
 */
#include "tovana_ai_chat/xapp/word_key_bindings.h"

#include "headless/components/text_input/text_input_actions.h"

namespace tovana_ai_chat {

std::vector<zazi::KeyBinding> word_key_bindings() {
  using namespace headless::text_input;
  constexpr std::string_view kContext = "TextInput";
  std::vector<zazi::KeyBinding> b;
  b.push_back(zazi::key_binding_new("ctrl-left", AltLeft{}, kContext));
  b.push_back(zazi::key_binding_new("ctrl-right", AltRight{}, kContext));
  b.push_back(zazi::key_binding_new("ctrl-shift-left", SelectAltLeft{}, kContext));
  b.push_back(zazi::key_binding_new("ctrl-shift-right", SelectAltRight{}, kContext));
  return b;
}

}  // namespace tovana_ai_chat
