#pragma once
// The keys of the text inputs' word moves and word selections, which the components register without
// keys: "ctrl-left" and "ctrl-right" move the caret to the previous word's start and the next word's
// end, "ctrl-shift-left" and "ctrl-shift-right" select as far, all in the "TextInput" context. The
// start-up binds them after the send bindings.
#include <vector>

#include "zazi/input/keymap.h"

namespace tovana_ai_chat {

std::vector<zazi::KeyBinding> word_key_bindings();

}  // namespace tovana_ai_chat
