#pragma once
// The built-in Anthropic models.
#include <cstdint>
#include <vector>

#include "ai/provider/model_table.h"

namespace ai {

enum class AnthropicModel : std::uint8_t {
  ClaudeSonnet45,
  ClaudeHaiku45,
  ClaudeOpus41,
  ClaudeOpus4,
  ClaudeSonnet4,
  Claude37Sonnet,
  Claude35Haiku,
  Claude3Haiku,
};

template <>
struct ModelTable<AnthropicModel> {
  static constexpr bool parsable = true;
  static constexpr std::array<ModelRow, 8> rows{{
      {"claude-sonnet-4-5", "Claude Sonnet 4.5", 200000, 0, kTextOnly, kTextOnly, true},
      {"claude-haiku-4-5", "Claude Haiku 4.5", 200000, 0, kTextOnly, kTextOnly, false},
      {"claude-opus-4-1", "Claude Opus 4.1", 200000, 0, kTextOnly, kTextOnly, true},
      {"claude-opus-4-0", "Claude Opus 4", 200000, 0, kTextOnly, kTextOnly, true},
      {"claude-sonnet-4-0", "Claude Sonnet 4", 200000, 0, kTextOnly, kTextOnly, true},
      {"claude-3-7-sonnet-latest", "Claude 3.7 Sonnet", 200000, 0, kTextOnly, kTextOnly, true},
      {"claude-3-5-haiku-latest", "Claude 3.5 Haiku", 200000, 0, kTextOnly, kTextOnly, false},
      {"claude-3-haiku-20240307", "Claude 3 Haiku", 200000, 0, kTextOnly, kTextOnly, false},
  }};
};

std::vector<ProviderModel> anthropic_language_models();

}  // namespace ai
