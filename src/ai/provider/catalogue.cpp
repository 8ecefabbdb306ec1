#include "ai/provider/catalogue.h"

namespace ai {

Provider catalogue_provider(ProviderKind kind, const HttpClientHandle& http_client) {
  switch (kind) {
    case ProviderKind::OpenAI: return open_ai_provider(http_client);
    case ProviderKind::HuggingFace: return hugging_face_provider(http_client);
    case ProviderKind::Stability: return stability_provider(http_client);
    case ProviderKind::OpenRouter: return open_router_provider(http_client);
    case ProviderKind::Anthropic: return anthropic_provider(http_client);
    case ProviderKind::GoogleAI: return google_ai_provider(http_client);
    case ProviderKind::PublicAICo: return publicai_co_provider(http_client);
    case ProviderKind::XAI: return x_ai_provider(http_client);
    case ProviderKind::LMStudio: return lm_studio_provider(http_client);
    case ProviderKind::Vercel: return vercel_provider(http_client);
    case ProviderKind::GitHubCopilot: return GitHubCopilotProvider{};
    case ProviderKind::Ollama: return ollama_provider(http_client);
  }
  return GitHubCopilotProvider{};
}

}  // namespace ai
