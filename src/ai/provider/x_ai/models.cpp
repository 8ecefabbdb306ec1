/*
 * Lists the xAI chat and image tables and maps chat models to wire ids.
 */
#include "ai/provider/x_ai/models.h"

namespace ai {

std::string_view x_ai_model_wire_id(XAIModel model) {
  // Indexed by enumerator value, so the order must follow XAIModel: Grok3Mini is 4 and gives
  // "grok-3-mini".
  static constexpr std::array<std::string_view, 7> kWireIds{
      "grok-code-fast-1", "grok-4", "grok-3", "grok-3-fast", "grok-3-mini", "grok-3-mini-fast", "grok-2-vision",
  };
  return kWireIds[static_cast<std::size_t>(model)];
}

std::vector<ProviderModel> x_ai_language_models() {
  return language_models_of<XAIModel>(0, ModelTable<XAIModel>::rows.size());
}

std::vector<ProviderModel> x_ai_image_models() {
  return image_models_of<XAIImageModel>(0, ModelTable<XAIImageModel>::rows.size());
}

}  // namespace ai
