#pragma once
// The reply to a DALL-E image request: one URL per image, each with the prompt the vendor actually
// drew from when it rewrote ours.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "ai/api/content.h"
#include "xjson/decode.h"

namespace ai::open_ai {

struct DALLEImage {
  std::optional<SharedString> revised_prompt;
  SharedString url;

  static tl::expected<DALLEImage, xjson::Error> decode_json(const xjson::Value& v);
  friend bool operator==(const DALLEImage&, const DALLEImage&) = default;
};

struct DALLEResponse {
  std::int64_t created = 0;
  std::vector<DALLEImage> data;

  static tl::expected<DALLEResponse, xjson::Error> decode_json(const xjson::Value& v);
  friend bool operator==(const DALLEResponse&, const DALLEResponse&) = default;
};

tl::expected<DALLEResponse, xjson::Error> decode_dalle_response(std::string_view body);

// Per image, in order: a Text part with the revised prompt when there is one, then a RemoteFile
// part with the URL.
Content dalle_response_content_parts(DALLEResponse response);

}  // namespace ai::open_ai
