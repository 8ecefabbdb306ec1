#pragma once
// One entry of the local LM Studio server's model list ("/api/v0/models"). Every member is required;
// one bad entry fails the whole list.
#include <cstdint>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "xjson/decode.h"
#include "xstd/shared_string.h"

namespace ai::lm_studio {

struct Model {
  xstd::SharedString id;
  xstd::SharedString object;
  xstd::SharedString type;
  xstd::SharedString publisher;
  xstd::SharedString arch;
  xstd::SharedString compatibility_type;
  xstd::SharedString quantization;
  xstd::SharedString state;
  std::int64_t max_context_length = 0;

  static tl::expected<Model, xjson::Error> decode_json(const xjson::Value& v);
  friend bool operator==(const Model&, const Model&) = default;
};

// The entries of the reply's "data", in order.
tl::expected<std::vector<Model>, xjson::Error> decode_lm_studio_models(std::string_view body);

}  // namespace ai::lm_studio
