#include "ai/provider/open_router/provider.h"

#include "ai/provider/remote_models_placeholder.h"

namespace ai {

OpenRouterProvider open_router_provider(HttpClientHandle http_client) {
  OpenRouterProvider provider;
  provider.id = "open-router";
  provider.name = "OpenRouter";
  provider.description = "Enter your OpenRouter API key to use its models.";
  provider.api_base = "https://openrouter.ai";
  provider.http_client = std::move(http_client);
  return provider;
}

const ProviderModel& open_router_remote_models_placeholder() {
  static const ProviderModel placeholder = remote_models_placeholder_row("open-router", "Open Router Models", "Provide your OpenRouter API key in settings to retrieve models.");
  return placeholder;
}

}  // namespace ai
