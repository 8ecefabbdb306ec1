/*
 * Decodes a UTF-8 name into runs of letters and numerals, cuts each run into words at case
 * changes, and appends the words in lower case to one output string. The hyphen is written before
 * a word whenever the output already holds something, so leading, trailing and doubled separators
 * leave no trace.
 */
#include "icon_assets/kebab_case.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <vector>

namespace icon_assets {

namespace {

bool is_alphanumeric(UChar32 c) {
  if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
  const auto type = u_charType(c);
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}
bool is_upper(UChar32 c) { return u_hasBinaryProperty(c, UCHAR_UPPERCASE); }
bool is_lower(UChar32 c) { return u_hasBinaryProperty(c, UCHAR_LOWERCASE); }

// Lower case of one whole word, so that a final capital sigma becomes the final small sigma.
void append_lower(std::string& out, const std::vector<UChar32>& piece, std::size_t begin, std::size_t end) {
  std::u16string word;
  for (std::size_t i = begin; i < end; ++i) {
    UChar units[2];
    std::int32_t n = 0;
    U16_APPEND_UNSAFE(units, n, piece[i]);
    word.append(reinterpret_cast<const char16_t*>(units), static_cast<std::size_t>(n));
  }
  // Lower case can be longer than its source (U+0130 becomes two units), hence the spare room.
  std::u16string lower(word.size() * 3 + 1, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  // The empty locale is ICU's root locale, which keeps the result independent of the machine's
  // language settings.
  const std::int32_t length = u_strToLower(reinterpret_cast<UChar*>(lower.data()), static_cast<std::int32_t>(lower.size()),
                                           reinterpret_cast<const UChar*>(word.data()), static_cast<std::int32_t>(word.size()),
                                           "", &status);
  if (U_FAILURE(status)) return;
  for (std::int32_t i = 0; i < length;) {
    UChar32 c;
    U16_NEXT(lower.data(), i, length, c);
    char bytes[4];
    std::int32_t n = 0;
    U8_APPEND_UNSAFE(bytes, n, c);
    out.append(bytes, static_cast<std::size_t>(n));
  }
}

enum class Mode { None, Lower, Upper };

// Cuts one piece (a run of alphanumerics) into words and appends them.
void append_words(std::string& out, const std::vector<UChar32>& piece) {
  auto emit = [&](std::size_t begin, std::size_t end) {
    if (!out.empty()) out += '-';
    append_lower(out, piece, begin, end);
  };
  std::size_t start = 0;
  Mode mode = Mode::None;
  for (std::size_t i = 0; i + 1 < piece.size(); ++i) {
    const UChar32 c = piece[i];
    const UChar32 n = piece[i + 1];
    // A character without case keeps the current mode: in "Axis3D" the 3 stays Lower after the s,
    // so the D starts a new word.
    const Mode candidate = is_lower(c) ? Mode::Lower : is_upper(c) ? Mode::Upper : mode;
    if (candidate == Mode::Lower && is_upper(n)) {
      emit(start, i + 1);
      start = i + 1;
      mode = Mode::None;
    } else if (mode == Mode::Upper && is_upper(c) && is_lower(n)) {
      // The last capital of a run belongs to the word after it: "XMLHttp" is cut before the H,
      // giving "xml" and "http".
      emit(start, i);
      start = i;
      mode = Mode::None;
    } else {
      mode = candidate;
    }
  }
  // The loop looks one character ahead and stops before the last, so the final word is always
  // still open here. The piece must not be empty.
  emit(start, piece.size());
}

}  // namespace

std::string kebab_case(std::string_view name) {
  std::string out;
  std::vector<UChar32> piece;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(name.data());
  const auto length = static_cast<std::int32_t>(name.size());
  for (std::int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    // U8_NEXT yields a negative value for malformed UTF-8, which therefore separates words like
    // punctuation does.
    if (c >= 0 && is_alphanumeric(c)) {
      piece.push_back(c);
    } else if (!piece.empty()) {
      append_words(out, piece);
      piece.clear();
    }
  }
  if (!piece.empty()) append_words(out, piece);
  return out;
}

}  // namespace icon_assets
