#pragma once
// The reply to an xAI image request: one URL per image, with the revised prompt when there is one.
#include <optional>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "ai/api/content.h"
#include "xjson/decode.h"

namespace ai::x_ai {

struct Image {
  std::optional<SharedString> revised_prompt;
  SharedString url;

  static tl::expected<Image, xjson::Error> decode_json(const xjson::Value& v);
  friend bool operator==(const Image&, const Image&) = default;
};

struct Response {
  std::vector<Image> data;

  static tl::expected<Response, xjson::Error> decode_json(const xjson::Value& v);
  friend bool operator==(const Response&, const Response&) = default;
};

tl::expected<Response, xjson::Error> decode_x_ai_image_response(std::string_view body);

// Per image, in order: a Text part with the revised prompt when there is one, then a RemoteFile
// part with the URL.
Content x_ai_image_response_content_parts(Response response);

}  // namespace ai::x_ai
