#pragma once
// The built-in xAI models. Chat members are stored under their own names; the chat request sends the
// vendor's wire id (x_ai_model_wire_id) instead.
#include <cstdint>
#include <optional>
#include <string_view>
#include <string_view>
#include <vector>

#include "ai/provider/model_table.h"

namespace ai {

enum class XAIModel : std::uint8_t {
  GrokCodeFast1,
  Grok4,
  Grok3,
  Grok3Fast,
  Grok3Mini,
  Grok3MiniFast,
  Grok2Vision,
};

enum class XAIImageModel : std::uint8_t { Grok2Image1212 };

template <>
struct ModelTable<XAIModel> {
  static constexpr bool parsable = true;
  static constexpr std::array<ModelRow, 7> rows{{
      {"GrokCodeFast1", "Grok Code Fast 1", 256000, 0, kTextOnly, kTextOnly, true},
      {"Grok4", "Grok 4", 256000, 0, kTextImage, kTextOnly, true},
      {"Grok3", "Grok 3", 131072, 0, kTextOnly, kTextOnly, false},
      {"Grok3Fast", "Grok 3 Fast", 131072, 0, kTextOnly, kTextOnly, false},
      {"Grok3Mini", "Grok 3 Mini", 131072, 0, kTextOnly, kTextOnly, true},
      {"Grok3MiniFast", "Grok 3 Mini Fast", 131072, 0, kTextOnly, kTextOnly, true},
      {"Grok2Vision", "Grok 2 Vision", 8192, 0, kTextImage, kImageOnly, false},
  }};
};

template <>
struct ModelTable<XAIImageModel> {
  static constexpr bool parsable = true;
  static constexpr std::array<ModelRow, 1> rows{{
      {"grok-2-image-1212", "Grok 2 Image", 0, 0, kTextOnly, kImageOnly, false},
  }};
};

// "grok-code-fast-1", "grok-4", ...: the model id the vendor's chat interface expects.
std::string_view x_ai_model_wire_id(XAIModel model);

std::vector<ProviderModel> x_ai_language_models();
std::vector<ProviderModel> x_ai_image_models();

// "grok-2-image-1212" exactly; anything else gives none.
inline std::optional<XAIImageModel> x_ai_image_model_from_id(std::string_view id) {
  auto parsed = parse_model<XAIImageModel>(id);
  return parsed ? std::optional<XAIImageModel>(*parsed) : std::nullopt;
}

}  // namespace ai
