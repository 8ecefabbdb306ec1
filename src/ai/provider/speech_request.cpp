/*
 * Turns text into an OpenAI speech request and hands back the reply body as a stream. Vendor
 * support is checked first, then the key, and only then is the request built and sent; a failure
 * at any step ends the coroutine with that error.
 */
#include "ai/provider/speech_request.h"

#include "ai/provider/open_ai/speech/request.h"
#include "ai/provider/provider_like.h"
#include "ai/provider/vendor_post.h"
#include "ai/provider/xresponse/reply_steps.h"
#include "xlog/log.h"

namespace ai {

zazi::Future<SpeechRequestResult> speech_request(Provider provider, SharedString text) {
  // Points into `provider`, which is a by-value parameter and so lives in the coroutine frame
  // across the awaits below.
  const OpenAIProvider* open_ai = provider.get_if<OpenAIProvider>();
  if (open_ai == nullptr || !provider_supports(provider, RequestKind::Speech)) {
    co_return tl::unexpected(AppError(unsupported_request_error(provider_name(provider).view(), RequestKind::Speech)));
  }
  std::optional<SharedString> key = provider_api_key(provider);
  if (!key) co_return tl::unexpected(AppError(*missing_api_key_message(provider, RequestKind::Speech)));
  open_ai::SpeechRequest body = open_ai::speech_request_for_text(std::move(text));
  XLOG_TRACE("ai::provider::open_ai::provider", "request=" + open_ai::speech_request_debug_form(body));
  auto sending = vendor_post(open_ai->http_client, open_ai->api_base.str() + "/v1/audio/speech", "application/json",
                             {{"Authorization", "Bearer " + key->str()}}, open_ai::serialize_speech_request(body));
  auto response = co_await sending;
  if (!response) co_return tl::unexpected(std::move(response.error()));
  auto taking = bytes_reply(std::move(*response));
  co_return co_await taking;
}

}  // namespace ai
