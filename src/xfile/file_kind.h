#pragma once
// Kind checks of attachment content (the whole content, already read) and image sources for
// the images that message markup references.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include <tl/expected.hpp>

#include "xfile/sniff.h"
#include "zazi/future/error.h"

namespace xfile {

using Error = zazi::Error;

// Valid UTF-8 over the whole content (empty content included).
bool is_text_file(std::string_view bytes);
// JPEG or PNG (GIF, WebP and the rest are not attachments).
bool is_image_file(std::string_view bytes);
bool is_pdf_file(std::string_view bytes);

// How much of a picked file the attachment check reads.
inline constexpr std::size_t kAttachmentProbeBytes = 1024;

// Text as an attachment, judged from its first bytes: valid UTF-8 (when `cut`, the file goes on
// past these bytes and a last sequence they end inside counts as whole), no NUL byte, and at most
// 10 % control bytes other than tab, LF, CR and FF.
bool is_text_prefix(std::string_view bytes, bool cut);

enum class AttachmentKind : std::uint8_t { Image, Pdf, Text, Unsupported };
// JPEG or PNG, else PDF, else text (is_text_prefix), else unsupported.
AttachmentKind attachment_kind(std::string_view prefix, bool cut);

// An in-memory image for the UI framework: its format and encoded bytes.
struct MemoryImage {
  ImageFormat format;
  std::shared_ptr<const std::string> bytes;
};
// What an image element draws: a remote URI, an embedded asset path, or an image in memory.
struct UriSource {
  std::string uri;
};
struct AssetSource {
  std::string path;
};
using ImageSource = std::variant<UriSource, AssetSource, std::shared_ptr<const MemoryImage>>;

// Local images larger than this are refused.
inline constexpr std::uintmax_t kMaxImageFileBytes = 64u << 20;

// A "file://" reference ("%20" read as a space, every "file://" removed) is read only when it
// names an existing file inside `files_dir` (after resolving links and ".."), no larger than
// kMaxImageFileBytes, of a drawable image format; every other outcome is an error. Any other
// reference becomes a URI source (http and https) or an asset source, without touching the disk.
tl::expected<ImageSource, Error> read_image_source(std::string_view reference, const std::filesystem::path& files_dir);
// The same against the application's files folder.
tl::expected<ImageSource, Error> read_image_source(std::string_view reference);

// The 29-byte placeholder drawn in place of an image that failed to load.
ImageSource empty_png_image();
std::string_view empty_png_bytes();

}  // namespace xfile
