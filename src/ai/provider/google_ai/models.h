#pragma once
// The built-in Google models: members 1 to 4 chat, members 5 and 6 image generation.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "ai/provider/model_table.h"

namespace ai {

enum class GoogleAIModel : std::uint8_t {
  Gemini25Pro,
  Gemini25Flash,
  Gemini20Flash,
  Gemini20FlashLite,
  Gemini25FlashImagePreview,
  Gemini20FlashPreviewImageGeneration,
};

template <>
struct ModelTable<GoogleAIModel> {
  static constexpr bool parsable = true;
  static constexpr std::array<ModelRow, 6> rows{{
      {"gemini-2.5-pro", "Gemini 2.5 Pro", 1048576, 65536, kTextImage, kTextOnly, true},
      {"gemini-2.5-flash", "Gemini 2.5 Flash", 1048576, 65536, kTextImage, kTextOnly, true},
      {"gemini-2.0-flash", "Gemini 2.0 Flash", 1048576, 8192, kTextImage, kTextOnly, false},
      {"gemini-2.0-flash-lite", "Gemini 2.0 Flash-Lite", 1048576, 8192, kTextImage, kTextOnly, false},
      {"gemini-2.5-flash-image-preview", "Gemini 2.5 Flash Image Preview", 0, 0, kTextOnly, kImageOnly, false},
      {"gemini-2.0-flash-preview-image-generation", "Gemini 2.0 Flash Preview Image Generation", 0, 0, kTextOnly,
       kImageOnly, false},
  }};
};

std::vector<ProviderModel> google_ai_language_models();  // members 1 to 4
std::vector<ProviderModel> google_ai_image_models();     // members 5 and 6

// The id text of a model ("gemini-2.5-pro", ...), and the model whose id text equals `id` exactly.
inline std::string_view google_ai_model_id(GoogleAIModel model) { return model_text(model); }
inline std::optional<GoogleAIModel> google_ai_model_from_id(std::string_view id) {
  auto parsed = parse_model<GoogleAIModel>(id);
  return parsed ? std::optional<GoogleAIModel>(*parsed) : std::nullopt;
}

}  // namespace ai
