/*
 * Turns UTF-8 bytes into code points and back, and builds on that the label keys and the
 * replacement of escapes and character references. append_unescaped hands an unescaped '&' to
 * read_entity, which computes numeric references itself and passes names to named_entity.
 * normalize_label decodes, folds and re-encodes a label, with a shorter path for pure ASCII. The
 * one lasting state is a hash index over the entity table, built at the first name lookup and
 * constant from then on.
 */
#include "xcommonmark/chars.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "xstd/utf8.h"

namespace xcommonmark::detail {

namespace {

// The name ends in a zero byte and carries no length, so same_name checks for the terminator; the
// text has its length stored, so a view of it needs no scan.
struct NamedEntity {
  const char* name;
  const char* text;
  std::size_t length;
};

#include "xcommonmark/entities.inc"

}  // namespace

char32_t decode_at(std::string_view s, std::size_t i, std::size_t& length) {
  auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) {
    length = 1;
    return c;
  }
  xstd::Utf8Sequence seq = xstd::read_utf8_sequence(s, i);
  if (seq.fault != xstd::Utf8Fault::None) {
    length = 1;
    return kReplacement;
  }
  length = seq.length;
  // The shift keeps just the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three,
  // 0x07 for four. E2 82 AC gives 0x2, then 0x82, then 0x20AC.
  char32_t cp = c & (0x7Fu >> seq.length);
  for (std::size_t k = 1; k < seq.length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  return cp;
}

char32_t decode_before(std::string_view s, std::size_t i) {
  auto c = static_cast<unsigned char>(s[i - 1]);
  if (c < 0x80) return c;
  // Step back over at most three continuation bytes to a lead that covers exactly up to i.
  for (std::size_t back = 2; back <= 4 && back <= i; ++back) {
    auto lead = static_cast<unsigned char>(s[i - back]);
    if ((lead & 0xC0) == 0x80) continue;
    std::size_t length = 0;
    char32_t cp = decode_at(s, i - back, length);
    // decode_at reads forward and may end short of i or beyond it, so the length has to match. For
    // 'a' followed by a lone 0x80, the lead found is 'a' with length 1 while back is 2, which
    // gives U+FFFD.
    return length == back ? cp : kReplacement;
  }
  return kReplacement;
}

// Does not check its argument: callers rule out surrogates and values above 0x10FFFF first, as
// read_entity does.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool is_unicode_whitespace(char32_t c) {
  // Tab and the line ends are control characters, not Zs, so ASCII is listed by hand; U+00A0 is Zs
  // and counts as white space below.
  if (c < 0x80) return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
  return u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR;
}

bool is_unicode_punctuation(char32_t c) {
  if (c < 0x80) return is_ascii_punctuation(static_cast<unsigned char>(c));
  switch (u_charType(static_cast<UChar32>(c))) {
    case U_DASH_PUNCTUATION:
    case U_START_PUNCTUATION:
    case U_END_PUNCTUATION:
    case U_CONNECTOR_PUNCTUATION:
    case U_OTHER_PUNCTUATION:
    case U_INITIAL_PUNCTUATION:
    case U_FINAL_PUNCTUATION:
    case U_MATH_SYMBOL:
    case U_CURRENCY_SYMBOL:
    case U_MODIFIER_SYMBOL:
    case U_OTHER_SYMBOL:
      return true;
    default:
      return false;
  }
}

void normalize_label(std::string_view label, std::string& out) {
  out.clear();
  bool ascii = true;
  for (char c : label) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  }
  bool pending_space = false;
  auto is_ws = [](char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; };
  // For ASCII, case folding is plain lowercasing, so this path gives the same key without the
  // UTF-16 round trip.
  if (ascii) {
    for (char c : label) {
      if (is_ws(static_cast<unsigned char>(c))) {
        // A space is only noted here and written before the next visible character. Leading space
        // is dropped because out is still empty, trailing space because nothing follows: "  Foo \n
        // Bar " becomes "foo bar".
        pending_space = !out.empty();
        continue;
      }
      if (pending_space) out += ' ';
      pending_space = false;
      out += ascii_lower(c);
    }
    return;
  }
  // Full case folding (ß and ẞ fold to "ss") runs on UTF-16 through ICU.
  std::u16string wide;
  // UTF-16 never needs more units than UTF-8 has bytes, so the byte count is enough.
  wide.reserve(label.size());
  for (std::size_t i = 0; i < label.size();) {
    std::size_t n = 0;
    char32_t c = decode_at(label, i, n);
    i += n;
    if (c < 0x10000) {
      wide += static_cast<char16_t>(c);
    } else {
      // 0xD7C0 is 0xD800 less 0x40, which takes off the 0x10000 offset in the same step: U+1F600
      // gives D83D DE00.
      wide += static_cast<char16_t>(0xD7C0 + (c >> 10));
      wide += static_cast<char16_t>(0xDC00 | (c & 0x3FF));
    }
  }
  // Full folding can turn one unit into three (U+0390 does), so the buffer is sized for that
  // growth.
  std::u16string folded(wide.size() * 3 + 4, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t n = u_strFoldCase(reinterpret_cast<UChar*>(folded.data()), static_cast<int32_t>(folded.size()),
                            reinterpret_cast<const UChar*>(wide.data()), static_cast<int32_t>(wide.size()),
                            U_FOLD_CASE_DEFAULT, &status);
  if (U_FAILURE(status)) {
    // If folding fails, the key keeps its case but still gets its white space collapsed.
    folded = wide;
    n = static_cast<int32_t>(wide.size());
  }
  for (int32_t i = 0; i < n; ++i) {
    char32_t c = folded[static_cast<std::size_t>(i)];
    // Surrogate pairs are joined again before encoding, since each half on its own would come out
    // as three bytes of invalid UTF-8.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n) {
      char32_t lo = folded[static_cast<std::size_t>(i + 1)];
      if (lo >= 0xDC00 && lo <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
        ++i;
      }
    }
    if (is_ws(c)) {
      pending_space = !out.empty();
      continue;
    }
    if (pending_space) out += ' ';
    pending_space = false;
    append_utf8(out, c);
  }
}

