#pragma once
// speech_request: reads a text aloud through the vendor's text-to-speech interface (OpenAI only):
// POST /v1/audio/speech with {"model": "gpt-4o-mini-tts", "input": text, "voice": "alloy"}. The audio
// comes back as the reply body, unread, for the caller to stream into a file. Other vendors fail at
// once with "<name> does not support speech request".
#include <tl/expected.hpp>

#include "ai/provider/provider.h"
#include "ai/provider/xresponse/response_stream.h"
#include "http_client/async_body.h"
#include "zazi/future/future.h"

namespace ai {

using SpeechRequestResult = tl::expected<http_client::AsyncBody, AppError>;

// `provider` is a copy taken on the main thread.
zazi::Future<SpeechRequestResult> speech_request(Provider provider, SharedString text);

}  // namespace ai
