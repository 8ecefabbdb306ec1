/*
 * Fills a provider record with Vercel's fixed texts and API base, the caller's client handle and
 * the built-in models; nothing is sent here.
 */
#include "ai/provider/vercel/provider.h"

#include "ai/provider/vercel/models.h"

namespace ai {

VercelProvider vercel_provider(HttpClientHandle http_client) {
  VercelProvider provider;
  provider.id = "vercel";
  provider.name = "Vercel";
  provider.description = "Enter your Vercel API key to use its models.";
  provider.api_base = "https://api.v0.dev";
  provider.http_client = std::move(http_client);
  provider.models = vercel_language_models();
  return provider;
}

}  // namespace ai
