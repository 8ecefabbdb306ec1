#pragma once
// The one road of a chat message to a language-model vendor: the vendor's request built from the
// provider-neutral request, one POST through the provider's HTTP client (for Ollama, its own
// client), a failed status turned into an error carrying the vendor's message, and the reply body
// handed back unread inside the vendor's stream reader.
//
//   auto stream = co_await ai::stream_language_request(provider_copy, std::move(request));  // I/O runtime
//   if (!stream) show(stream.error().message());
//   while (auto element = co_await ai::next_stream_element(*stream)) { ... }
//
// Nothing is retried and no time limit is set beyond the HTTP client's own. No record ever holds an
// API key; request bodies and debug forms are written at trace level only.
#include <tl/expected.hpp>

#include "ai/api/language_model_request.h"
#include "ai/provider/provider.h"
#include "ai/provider/xresponse/response_stream.h"
#include "zazi/future/future.h"

namespace ai {

// Completes once the vendor's response head has arrived (on a failed status, after its error body
// was read), before any of the reply is read.
zazi::Future<tl::expected<ResponseStream, AppError>> stream_language_request(Provider provider,
                                                                              LanguageModelRequest request);

}  // namespace ai
