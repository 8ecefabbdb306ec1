#pragma once
// One entry of PublicAI's OpenAI-style model list ("/v1/models"). One bad entry fails the whole list.
#include <cstdint>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "xjson/decode.h"
#include "xstd/shared_string.h"

namespace ai::publicai_co {

struct Model {
  xstd::SharedString id;
  xstd::SharedString object;
  std::int64_t created = 0;
  xstd::SharedString owned_by;

  static tl::expected<Model, xjson::Error> decode_json(const xjson::Value& v);
  friend bool operator==(const Model&, const Model&) = default;
};

// The entries of the reply's "data", in order.
tl::expected<std::vector<Model>, xjson::Error> decode_publicai_models(std::string_view body);

}  // namespace ai::publicai_co
