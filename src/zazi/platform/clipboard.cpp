/*
 * Keeps one process-wide converter slot and computes the clipboard's text and hashes. Both hashes
 * read their input through read_le, which puts the first byte lowest, so results do not depend on
 * the host's byte order. Text goes through seahash with an end marker, while images use a separate
 * rotate-and-multiply hash.
 */
#include "zazi/platform/clipboard.h"

#include <array>
#include <atomic>
#include <bit>
#include <cstring>

namespace zazi {

namespace {

std::atomic<ClipboardPngConverter> png_converter{nullptr};

// Indexed by the ImageFormat value, so the order must follow the enum.
constexpr std::array<std::string_view, 7> kFormatNames{"Png", "Jpeg", "Webp", "Gif", "Svg", "Bmp", "Tiff"};

constexpr std::uint64_t diffuse(std::uint64_t x) {
  x *= 0x6eed0e9da4d94a4fULL;
  // The top four bits pick the shift, from 32 to 47 places in total.
  x ^= (x >> 32) >> (x >> 60);
  x *= 0x6eed0e9da4d94a4fULL;
  return x;
}

std::uint64_t read_le(const std::uint8_t* p, std::size_t n) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
  return v;
}

}  // namespace

void set_clipboard_png_converter(ClipboardPngConverter converter) { png_converter.store(converter); }

ClipboardPngConverter clipboard_png_converter() { return png_converter.load(); }

std::string_view debug_name(ImageFormat format) {
  auto index = static_cast<std::size_t>(format);
  return index < kFormatNames.size() ? kFormatNames[index] : "Png";
}

std::optional<std::string> ClipboardItem::text() const {
  std::optional<std::string> out;
  for (const auto& entry : entries) {
    if (const auto* s = std::get_if<ClipboardString>(&entry)) {
      // One empty text entry thus yields an empty string, not nullopt.
      if (!out) out.emplace();
      *out += s->text;
    }
  }
  return out;
}

std::uint64_t seahash(const std::uint8_t* data, std::size_t size) {
  std::uint64_t a = 0x16f11fe89b0d677cULL, b = 0xb480a793d8e6c86cULL, c = 0x6fe2e5aaf078ebc9ULL,
                d = 0x14f994a4c5259381ULL;
  std::size_t i = 0;
  for (; i + 32 <= size; i += 32) {
    a = diffuse(a ^ read_le(data + i, 8));
    b = diffuse(b ^ read_le(data + i + 8, 8));
    c = diffuse(c ^ read_le(data + i + 16, 8));
    d = diffuse(d ^ read_le(data + i + 24, 8));
  }
  // The tail: whole words and then the last partial word go to the lanes in order.
  std::uint64_t* lanes[4] = {&a, &b, &c, &d};
  // At most 31 bytes remain, so lane stays below 4. With 21 left, a and b take 8 each and c takes
  // 5.
  for (std::size_t lane = 0; i < size; ++lane) {
    std::size_t n = size - i < 8 ? size - i : 8;
    *lanes[lane] = diffuse(*lanes[lane] ^ read_le(data + i, n));
    i += n;
  }
  // A short word reads as if zero-padded; mixing in the size tells trailing zero bytes apart.
  return diffuse(a ^ b ^ c ^ d ^ static_cast<std::uint64_t>(size));
}

std::uint64_t clipboard_text_hash(std::string_view text) {
  std::string bytes(text);
  bytes.push_back(static_cast<char>(0xff));
  return seahash(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

std::uint64_t image_identity_hash(const std::vector<std::uint8_t>& bytes) {
  constexpr std::uint64_t kSeed = 0x517cc1b727220a95ULL;
  std::uint64_t h = 0;
  auto add = [&h](std::uint64_t w) { h = (std::rotl(h, 5) ^ w) * kSeed; };
  add(static_cast<std::uint64_t>(bytes.size()));
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) add(read_le(bytes.data() + i, 8));
  // Up to 7 bytes remain, taken as 4, 2 and 1.
  if (bytes.size() - i >= 4) {
    add(read_le(bytes.data() + i, 4));
    i += 4;
  }
  if (bytes.size() - i >= 2) {
    add(read_le(bytes.data() + i, 2));
    i += 2;
  }
  if (bytes.size() - i >= 1) add(bytes[i]);
  return h;
}

}  // namespace zazi
