/*
 * Lists the chat models and the image models by taking each model table whole, from row 0 to its
 * size.
 */
#include "ai/provider/open_ai/models.h"

namespace ai {

std::vector<ProviderModel> open_ai_language_models() {
  return language_models_of<OpenAIModel>(0, ModelTable<OpenAIModel>::rows.size());
}

std::vector<ProviderModel> open_ai_image_models() {
  return image_models_of<OpenAIImageModel>(0, ModelTable<OpenAIImageModel>::rows.size());
}

}  // namespace ai
