#pragma once
// The built-in Vercel models. Members are stored under their own names; the display name is the
// vendor's wire id, which the chat request sends.
#include <cstdint>
#include <string_view>
#include <vector>

#include "ai/provider/model_table.h"

namespace ai {

enum class VercelModel : std::uint8_t { VZeroOnePointFiveLarge, VZeroOnePointFiveMedium };

template <>
struct ModelTable<VercelModel> {
  static constexpr bool parsable = true;
  static constexpr std::array<ModelRow, 2> rows{{
      {"VZeroOnePointFiveLarge", "v0-1.5-lg", 512000, 0, kTextOnly, kTextOnly, false},
      {"VZeroOnePointFiveMedium", "v0-1.5-md", 128000, 0, kTextOnly, kTextOnly, false},
  }};
};

// "v0-1.5-lg", "v0-1.5-md".
inline std::string_view vercel_model_wire_id(VercelModel model) { return model_row(model).name; }

std::vector<ProviderModel> vercel_language_models();

}  // namespace ai
