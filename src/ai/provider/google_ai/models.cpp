/*
 * Cuts the shared model table by first row and count, so reordering GoogleAIModel means changing
 * both calls.
 */
#include "ai/provider/google_ai/models.h"

namespace ai {

std::vector<ProviderModel> google_ai_language_models() { return language_models_of<GoogleAIModel>(0, 4); }

std::vector<ProviderModel> google_ai_image_models() { return image_models_of<GoogleAIModel>(4, 2); }

}  // namespace ai
