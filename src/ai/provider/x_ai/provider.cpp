/*
 * Fills the xAI provider record, with chat and image models in one list.
 */
#include "ai/provider/x_ai/provider.h"

#include "ai/provider/x_ai/models.h"

namespace ai {

XAIProvider x_ai_provider(HttpClientHandle http_client) {
  XAIProvider provider;
  provider.id = "x-ai";
  provider.name = "xAI";
  provider.description = "Enter your xAI API key to use its models";
  provider.api_base = "https://api.x.ai";
  provider.http_client = std::move(http_client);
  provider.models = x_ai_language_models();
  // Image rows go after the chat rows; the temporary list lasts for the whole loop, so moving from
  // it is valid.
  for (ProviderModel& row : x_ai_image_models()) provider.models.push_back(std::move(row));
  return provider;
}

}  // namespace ai
