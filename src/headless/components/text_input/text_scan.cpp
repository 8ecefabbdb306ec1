/*
 * Maps positions in UTF-8 text to UTF-16 offsets and to character, grapheme and word boundaries,
 * and rewrites text for masks and pastes. Forward steps add the decoded length of a character,
 * backward steps skip continuation bytes. Word scans move character by character, while cluster
 * steps go through a per-thread ICU iterator that each use first points at its own text. The
 * double-click selection joins both: a cluster step picks the character to classify, then word
 * scans find the ends.
 */
#include "headless/components/text_input/text_scan.h"

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <algorithm>
#include <memory>

#include "xstd/fatal.h"
#include "zazi/text/line_box_state.h"
#include "zazi/text/unicode.h"

namespace headless {
namespace {

using zazi::text::decode_utf8;

bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The start of the character that holds byte i (i itself when it starts one).
std::size_t char_start(std::string_view t, std::size_t i) {
  std::size_t back = 0;
  // A UTF-8 character has at most three continuation bytes, so malformed input cannot pull the
  // index back further. In "a😀b", i = 4 steps back three times to 1; an i at or past the end comes
  // back unchanged.
  while (i > 0 && back < 3 && i < t.size() && is_continuation(static_cast<unsigned char>(t[i]))) {
    --i;
    ++back;
  }
  return i;
}

// The character that ends at byte ix (ix > 0).
char32_t char_before(std::string_view t, std::size_t ix) { return decode_utf8(t, char_start(t, ix - 1)).ch; }

bool word_before(std::string_view t, std::size_t ix) { return ix > 0 && zazi::is_word_char(char_before(t, ix)); }
bool word_at(std::string_view t, std::size_t ix) { return ix < t.size() && zazi::is_word_char(decode_utf8(t, ix).ch); }
// Needs ix > 0, since ix - 1 would wrap around; the scans test for 0 first.
std::size_t step_back(std::string_view t, std::size_t ix) { return char_start(t, ix - 1); }
std::size_t step_forward(std::string_view t, std::size_t ix) { return ix + decode_utf8(t, ix).len; }

// One character-break iterator for the main thread's lifetime; ICU builds it from its data once.
icu::BreakIterator& grapheme_iterator() {
  thread_local std::unique_ptr<icu::BreakIterator> it = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> made(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !made) xstd::fatal("the grapheme break iterator could not be created");
    return made;
  }();
  return *it;
}

// The boundary on one side of ix, looked for in a window of the text around it: a window edge that
// comes back is no proof (a cluster may run past it), so the window grows until it is the text's
// own edge or the answer lies inside.
std::size_t grapheme_boundary(std::string_view text, std::size_t ix, bool forward) {
  std::size_t reach = 64;
  while (true) {
    std::size_t lo = forward ? ix : (ix > reach ? char_start(text, ix - reach) : 0);
    std::size_t hi = forward ? std::min(text.size(), ix + reach) : ix;
    if (hi < text.size()) hi = char_start(text, hi);
    UErrorCode status = U_ZERO_ERROR;
    UText* ut = utext_openUTF8(nullptr, text.data() + lo, static_cast<int64_t>(hi - lo), &status);
    if (U_FAILURE(status)) xstd::fatal("a text could not be opened for grapheme breaks");
    icu::BreakIterator& it = grapheme_iterator();
    it.setText(ut, status);
    std::int32_t local = static_cast<std::int32_t>(ix - lo);
    // Both calls are strict: the result lies beyond local, not on it. Going forward local is 0,
    // going back it is the window's end.
    std::int32_t found = forward ? it.following(local) : it.preceding(local);
    utext_close(ut);
    // For "e" with 40 two-byte accents and a "z" (82 bytes), the forward window from 0 first ends
    // at 63, the character start below 64. ICU answers 63, the edge, so reach becomes 256, the
    // window covers the text and 81 is accepted.
    bool at_window_edge = forward ? (found == icu::BreakIterator::DONE || lo + found >= hi) : found <= 0;
    bool window_is_text = forward ? hi == text.size() : lo == 0;
    if (!at_window_edge || window_is_text) {
      // DONE is negative, so it has to be caught before the cast to an unsigned index.
      if (found == icu::BreakIterator::DONE) return forward ? text.size() : 0;
      return lo + static_cast<std::size_t>(found);
    }
    reach *= 4;
  }
}

}  // namespace

std::size_t utf16_to_utf8(std::string_view text, std::size_t utf16) {
  std::size_t bytes = 0, units = 0;
  while (bytes < text.size() && units < utf16) {
    auto d = decode_utf8(text, bytes);
    bytes += d.len;
    // A character above U+FFFF takes two UTF-16 units, so the count can jump over the target: in
    // "a😀b" with utf16 = 2, units goes from 1 to 3 and the loop stops at byte 5.
    units += d.ch > 0xFFFF ? 2 : 1;
  }
  return bytes;
}

std::size_t utf8_to_utf16(std::string_view text, std::size_t utf8) {
  std::size_t bytes = 0, units = 0;
  while (bytes < text.size() && bytes < utf8) {
    auto d = decode_utf8(text, bytes);
    bytes += d.len;
    units += d.ch > 0xFFFF ? 2 : 1;
  }
  return units;
}

ByteRange utf16_range_to_utf8(std::string_view text, zazi::Utf16Range range) {
  return {utf16_to_utf8(text, range.start), utf16_to_utf8(text, range.end)};
}

