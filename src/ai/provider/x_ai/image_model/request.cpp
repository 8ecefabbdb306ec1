/*
 * Binds the shared image body builder and serializer to xAI's record, with
 * x_ai_image_model_from_id deciding which model ids pass.
 */
#include "ai/provider/x_ai/image_model/request.h"

#include "ai/provider/image_request_body.h"

namespace ai::x_ai {

tl::expected<ImageRequest, AppError> x_ai_image_request(const ai::ImageRequest& request) {
  return image_request_body<ImageRequest>(request, &x_ai_image_model_from_id);
}

std::string serialize_image_request(const ImageRequest& request) { return serialize_image_request_body(request); }

}  // namespace ai::x_ai
