/*
 * Decodes UTF-8 leniently and cuts text into clusters. next_cluster takes one character as the
 * base and adds those after it until one does not belong; the next cluster starts at the returned
 * end. Both functions need i to be inside the text.
 */
#include "zazi/text/unicode.h"

#include <hb.h>

namespace zazi::text {

Decoded decode_utf8(std::string_view s, std::size_t i) noexcept {
  auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return {b0, 1};
  // Zero covers stray continuation bytes and the leads C0 and C1, which could only begin overlong
  // forms.
  std::size_t need = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC2 ? 2 : 0;
  if (need == 0 || b0 > 0xF4 || i + need > s.size()) return {0xFFFD, 1};
  // Keeps the lead's payload bits: E4 B8 AD has need 3 and mask 0F, giving 4, then 138, then 4E2D
  // in hexadecimal.
  char32_t c = b0 & (0x7F >> need);
  for (std::size_t k = 1; k < need; ++k) {
    auto b = static_cast<unsigned char>(s[i + k]);
    // Length 1 skips only the lead, so a valid character right after it is still decoded.
    if ((b & 0xC0) != 0x80) return {0xFFFD, 1};
    c = (c << 6) | (b & 0x3F);
  }
  bool overlong = (need == 3 && c < 0x800) || (need == 4 && c < 0x10000);
  if (overlong || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {0xFFFD, 1};
  return {c, need};
}

namespace {
bool is_mark(char32_t c) {
  if (c < 0x300) return false;
  auto category = hb_unicode_general_category(hb_unicode_funcs_get_default(), c);
  return category == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK ||
         category == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
         category == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK;
}
}  // namespace

bool continues_cluster(char32_t c) noexcept {
  return is_emoji_modifier(c) || is_default_ignorable(c) || is_mark(c);
}

Cluster next_cluster(std::string_view text, std::size_t i) noexcept {
  auto first = decode_utf8(text, i);
  Cluster cluster{i, i + first.len, first.ch, has_emoji_presentation(first.ch)};
  // CR LF stays one break.
  if (first.ch == '\r' && cluster.end < text.size() && text[cluster.end] == '\n') {
    cluster.end += 1;
    return cluster;
  }
  if (first.ch < 0x20 || first.ch == 0x7F) return cluster;
  bool after_joiner = false;
  bool flag_open = is_regional_indicator(first.ch);
  std::size_t trail = 0;
  for (; cluster.end < text.size() && trail < kMaxClusterTrail; ++trail) {
    auto next = decode_utf8(text, cluster.end);
    char32_t c = next.ch;
    if (after_joiner) {
      after_joiner = false;
      // The range adds symbols shown as text by default, such as the heart U+2764. On anything
      // else the cluster ends with its joiner.
      if (has_emoji_presentation(c) || (c >= 0x2600 && c <= 0x27BF)) {
        cluster.end += next.len;
        continue;
      }
      break;
    }
    // These tests precede is_default_ignorable, which also matches the joiner and selectors and
    // would drop their effect.
    if (c == 0x200D) {
      after_joiner = true;
    } else if (c == 0xFE0F || c == 0x20E3) {
      cluster.emoji = true;
    } else if (c == 0xFE0E) {
      cluster.emoji = false;
    } else if (is_emoji_modifier(c) || is_default_ignorable(c) || is_mark(c)) {
      // part of the cluster
    } else if (flag_open && is_regional_indicator(c)) {
      // Closes the flag after its second indicator, so four in a row make two clusters.
      flag_open = false;
    } else {
      break;
    }
    cluster.end += next.len;
  }
  cluster.capped = trail == kMaxClusterTrail && cluster.end < text.size() &&
                   continues_cluster(decode_utf8(text, cluster.end).ch);
  return cluster;
}

}  // namespace zazi::text
