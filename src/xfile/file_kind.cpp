#include "xfile/file_kind.h"

#include <fstream>
#include <system_error>

#include "xdirs/xdirs.h"
#include "xlog/log.h"
#include "xstd/os_error.h"
#include "xstd/str.h"
#include "xstd/utf8.h"

namespace xfile {

namespace fs = std::filesystem;

namespace {

std::optional<ImageFormat> drawable_format(const Kind& kind) {
  if (kind == kinds::kPng) return ImageFormat::Png;
  if (kind == kinds::kJpeg) return ImageFormat::Jpeg;
  if (kind == kinds::kGif) return ImageFormat::Gif;
  if (kind == kinds::kWebp) return ImageFormat::Webp;
  if (kind == kinds::kTiff) return ImageFormat::Tiff;
  if (kind == kinds::kBmp) return ImageFormat::Bmp;
  return std::nullopt;
}

bool inside(const fs::path& path, const fs::path& folder) {
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
    if (f->empty()) continue;  // a trailing separator
    if (p == path.end() || *p != *f) return false;
  }
  return p != path.end();
}

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  std::size_t at = 0;
  while ((at = text.find(from, at)) != std::string::npos) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
  return text;
}

}  // namespace

bool is_text_file(std::string_view bytes) {
  bool text = xstd::valid_utf8(bytes);
  XLOG_DEBUG("xfile::text::is_text_file", xstd::str("is_text=", text ? "true" : "false"));
  return text;
}

bool is_text_prefix(std::string_view bytes, bool cut) {
  std::size_t controls = 0;
  for (char ch : bytes) {
    auto c = static_cast<unsigned char>(ch);
    if (c == 0) return false;
    if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f') || c == 0x7F) ++controls;
  }
  if (controls * 10 > bytes.size()) return false;
  if (xstd::valid_utf8(bytes)) return true;
  if (!cut) return false;
  // The read may have ended inside the last character: that character's start, at most three
  // bytes back, then only a sequence the end truncated.
  std::size_t start = bytes.size();
  while (start > 0 && bytes.size() - start < 3 && (static_cast<unsigned char>(bytes[start - 1]) & 0xC0) == 0x80) --start;
  if (start == 0) return false;
  --start;
  if (static_cast<unsigned char>(bytes[start]) < 0x80) return false;
  xstd::Utf8Sequence last = xstd::read_utf8_sequence(bytes, start);
  return last.fault == xstd::Utf8Fault::Truncated && xstd::valid_utf8(bytes.substr(0, start));
}

AttachmentKind attachment_kind(std::string_view prefix, bool cut) {
  if (is_image_file(prefix)) return AttachmentKind::Image;
  if (is_pdf_file(prefix)) return AttachmentKind::Pdf;
  if (is_text_prefix(prefix, cut)) return AttachmentKind::Text;
  return AttachmentKind::Unsupported;
}

bool is_image_file(std::string_view bytes) {
  const Kind& kind = detect_kind(bytes);
  XLOG_DEBUG("xfile::image::is_image_file", xstd::str("file_format=", kind.name));
  return kind == kinds::kJpeg || kind == kinds::kPng;
}

bool is_pdf_file(std::string_view bytes) {
  const Kind& kind = detect_kind(bytes);
  XLOG_DEBUG("xfile::pdf::is_pdf_file", xstd::str("file_format=", kind.name));
  return kind == kinds::kPdf;
}

tl::expected<ImageSource, Error> read_image_source(std::string_view reference, const fs::path& files_dir) {
  XLOG_DEBUG("xfile::image::read_image_source", xstd::str("url=", reference));
  if (reference.size() < 7 || reference.substr(0, 7) != "file://") {
    if (reference.rfind("http://", 0) == 0 || reference.rfind("https://", 0) == 0) {
      return ImageSource(UriSource{std::string(reference)});
    }
    return ImageSource(AssetSource{std::string(reference)});
  }
  std::string path_text = replace_all(replace_all(std::string(reference), "%20", " "), "file://", "");
  std::error_code ec;
  fs::path path = fs::canonical(fs::path(path_text), ec);
  if (ec) return tl::unexpected(Error(xstd::os_error_text(ec)));
  fs::path folder = fs::canonical(files_dir, ec);
  if (ec || !inside(path, folder)) {
    return tl::unexpected(Error(xstd::str("image file is outside the files folder: ", path.string())));
  }
  std::uintmax_t size = fs::file_size(path, ec);
  if (ec) return tl::unexpected(Error(xstd::os_error_text(ec)));
  if (size > kMaxImageFileBytes) {
    return tl::unexpected(Error(xstd::str("image file is too large: ", size, " bytes")));
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return tl::unexpected(Error(xstd::os_error_text(errno)));
  auto bytes = std::make_shared<std::string>(static_cast<std::size_t>(size), '\0');
  in.read(bytes->data(), static_cast<std::streamsize>(size));
  if (static_cast<std::uintmax_t>(in.gcount()) != size) {
    return tl::unexpected(Error("the image file could not be read whole"));
  }
  const Kind& kind = detect_kind(*bytes);
  if (!is_image_kind(kind)) return tl::unexpected(Error("The image format could not be determined"));
  std::optional<ImageFormat> format = drawable_format(kind);
  if (!format) return tl::unexpected(Error(xstd::str("image format unsupported: ", kind.name)));
  return ImageSource(std::make_shared<const MemoryImage>(MemoryImage{*format, std::move(bytes)}));
}

tl::expected<ImageSource, Error> read_image_source(std::string_view reference) {
  if (reference.size() < 7 || reference.substr(0, 7) != "file://") return read_image_source(reference, fs::path());
  return read_image_source(reference, xdirs::app_files_dir());
}

std::string_view empty_png_bytes() {
  static constexpr char bytes[29] = {
      '\x89', 'P', 'N', 'G', '\r', '\n', '\x1A', '\n',  // signature
      0, 0, 0, 13, 'I', 'H', 'D', 'R',                 // IHDR, length 13
      0, 0, 0, 0, 0, 0, 0, 0,                          // width 0, height 0
      8, 2, 0, 0, 0};                                  // depth 8, truecolour, no CRC
  return std::string_view(bytes, sizeof bytes);
}

ImageSource empty_png_image() {
  static const auto image =
      std::make_shared<const MemoryImage>(MemoryImage{ImageFormat::Png, std::make_shared<const std::string>(empty_png_bytes())});
  return image;
}

}  // namespace xfile
