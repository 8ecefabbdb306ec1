#include "xstd/utf8.h"

#include <cstdint>

namespace xstd {

std::size_t utf8_sequence_length(unsigned char lead) noexcept {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

Utf8Sequence read_utf8_sequence(std::string_view s, std::size_t i) {
  auto c = static_cast<unsigned char>(s[i]);
  std::size_t len = utf8_sequence_length(c);
  if (len == 0) return {Utf8Fault::BadLead, 1};
  // The lead carries 5, 4 or 3 bits of the code point.
  std::uint32_t cp = c & (0x7Fu >> len);
  for (std::size_t k = 1; k < len; ++k) {
    if (i + k >= s.size()) return {Utf8Fault::Truncated, s.size() - i};
    auto cc = static_cast<unsigned char>(s[i + k]);
    if ((cc & 0xC0) != 0x80) return {Utf8Fault::BadContinuation, k + 1};
    cp = (cp << 6) | (cc & 0x3F);
  }
  if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
      (cp >= 0xD800 && cp <= 0xDFFF)) {
    return {Utf8Fault::BadCodePoint, len};
  }
  return {Utf8Fault::None, len};
}

bool valid_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    Utf8Sequence seq = read_utf8_sequence(s, i);
    if (seq.fault != Utf8Fault::None) return false;
    i += seq.length;
  }
  return true;
}

}  // namespace xstd
