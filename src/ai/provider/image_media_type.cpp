/*
 * Decodes just the head of a base64 text and compares it with known image signatures.
 */
#include "ai/provider/image_media_type.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace ai {

namespace {

// Takes both the standard and the URL-safe alphabet; -1 marks anything else, "=" included, and
// ends the decoding.
int base64_value(char c) noexcept {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+' || c == '-') return 62;
  if (c == '/' || c == '_') return 63;
  return -1;
}

}  // namespace

std::string_view base64_image_media_type(std::string_view base64) noexcept {
  // Twelve bytes are enough for every signature below: sixteen base64 characters.
  std::array<unsigned char, 12> head{};
  std::size_t n = 0;
  std::uint32_t acc = 0;
  int bits = 0;
  for (char c : base64) {
    if (n == head.size()) break;
    int v = base64_value(c);
    if (v < 0) break;
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      // Emits the oldest eight pending bits. For "iV", 34 and 21 make 2197 in twelve bits; shifted
      // right by 4 that is 137, or 0x89, the first PNG byte.
      head[n++] = static_cast<unsigned char>((acc >> bits) & 0xFF);
    }
  }
  auto starts = [&](const char* sig, std::size_t len, std::size_t at = 0) {
    // The check on n keeps a short input from being compared with bytes that were never decoded.
    return n >= at + len && std::memcmp(head.data() + at, sig, len) == 0;
  };
  if (starts("\x89PNG\r\n\x1a\n", 8)) return "image/png";
  if (starts("\xFF\xD8\xFF", 3)) return "image/jpeg";
  if (starts("GIF87a", 6) || starts("GIF89a", 6)) return "image/gif";
  // RIFF also heads other formats such as WAV, so bytes 8 to 11 must say WEBP.
  if (starts("RIFF", 4) && starts("WEBP", 4, 8)) return "image/webp";
  return "image/png";
}

}  // namespace ai
