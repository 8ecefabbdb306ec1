/*
 * Ends a vendor request by reading its reply body into memory or passing it on, and turns a failed
 * status into an AppError.
 */
#include "ai/provider/xresponse/reply_steps.h"

#include "ai/provider/xresponse/async_body_source.h"
#include "http_client/http_client.h"

#include <span>
#include <vector>

namespace ai {

zazi::Future<BodyText> read_reply_body(http_client::AsyncBody& body, std::size_t limit) {
  // Takes the body out of the caller's variable, which is spent afterwards.
  AsyncBodySource source(std::move(body));
  auto reading = read_body(source, limit);
  BodyText out = co_await reading;
  co_return out;
}

tl::expected<std::string, AppError> body_text(BodyText body) {
  // A read failure is reported before the UTF-8 check, so a body cut inside a character gives the
  // read's own error.
  if (body.error) return tl::unexpected(AppError(std::move(*body.error)));
  if (!is_valid_utf8(body.bytes)) return tl::unexpected(AppError("stream did not contain valid UTF-8"));
  return std::move(body.bytes);
}

zazi::Future<AppError> failed_reply_error(http_client::Response response) {
  std::uint16_t status = response.status;
  http_client::AsyncBody body = std::move(response.body);
  // `body` is passed by reference and must stay in this frame until the read ends.
  zazi::Future<BodyText> reading = read_reply_body(body, kErrorBodyLimit);
  BodyText text = co_await reading;
  co_return AppError(response_error_message(status, text, ErrorBodyForm::ResponseError));
}

zazi::Future<tl::expected<http_client::AsyncBody, AppError>> bytes_reply(http_client::Response response) {
  if (is_success_status(response.status)) co_return std::move(response.body);
  zazi::Future<AppError> failed = failed_reply_error(std::move(response));
  AppError error = co_await failed;
  co_return tl::unexpected(std::move(error));
}


}  // namespace ai
