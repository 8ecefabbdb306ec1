#pragma once
// Character classes, UTF-8 steps, link label matching and character references: what the block
// and inline passes ask of a character. Bytes that are not valid UTF-8 read as U+FFFD.
#include <cstddef>
#include <string>
#include <string_view>

namespace xcommonmark::detail {

inline constexpr char32_t kReplacement = 0xFFFD;

// The character starting at s[i] (i < s.size()) and its length in bytes.
char32_t decode_at(std::string_view s, std::size_t i, std::size_t& length);
// The character ending just before s[i] (0 < i); a broken sequence reads as one U+FFFD byte.
char32_t decode_before(std::string_view s, std::size_t i);

void append_utf8(std::string& out, char32_t c);

// White space as emphasis flanking sees it: Zs, tab, line feed, form feed, carriage return.
bool is_unicode_whitespace(char32_t c);
// Punctuation or symbol (general categories P and S).
bool is_unicode_punctuation(char32_t c);

inline bool is_ascii_punctuation(unsigned char c) {
  return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
         (c >= 0x7B && c <= 0x7E);
}
inline bool is_space_or_tab(char c) { return c == ' ' || c == '\t'; }
inline bool is_line_end(char c) { return c == '\n' || c == '\r'; }
inline bool is_ascii_alpha(char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
inline bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
inline bool is_ascii_alnum(char c) { return is_ascii_alpha(c) || is_ascii_digit(c); }
inline char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c; }

// Link labels match after Unicode case folding, with inner white space collapsed to one space and
// the ends trimmed. Writes the key into `out` (cleared first).
void normalize_label(std::string_view label, std::string& out);

// The UTF-8 text of a named character reference (without '&' and ';'), empty when unknown.
std::string_view named_entity(std::string_view name);

// Reads a character reference at s[i] == '&': its length in bytes (0 when there is none) and its
// text, appended to `out`; with `named`, a named reference's text is put there instead (a view of
// the table, so the caller need not look the name up again).
std::size_t read_entity(std::string_view s, std::size_t i, std::string& out, std::string_view* named = nullptr);

// `s` with backslash escapes and character references replaced, appended to `out`.
void append_unescaped(std::string_view s, std::string& out);

}  // namespace xcommonmark::detail
