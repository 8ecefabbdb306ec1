#include "ai/provider/open_ai/image_model/request.h"

#include "ai/provider/debug_form.h"
#include "xjson/json.h"

namespace ai::open_ai {

tl::expected<ImageRequest, AppError> open_ai_image_request(const ai::ImageRequest& request) {
  auto model = open_ai_image_model_from_id(request.model_id.view());
  if (!model) return tl::unexpected(AppError("model id should be valid"));
  return ImageRequest{*model, request.n, request.prompt, request.size};
}

std::string serialize_image_request(const ImageRequest& request) {
  xjson::Writer w;
  w.begin_object();
  w.key("model").string(model_text(request.model));
  w.key("n").i64(request.n);
  w.key("prompt").string(request.prompt.view());
  w.optional("size", request.size, [](xjson::Writer& w, const SharedString& s) { w.string(s.view()); });
  w.end_object();
  return std::move(w).str();
}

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
