#pragma once
// What each vendor's code implements: streamed chat, image generation and speech. A request of a
// kind the vendor lacks fails with the vendor's name and a fixed text; a request of a kind it has
// first checks the key and fails with the vendor's own missing-key text.
#include <optional>
#include <string>
#include <string_view>

#include "ai/provider/provider.h"

namespace ai {

enum class RequestKind : std::uint8_t { StreamLanguage, Image, Speech };

bool provider_supports(const Provider& provider, RequestKind kind) noexcept;

// name + " does not support stream language request" / " does not support image request" /
// " does not support speech request".
std::string unsupported_request_error(std::string_view provider_name, RequestKind kind);

// The text a request of `kind` fails with when the provider has no key; absent when that request
// makes no key check (the local servers) or the vendor has no such request.
std::optional<std::string> missing_api_key_message(const Provider& provider, RequestKind kind);

}  // namespace ai
