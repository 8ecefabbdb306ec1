#pragma once
// The error body of a failed Google chat request: {"error": {"message": M}}; a body that does not
// read gives "response error, status=" and the status in display form.
#include <cstdint>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

#include "ai/provider/xresponse/response.h"
#include "ai/provider/xresponse/response_stream.h"
#include "xjson/decode.h"

namespace ai::google_ai {

struct ResponseError {
  Error error;
  static tl::expected<ResponseError, xjson::Error> decode_json(const xjson::Value& v);
};

tl::expected<ResponseError, xjson::Error> decode_google_ai_response_error(std::string_view body);

// The message of a failed reply's body (read until a failure, if any); writes the error record
// "response_error=ResponseError { error: Error { message: \"M\" } }".
std::string google_ai_response_error_message(std::uint16_t status, const BodyText& body);

}  // namespace ai::google_ai
