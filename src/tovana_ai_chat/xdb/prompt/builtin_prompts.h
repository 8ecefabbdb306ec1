#pragma once
// The prompt library every new store starts with, in its fixed order (names repeat on purpose).
#include <span>
#include <string_view>

namespace tovana_ai_chat::xdb {

struct BuiltinPrompt {
  std::string_view name;
  std::string_view content;
};

std::span<const BuiltinPrompt> builtin_prompts();

}  // namespace tovana_ai_chat::xdb
