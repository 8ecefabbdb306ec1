#pragma once
// The text arithmetic of the text inputs, on UTF-8 byte indices that always fall on characters:
// the conversion to and from the platform's UTF-16 offsets, extended grapheme cluster steps, the
// word scans, the word a double click selects, and the texts a field shows or inserts (masked text,
// pasted text).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "zazi/platform/platform_window.h"
#include "zizurez/byte_range.h"

namespace headless {

using zizurez::ByteRange;

// Each end on its own: an offset inside a surrogate pair lands after its character, one beyond
// the text at the text's end.
std::size_t utf16_to_utf8(std::string_view text, std::size_t utf16);
// An index inside a multi-byte character lands after it; beyond the text, the text's length.
std::size_t utf8_to_utf16(std::string_view text, std::size_t utf8);
ByteRange utf16_range_to_utf8(std::string_view text, zazi::Utf16Range range);
zazi::Utf16Range utf8_range_to_utf16(std::string_view text, ByteRange range);

// The neighbouring extended grapheme cluster boundaries: 0 at the start, the length at the end.
std::size_t previous_grapheme_boundary(std::string_view text, std::size_t ix);
std::size_t next_grapheme_boundary(std::string_view text, std::size_t ix);

// The word scans, over characters classified by is_word_char.
// From inside or at the start of a word, its end; from a non-word run, the next word's end.
std::size_t next_word_end(std::string_view text, std::size_t ix);
// From inside or at the end of a word, its start; otherwise the previous word's start.
std::size_t previous_word_start(std::string_view text, std::size_t ix);
// The start of the non-word run that ends at ix (ix itself after a word character or at 0).
std::size_t previous_word_end(std::string_view text, std::size_t ix);
// The end of the non-word run that starts at ix (ix itself before a word character or at the end).
std::size_t next_word_start(std::string_view text, std::size_t ix);
// What a double click at ix selects: the word on either side of it, or the run of non-word
// characters it stands in.
ByteRange word_range_at(std::string_view text, std::size_t ix);

// Every extended grapheme cluster boundary of the text, from 0 to its length.
std::vector<std::size_t> grapheme_boundaries(std::string_view text);
// Whether ix starts a character of the (UTF-8) text or is its end.
bool on_char_boundary(std::string_view text, std::size_t ix);
// ix clamped to the text and moved back to the start of the character that holds it.
std::size_t char_boundary_at_or_before(std::string_view text, std::size_t ix);

// One "*" per character (grapheme) of the text: the mask shows how many characters there are, and
// the k-th "*" stands for the k-th character.
std::string default_mask(std::string_view text);
// What a single-line field inserts for a pasted text: each line feed becomes one space, and a
// carriage return before it goes with it ("a\r\nb" and "a\rb" give "a b").
std::string single_line_paste_text(std::string_view text);
// What a multi-line input inserts: line breaks of other systems ("\r\n", "\r") become line feeds.
std::string multi_line_paste_text(std::string_view text);

}  // namespace headless
