#pragma once
// The body of an xAI image request: {"model", "n", "prompt"} with the one image model's id. The vendor
// takes no size, so the dispatch never sends one.
#include <cstdint>
#include <optional>
#include <string>

#include <tl/expected.hpp>

#include "ai/api/image_request.h"
#include "ai/provider/x_ai/models.h"
#include "ai/provider/xresponse/response_stream.h"

namespace ai::x_ai {

struct ImageRequest {
  XAIImageModel model = XAIImageModel::Grok2Image1212;
  std::int64_t n = 1;
  SharedString prompt;
  std::optional<SharedString> size;
};

// Fails with "model id should be valid" unless the model id is "grok-2-image-1212".
tl::expected<ImageRequest, AppError> x_ai_image_request(const ai::ImageRequest& request);

// {"model", "n", "prompt", "size"} in that order, "size" left out when absent.
std::string serialize_image_request(const ImageRequest& request);

}  // namespace ai::x_ai
