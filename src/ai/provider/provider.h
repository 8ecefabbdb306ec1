#pragma once
// The vendor a thread talks to: one variant per vendor, each carrying its vendor's record. A Provider
// lives in an entity and is read and changed on the main thread only; work elsewhere gets a copy
// (the copy constructor), which shares every text and client and copies the model lists row by row,
// so later changes to the entity never reach it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ai/provider/anthropic/provider.h"
#include "ai/provider/github_copilot/provider.h"
#include "ai/provider/google_ai/provider.h"
#include "ai/provider/hugging_face/provider.h"
#include "ai/provider/lm_studio/provider.h"
#include "ai/provider/ollama/provider.h"
#include "ai/provider/open_ai/provider.h"
#include "ai/provider/open_router/provider.h"
#include "ai/provider/provider_model.h"
#include "ai/provider/publicai_co/provider.h"
#include "ai/provider/stability/provider.h"
#include "ai/provider/vercel/provider.h"
#include "ai/provider/x_ai/provider.h"
#include "xstd/type_name.h"

namespace ai {

// In the order of the variants.
enum class ProviderKind : std::uint8_t {
  OpenAI,
  HuggingFace,
  Stability,
  OpenRouter,
  Anthropic,
  GoogleAI,
  PublicAICo,
  XAI,
  LMStudio,
  Vercel,
  GitHubCopilot,
  Ollama,
};

class Provider {
 public:
  using Variant = std::variant<OpenAIProvider, HuggingFaceProvider, StabilityProvider, OpenRouterProvider,
                               AnthropicProvider, GoogleAIProvider, PublicAICoProvider, XAIProvider, LMStudioProvider,
                               VercelProvider, GitHubCopilotProvider, OllamaProvider>;

  template <class Record>
    requires std::is_constructible_v<Variant, Record&&>
  Provider(Record&& record) : value_(std::forward<Record>(record)) {}  // NOLINT: a provider is its record

  ProviderKind kind() const noexcept { return static_cast<ProviderKind>(value_.index()); }
  const Variant& value() const noexcept { return value_; }
  Variant& value() noexcept { return value_; }

  template <class Record>
  const Record* get_if() const noexcept {
    return std::get_if<Record>(&value_);
  }
  template <class Record>
  Record* get_if() noexcept {
    return std::get_if<Record>(&value_);
  }

  // The fields every record has.
  const ProviderRecord& record() const noexcept {
    return std::visit([](const auto& r) -> const ProviderRecord& { return r; }, value_);
  }
  ProviderRecord& record() noexcept {
    return std::visit([](auto& r) -> ProviderRecord& { return r; }, value_);
  }

 private:
  Variant value_;
};

// "OpenAI", "HuggingFace", ...: the variant's name, for debug records.
std::string_view provider_kind_name(ProviderKind kind) noexcept;

// ---- queries
const SharedString& provider_id(const Provider& provider) noexcept;
const SharedString& provider_name(const Provider& provider) noexcept;
const SharedString& provider_description(const Provider& provider) noexcept;
const SharedString& provider_api_base(const Provider& provider) noexcept;
// Absent when no key is set, and always for GitHubCopilot.
std::optional<SharedString> provider_api_key(const Provider& provider);
// True for every vendor but LMStudio and Ollama.
bool provider_requires_api_key(const Provider& provider) noexcept;
// LMStudio and Ollama.
bool provider_is_local(const Provider& provider) noexcept;
// OpenRouter, PublicAICo, LMStudio and Ollama.
bool provider_has_remote_models(const Provider& provider) noexcept;
// The name of the vendor's entry of the AI icon set ("open-ai", "HuggingFace", ...); empty for
// GitHubCopilot, which has none.
std::string_view provider_icon(const Provider& provider) noexcept;
// The list to offer, a fresh copy: the fixed list; for OpenRouter and PublicAICo the placeholder
// while the key is absent or blank, else the fetched list; for LMStudio and Ollama the placeholder
// until a list was fetched, else that list.
std::vector<ProviderModel> provider_models(const Provider& provider);

// ---- changes (main thread, through the entity)
// For Ollama the client is rebuilt for the new base as well, so requests go where api_base says.
void set_provider_api_base(Provider& provider, SharedString api_base);
// LMStudio and Ollama back to their local defaults; other vendors unchanged.
void reset_provider_api_base(Provider& provider);
// Replaces the fetched list of OpenRouter, PublicAICo, LMStudio and Ollama (Ollama rows get Text as
// their only input and output modality); any other vendor is left unchanged.
void set_provider_fetched_models(Provider& provider, std::vector<ProviderModel> models);
// Stores or removes the key (the keychain is the caller's business).
void set_provider_api_key(Provider& provider, std::optional<SharedString> api_key);

// "Provide your " + name + " API key in settings to continue"
std::string missing_api_key_error(std::string_view provider_name);

}  // namespace ai

XSTD_TYPE_NAME(ai::Provider, "ai::provider::provider::Provider");
