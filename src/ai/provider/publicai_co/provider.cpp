/*
 * Builds the PublicAI provider record in one place, with the one-argument form only looking up the
 * starting key in the environment before it calls the two-argument form.
 */
#include "ai/provider/publicai_co/provider.h"

#include <cstdlib>

#include "ai/provider/remote_models_placeholder.h"

namespace ai {

// The texts are built around the label; spelled out so that they stay static.
static_assert(kPublicAICoLabel == "publicai.co");

PublicAICoProvider publicai_co_provider(HttpClientHandle http_client, std::optional<SharedString> default_api_key) {
  PublicAICoProvider provider;
  provider.id = "public-ai-co";
  provider.name = "publicai.co/SwissAI";
  provider.description = "Enter your publicai.co (SwissAI) API key to use its models.";
  provider.api_base = "https://api.publicai.co";
  provider.api_key = std::move(default_api_key);
  provider.http_client = std::move(http_client);
  return provider;
}

PublicAICoProvider publicai_co_provider(HttpClientHandle http_client) {
  std::optional<SharedString> key;
  // getenv needs a terminated string, which a string_view does not promise, hence the std::string.
  // A variable that is set but empty counts as no key.
  if (const char* value = std::getenv(std::string(kPublicAICoDefaultKeyVariable).c_str()); value && *value) {
    key = SharedString(std::string_view(value));
  }
  return publicai_co_provider(std::move(http_client), std::move(key));
}

const ProviderModel& publicai_co_remote_models_placeholder() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const ProviderModel placeholder = remote_models_placeholder_row(
      "public-ai-co", "publicai.co Models",
      "Provide your publicai.co (SwissAI) API key in settings to retrieve its models.");
  return placeholder;
}

}  // namespace ai
