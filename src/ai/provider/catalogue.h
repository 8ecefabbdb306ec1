#pragma once
// The eleven vendors the application offers: the order they are built in at start-up and the order
// the application keeps them in.
#include <array>
#include <optional>
#include <vector>

#include "ai/provider/provider.h"

namespace ai {

inline constexpr std::array<ProviderKind, 11> kCatalogueConstructionOrder{
    ProviderKind::OpenAI,     ProviderKind::HuggingFace, ProviderKind::Stability, ProviderKind::OpenRouter,
    ProviderKind::Anthropic,  ProviderKind::GoogleAI,    ProviderKind::PublicAICo, ProviderKind::XAI,
    ProviderKind::Vercel,     ProviderKind::LMStudio,    ProviderKind::Ollama,
};

// The construction order with OpenRouter moved behind Vercel and the two local servers swapped.
inline constexpr std::array<ProviderKind, 11> kCatalogueListOrder{
    ProviderKind::OpenAI,   ProviderKind::HuggingFace, ProviderKind::Stability,  ProviderKind::Anthropic,
    ProviderKind::GoogleAI, ProviderKind::PublicAICo,  ProviderKind::XAI,        ProviderKind::Vercel,
    ProviderKind::OpenRouter, ProviderKind::Ollama,    ProviderKind::LMStudio,
};

// The record of one catalogue vendor as it is at start-up (GitHubCopilot is not in the catalogue and
// yields an empty record of its kind). Ollama's client gets `http_client` as its transport.
Provider catalogue_provider(ProviderKind kind, const HttpClientHandle& http_client);

// Stored local-server bases applied at start-up ("lm_studio_api_base", "ollama_api_base").
struct LocalApiBases {
  std::optional<SharedString> lm_studio;
  std::optional<SharedString> ollama;
  // The Ollama client's own transport, when it is not to share `http_client` (a local model may
  // take minutes before its first byte).
  HttpClientHandle ollama_transport;
};

// Builds the vendors in construction order, calling `make(Provider) -> H` for each (the entity
// constructor), applying a stored base to LMStudio and Ollama right before their entity is made, and
// returns the handles in list order.
template <class Make>
auto build_catalogue(const HttpClientHandle& http_client, const LocalApiBases& bases, Make&& make) {
  using Handle = decltype(make(std::declval<Provider>()));
  std::array<std::optional<Handle>, 12> by_kind;
  for (ProviderKind kind : kCatalogueConstructionOrder) {
    const HttpClientHandle& client =
        kind == ProviderKind::Ollama && bases.ollama_transport ? bases.ollama_transport : http_client;
    Provider provider = catalogue_provider(kind, client);
    if (kind == ProviderKind::LMStudio && bases.lm_studio) set_provider_api_base(provider, *bases.lm_studio);
    if (kind == ProviderKind::Ollama && bases.ollama) set_provider_api_base(provider, *bases.ollama);
    by_kind[static_cast<std::size_t>(kind)].emplace(make(std::move(provider)));
  }
  std::vector<Handle> list;
  list.reserve(kCatalogueListOrder.size());
  for (ProviderKind kind : kCatalogueListOrder) list.push_back(std::move(*by_kind[static_cast<std::size_t>(kind)]));
  return list;
}

}  // namespace ai
