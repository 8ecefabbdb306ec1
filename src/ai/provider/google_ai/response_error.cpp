/*
 * Turns a failed Google reply's body into one message, then logs and returns it.
 */
#include "ai/provider/google_ai/response_error.h"

#include "ai/provider/xresponse/response_error.h"
#include "xlog/log.h"

namespace ai::google_ai {

tl::expected<ResponseError, xjson::Error> ResponseError::decode_json(const xjson::Value& v) {
  xjson::ObjectReader r(v, "struct ResponseError");
  ResponseError e;
  e.error = r.required<Error>("error");
  return r.finish(std::move(e));
}

tl::expected<ResponseError, xjson::Error> decode_google_ai_response_error(std::string_view body) {
  return xjson::from_json<ResponseError>(body, xjson::DuplicateKeys::Keep);
}

std::string google_ai_response_error_message(std::uint16_t status, const BodyText& body) {
  std::string message;
  if (auto r = decode_google_ai_response_error(body.bytes)) {
    message = r->error.message.str();
  } else {
    // Taken when the body does not decode: status 404 with a plain text body gives "response
    // error, status=404 Not Found".
    message = with_cause("response error, status=" + status_display_text(status), server_error_message(body.bytes));
  }
  // Both branches log the same form, so the record does not show whether the vendor or the status
  // supplied the message.
  XLOG_ERROR("ai::provider::google_ai::response_error",
             "response_error=" + response_error_debug_form(ErrorBodyForm::ResponseError, message));
  return message;
}

}  // namespace ai::google_ai
