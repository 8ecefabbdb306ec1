#pragma once
// image_request: the one road from an image-model thread to an image vendor. Picks the vendor by the
// provider's variant, checks the key, builds the vendor's body, sends one POST through the
// provider's HttpClient and turns the reply into a parts Content:
//   OpenAI      /v1/images/generations           JSON; gpt-image-1 gives base64 images, DALL-E URLs
//   XAI         /v1/images/generations           JSON without "size"; URLs
//   GoogleAI    /v1beta/models/<id>:generateContent, key in "x-goog-api-key"; texts and base64 images
//   HuggingFace /hf-inference/models/<id>        {"inputs": prompt}; the image bytes, unread
//   Stability   /generate/<id>                   a multipart form; the image bytes, unread
// Any other vendor fails at once with "<name> does not support image request". Revised prompts come
// first as text parts. Runs on the I/O runtime; writes no file. Dropping the future drops the
// exchange.
#include <optional>

#include <tl/expected.hpp>

#include "ai/api/content.h"
#include "ai/api/image_request.h"
#include "ai/provider/provider.h"
#include "ai/provider/xresponse/response_stream.h"
#include "zazi/future/future.h"

namespace ai {

using ImageRequestResult = tl::expected<std::optional<Content>, AppError>;

// `provider` is a copy taken on the main thread.
zazi::Future<ImageRequestResult> image_request(Provider provider, ImageRequest request);

}  // namespace ai
