/*
 * Registers the two Send actions during static initialisation and builds their key bindings.
 */
#include "tovana_ai_chat/xapp/send_actions.h"

#include "headless/action_registration.h"

namespace tovana_ai_chat {
namespace {

zazi::ActionRegistrationNode send_action_nodes[] = {
    {&headless::action_registration<conversation_input::Send>},
    {&headless::action_registration<new_conversation_input::Send>},
};
const headless::ActionRegistrar send_action_registrar{send_action_nodes};

}  // namespace

// Both bindings use the same key; only the context name, the last argument, tells them apart, so
// it must differ between them.
std::vector<zazi::KeyBinding> send_key_bindings() {
  std::vector<zazi::KeyBinding> bindings;
  bindings.push_back(zazi::key_binding_new("enter", new_conversation_input::Send{}, "NewConversationInput"));
  bindings.push_back(zazi::key_binding_new("enter", conversation_input::Send{}, "ConversationInput"));
  return bindings;
}

}  // namespace tovana_ai_chat
