/*
 * Assembles the Stability provider from fixed texts, its API base and the built-in image models,
 * taking over the HTTP client handle; no API key is set here.
 */
#include "ai/provider/stability/provider.h"

#include "ai/provider/stability/models.h"

namespace ai {

StabilityProvider stability_provider(HttpClientHandle http_client) {
  StabilityProvider provider;
  provider.id = "stability";
  provider.name = "Stability";
  provider.description = "Enter your Stability API key to use Stable Diffusion models.";
  provider.api_base = "https://api.stability.ai/v2beta/stable-image";
  provider.http_client = std::move(http_client);
  provider.models = stability_image_models();
  return provider;
}

}  // namespace ai
