#pragma once
// The two composers' send actions and the "enter" bindings that name them: "enter" sends from
// whichever composer holds the focus, the new conversation's ("NewConversationInput") or the open
// conversation's ("ConversationInput"). What a send does belongs to the composers' listeners.
#include <string_view>
#include <vector>

#include "zazi/action/action.h"
#include "zazi/input/keymap.h"

namespace tovana_ai_chat::conversation_input {
struct Send : zazi::ActionBase<Send> {};
}  // namespace tovana_ai_chat::conversation_input

namespace tovana_ai_chat::new_conversation_input {
struct Send : zazi::ActionBase<Send> {};
}  // namespace tovana_ai_chat::new_conversation_input

template <>
struct zazi::ActionName<tovana_ai_chat::conversation_input::Send> {
  static constexpr std::string_view value = "conversation_input::Send";
};
template <>
struct zazi::ActionName<tovana_ai_chat::new_conversation_input::Send> {
  static constexpr std::string_view value = "new_conversation_input::Send";
};

namespace tovana_ai_chat {

// The start-up's two bindings, in the order it adds them: the new conversation's first.
std::vector<zazi::KeyBinding> send_key_bindings();

}  // namespace tovana_ai_chat
