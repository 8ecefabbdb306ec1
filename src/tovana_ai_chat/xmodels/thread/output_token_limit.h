#pragma once
// The output token limit field: which texts it accepts and what a text sets.
#include <cstdint>
#include <optional>
#include <string_view>

namespace tovana_ai_chat {

// Empty, or an optional "+" or "-" and one or more decimal digits whose value fits a signed 32-bit
// integer. A lone sign, spaces, letters and larger numbers are refused.
bool is_output_token_limit_text(std::string_view text);

// The limit a Change event's text sets: its number when it holds one above 0, else absent (no
// vendor takes a limit of 0 or below, so neither drawer keeps one).
std::optional<std::int64_t> output_token_limit_from_text(std::string_view text);

}  // namespace tovana_ai_chat
