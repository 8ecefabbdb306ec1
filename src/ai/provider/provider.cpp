#include "ai/provider/provider.h"

#include <array>

#include "xstd/text.h"

namespace ai {

namespace {

constexpr std::array<std::string_view, 12> kKindNames{
    "OpenAI", "HuggingFace", "Stability", "OpenRouter", "Anthropic", "GoogleAI",
    "PublicAICo", "XAI", "LMStudio", "Vercel", "GitHubCopilot", "Ollama",
};

constexpr std::array<std::string_view, 12> kIcons{
    "open-ai", "HuggingFace", "Stability", "OpenRouter", "Anthropic", "google-ai",
    "publicai-co", "x-ai", "lm-studio", "V0", "", "Ollama",
};

}  // namespace

std::string_view provider_kind_name(ProviderKind kind) noexcept { return kKindNames[static_cast<std::size_t>(kind)]; }

const SharedString& provider_id(const Provider& provider) noexcept { return provider.record().id; }
const SharedString& provider_name(const Provider& provider) noexcept { return provider.record().name; }
const SharedString& provider_description(const Provider& provider) noexcept { return provider.record().description; }
const SharedString& provider_api_base(const Provider& provider) noexcept { return provider.record().api_base; }

std::optional<SharedString> provider_api_key(const Provider& provider) {
  if (provider.kind() == ProviderKind::GitHubCopilot) return std::nullopt;
  return provider.record().api_key;
}

bool provider_requires_api_key(const Provider& provider) noexcept { return !provider_is_local(provider); }

bool provider_is_local(const Provider& provider) noexcept {
  return provider.kind() == ProviderKind::LMStudio || provider.kind() == ProviderKind::Ollama;
}

bool provider_has_remote_models(const Provider& provider) noexcept {
  switch (provider.kind()) {
    case ProviderKind::OpenRouter:
    case ProviderKind::PublicAICo:
    case ProviderKind::LMStudio:
    case ProviderKind::Ollama: return true;
    default: return false;
  }
}

std::string_view provider_icon(const Provider& provider) noexcept {
  return kIcons[static_cast<std::size_t>(provider.kind())];
}

std::vector<ProviderModel> provider_models(const Provider& provider) {
  auto placeholder_unless_keyed = [](const auto& record, const ProviderModel& placeholder) {
    if (!record.api_key || xstd::is_blank(record.api_key->view())) return std::vector<ProviderModel>{placeholder};
    return record.models;
  };
  auto placeholder_until_fetched = [](const auto& record, const ProviderModel& placeholder) {
    if (!record.models) return std::vector<ProviderModel>{placeholder};
    return *record.models;
  };
  switch (provider.kind()) {
    case ProviderKind::OpenRouter:
      return placeholder_unless_keyed(*provider.get_if<OpenRouterProvider>(), open_router_remote_models_placeholder());
    case ProviderKind::PublicAICo:
      return placeholder_unless_keyed(*provider.get_if<PublicAICoProvider>(), publicai_co_remote_models_placeholder());
    case ProviderKind::LMStudio:
      return placeholder_until_fetched(*provider.get_if<LMStudioProvider>(), lm_studio_remote_models_placeholder());
    case ProviderKind::Ollama:
      return placeholder_until_fetched(*provider.get_if<OllamaProvider>(), ollama_remote_models_placeholder());
    default:
      return std::visit(
          [](const auto& record) -> std::vector<ProviderModel> {
            if constexpr (requires { record.models.size(); }) {
              return record.models;
            } else {
              return {};
            }
          },
          provider.value());
  }
}

void set_provider_api_base(Provider& provider, SharedString api_base) {
  if (OllamaProvider* ollama = provider.get_if<OllamaProvider>()) {
    ollama->client = ollama->client.with_base_url(api_base);
  }
  provider.record().api_base = std::move(api_base);
}

void reset_provider_api_base(Provider& provider) {
  switch (provider.kind()) {
    case ProviderKind::LMStudio:
      set_provider_api_base(provider, SharedString::from_static(kLMStudioDefaultApiBase));
      break;
    case ProviderKind::Ollama:
      set_provider_api_base(provider, SharedString::from_static(kOllamaDefaultApiBase));
      break;
    default: break;
  }
}

void set_provider_fetched_models(Provider& provider, std::vector<ProviderModel> models) {
  switch (provider.kind()) {
    case ProviderKind::OpenRouter: provider.get_if<OpenRouterProvider>()->models = std::move(models); break;
    case ProviderKind::PublicAICo: provider.get_if<PublicAICoProvider>()->models = std::move(models); break;
    case ProviderKind::LMStudio: provider.get_if<LMStudioProvider>()->models = std::move(models); break;
    case ProviderKind::Ollama:
      // The server's list says nothing about modalities: every Ollama model is offered for text.
      for (ProviderModel& row : models) {
        std::visit(
            [](auto& m) {
              m.input_modalities = {Modality::Text};
              m.output_modalities = {Modality::Text};
            },
            row.value());
      }
      provider.get_if<OllamaProvider>()->models = std::move(models);
      break;
    default: break;
  }
}

void set_provider_api_key(Provider& provider, std::optional<SharedString> api_key) {
  provider.record().api_key = std::move(api_key);
}

std::string missing_api_key_error(std::string_view provider_name) {
  std::string text = "Provide your ";
  text.append(provider_name).append(" API key in settings to continue");
  return text;
}

}  // namespace ai