zazi::Utf16Range utf8_range_to_utf16(std::string_view text, ByteRange range) {
  return {utf8_to_utf16(text, range.start), utf8_to_utf16(text, range.end)};
}

std::size_t previous_grapheme_boundary(std::string_view text, std::size_t ix) {
  ix = std::min(ix, text.size());
  if (ix == 0) return 0;
  return grapheme_boundary(text, ix, false);
}

std::size_t next_grapheme_boundary(std::string_view text, std::size_t ix) {
  if (ix >= text.size()) return text.size();
  return grapheme_boundary(text, ix, true);
}

std::size_t next_word_end(std::string_view t, std::size_t ix) {
  ix = std::min(ix, t.size());
  while (ix < t.size()) {
    bool a = word_at(t, ix);
    ix = step_forward(t, ix);
    // Stops where a word character is followed by a non-word one. From 3 in "foo (bar)", the space
    // and "(" leave a false, so the scan runs on through "bar" and stops at 8.
    if (ix >= t.size() || (a && !word_at(t, ix))) return ix;
  }
  return ix;
}

std::size_t previous_word_start(std::string_view t, std::size_t ix) {
  ix = std::min(ix, t.size());
  while (ix > 0) {
    bool a = word_before(t, ix);
    ix = step_back(t, ix);
    if (ix == 0 || (a && !word_before(t, ix))) return ix;
  }
  return 0;
}

std::size_t previous_word_end(std::string_view t, std::size_t ix) {
  ix = std::min(ix, t.size());
  if (ix == 0 || word_before(t, ix)) return ix;
  while (ix > 0 && !word_before(t, ix)) ix = step_back(t, ix);
  return ix;
}

std::size_t next_word_start(std::string_view t, std::size_t ix) {
  ix = std::min(ix, t.size());
  if (ix >= t.size() || word_at(t, ix)) return ix;
  while (ix < t.size() && !word_at(t, ix)) ix = step_forward(t, ix);
  return ix;
}

// The characters that start the grapheme before and the grapheme after ix decide (for a single
// character before ix, the characters on either side of it).
ByteRange word_range_at(std::string_view t, std::size_t ix) {
  ix = std::min(ix, t.size());
  if (t.empty()) return {ix, ix};
  // Classifying by the cluster's first character lets an accented letter count by its base: in "e"
  // + U+0301 + "x", ix = 3 gives from = 0 and tests "e", not the accent.
  std::size_t from = previous_grapheme_boundary(t, ix);
  bool before = from < ix && zazi::is_word_char(decode_utf8(t, from).ch);
  bool after = word_at(t, ix);
  if (ix == 0) return {0, after ? next_word_end(t, 0) : next_word_start(t, 0)};
  // With nothing after ix, only the left side counts: "ab  " at 4 has a space before it, so
  // previous_word_end gives 2 and the range is {2, 4}.
  if (ix == t.size()) return {before ? previous_word_start(t, ix) : previous_word_end(t, ix), ix};
  if (before && after) return {previous_word_start(t, ix), next_word_end(t, ix)};
  if (before) return {previous_word_start(t, ix), ix};
  if (after) return {ix, next_word_end(t, ix)};
  return {previous_word_end(t, ix), next_word_start(t, ix)};
}

std::vector<std::size_t> grapheme_boundaries(std::string_view text) {
  // The braces make one element with value 0, not a vector of size 0. default_mask needs it: for
  // an empty text it computes 1 - 1 = 0 stars.
  std::vector<std::size_t> out{0};
  if (text.empty()) return out;
  UErrorCode status = U_ZERO_ERROR;
  UText* ut = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
  if (U_FAILURE(status)) xstd::fatal("a text could not be opened for grapheme breaks");
  icu::BreakIterator& it = grapheme_iterator();
  it.setText(ut, status);
  for (std::int32_t b = it.next(); b != icu::BreakIterator::DONE; b = it.next()) out.push_back(static_cast<std::size_t>(b));
  utext_close(ut);
  if (out.back() != text.size()) out.push_back(text.size());
  return out;
}

bool on_char_boundary(std::string_view text, std::size_t ix) {
  return ix == text.size() || (ix < text.size() && !is_continuation(static_cast<unsigned char>(text[ix])));
}

std::size_t char_boundary_at_or_before(std::string_view text, std::size_t ix) {
  // Clamping first means the loop starts on a valid index or the end. Unlike char_start it has no
  // three-step limit, so it crosses a whole run of stray continuation bytes.
  ix = std::min(ix, text.size());
  while (ix > 0 && !on_char_boundary(text, ix)) --ix;
  return ix;
}

std::string default_mask(std::string_view text) { return std::string(grapheme_boundaries(text).size() - 1, '*'); }

namespace {
// Each line break ("\r\n", "\r" or "\n") as `replacement`.
std::string with_line_breaks_as(std::string_view text, char replacement) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // Skips the "\n" of a pair while c stays "\r", so the pair yields one replacement; "\n\n"
    // still yields two.
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    out.push_back(c == '\r' || c == '\n' ? replacement : c);
  }
  return out;
}
}  // namespace

std::string single_line_paste_text(std::string_view text) { return with_line_breaks_as(text, ' '); }
std::string multi_line_paste_text(std::string_view text) { return with_line_breaks_as(text, '\n'); }

}  // namespace headless
