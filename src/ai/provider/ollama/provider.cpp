/*
 * Builds the Ollama provider record with its default address, and the placeholder row for its
 * model list.
 */
#include "ai/provider/ollama/provider.h"

#include "ai/provider/remote_models_placeholder.h"

namespace ai {

OllamaProvider ollama_provider(const HttpClientHandle& http_client) {
  OllamaProvider provider;
  provider.id = "ollama";
  provider.name = "Ollama";
  provider.description = "Set the base URL for your custom Ollama server.";
  provider.api_base = SharedString::from_static(kOllamaDefaultApiBase);
  // The client's default base is the same constant as api_base, so the two agree. models is left
  // unset.
  provider.client = OllamaClient().with_transport(http_client);
  return provider;
}

const ProviderModel& ollama_remote_models_placeholder() {
  static const ProviderModel placeholder =
      remote_models_placeholder_row("ollama", "Ollama Models", "Run your local Ollama to retrieve models.");
  return placeholder;
}

}  // namespace ai
