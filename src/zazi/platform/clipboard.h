#pragma once
// The framework's clipboard content: an ordered list of entries, each a text (with optional
// metadata that travels with it while the text is unchanged) or an encoded image. Platforms write
// the first entry and read back an item of exactly one entry.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <tl/expected.hpp>

namespace zazi {

enum class ImageFormat : std::uint8_t { Png = 0, Jpeg = 1, Webp = 2, Gif = 3, Svg = 4, Bmp = 5, Tiff = 6 };
std::string_view debug_name(ImageFormat format);

// Re-encodes a raster picture (not SVG) as a PNG file, or says why it cannot.
using ClipboardPngConverter = tl::expected<std::vector<std::uint8_t>, std::string> (*)(std::span<const std::uint8_t> bytes,
                                                                                      ImageFormat format);
// What a platform's clipboard uses to offer pictures as PNG. The image library installs its
// decoders here (install_clipboard_png_converter), so that a program that copies no pictures does
// not link them; until something is installed no picture converts.
void set_clipboard_png_converter(ClipboardPngConverter converter);
ClipboardPngConverter clipboard_png_converter();

struct ClipboardString {
  std::string text;
  std::optional<std::string> metadata;
  friend bool operator==(const ClipboardString&, const ClipboardString&) = default;
};

struct ClipboardImage {
  ImageFormat format = ImageFormat::Png;
  std::vector<std::uint8_t> bytes;
  std::uint64_t id = 0;
  friend bool operator==(const ClipboardImage&, const ClipboardImage&) = default;
};

using ClipboardEntry = std::variant<ClipboardString, ClipboardImage>;

struct ClipboardItem {
  std::vector<ClipboardEntry> entries;
  static ClipboardItem from_string(std::string text) { return {{ClipboardString{std::move(text), std::nullopt}}}; }
  // The text entries joined, or none without a text entry.
  std::optional<std::string> text() const;
  friend bool operator==(const ClipboardItem&, const ClipboardItem&) = default;
};

// SeaHash of the text's UTF-8 bytes followed by one 0xFF byte: the hash that ties metadata to text.
std::uint64_t clipboard_text_hash(std::string_view text);
// The multiplicative identity hash of an image's bytes.
std::uint64_t image_identity_hash(const std::vector<std::uint8_t>& bytes);
std::uint64_t seahash(const std::uint8_t* data, std::size_t size);

}  // namespace zazi
