#pragma once
// Text tests shared by every library. White space is Unicode's White_Space set read from UTF-8
// (bytes that are not valid UTF-8 are never white space); the ASCII forms are for protocol and
// configuration text, where only " \t\n\v\f\r" count.
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

namespace xstd {

bool is_unicode_white_space(char32_t c) noexcept;
constexpr bool is_ascii_space(char32_t c) noexcept { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The code point that starts at `s[i]` and its length in bytes; nothing for a byte that does not
// start a valid sequence.
std::optional<std::pair<char32_t, std::size_t>> decode_utf8_at(std::string_view s, std::size_t i);

// Trims the characters for which `is_space(code point)` holds from both ends.
template <class IsSpace>
std::string_view trim_matching(std::string_view s, IsSpace&& is_space) {
  std::size_t begin = 0;
  while (begin < s.size()) {
    auto decoded = decode_utf8_at(s, begin);
    if (!decoded || !is_space(decoded->first)) break;
    begin += decoded->second;
  }
  std::size_t end = s.size();
  while (end > begin) {
    // The last character starts at most three continuation bytes back.
    std::size_t start = end - 1;
    while (start > begin && end - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    auto decoded = decode_utf8_at(s, start);
    if (!decoded || start + decoded->second != end || !is_space(decoded->first)) break;
    end = start;
  }
  return s.substr(begin, end - begin);
}

inline std::string_view trim(std::string_view s) {
  return trim_matching(s, [](char32_t c) { return is_unicode_white_space(c); });
}
// Byte by byte: an ASCII space is never part of a longer UTF-8 sequence, so nothing needs decoding
// (headers and other protocol text are trimmed on hot paths).
inline std::string_view trim_ascii(std::string_view s) {
  while (!s.empty() && is_ascii_space(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && is_ascii_space(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// True for the empty text and for text of white space only.
inline bool is_blank(std::string_view s) { return trim(s).empty(); }

bool equals_ignore_ascii_case(std::string_view a, std::string_view b) noexcept;

}  // namespace xstd
