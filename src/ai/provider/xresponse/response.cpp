/*
 * Decodes an error object, which fails without a "message" and so leads callers to their fallback
 * text.
 */
#include "ai/provider/xresponse/response.h"

namespace ai {

tl::expected<Error, xjson::Error> Error::decode_json(const xjson::Value& v) {
  xjson::ObjectReader r(v, "struct Error");
  Error error;
  error.message = r.required<xstd::SharedString>("message");
  return r.finish(std::move(error));
}

}  // namespace ai
