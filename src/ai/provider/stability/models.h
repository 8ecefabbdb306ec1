#pragma once
// The built-in Stability image models. Their ids go into the request path unchanged and are never
// parsed back.
#include <cstdint>
#include <vector>

#include "ai/provider/model_table.h"

namespace ai {

enum class StabilityModel : std::uint8_t { Ultra, Core, SD3 };

template <>
struct ModelTable<StabilityModel> {
  static constexpr bool parsable = false;
  static constexpr std::array<ModelRow, 3> rows{{
      {"ultra", "Stable Image Ultra", 0, 0, kTextOnly, kImageOnly, false},
      {"core", "Stable Image Core", 0, 0, kTextOnly, kImageOnly, false},
      {"sd3", "Stable Diffusion 3.5", 0, 0, kTextOnly, kImageOnly, false},
  }};
};

std::vector<ProviderModel> stability_image_models();

}  // namespace ai
