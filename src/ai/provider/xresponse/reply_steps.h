#pragma once
// The steps that end a one-shot vendor request (images, speech, model lists) over the HttpClient's
// response:
//   read_reply_body(body, limit)   the bytes of a body up to a limit, or the bytes before a failure
//                                  and its text;
//   json_reply(response, decode)   a failed status becomes the vendor's error message (the
//                                  {"error": {"message": M}} body, else the status text); a success
//                                  is read whole, checked as UTF-8 and decoded as the reply record
//                                  (a picture's reply carries the picture);
//   bytes_reply(response)          a success hands the body on unread (image and audio bytes are
//                                  streamed to a file by the caller), a failure as above.
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include <tl/expected.hpp>

#include "ai/provider/xresponse/response_error.h"
#include "ai/provider/xresponse/response_stream.h"
#include "http_client/http_client.h"
#include "xjson/json.h"
#include "xlog/log.h"
#include "zazi/future/future.h"

namespace ai {

inline constexpr std::string_view kResponseLogTarget = "ai::provider::xresponse::response";

zazi::Future<BodyText> read_reply_body(http_client::AsyncBody& body, std::size_t limit);

// The text of a successfully read body: the read failure's text, or "stream did not contain valid
// UTF-8".
tl::expected<std::string, AppError> body_text(BodyText body);

// The error of a failed status: reads the body and takes its message in the {"error": {"message"}}
// form, else the status in display form.
zazi::Future<AppError> failed_reply_error(http_client::Response response);

zazi::Future<tl::expected<http_client::AsyncBody, AppError>> bytes_reply(http_client::Response response);

// Logs the body (trace) and, when it does not decode, "response format error=" + body (error).
template <class T>
tl::expected<T, AppError> decode_reply_text(const std::string& text,
                                            tl::expected<T, xjson::Error> (*decode)(std::string_view)) {
  XLOG_TRACE(kResponseLogTarget, "http_response body=" + text);
  auto record = decode(text);
  if (!record) {
    XLOG_ERROR(kResponseLogTarget, "response format error=" + text);
    return tl::unexpected(AppError(record.error().to_string()));
  }
  return std::move(*record);
}

template <class T>
zazi::Future<tl::expected<T, AppError>> json_reply(http_client::Response response,
                                                   tl::expected<T, xjson::Error> (*decode)(std::string_view)) {
  if (!is_success_status(response.status)) {
    zazi::Future<AppError> failed = failed_reply_error(std::move(response));
    AppError error = co_await failed;
    co_return tl::unexpected(std::move(error));
  }
  http_client::AsyncBody body = std::move(response.body);
  zazi::Future<BodyText> reading = read_reply_body(body, std::numeric_limits<std::size_t>::max());
  BodyText read = co_await reading;
  tl::expected<std::string, AppError> text = body_text(std::move(read));
  if (!text) co_return tl::unexpected(std::move(text.error()));
  co_return decode_reply_text<T>(*text, decode);
}

}  // namespace ai
