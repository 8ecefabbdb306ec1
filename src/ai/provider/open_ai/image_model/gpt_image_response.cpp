#include "ai/provider/open_ai/image_model/gpt_image_response.h"

#include "ai/provider/image_response_parts.h"

namespace ai::open_ai {

tl::expected<GptImageImage, xjson::Error> GptImageImage::decode_json(const xjson::Value& v) {
  xjson::ObjectReader r(v, "struct GptImageImage");
  GptImageImage image;
  image.b64_json = r.required<SharedString>("b64_json");
  image.revised_prompt = r.optional<SharedString>("revised_prompt");
  return r.finish(std::move(image));
}

namespace gpt_image_response {

tl::expected<InputTokensDetails, xjson::Error> InputTokensDetails::decode_json(const xjson::Value& v) {
  xjson::ObjectReader r(v, "struct InputTokensDetails");
  InputTokensDetails details;
  details.image_tokens = r.required<std::int64_t>("image_tokens");
  details.text_tokens = r.required<std::int64_t>("text_tokens");
  return r.finish(std::move(details));
}

tl::expected<Usage, xjson::Error> Usage::decode_json(const xjson::Value& v) {
  xjson::ObjectReader r(v, "struct Usage");
  Usage usage;
  usage.input_tokens = r.required<std::int64_t>("input_tokens");
  usage.input_tokens_details = r.required<InputTokensDetails>("input_tokens_details");
  usage.output_tokens = r.required<std::int64_t>("output_tokens");
  usage.total_tokens = r.required<std::int64_t>("total_tokens");
  return r.finish(std::move(usage));
}

}  // namespace gpt_image_response

tl::expected<GptImageResponse, xjson::Error> GptImageResponse::decode_json(const xjson::Value& v) {
  xjson::ObjectReader r(v, "struct GptImageResponse");
  GptImageResponse response;
  response.data = r.required<std::vector<GptImageImage>>("data");
  response.output_format = r.required<SharedString>("output_format");
  response.size = r.required<SharedString>("size");
  response.usage = r.required<gpt_image_response::Usage>("usage");
  return r.finish(std::move(response));
}

tl::expected<GptImageResponse, xjson::Error> decode_gpt_image_response(std::string_view body) {
  return xjson::from_json<GptImageResponse>(body, xjson::DuplicateKeys::Keep);
}

Content gpt_image_response_content_parts(GptImageResponse response) {
  return revised_prompt_and_image_parts(response.data,
                                        [](GptImageImage& image) { return Part::base64_file(std::move(image.b64_json)); });
}

}  // namespace ai::open_ai
