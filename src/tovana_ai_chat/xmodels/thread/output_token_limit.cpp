/*
 * Both public functions read the text with one parser; the first then bounds the number to 32
 * bits, the second asks only that it be above 0.
 */
#include "tovana_ai_chat/xmodels/thread/output_token_limit.h"

#include <charconv>
#include <limits>

#include "xstd/text.h"

namespace tovana_ai_chat {

namespace {

// A signed decimal of at most 64 bits: optional sign, digits only.
std::optional<std::int64_t> parse_signed(std::string_view text) {
  // from_chars takes no leading "+", so it is dropped here; the check after it keeps "+-1" from
  // being read as -1.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // "1a" parses as 1 but stops before the end, so it is refused.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // from_chars reads "-" and digits only; a lone "-" fails above.
  return value;
}

}  // namespace

bool is_output_token_limit_text(std::string_view text) {
  if (text.empty()) return true;
  std::optional<std::int64_t> value = parse_signed(text);
  return value && *value >= std::numeric_limits<std::int32_t>::min() &&
         *value <= std::numeric_limits<std::int32_t>::max();
}

std::optional<std::int64_t> output_token_limit_from_text(std::string_view text) {
  if (xstd::is_blank(text)) return std::nullopt;
  std::optional<std::int64_t> value = parse_signed(text);
  if (!value || *value <= 0) return std::nullopt;
  return value;
}

}  // namespace tovana_ai_chat
