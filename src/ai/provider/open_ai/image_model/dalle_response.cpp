/*
 * Decodes an image generation reply and converts it into message content. The body is parsed into
 * a DALLEResponse, whose images then become content parts that refer to each image by URL.
 */
#include "ai/provider/open_ai/image_model/dalle_response.h"

#include "ai/provider/image_response_parts.h"

namespace ai::open_ai {

tl::expected<DALLEImage, xjson::Error> DALLEImage::decode_json(const xjson::Value& v) {
  xjson::ObjectReader r(v, "struct DALLEImage");
  DALLEImage image;
  image.revised_prompt = r.optional<SharedString>("revised_prompt");
  image.url = r.required<SharedString>("url");
  return r.finish(std::move(image));
}

tl::expected<DALLEResponse, xjson::Error> DALLEResponse::decode_json(const xjson::Value& v) {
  xjson::ObjectReader r(v, "struct DALLEResponse");
  DALLEResponse response;
  response.created = r.required<std::int64_t>("created");
  response.data = r.required<std::vector<DALLEImage>>("data");
  return r.finish(std::move(response));
}

tl::expected<DALLEResponse, xjson::Error> decode_dalle_response(std::string_view body) {
  return xjson::from_json<DALLEResponse>(body, xjson::DuplicateKeys::Keep);
}

Content dalle_response_content_parts(DALLEResponse response) {
  // The response is taken by value, so the URLs can be moved out of it into the parts instead of
  // being copied.
  return revised_prompt_and_image_parts(response.data,
                                        [](DALLEImage& image) { return Part::remote_file(std::move(image.url)); });
}

}  // namespace ai::open_ai
