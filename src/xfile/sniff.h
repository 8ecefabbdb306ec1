#pragma once
// The file-type sniffer: recognises content by its leading signature. Only a prefix of at most
// kSniffLimit bytes is ever examined. Empty content is the kind "empty"; content no signature
// matches is "bin". Plain text is not a sniffed kind: see is_text_file.
#include <cstddef>
#include <string_view>

namespace xfile {

inline constexpr std::size_t kSniffLimit = 36'870;

struct Kind {
  std::string_view name;       // "Portable Network Graphics"
  std::string_view extension;  // usual extension: "png"
  std::string_view mime;
  friend bool operator==(const Kind& a, const Kind& b) { return a.extension == b.extension && a.name == b.name; }
};

namespace kinds {
inline constexpr Kind kEmpty{"Empty", "empty", "application/x-empty"};
inline constexpr Kind kBinary{"Arbitrary Binary Data", "bin", "application/octet-stream"};
inline constexpr Kind kPdf{"Portable Document Format", "pdf", "application/pdf"};
inline constexpr Kind kJpeg{"Joint Photographic Experts Group", "jpg", "image/jpeg"};
inline constexpr Kind kPng{"Portable Network Graphics", "png", "image/png"};
inline constexpr Kind kGif{"Graphics Interchange Format", "gif", "image/gif"};
inline constexpr Kind kWebp{"WebP", "webp", "image/webp"};
inline constexpr Kind kTiff{"Tagged Image File Format", "tiff", "image/tiff"};
inline constexpr Kind kBmp{"Windows Bitmap", "bmp", "image/bmp"};
inline constexpr Kind kIco{"Windows Icon", "ico", "image/x-icon"};
inline constexpr Kind kWav{"Waveform Audio", "wav", "audio/vnd.wave"};
}  // namespace kinds

// The kind of `bytes` (only the first kSniffLimit bytes are looked at).
const Kind& detect_kind(std::string_view bytes);

// Image formats the UI framework draws.
enum class ImageFormat { Png, Jpeg, Gif, Webp, Tiff, Bmp };
// True when `kind` is an image kind of some sort (drawable or not).
bool is_image_kind(const Kind& kind);

}  // namespace xfile
