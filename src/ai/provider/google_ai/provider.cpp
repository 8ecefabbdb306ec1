/*
 * Builds the Google provider record around the caller's HTTP client, listing chat models before
 * image models.
 */
#include "ai/provider/google_ai/provider.h"

#include "ai/provider/google_ai/models.h"

namespace ai {

GoogleAIProvider google_ai_provider(HttpClientHandle http_client) {
  GoogleAIProvider provider;
  provider.id = "google-ai";
  provider.name = "GoogleAI";
  provider.description = "Enter your GoogleAI API key to use Gemini models.";
  provider.api_base = "https://generativelanguage.googleapis.com";
  provider.http_client = std::move(http_client);
  provider.models = google_ai_language_models();
  // The returned vector lives until the loop ends, so its rows can be moved out.
  for (ProviderModel& row : google_ai_image_models()) provider.models.push_back(std::move(row));
  return provider;
}

}  // namespace ai
