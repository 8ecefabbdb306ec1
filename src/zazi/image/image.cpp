/*
 * Wraps encoded image bytes with an id computed from their content, and recognises file formats by
 * their leading bytes alone. A guessed DecoderFormat can then be narrowed to an ImageFormat, or
 * turned into an error that carries the format's name. Nothing here decodes pixels, so a match
 * says nothing about the rest of the data. The only shared state is the atomic counter behind
 * next_image_id, which is unrelated to the content hash.
 */
#include "zazi/image/image.h"

#include <atomic>
#include <cstring>

namespace zazi {

namespace {

// FNV-1a over the length, then the bytes.
std::uint64_t hash_bytes(std::span<const std::uint8_t> bytes) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  auto mix = [&h](std::uint8_t b) {
    h ^= b;
    h *= 0x100000001b3ull;
  };
  std::uint64_t length = bytes.size();
  // Shifting takes the length low byte first, so the hash doesn't depend on the machine's byte
  // order: a length of 300 mixes in 44, 1, then six zeros.
  for (int i = 0; i < 8; ++i) mix(static_cast<std::uint8_t>(length >> (8 * i)));
  for (std::uint8_t b : bytes) mix(b);
  return h;
}

bool starts_with(std::span<const std::uint8_t> bytes, std::string_view prefix, std::size_t at = 0) {
  // The size test must come first, as it keeps memcmp from reading past the end of short input.
  return bytes.size() >= at + prefix.size() && std::memcmp(bytes.data() + at, prefix.data(), prefix.size()) == 0;
}

}  // namespace

Image image_from_bytes(ImageFormat format, std::vector<std::uint8_t> bytes) {
  Image image;
  image.format = format;
  // Hashed before the move on the next line, which gives the vector's contents away.
  image.id = hash_bytes(bytes);
  image.bytes = std::move(bytes);
  return image;
}

std::string_view decoder_format_name(DecoderFormat format) {
  // Indexed by the enumerator's value, so the order must match DecoderFormat exactly: WebP is 3
  // and picks the fourth name.
  static constexpr std::string_view names[] = {"Png", "Jpeg", "Gif",     "WebP",     "Pnm",  "Tiff", "Tga", "Dds",
                                               "Bmp", "Ico",  "Hdr",     "OpenExr",  "Farbfeld", "Avif", "Qoi"};
  return names[static_cast<std::size_t>(format)];
}

std::optional<DecoderFormat> guess_decoder_format(std::span<const std::uint8_t> b) {
  using namespace std::string_view_literals;
  if (starts_with(b, "\x89PNG\r\n\x1a\n"sv)) return DecoderFormat::Png;
  if (starts_with(b, "\xff\xd8\xff"sv)) return DecoderFormat::Jpeg;
  if (starts_with(b, "GIF87a"sv) || starts_with(b, "GIF89a"sv)) return DecoderFormat::Gif;
  // RIFF is a container that other kinds of file use too, so the tag at offset 8, after the
  // four-byte size, decides.
  if (starts_with(b, "RIFF"sv) && starts_with(b, "WEBP"sv, 8)) return DecoderFormat::WebP;
  // The sv suffix keeps the literal's full length; as a plain C string, the first prefix would end
  // at its zero byte and match anything starting with "MM".
  if (starts_with(b, "MM\x00\x2a"sv) || starts_with(b, "II\x2a\x00"sv)) return DecoderFormat::Tiff;
  if (starts_with(b, "BM"sv)) return DecoderFormat::Bmp;
  if (starts_with(b, "\x00\x00\x01\x00"sv)) return DecoderFormat::Ico;
  if (starts_with(b, "DDS "sv)) return DecoderFormat::Dds;
  if (starts_with(b, "#?RADIANCE"sv)) return DecoderFormat::Hdr;
  if (starts_with(b, "\x76\x2f\x31\x01"sv)) return DecoderFormat::OpenExr;
  if (starts_with(b, "farbfeld"sv)) return DecoderFormat::Farbfeld;
  if (starts_with(b, "qoif"sv)) return DecoderFormat::Qoi;
  if (starts_with(b, "ftypavif"sv, 4)) return DecoderFormat::Avif;
  if (b.size() >= 2 && b[0] == 'P' && b[1] >= '1' && b[1] <= '7') return DecoderFormat::Pnm;
  return std::nullopt;
}

tl::expected<ImageFormat, std::string> image_format_from_decoder_format(DecoderFormat format) {
  switch (format) {
    case DecoderFormat::Png:
      return ImageFormat::Png;
    case DecoderFormat::Jpeg:
      return ImageFormat::Jpeg;
    case DecoderFormat::Gif:
      return ImageFormat::Gif;
    case DecoderFormat::WebP:
      return ImageFormat::Webp;
    case DecoderFormat::Tiff:
      return ImageFormat::Tiff;
    case DecoderFormat::Bmp:
      return ImageFormat::Bmp;
    // Ico lands here as well, although guess_decoder_format recognises it.
    default:
      return tl::unexpected("image format unsupported: " + std::string(decoder_format_name(format)));
  }
}

bool looks_like_xml(std::span<const std::uint8_t> bytes) {
  std::size_t i = 0;
  if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) i = 3;
  while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n')) ++i;
  // Empty input, or nothing but white space, gives false.
  return i < bytes.size() && bytes[i] == '<';
}

ImageId next_image_id() {
  static std::atomic<ImageId> counter{0};
  // Relaxed order is enough, since callers need distinct numbers and no other data is published
  // through the counter.
  return counter.fetch_add(1, std::memory_order_relaxed);
}

std::string ImageCacheError::display() const {
  switch (kind) {
    case Kind::Other:
      return "error: " + message;
    case Kind::Io:
      return "IO error: " + message;
    case Kind::BadStatus:
      return "unexpected http status for " + uri + ": " + std::to_string(status) + ", body: " + message;
    case Kind::Asset:
      return "asset error: " + message;
    case Kind::Image:
      return "image error: " + message;
    case Kind::Svg:
      return "svg error: " + message;
  }
  return message;
}

}  // namespace zazi
