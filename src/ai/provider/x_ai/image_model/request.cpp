#include "ai/provider/x_ai/image_model/request.h"

#include "xjson/json.h"

namespace ai::x_ai {

tl::expected<ImageRequest, AppError> x_ai_image_request(const ai::ImageRequest& request) {
  auto model = x_ai_image_model_from_id(request.model_id.view());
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

}  // namespace ai::x_ai
