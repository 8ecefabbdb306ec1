#pragma once
// The body of an OpenAI image request: {"model", "n", "prompt", "size"} in that order, "size" left
// out when absent.
#include <cstdint>
#include <optional>
#include <string>

#include <tl/expected.hpp>

#include "ai/api/image_request.h"
#include "ai/provider/open_ai/models.h"
#include "ai/provider/xresponse/response_stream.h"

namespace ai::open_ai {

struct ImageRequest {
  OpenAIImageModel model = OpenAIImageModel::GPTImage1;
  std::int64_t n = 1;
  SharedString prompt;
  std::optional<SharedString> size;
};

// Fails with "model id should be valid" unless the model id is "gpt-image-1", "dall-e-3" or
// "dall-e-2".
tl::expected<ImageRequest, AppError> open_ai_image_request(const ai::ImageRequest& request);

std::string serialize_image_request(const ImageRequest& request);

// "GPTImage1", "DallE3", "DallE2".
std::string_view image_model_variant_name(OpenAIImageModel model) noexcept;

// Request_ { model: DallE3, n: 1, prompt: "...", size: Some("1024x1024") }
std::string image_request_debug_form(const ImageRequest& request);

}  // namespace ai::open_ai
