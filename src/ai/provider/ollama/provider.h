#pragma once
// The local Ollama server, reached through its own client (base URL and transport) rather than
// the vendors' HTTP request path.
#include <optional>
#include <vector>

#include "ai/provider/ollama/ollama_client.h"
#include "ai/provider/provider_record.h"

namespace ai {

inline constexpr std::string_view kOllamaDefaultApiBase = OllamaClient::kDefaultBase;

struct OllamaProvider : ProviderRecord {
  OllamaClient client;  // always built for api_base
  std::optional<std::vector<ProviderModel>> models;  // absent until a fetch succeeded
};

// `http_client` is the transport of its client, given like every vendor's client.
OllamaProvider ollama_provider(const HttpClientHandle& http_client);

const ProviderModel& ollama_remote_models_placeholder();

}  // namespace ai
