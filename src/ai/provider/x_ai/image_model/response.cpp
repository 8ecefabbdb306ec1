/*
 * Decodes an image reply from the outer record inwards, then turns the decoded images into content
 * parts.
 */
#include "ai/provider/x_ai/image_model/response.h"

#include "ai/provider/image_response_parts.h"

namespace ai::x_ai {

tl::expected<Image, xjson::Error> Image::decode_json(const xjson::Value& v) {
  xjson::ObjectReader r(v, "struct Image");
  Image image;
  image.revised_prompt = r.optional<SharedString>("revised_prompt");
  // The URL is the image itself here, so an entry without one fails to decode, while a missing
  // revised prompt does not.
  image.url = r.required<SharedString>("url");
  return r.finish(std::move(image));
}

tl::expected<Response, xjson::Error> Response::decode_json(const xjson::Value& v) {
  xjson::ObjectReader r(v, "struct Response");
  Response response;
  response.data = r.required<std::vector<Image>>("data");
  return r.finish(std::move(response));
}

tl::expected<Response, xjson::Error> decode_x_ai_image_response(std::string_view body) {
  return xjson::from_json<Response>(body, xjson::DuplicateKeys::Keep);
}

Content x_ai_image_response_content_parts(Response response) {
  // The callback moves each URL out of `response`, which is why that is taken by value.
  return revised_prompt_and_image_parts(response.data,
                                        [](Image& image) { return Part::remote_file(std::move(image.url)); });
}

}  // namespace ai::x_ai
