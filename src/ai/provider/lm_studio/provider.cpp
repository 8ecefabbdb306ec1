/*
 * Fills in the LM Studio provider record, leaving its model list absent, and supplies the row
 * shown in place of that list.
 */
#include "ai/provider/lm_studio/provider.h"

#include "ai/provider/remote_models_placeholder.h"

namespace ai {

LMStudioProvider lm_studio_provider(HttpClientHandle http_client) {
  LMStudioProvider provider;
  provider.id = "lm-studio";
  provider.name = "LM Studio";
  provider.description = "Set the base URL for your custom LM Studio server.";
  provider.api_base = SharedString::from_static(kLMStudioDefaultApiBase);
  provider.http_client = std::move(http_client);
  return provider;
}

const ProviderModel& lm_studio_remote_models_placeholder() {
  // Built on the first call; the returned reference stays valid until the program ends.
  static const ProviderModel placeholder = remote_models_placeholder_row("lm-studio", "LM Studio Models", "Run your local LM Studio to retrieve models.");
  return placeholder;
}

}  // namespace ai
