#include "ai/provider/xresponse/reply_steps.h"

#include "http_client/http_client.h"

#include <span>
#include <vector>

namespace ai {

zazi::Future<BodyText> read_reply_body(http_client::AsyncBody& body) {
  BodyText out;
  std::vector<char> buffer(8192);
  for (;;) {
    auto reading = http_client::read_some(body, std::span<char>(buffer.data(), buffer.size()));
    auto n = co_await reading;
    if (!n) {
      out.error = n.error().message();
      co_return out;
    }
    if (*n == 0) co_return out;
    out.bytes.append(buffer.data(), *n);
  }
}

tl::expected<std::string, AppError> body_text(BodyText body) {
  if (body.error) return tl::unexpected(AppError(std::move(*body.error)));
  if (!is_valid_utf8(body.bytes)) return tl::unexpected(AppError("stream did not contain valid UTF-8"));
  return std::move(body.bytes);
}

zazi::Future<AppError> failed_reply_error(http_client::Response response) {
  std::uint16_t status = response.status;
  http_client::AsyncBody body = std::move(response.body);
  zazi::Future<BodyText> reading = read_reply_body(body);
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
