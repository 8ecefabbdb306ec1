#pragma once
// The reply to a gpt-image request: each image's file itself as base64 text. The format, size and
// token counts are checked as the vendor documents them and then dropped.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "ai/api/content.h"
#include "xjson/decode.h"

namespace ai::open_ai {

struct GptImageImage {
  SharedString b64_json;
  std::optional<SharedString> revised_prompt;

  static tl::expected<GptImageImage, xjson::Error> decode_json(const xjson::Value& v);
  friend bool operator==(const GptImageImage&, const GptImageImage&) = default;
};

namespace gpt_image_response {

struct InputTokensDetails {
  std::int64_t image_tokens = 0;
  std::int64_t text_tokens = 0;

  static tl::expected<InputTokensDetails, xjson::Error> decode_json(const xjson::Value& v);
  friend bool operator==(const InputTokensDetails&, const InputTokensDetails&) = default;
};

struct Usage {
  std::int64_t input_tokens = 0;
  InputTokensDetails input_tokens_details;
  std::int64_t output_tokens = 0;
  std::int64_t total_tokens = 0;

  static tl::expected<Usage, xjson::Error> decode_json(const xjson::Value& v);
  friend bool operator==(const Usage&, const Usage&) = default;
};

}  // namespace gpt_image_response

struct GptImageResponse {
  std::vector<GptImageImage> data;
  SharedString output_format;
  SharedString size;
  gpt_image_response::Usage usage;

  static tl::expected<GptImageResponse, xjson::Error> decode_json(const xjson::Value& v);
  friend bool operator==(const GptImageResponse&, const GptImageResponse&) = default;
};

tl::expected<GptImageResponse, xjson::Error> decode_gpt_image_response(std::string_view body);

// Per image, in order: a Text part with the revised prompt when there is one, then a Base64File part
// with the image data.
Content gpt_image_response_content_parts(GptImageResponse response);

}  // namespace ai::open_ai
