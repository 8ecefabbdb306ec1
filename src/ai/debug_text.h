#pragma once
// Readable renderings for debug records: texts quoted with their control characters escaped, and
// long texts cut so that a record stays small.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "xstd/shared_string.h"

namespace ai {

// Appends `text` between double quotes; quote, backslash and control characters are escaped.
void append_debug_quoted(std::string& out, std::string_view text);

// Appends None or Some("...").
void append_debug_optional(std::string& out, const std::optional<xstd::SharedString>& text);

// The first `max_chars` characters (not bytes) of a UTF-8 text followed by "...", or the whole text
// when it is no longer than that.
std::string cut_text(std::string_view text, std::size_t max_chars = 96);

}  // namespace ai
