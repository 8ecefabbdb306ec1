#include "ai/provider/anthropic/models.h"

namespace ai {

std::vector<ProviderModel> anthropic_language_models() {
  return language_models_of<AnthropicModel>(0, ModelTable<AnthropicModel>::rows.size());
}

}  // namespace ai
