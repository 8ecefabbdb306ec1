/*
 * Builds the Hugging Face provider record from fixed texts, the caller's HTTP client and the
 * built-in model list.
 */
#include "ai/provider/hugging_face/provider.h"

#include "ai/provider/hugging_face/models.h"

namespace ai {

HuggingFaceProvider hugging_face_provider(HttpClientHandle http_client) {
  HuggingFaceProvider provider;
  provider.id = "hugging-face";
  provider.name = "Hugging Face";
  provider.description = "Enter your Hugging Face API key to use its models.";
  // No trailing slash: image requests append a path that starts with one.
  provider.api_base = "https://router.huggingface.co";
  provider.http_client = std::move(http_client);
  provider.models = hugging_face_router_models();
  return provider;
}

}  // namespace ai
