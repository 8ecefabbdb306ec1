#pragma once
// Two records that recur in several vendors' replies: the {"data": [...]} wrapper of a model list,
// and the {"message": text} object inside an error reply. Members not listed are skipped.
#include <string>
#include <vector>

#include <tl/expected.hpp>

#include "xjson/decode.h"
#include "xstd/shared_string.h"

namespace ai {

// E is the vendor's model-list entry; one bad entry fails the whole reply.
template <xjson::Decodable E>
struct ModelsResponse {
  std::vector<E> data;

  static tl::expected<ModelsResponse, xjson::Error> decode_json(const xjson::Value& v) {
    xjson::ObjectReader r(v, "struct ModelsResponse");
    ModelsResponse response;
    response.data = r.required<std::vector<E>>("data");
    return r.finish(std::move(response));
  }
};

struct Error {
  xstd::SharedString message;

  static tl::expected<Error, xjson::Error> decode_json(const xjson::Value& v);
  friend bool operator==(const Error&, const Error&) = default;
};

}  // namespace ai
