/*
 * Supplies the code point tests and UTF-8 decoding that trimming builds on, plus a comparison that
 * needs no locale.
 */
#include "xstd/text.h"

#include "xstd/utf8.h"

namespace xstd {

bool is_unicode_white_space(char32_t c) noexcept {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// An index at or past the end gives nothing. ASCII returns early because read_utf8_sequence
// reports it as a bad lead.
std::optional<std::pair<char32_t, std::size_t>> decode_utf8_at(std::string_view s, std::size_t i) {
  if (i >= s.size()) return std::nullopt;
  auto lead = static_cast<unsigned char>(s[i]);
  if (lead < 0x80) return std::pair<char32_t, std::size_t>{lead, 1};
  Utf8Sequence seq = read_utf8_sequence(s, i);
  if (seq.fault != Utf8Fault::None) return std::nullopt;
  // Masks off the length marker: for E3 80 80 the mask is 0x0F, leaving 3, and the two
  // continuation bytes make it 0x3000.
  char32_t cp = lead & (0x7Fu >> seq.length);
  for (std::size_t k = 1; k < seq.length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  return std::pair<char32_t, std::size_t>{cp, seq.length};
}

bool equals_ignore_ascii_case(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace xstd
