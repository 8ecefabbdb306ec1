#pragma once
// The few character properties text layout needs beyond what HarfBuzz answers.
#include <cstddef>
#include <string_view>

namespace zazi::text {

// Decodes the character at s[i] (lossy: an ill-formed byte gives U+FFFD and length 1).
struct Decoded {
  char32_t ch;
  std::size_t len;
};
Decoded decode_utf8(std::string_view s, std::size_t i) noexcept;

// Characters that take no glyph of their own: joiners, variation selectors, tag characters.
constexpr bool is_default_ignorable(char32_t c) noexcept {
  return c == 0x200C || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF) ||
         (c >= 0xE0020 && c <= 0xE007F) || c == 0x2060 || c == 0xFEFF;
}
constexpr bool is_emoji_modifier(char32_t c) noexcept { return c >= 0x1F3FB && c <= 0x1F3FF; }
constexpr bool is_regional_indicator(char32_t c) noexcept { return c >= 0x1F1E6 && c <= 0x1F1FF; }
// Pictographs shown in colour by default (the emoji blocks above U+1F000).
constexpr bool has_emoji_presentation(char32_t c) noexcept {
  return (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x231A && c <= 0x231B) ||
         (c >= 0x23E9 && c <= 0x23EC) || c == 0x23F0 || c == 0x23F3 || (c >= 0x25FD && c <= 0x25FE) ||
         (c >= 0x2614 && c <= 0x2615) || (c >= 0x2648 && c <= 0x2653) || c == 0x267F || c == 0x2693 ||
         c == 0x26A1 || (c >= 0x26AA && c <= 0x26AB) || (c >= 0x26BD && c <= 0x26BE) ||
         (c >= 0x26C4 && c <= 0x26C5) || c == 0x26CE || c == 0x26D4 || c == 0x26EA || (c >= 0x26F2 && c <= 0x26F3) ||
         c == 0x26F5 || c == 0x26FA || c == 0x26FD || c == 0x2705 || (c >= 0x270A && c <= 0x270B) || c == 0x2728 ||
         c == 0x274C || c == 0x274E || (c >= 0x2753 && c <= 0x2755) || c == 0x2757 || (c >= 0x2795 && c <= 0x2797) ||
         c == 0x27B0 || c == 0x27BF || (c >= 0x2B1B && c <= 0x2B1C) || c == 0x2B50 || c == 0x2B55;
}
// Strong right-to-left characters (Hebrew, Arabic, Syriac, Thaana, N'Ko and their presentation forms).
constexpr bool is_strong_rtl(char32_t c) noexcept {
  return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
         (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF) || c == 0x200F;
}

// One user-perceived character: a base with its marks, joiners, selectors and modifiers.
struct Cluster {
  std::size_t start;
  std::size_t end;
  char32_t base;
  bool emoji;  // shown in colour: an emoji pictograph, a flag, or a sequence asking for colour
  // Ended by the bound below with characters of the cluster still to come: those begin a cluster
  // on no base.
  bool capped = false;
};

// No cluster takes more than this many characters after its base: as in Unicode's stream-safe
// text format, the next ones begin a cluster of their own (with no base), so a letter under
// thousands of marks costs no more to shape than many letters.
inline constexpr std::size_t kMaxClusterTrail = 30;

// The cluster that starts at byte `i`.
Cluster next_cluster(std::string_view text, std::size_t i) noexcept;

// Marks, joiners, selectors and modifiers: characters that belong to the cluster before them. A
// cluster whose base is one of them stands on no base.
bool continues_cluster(char32_t c) noexcept;

}  // namespace zazi::text
