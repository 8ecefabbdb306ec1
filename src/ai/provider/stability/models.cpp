/*
 * Turns the whole Stability table, first row to last, into provider rows.
 */
#include "ai/provider/stability/models.h"

namespace ai {

std::vector<ProviderModel> stability_image_models() {
  return image_models_of<StabilityModel>(0, ModelTable<StabilityModel>::rows.size());
}

}  // namespace ai
