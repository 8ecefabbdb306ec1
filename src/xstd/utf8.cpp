#include "xstd/utf8.h"

#include <cstdint>

namespace xstd {

Utf8Sequence read_utf8_sequence(std::string_view s, std::size_t i) {
  auto c = static_cast<unsigned char>(s[i]);
  std::size_t len;
  std::uint32_t cp;
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    cp = c & 0x07;
  } else {
    return {Utf8Fault::BadLead, 1};
  }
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
