#include "ai/provider/anthropic/provider.h"

#include "ai/provider/anthropic/models.h"

namespace ai {

AnthropicProvider anthropic_provider(HttpClientHandle http_client) {
  AnthropicProvider provider;
  provider.id = "anthropic";
  provider.name = "Anthropic";
  provider.description = "Enter your Anthropic API key to use Claude models.\n[How to get Anthropic API key](https://console.anthropic.com/settings/keys).";
  provider.api_base = "https://api.anthropic.com";
  provider.http_client = std::move(http_client);
  provider.models = anthropic_language_models();
  return provider;
}

}  // namespace ai
