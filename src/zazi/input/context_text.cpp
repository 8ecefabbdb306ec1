/*
 * Decodes the UTF-8 character at the start of a text and sorts code points into whitespace and
 * identifier characters; skip_whitespace joins the two through take_while, which advances by the
 * length first_char gives.
 */
#include "zazi/input/context_text.h"

#include <unicode/uchar.h>

#include "xstd/utf8.h"

namespace zazi::context_text {

Char first_char(std::string_view text) noexcept {
  if (text.empty()) return {};
  auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return {lead, 1};
  xstd::Utf8Sequence seq = xstd::read_utf8_sequence(text, 0);
  // At least one byte, or take_while would never end on a predicate that accepts U+FFFD.
  if (seq.fault != xstd::Utf8Fault::None) return {U'\uFFFD', seq.length == 0 ? 1 : seq.length};
  char32_t cp = 0;
  std::size_t n = seq.length;
  // The mask strips the lead byte's length bits, and each further byte adds six: C3 A9 gives 3,
  // then (3 << 6) | 0x29 = U+00E9.
  cp = lead & (n == 2 ? 0x1Fu : n == 3 ? 0x0Fu : 0x07u);
  for (std::size_t i = 1; i < n; ++i) cp = (cp << 6) | (static_cast<unsigned char>(text[i]) & 0x3Fu);
  return {cp, n};
}

bool is_whitespace(char32_t c) noexcept {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool is_identifier_char(char32_t c) noexcept {
  if (c < 0x80) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  }
  auto cp = static_cast<UChar32>(c);
  if (u_hasBinaryProperty(cp, UCHAR_ALPHABETIC)) return true;
  const auto type = u_charType(cp);
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

std::string_view skip_whitespace(std::string_view text) noexcept {
  return text.substr(take_while(text, is_whitespace).size());
}

}  // namespace zazi::context_text