namespace {

// Whether the table's terminated name is `b`, without measuring it.
bool same_name(const char* a, std::string_view b) {
  for (std::size_t k = 0; k < b.size(); ++k) {
    if (a[k] == 0 || a[k] != b[k]) return false;
  }
  return a[b.size()] == 0;
}

// FNV-1a over the bytes, case included. Building and searching the index must use the same hash.
std::uint32_t name_hash(std::string_view s) {
  std::uint32_t h = 2166136261u;
  for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return h;
}

// The names by hash, open addressing (a slot holds an index + 1): a search of the sorted table
// costs a dozen probes that miss the cache, as many as a reference in the text.
struct EntityIndex {
  // Must stay a power of two, because the probes wrap with a mask of kSlots - 1.
  static constexpr std::size_t kSlots = 8192;
  // A table under half full always has an empty slot, which is what ends both probe loops; the
  // second bound keeps index + 1 within 16 bits, with 0 left to mean empty.
  static_assert(std::size(kNamedEntities) < kSlots / 2 && std::size(kNamedEntities) < 65535);
  std::array<std::uint16_t, kSlots> slots{};
  EntityIndex() {
    for (std::size_t i = 0; i < std::size(kNamedEntities); ++i) {
      std::size_t h = name_hash(kNamedEntities[i].name) & (kSlots - 1);
      while (slots[h] != 0) h = (h + 1) & (kSlots - 1);
      slots[h] = static_cast<std::uint16_t>(i + 1);
    }
  }
};

}  // namespace

std::string_view named_entity(std::string_view name) {
  static const EntityIndex index;
  for (std::size_t h = name_hash(name) & (EntityIndex::kSlots - 1); index.slots[h] != 0;
       h = (h + 1) & (EntityIndex::kSlots - 1)) {
    const NamedEntity& e = kNamedEntities[index.slots[h] - 1];
    if (same_name(e.name, name)) return {e.text, e.length};
  }
  return {};
}

std::size_t read_entity(std::string_view s, std::size_t i, std::string& out, std::string_view* named) {
  std::size_t j = i + 1;
  if (j < s.size() && s[j] == '#') {
    ++j;
    bool hex = j < s.size() && (s[j] == 'x' || s[j] == 'X');
    if (hex) ++j;
    std::size_t digits_start = j;
    std::uint32_t value = 0;
    // The digit limit keeps value far from 32-bit overflow (at most 0xFFFFFF or 9999999). A longer
    // number leaves a digit where ';' is required and is no reference.
    std::size_t limit = hex ? 6 : 7;
    while (j < s.size() && j - digits_start < limit) {
      char c = s[j];
      int d = is_ascii_digit(c) ? c - '0' : hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f' ? (c | 0x20) - 'a' + 10 : -1;
      if (d < 0) break;
      value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
      ++j;
    }
    if (j == digits_start || j >= s.size() || s[j] != ';') return 0;
    char32_t c = value;
    if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
    // Numeric text goes to out even when the caller passed named, which is then left untouched, as
    // there is no table entry to view.
    append_utf8(out, c);
    return j + 1 - i;
  }
  std::size_t name_start = j;
  while (j < s.size() && j - name_start < 32 && is_ascii_alnum(s[j])) ++j;
  if (j == name_start || j >= s.size() || s[j] != ';') return 0;
  std::string_view text = named_entity(s.substr(name_start, j - name_start));
  if (text.empty()) return 0;
  if (named) {
    *named = text;
  } else {
    out.append(text);
  }
  // Counts from '&' through ';', so "&amp;" returns 5.
  return j + 1 - i;
}

void append_unescaped(std::string_view s, std::string& out) {
  for (std::size_t i = 0; i < s.size();) {
    char c = s[i];
    std::size_t n = 0;
    // The escape is tested before the reference, so "\&amp;" yields the literal "&amp;". A
    // backslash before anything but ASCII punctuation, or at the end, is copied as it stands.
    if (c == '\\' && i + 1 < s.size() && is_ascii_punctuation(static_cast<unsigned char>(s[i + 1]))) {
      out += s[i + 1];
      i += 2;
    } else if (c == '&' && (n = read_entity(s, i, out)) != 0) {
      i += n;
    } else {
      out += c;
      ++i;
    }
  }
}

}  // namespace xcommonmark::detail
