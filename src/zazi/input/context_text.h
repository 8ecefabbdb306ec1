#pragma once
// The characters of context texts and binding predicates: Unicode whitespace, identifier
// characters, and stepping over one UTF-8 character.
#include <cstddef>
#include <string_view>

namespace zazi::context_text {

// One character of the text at its start: its code point (U+FFFD for a broken sequence) and
// its length in bytes (at least 1 for a non-empty text).
struct Char {
  char32_t code_point = 0;
  std::size_t length = 0;
};
Char first_char(std::string_view text) noexcept;

// The White_Space set: U+0009–U+000D, U+0020, U+0085, U+00A0, U+1680, U+2000–U+200A, U+2028,
// U+2029, U+202F, U+205F, U+3000.
bool is_whitespace(char32_t c) noexcept;
// ASCII letters and digits, "-", "_", and non-ASCII characters that are alphabetic or numeric
// (Nd, Nl, No).
bool is_identifier_char(char32_t c) noexcept;

std::string_view skip_whitespace(std::string_view text) noexcept;
// The longest prefix of characters that satisfy `pred`.
template <class Pred>
std::string_view take_while(std::string_view text, Pred pred) noexcept {
  std::size_t i = 0;
  while (i < text.size()) {
    Char c = first_char(text.substr(i));
    if (!pred(c.code_point)) break;
    i += c.length;
  }
  return text.substr(0, i);
}

}  // namespace zazi::context_text
