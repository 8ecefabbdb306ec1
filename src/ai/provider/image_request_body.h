#pragma once
// The image request body two vendors share: the vendor's own model enumeration, then "n", "prompt"
// and an optional "size". Checking the model id and writing the body are done here once for both.
#include <string>
#include <utility>

#include <tl/expected.hpp>

#include "ai/api/image_request.h"
#include "ai/provider/model_table.h"
#include "ai/provider/xresponse/response_stream.h"
#include "xjson/json.h"

namespace ai {

// `Body` is an aggregate {model, n, prompt, size}; `model_from_id` maps an id to the vendor's
// enumeration or to nothing.
template <class Body, class ModelFromId>
tl::expected<Body, AppError> image_request_body(const ImageRequest& request, ModelFromId model_from_id) {
  auto model = model_from_id(request.model_id.view());
  if (!model) return tl::unexpected(AppError("model id should be valid"));
  return Body{*model, request.n, request.prompt, request.size};
}

// {"model", "n", "prompt", "size"} in that order, "size" left out when absent.
template <class Body>
std::string serialize_image_request_body(const Body& request) {
  xjson::Writer w;
  w.begin_object();
  w.key("model").string(model_text(request.model));
  w.key("n").i64(request.n);
  w.key("prompt").string(request.prompt.view());
  w.optional("size", request.size, [](xjson::Writer& w, const SharedString& s) { w.string(s.view()); });
  w.end_object();
  return std::move(w).str();
}

}  // namespace ai
