#pragma once
// The text an error toast shows: the error's message, then its first cause, on one line and bounded
// so that the toast shows it whole; where the bound falls inside a web address, the text ends before
// the address instead of cutting it.
#include <cstddef>
#include <string>
#include <string_view>

#include "zazi/future/error.h"

namespace tovana_ai_chat {

// In characters (code points), the ellipsis included: what three lines of a toast hold.
inline constexpr std::size_t kErrorToastLimit = 96;

// `text` cut to `limit` code points at a word boundary, "…" at its end; never inside an address
// ("scheme://…" up to the next blank). Only the first line of `text` counts.
std::string bound_toast_text(std::string_view text, std::size_t limit = kErrorToastLimit);

// "<message>: <first cause>" (or the message alone), bounded.
std::string error_toast_text(const zazi::Error& error);

}  // namespace tovana_ai_chat
