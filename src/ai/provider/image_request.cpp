/*
 * Carries an image request from a chosen provider to message content. image_request checks support
 * and the key, then hands over to one coroutine per vendor, which builds the body and URL, posts
 * through vendor_post and converts the reply. Three vendors answer in JSON that is decoded here;
 * the other two share bytes_image, which passes the body on unread. A failure at any step ends the
 * coroutine with that error and no later step runs.
 */
#include "ai/provider/image_request.h"

#include <string>
#include <utility>
#include <vector>

#include "ai/provider/google_ai/language_model/request.h"
#include "ai/provider/google_ai/language_model/response.h"
#include "ai/provider/hugging_face/image_model/request.h"
#include "ai/provider/open_ai/image_model/dalle_response.h"
#include "ai/provider/open_ai/image_model/gpt_image_response.h"
#include "ai/provider/open_ai/image_model/request.h"
#include "ai/provider/provider_like.h"
#include "ai/provider/stability/image_model/request.h"
#include "ai/provider/vendor_post.h"
#include "ai/provider/x_ai/image_model/request.h"
#include "ai/provider/x_ai/image_model/response.h"
#include "ai/provider/xresponse/reply_steps.h"
#include "xlog/log.h"

namespace ai {

namespace {

// Log targets for the vendors that trace their request; x_ai_image writes no trace and so has
// none.
constexpr std::string_view kOpenAITarget = "ai::provider::open_ai::provider";
constexpr std::string_view kGoogleAITarget = "ai::provider::google_ai::provider";
constexpr std::string_view kHuggingFaceTarget = "ai::provider::hugging_face::provider";
constexpr std::string_view kStabilityTarget = "ai::provider::stability::provider";

// Gives the error side alone, which converts to ImageRequestResult at each co_return.
tl::unexpected<AppError> failure(std::string text) { return tl::unexpected(AppError(std::move(text))); }

std::string bearer(const SharedString& key) { return "Bearer " + key.str(); }

// The record is held by reference for the coroutine's whole life, so the caller must keep the
// provider alive until the future is done or dropped. The key and request are taken by value and
// live in the coroutine's own frame. The same holds for the other vendor coroutines that take a
// record.
zazi::Future<ImageRequestResult> open_ai_image(const HttpProviderRecord& record, SharedString key, ImageRequest request) {
  auto body = open_ai::open_ai_image_request(request);
  if (!body) co_return tl::unexpected(std::move(body.error()));
  XLOG_TRACE(kOpenAITarget, "request=" + open_ai::image_request_debug_form(*body));
  std::string url = record.api_base.str() + "/v1/images/generations";
  // The body is serialized from a reference, not moved, because its model is needed again after
  // the reply to choose the decoder.
  auto sending = vendor_post(record.http_client, std::move(url), "application/json",
                             {{"Authorization", bearer(key)}}, open_ai::serialize_image_request(*body));
  auto response = co_await sending;
  if (!response) co_return tl::unexpected(std::move(response.error()));
  // The same endpoint answers in two shapes: base64 images for this model, URLs for the others.
  // Decoding with the wrong one would misread a good reply, so a new model must be placed on the
  // right side of this test.
  if (body->model == OpenAIImageModel::GPTImage1) {
    auto decoding = json_reply(std::move(*response), &open_ai::decode_gpt_image_response);
    auto reply = co_await decoding;
    if (!reply) co_return tl::unexpected(std::move(reply.error()));
    co_return open_ai::gpt_image_response_content_parts(std::move(*reply));
  }
  auto decoding = json_reply(std::move(*response), &open_ai::decode_dalle_response);
  auto reply = co_await decoding;
  if (!reply) co_return tl::unexpected(std::move(reply.error()));
  co_return open_ai::dalle_response_content_parts(std::move(*reply));
}

zazi::Future<ImageRequestResult> x_ai_image(const HttpProviderRecord& record, SharedString key, ImageRequest request) {
  auto body = x_ai::x_ai_image_request(request);
  // Unlike the OpenAI path, a request that cannot be built gets an extra line of context on its
  // error.
  if (!body) co_return tl::unexpected(std::move(body.error()).context("api request should be valid"));
  // The vendor takes no size.
  body->size.reset();
  std::string url = record.api_base.str() + "/v1/images/generations";
  auto sending = vendor_post(record.http_client, std::move(url), "application/json",
                             {{"Authorization", bearer(key)}}, x_ai::serialize_image_request(*body));
  auto response = co_await sending;
  if (!response) co_return tl::unexpected(std::move(response.error()));
  auto decoding = json_reply(std::move(*response), &x_ai::decode_x_ai_image_response);
  auto reply = co_await decoding;
  if (!reply) co_return tl::unexpected(std::move(reply.error()));
  co_return x_ai::x_ai_image_response_content_parts(std::move(*reply));
}

zazi::Future<ImageRequestResult> google_ai_image(const HttpProviderRecord& record, SharedString key,
                                                 ImageRequest request) {
  // The model id is resolved to a GoogleAIModel here; if the request cannot be built, nothing is
  // sent.
  auto body = google_ai::google_ai_image_request_from_prompt(request.model_id.view(), request.prompt);
  if (!body) co_return tl::unexpected(std::move(body.error()));
  // The model travels in the path, using the id text from the model table:
  // "/v1beta/models/gemini-2.0-flash-preview-image-generation:generateContent" follows the base.
  std::string url =
      record.api_base.str() + "/v1beta/models/" + std::string(google_ai_model_id(body->model)) + ":generateContent";
  // Has to come before the send, which moves url away.
  XLOG_TRACE(kGoogleAITarget, "request=" + google_ai::request_debug_form(*body) + ", api_url=" + url);
  auto sending = vendor_post(record.http_client, std::move(url), "application/json", {{"x-goog-api-key", key.str()}},
                             google_ai::serialize_google_ai_request(*body));
  auto response = co_await sending;
  if (!response) co_return tl::unexpected(std::move(response.error()));
  // Uses the decoder that also reads single stream events, here on one whole reply.
  auto decoding = json_reply(std::move(*response), &google_ai::decode_google_ai_response);
  auto reply = co_await decoding;
  if (!reply) co_return tl::unexpected(std::move(reply.error()));
  co_return google_ai::google_response_content_parts(std::move(*reply));
}

// Second half of the exchange for vendors that answer with raw image bytes. It takes over the
// future of the POST, so the request's own errors come out here, as do those of bytes_reply.
zazi::Future<ImageRequestResult> bytes_image(zazi::Future<http_client::ResponseResult> sending) {
  auto response = co_await sending;
  if (!response) co_return tl::unexpected(std::move(response.error()));
  auto taking = bytes_reply(std::move(*response));
  auto body = co_await taking;
  if (!body) co_return tl::unexpected(std::move(body.error()));
  // The body goes into shared ownership and is handed on without being read, so a failure while
  // the bytes are transferred shows up later, at whoever reads them, and not in this result.
  co_return bytes_content_parts(BytesBody(std::make_shared<http_client::AsyncBody>(std::move(*body))));
}

zazi::Future<ImageRequestResult> hugging_face_image(const HttpProviderRecord& record, SharedString key,
                                                    ImageRequest request) {
  // The id goes into the path unchanged, its slash included: "black-forest-labs/FLUX.1-dev" adds
  // two path segments.
  std::string url = record.api_base.str() + "/hf-inference/models/" + request.model_id.str();
  // Takes the prompt out of request; the model id was already copied into url above.
  hugging_face::ImageRequest body{std::move(request.prompt)};
  XLOG_TRACE(kHuggingFaceTarget, "api_url=" + url + ", request=" + hugging_face::image_request_debug_form(body));
  auto sending = vendor_post(record.http_client, std::move(url), "application/json", {{"Authorization", bearer(key)}},
                             hugging_face::serialize_hugging_face_image_request(body));
  auto reading = bytes_image(std::move(sending));
  co_return co_await reading;
}

zazi::Future<ImageRequestResult> stability_image(const HttpProviderRecord& record, SharedString key,
                                                 ImageRequest request) {
  std::string url = record.api_base.str() + "/generate/" + request.model_id.str();
  stability::Request body{std::move(request.prompt)};
  XLOG_TRACE(kStabilityTarget, "request=" + stability::request_debug_form(body));
  // A multipart body is split by a boundary that its content type names, so the type and the body
  // sent below must come from this same form.
  stability::Form form = stability::stability_form(body);
  auto sending = vendor_post(record.http_client, std::move(url), form.content_type(),
                             {{"Accept", "image/*"}, {"Authorization", bearer(key)}}, std::move(form.body));
  auto reading = bytes_image(std::move(sending));
  co_return co_await reading;
}

}  // namespace

// Provider and request are taken by value, so they live in this frame while the vendor coroutine
// runs. Each case awaits its future before returning, which keeps the record reference given to
// that coroutine valid.
zazi::Future<ImageRequestResult> image_request(Provider provider, ImageRequest request) {
  // Support is checked before the key, so a vendor without image models reports that rather than a
  // missing key.
  if (!provider_supports(provider, RequestKind::Image)) {
    co_return failure(unsupported_request_error(provider_name(provider).view(), RequestKind::Image));
  }
  std::optional<SharedString> key = provider_api_key(provider);
  // The dereference relies on missing_api_key_message giving a text whenever provider_api_key
  // finds no key for an image request.
  if (!key) co_return failure(*missing_api_key_message(provider, RequestKind::Image));
  // Each case dereferences get_if without a check, so the record type must be the one that belongs
  // to the kind in its label. The key and the request are moved in one case at most.
  switch (provider.kind()) {
    case ProviderKind::OpenAI: {
      auto f = open_ai_image(*provider.get_if<OpenAIProvider>(), std::move(*key), std::move(request));
      co_return co_await f;
    }
    case ProviderKind::XAI: {
      auto f = x_ai_image(*provider.get_if<XAIProvider>(), std::move(*key), std::move(request));
      co_return co_await f;
    }
    case ProviderKind::GoogleAI: {
      auto f = google_ai_image(*provider.get_if<GoogleAIProvider>(), std::move(*key), std::move(request));
      co_return co_await f;
    }
    case ProviderKind::HuggingFace: {
      auto f = hugging_face_image(*provider.get_if<HuggingFaceProvider>(), std::move(*key), std::move(request));
      co_return co_await f;
    }
    case ProviderKind::Stability: {
      auto f = stability_image(*provider.get_if<StabilityProvider>(), std::move(*key), std::move(request));
      co_return co_await f;
    }
    default: break;
  }
  // Reached when provider_supports says yes but the switch has no case for the kind. Adding an
  // image vendor therefore takes both: support there and a case above.
  co_return failure(unsupported_request_error(provider_name(provider).view(), RequestKind::Image));
}

}  // namespace ai
