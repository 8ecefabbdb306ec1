/*
 * Cuts a name to its precision first and pads the result to the width afterwards, counting UTF-8
 * characters rather than bytes in both steps.
 */
#include "icon_assets/name_format.h"

namespace icon_assets {

namespace {

// UTF-8 continuation bytes have the form 10xxxxxx; any other byte starts a character.
bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Byte length of the first `count` characters.
std::size_t prefix_bytes(std::string_view text, std::size_t count) {
  std::size_t i = 0;
  for (std::size_t seen = 0; i < text.size() && seen < count; ++seen) {
    ++i;
    while (i < text.size() && is_continuation(text[i])) ++i;
  }
  return i;
}

std::size_t character_count(std::string_view text) {
  std::size_t n = 0;
  for (char c : text) n += is_continuation(c) ? 0 : 1;
  return n;
}

}  // namespace

std::string format_name(std::string_view name, const FormatSpec& spec) {
  if (spec.precision) name = name.substr(0, prefix_bytes(name, *spec.precision));
  const std::size_t count = character_count(name);
  // The comparison comes first because the unsigned subtraction would wrap when the name is wider
  // than the width.
  const std::size_t padding = spec.width > count ? spec.width - count : 0;
  std::size_t before = 0;
  if (spec.align == Align::Right) before = padding;
  // Odd padding puts the extra fill after the name: 3 splits into 1 before and 2 after.
  if (spec.align == Align::Center) before = padding / 2;
  std::string out;
  out.reserve(name.size() + padding * spec.fill.size());
  for (std::size_t i = 0; i < before; ++i) out += spec.fill;
  out += name;
  for (std::size_t i = before; i < padding; ++i) out += spec.fill;
  return out;
}

}  // namespace icon_assets
