/*
 * Fills in the OpenAI provider's fixed details, takes over the HTTP client handle and joins both
 * model lists into one, chat models first.
 */
#include "ai/provider/open_ai/provider.h"

#include "ai/provider/open_ai/models.h"

namespace ai {

OpenAIProvider open_ai_provider(HttpClientHandle http_client) {
  OpenAIProvider provider;
  provider.id = "open-ai";
  provider.name = "OpenAI";
  provider.description = "Enter your OpenAI API key to use ChatGPT models.\n[How to get OpenAI API key](https://platform.openai.com/api-keys).";
  provider.api_base = "https://api.openai.com";
  provider.http_client = std::move(http_client);
  provider.models = open_ai_language_models();
  // The temporary list lives until the loop ends, so its rows can be moved out.
  for (ProviderModel& row : open_ai_image_models()) provider.models.push_back(std::move(row));
  return provider;
}

}  // namespace ai
