/*
 * Pairs each model enumeration with a constant table that gives its ids, display names and
 * properties. The shared helpers for tables are templates that find the rows through the
 * ModelTable specialization of the enumeration, so adding a model means changing the enumeration
 * and its table together.
 */
#pragma once
// The built-in OpenAI models: chat models, then image models.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "ai/provider/model_table.h"

namespace ai {

// The order matches the rows below one for one. The rows name no enumerator, so position is the
// only link between the two.
enum class OpenAIModel : std::uint8_t {
  GPT5,
  GPT5Mini,
  GPT5Nano,
  GPT41,
  GPT41Mini,
  GPT41Nano,
  GPT4,
  GPT4Turbo,
  GPT4o,
  GPT4oMini,
  GPT35Turbo,
  O4Mini,
  O3Mini,
  O3,
  O1,
};

enum class OpenAIImageModel : std::uint8_t { GPTImage1, DallE3, DallE2 };

template <>
struct ModelTable<OpenAIModel> {
  static constexpr bool parsable = true;
  // The size is written by hand and must follow the number of enumerators. A row too many does not
  // compile, but one too few does and leaves a blank row at the end.
  static constexpr std::array<ModelRow, 15> rows{{
      {"gpt-5", "GPT-5", 272000, 0, kTextImage, kTextOnly, true},
      {"gpt-5-mini", "GPT-5 mini", 272000, 0, kTextImage, kTextOnly, true},
      {"gpt-5-nano", "GPT-5 nano", 272000, 0, kTextImage, kTextOnly, true},
      {"gpt-4.1", "GPT-4.1", 1047576, 0, kTextOnly, kTextOnly, false},
      {"gpt-4.1-mini", "GPT-4.1 mini", 1047576, 0, kTextOnly, kTextOnly, false},
      {"gpt-4.1-nano", "GPT-4.1 nano", 1047576, 0, kTextOnly, kTextOnly, false},
      {"gpt-4", "GPT-4", 8192, 0, kTextOnly, kTextOnly, false},
      {"gpt-4-turbo", "GPT-4 turbo", 128000, 0, kTextOnly, kTextOnly, false},
      {"gpt-4o", "GPT-4o", 128000, 0, kTextOnly, kTextOnly, false},
      {"gpt-4o-mini", "GPT-4o mini", 128000, 0, kTextOnly, kTextOnly, false},
      {"gpt-3.5-turbo", "GPT-3.5 turbo", 16385, 0, kTextOnly, kTextOnly, false},
      {"o4-mini", "o4-mini", 200000, 0, kTextOnly, kTextOnly, true},
      {"o3-mini", "o3-mini", 200000, 0, kTextOnly, kTextOnly, true},
      {"o3", "o3", 200000, 0, kTextOnly, kTextOnly, true},
      {"o1", "o1", 200000, 0, kTextOnly, kTextOnly, true},
  }};
};

template <>
struct ModelTable<OpenAIImageModel> {
  static constexpr bool parsable = true;
  static constexpr std::array<ModelRow, 3> rows{{
      {"gpt-image-1", "GPT Image 1", 0, 0, kTextOnly, kImageOnly, false},
      {"dall-e-3", "DALL-E 3", 0, 0, kTextOnly, kImageOnly, false},
      {"dall-e-2", "DALL-E 2", 0, 0, kTextOnly, kImageOnly, false},
  }};
};

std::vector<ProviderModel> open_ai_language_models();
std::vector<ProviderModel> open_ai_image_models();

// "gpt-image-1", "dall-e-3" or "dall-e-2" exactly; anything else gives none.
inline std::optional<OpenAIImageModel> open_ai_image_model_from_id(std::string_view id) {
  // The reason for a failed parse is dropped here; callers learn only that the id is not an image
  // model.
  auto parsed = parse_model<OpenAIImageModel>(id);
  return parsed ? std::optional<OpenAIImageModel>(*parsed) : std::nullopt;
}

}  // namespace ai
