/*
 * Validates, repairs and converts UTF-8, with utf8_sequence_length as the shared classifier of
 * lead bytes. Strict readers go through read_utf8_sequence and stop at a fault, while utf8_lossy
 * replaces what is broken and carries on. The UTF-16 writer repairs its input first and then
 * decodes without checks; the reader builds its output with append_utf8.
 */
#include "xstd/utf8.h"

#include <string>

#include <cstdint>

namespace xstd {

// Gives 0 for ASCII as well as for bytes that cannot lead, so callers handle ASCII first. C0 and
// C1 could only start overlong forms, and F5 and up would exceed U+10FFFF.
std::size_t utf8_sequence_length(unsigned char lead) noexcept {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Length of `s` without a sequence cut off at its end: "a" followed by E2 82 gives 1, as E2 needs
// three bytes and two are there. Other malformed tails are kept, so they are not held back as
// incomplete.
std::size_t utf8_whole_length(std::string_view s) noexcept {
  const std::size_t n = s.size();
  std::size_t back = 0;
  while (back < 3 && back < n && (static_cast<unsigned char>(s[n - 1 - back]) & 0xC0) == 0x80) ++back;
  // Empty, or nothing but continuation bytes: there is no lead to index.
  if (back == n) return n;
  std::size_t len = utf8_sequence_length(static_cast<unsigned char>(s[n - 1 - back]));
  return len > back + 1 ? n - 1 - back : n;
}

// `i` must be below s.size(). On a fault the length tells how many bytes were looked at, including
// the one that failed.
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
  // Two-byte forms need no overlong check, since their smallest lead, C2, already gives 0x80.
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

// F0 9F 41 becomes one replacement and "A": the byte that breaks a sequence is not consumed but
// read again as a possible start.
std::string utf8_lossy(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  std::size_t n = s.size(), i = 0;
  static constexpr const char* kReplacement = "\xEF\xBF\xBD";
  while (i < n) {
    unsigned char c = p[i];
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    std::size_t len = xstd::utf8_sequence_length(c);
    if (len == 0) {
      out += kReplacement;
      ++i;
      continue;
    }
    // The second byte's range also rules out overlong forms, surrogates and values above U+10FFFF.
    unsigned char lo = c == 0xE0 ? 0xA0 : c == 0xF0 ? 0x90 : 0x80;
    unsigned char hi = c == 0xED ? 0x9F : c == 0xF4 ? 0x8F : 0xBF;
    // The longest valid prefix of a broken sequence is replaced once.
    std::size_t j = 1;
    for (; j < len && i + j < n; ++j) {
      unsigned char b = p[i + j];
      unsigned char l = j == 1 ? lo : 0x80, h = j == 1 ? hi : 0xBF;
      if (b < l || b > h) break;
    }
    if (j == len) {
      out.append(s.substr(i, len));
    } else {
      out += kReplacement;
    }
    // `j` is at least 1, so the loop advances even when the second byte is refused.
    i += j;
  }
  return out;
}

std::vector<std::uint8_t> utf16le_terminated(std::string_view text) {
  std::vector<std::uint8_t> out;
  // Enough for any input: no byte of text yields more than one two-byte unit, and the terminator
  // takes the last two.
  out.reserve(text.size() * 2 + 2);
  auto unit = [&](std::uint32_t u) {
    out.push_back(static_cast<std::uint8_t>(u & 0xFF));
    out.push_back(static_cast<std::uint8_t>(u >> 8));
  };
  // After the repair each lead has a nonzero length and all its continuation bytes, which the loop
  // below relies on.
  const std::string valid = utf8_lossy(text);
  for (std::size_t i = 0; i < valid.size();) {
    auto lead = static_cast<unsigned char>(valid[i]);
    std::size_t len = lead < 0x80 ? 1 : utf8_sequence_length(lead);
    std::uint32_t cp = len == 1 ? lead : lead & (0x7Fu >> len);
    for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(valid[i + k]) & 0x3Fu);
    i += len;
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600, which splits into 0x3D and 0x200 and is written as D83D DE00.
      cp -= 0x10000;
      unit(0xD800 + (cp >> 10));
      unit(0xDC00 + (cp & 0x3FF));
    } else {
      unit(cp);
    }
  }
  unit(0);
  return out;
}

// Does not check `cp`: a surrogate or a value above U+10FFFF would be encoded into invalid UTF-8,
// so callers must rule those out.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Reads up to the first zero unit or the end of the bytes, so a terminator is optional; an odd
// last byte is ignored.
std::string utf8_from_utf16le(std::span<const std::uint8_t> bytes) {
  std::string out;
  const std::size_t units = bytes.size() / 2;
  auto at = [&](std::size_t i) { return static_cast<std::uint32_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)); };
  for (std::size_t i = 0; i < units; ++i) {
    std::uint32_t u = at(i);
    if (u == 0) break;
    // The low half is consumed only when it completes a pair. After a lone high surrogate the next
    // unit is read on its own.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units && at(i + 1) >= 0xDC00 && at(i + 1) <= 0xDFFF) {
      append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (at(i + 1) - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      append_utf8(out, 0xFFFD);
    } else {
      append_utf8(out, u);
    }
  }
  return out;
}

}  // namespace xstd
