#include "ai/provider/open_ai/image_model/request.h"

#include "ai/provider/debug_form.h"
#include "ai/provider/image_request_body.h"

namespace ai::open_ai {

tl::expected<ImageRequest, AppError> open_ai_image_request(const ai::ImageRequest& request) {
  return image_request_body<ImageRequest>(request, &open_ai_image_model_from_id);
}

std::string serialize_image_request(const ImageRequest& request) { return serialize_image_request_body(request); }

std::string_view image_model_variant_name(OpenAIImageModel model) noexcept {
  switch (model) {
    case OpenAIImageModel::GPTImage1: return "GPTImage1";
    case OpenAIImageModel::DallE3: return "DallE3";
    case OpenAIImageModel::DallE2: return "DallE2";
  }
  return "";
}

std::string image_request_debug_form(const ImageRequest& request) {
  using namespace debug_form;
  return record("Request_", {
                                {"model", std::string(image_model_variant_name(request.model))},
                                {"n", number(request.n)},
                                {"prompt", quoted(request.prompt.view())},
                                {"size", optional(request.size, [](const SharedString& s) { return quoted(s.view()); })},
                            });
}

}  // namespace ai::open_ai
