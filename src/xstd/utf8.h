#pragma once
// Strict UTF-8: shortest forms only, no surrogates, nothing above U+10FFFF.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace xstd {

enum class Utf8Fault {
  None,
  BadLead,          // a byte that cannot start a sequence
  Truncated,        // the text ends inside the sequence
  BadContinuation,  // a byte inside the sequence is not 10xxxxxx
  BadCodePoint,     // an overlong form, a surrogate or a value above U+10FFFF
};

struct Utf8Sequence {
  Utf8Fault fault;
  // The bytes read: the whole sequence, or up to and including the byte that broke it (to the end
  // of the text when it is truncated).
  std::size_t length;
};

// How many bytes a sequence that starts with `lead` takes: 2 to 4, or 0 where the byte cannot start
// a multi-byte sequence (below 0x80, a continuation byte, 0xC0, 0xC1, 0xF5 and above).
std::size_t utf8_sequence_length(unsigned char lead) noexcept;

// Reads the multi-byte sequence that starts at `s[i]` (a byte of 0x80 or more). Faults are found
// in byte order, so a broken continuation is reported before a truncation after it.
Utf8Sequence read_utf8_sequence(std::string_view s, std::size_t i);

bool valid_utf8(std::string_view s);

// Appends a code point (at most U+10FFFF, no surrogate) as UTF-8.
void append_utf8(std::string& out, char32_t cp);

// Text as UTF-16LE code units followed by one 0x0000 unit (invalid input first made lossy UTF-8).
std::vector<std::uint8_t> utf16le_terminated(std::string_view text);
// UTF-16LE code units up to the first 0x0000 unit or the end (an odd last byte ignored) as UTF-8,
// every unpaired surrogate as U+FFFD.
std::string utf8_from_utf16le(std::span<const std::uint8_t> bytes);

// The length of `s` without a sequence its end cuts short (what a read cut at a byte limit keeps).
std::size_t utf8_whole_length(std::string_view s) noexcept;

// Bytes as text, each invalid sequence (its longest valid prefix, or one bad byte) replaced by
// U+FFFD: for text that enters from outside and must be stored or sent as UTF-8.
std::string utf8_lossy(std::string_view bytes);

}  // namespace xstd
