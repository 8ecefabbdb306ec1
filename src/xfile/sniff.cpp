/*
 * Names the kind of a block of bytes by testing signatures in a fixed order, where the first match
 * wins. detect_kind cuts its input to the sniffing limit, tries exact signatures at known offsets,
 * and only then the looser markup and JSON guesses. The helpers return a pointer to a constant
 * Kind, or null to let the search go on. The constants have static storage, so the returned
 * reference stays valid and nothing is allocated.
 */
#include "xfile/sniff.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace xfile {

namespace {

// Kinds recognised only to be named (they fail every test the application makes).
constexpr Kind kAvif{"AV1 Image File Format", "avif", "image/avif"};
constexpr Kind kHeic{"High Efficiency Image Container", "heic", "image/heic"};
constexpr Kind kJxl{"JPEG XL", "jxl", "image/jxl"};
constexpr Kind kQoi{"Quite OK Image", "qoi", "image/x-qoi"};
constexpr Kind kExr{"OpenEXR", "exr", "image/x-exr"};
constexpr Kind kPsd{"Adobe Photoshop Document", "psd", "image/vnd.adobe.photoshop"};
constexpr Kind kAvi{"Audio Video Interleave", "avi", "video/x-msvideo"};
constexpr Kind kMp4{"MPEG-4 Part 14", "mp4", "video/mp4"};
constexpr Kind kMov{"QuickTime File Format", "mov", "video/quicktime"};
constexpr Kind kMkv{"Matroska Video", "mkv", "video/x-matroska"};
constexpr Kind kMp3{"MPEG-1 Audio Layer 3", "mp3", "audio/mpeg"};
constexpr Kind kFlac{"Free Lossless Audio Codec", "flac", "audio/flac"};
constexpr Kind kOgg{"Ogg", "ogg", "audio/ogg"};
constexpr Kind kMidi{"Musical Instrument Digital Interface", "mid", "audio/midi"};
constexpr Kind kZip{"ZIP", "zip", "application/zip"};
constexpr Kind kGzip{"Gzip", "gz", "application/gzip"};
constexpr Kind kBzip2{"Bzip2", "bz2", "application/x-bzip2"};
constexpr Kind kXz{"XZ", "xz", "application/x-xz"};
constexpr Kind kZstd{"Zstandard", "zst", "application/zstd"};
constexpr Kind k7z{"7-Zip", "7z", "application/x-7z-compressed"};
constexpr Kind kRar{"Roshal Archive", "rar", "application/vnd.rar"};
constexpr Kind kTar{"Tape Archive", "tar", "application/x-tar"};
constexpr Kind kIso{"ISO 9660", "iso", "application/x-iso9660-image"};
constexpr Kind kElf{"Executable and Linkable Format", "elf", "application/x-executable"};
constexpr Kind kExe{"Windows Executable", "exe", "application/vnd.microsoft.portable-executable"};
constexpr Kind kClass{"Java Class", "class", "application/java-vm"};
constexpr Kind kWasm{"WebAssembly Binary", "wasm", "application/wasm"};
constexpr Kind kSqlite{"SQLite 3 Database", "sqlite", "application/vnd.sqlite3"};
constexpr Kind kWoff{"Web Open Font Format", "woff", "font/woff"};
constexpr Kind kWoff2{"Web Open Font Format 2", "woff2", "font/woff2"};
constexpr Kind kOtf{"OpenType Font", "otf", "font/otf"};
constexpr Kind kTtf{"TrueType Font", "ttf", "font/ttf"};
constexpr Kind kPostScript{"PostScript", "ps", "application/postscript"};
constexpr Kind kRtf{"Rich Text Format", "rtf", "application/rtf"};
constexpr Kind kXml{"Extensible Markup Language", "xml", "application/xml"};
constexpr Kind kHtml{"HyperText Markup Language", "html", "text/html"};
constexpr Kind kSvg{"Scalable Vector Graphics", "svg", "image/svg+xml"};
constexpr Kind kJson{"JavaScript Object Notation", "json", "application/json"};

// An offset past the end is simply no match; the size test comes first because compare throws when
// the offset exceeds the size. A signature that contains NUL must be passed as a string_view with
// an explicit length, since conversion from a plain literal stops at the first NUL and would test
// a shorter prefix.
bool at(std::string_view bytes, std::size_t offset, std::string_view signature) {
  return bytes.size() >= offset + signature.size() && bytes.compare(offset, signature.size(), signature) == 0;
}

// Only `text` is lowered, so `prefix` must be given in lower case or it can never match. The cast
// matters because tolower is undefined for negative char values.
bool starts_ci(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

// Drops one UTF-8 byte order mark, then white space. A mark that comes after white space stays.
std::string_view skip_space(std::string_view text) {
  if (at(text, 0, "\xEF\xBB\xBF")) text.remove_prefix(3);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  return text;
}

// Null means that the content does not look like markup or JSON; detect_kind then falls back to
// kBinary.
const Kind* sniff_markup(std::string_view bytes) {
  std::string_view text = skip_space(bytes);
  if (starts_ci(text, "<!doctype html") || starts_ci(text, "<html") || starts_ci(text, "<head") ||
      starts_ci(text, "<body")) {
    return &kHtml;
  }
  if (starts_ci(text, "<svg")) return &kSvg;
  if (starts_ci(text, "<?xml")) {
    // An SVG file often starts with an XML declaration, so `<?xml version="1.0"?><svg ...>` must
    // be SVG and not XML. The tag is looked for in the first 1,024 bytes after the leading space,
    // and unlike the prefix tests above this search is case-sensitive.
    std::string_view head = text.substr(0, 1024);
    return head.find("<svg") != std::string_view::npos ? &kSvg : &kXml;
  }
  if (!text.empty() && (text.front() == '{' || text.front() == '[')) {
    // A JSON document: the first non-space character after the bracket is a plausible start.
    std::string_view rest = skip_space(text.substr(1));
    // The list holds what may follow an opening bracket: a string, a nested or closing bracket, a
    // number, or the first letter of true, false or null. So `[1, 2]` is JSON, while `[INFO]
    // started` is not, because of the I. A lone bracket with nothing after it is not JSON either.
    if (!rest.empty() && std::string_view("\"{[]}0123456789-tfn").find(rest.front()) != std::string_view::npos) {
      return &kJson;
    }
  }
  return nullptr;
}

// The first four bytes are the box size and are not examined. "ftyp" fills bytes 4 to 7 and the
// brand bytes 8 to 11, hence the minimum of 12. A brand not listed here is reported as MP4.
const Kind* sniff_ftyp(std::string_view bytes) {
  if (!at(bytes, 4, "ftyp") || bytes.size() < 12) return nullptr;
  std::string_view brand = bytes.substr(8, 4);
  if (brand == "avif" || brand == "avis") return &kAvif;
  if (brand == "heic" || brand == "heix" || brand == "mif1" || brand == "msf1" || brand == "hevc") return &kHeic;
  // Brands are four characters long, so this one is padded with two spaces.
  if (brand == "qt  ") return &kMov;
  return &kMp4;
}

// Covers MP3 data that has no ID3 tag and starts directly with a frame. It cannot take JPEG or
// JPEG XL content, whose second bytes are 0xD8 and 0x0A.
bool is_mp3_frame(std::string_view bytes) {
  if (bytes.size() < 2) return false;
  auto b0 = static_cast<unsigned char>(bytes[0]);
  auto b1 = static_cast<unsigned char>(bytes[1]);
  return b0 == 0xFF && (b1 == 0xFB || b1 == 0xF3 || b1 == 0xF2);
}

}  // namespace

const Kind& detect_kind(std::string_view bytes) {
  if (bytes.empty()) return kinds::kEmpty;
  // substr clamps the count, so shorter content passes through unchanged. Only the view shrinks;
  // no bytes are copied.
  bytes = bytes.substr(0, kSniffLimit);
  using namespace kinds;
  if (at(bytes, 0, "%PDF-")) return kPdf;
  if (at(bytes, 0, "\xFF\xD8\xFF")) return kJpeg;
  if (at(bytes, 0, std::string_view("\x89PNG\r\n\x1A\n", 8))) return kPng;
  if (at(bytes, 0, "GIF87a") || at(bytes, 0, "GIF89a")) return kGif;
  // The three RIFF formats share their first four bytes and differ in the tag at offset 8; the
  // size field between them is ignored. Content that is just "RIFF" matches none of them and ends
  // as kBinary.
  if (at(bytes, 0, "RIFF") && at(bytes, 8, "WEBP")) return kWebp;
  if (at(bytes, 0, "RIFF") && at(bytes, 8, "WAVE")) return kWav;
  if (at(bytes, 0, "RIFF") && at(bytes, 8, "AVI ")) return kAvi;
  if (at(bytes, 0, std::string_view("II*\0", 4)) || at(bytes, 0, std::string_view("MM\0*", 4))) return kTiff;
  // Two letters are a weak signature, so the length of a bitmap file header, 14 bytes, is required
  // as well. A short text such as "BMW" is therefore not a bitmap.
  if (at(bytes, 0, "BM") && bytes.size() >= 14) return kBmp;
  if (at(bytes, 0, std::string_view("\0\0\1\0", 4))) return kIco;
  if (at(bytes, 0, std::string_view("\xFF\x0A", 2)) || at(bytes, 0, std::string_view("\0\0\0\x0CJXL ", 8))) return kJxl;
  if (at(bytes, 0, "qoif")) return kQoi;
  if (at(bytes, 0, "v/1\x01")) return kExr;
  if (at(bytes, 0, "8BPS")) return kPsd;
  if (const Kind* kind = sniff_ftyp(bytes)) return *kind;
  if (at(bytes, 0, "\x1A\x45\xDF\xA3")) return kMkv;
  if (at(bytes, 0, "ID3") || is_mp3_frame(bytes)) return kMp3;
  if (at(bytes, 0, "fLaC")) return kFlac;
  if (at(bytes, 0, "OggS")) return kOgg;
  if (at(bytes, 0, "MThd")) return kMidi;
  // The second signature is that of an archive with no entries. Formats built on ZIP are reported
  // as plain ZIP, as the contents are not looked into.
  if (at(bytes, 0, std::string_view("PK\x03\x04", 4)) || at(bytes, 0, std::string_view("PK\x05\x06", 4))) return kZip;
  if (at(bytes, 0, "\x1F\x8B")) return kGzip;
  if (at(bytes, 0, "BZh")) return kBzip2;
  // Split after \xFD because the 7 that follows is a hex digit and would join the escape.
  if (at(bytes, 0, std::string_view("\xFD" "7zXZ\0", 6))) return kXz;
  if (at(bytes, 0, "\x28\xB5\x2F\xFD")) return kZstd;
  if (at(bytes, 0, "7z\xBC\xAF\x27\x1C")) return k7z;
  if (at(bytes, 0, "Rar!\x1A\x07")) return kRar;
  if (at(bytes, 0, "\x7F" "ELF")) return kElf;
  if (at(bytes, 0, "MZ")) return kExe;
  if (at(bytes, 0, "\xCA\xFE\xBA\xBE")) return kClass;
  if (at(bytes, 0, std::string_view("\0asm", 4))) return kWasm;
  if (at(bytes, 0, std::string_view("SQLite format 3\0", 16))) return kSqlite;
  if (at(bytes, 0, "wOFF")) return kWoff;
  if (at(bytes, 0, "wOF2")) return kWoff2;
  if (at(bytes, 0, "OTTO")) return kOtf;
  if (at(bytes, 0, std::string_view("\0\1\0\0\0", 5))) return kTtf;
  if (at(bytes, 0, "%!")) return kPostScript;
  if (at(bytes, 0, "{\\rtf")) return kRtf;
  // A tar header begins with the member's name, so its signature sits further in, at byte 257.
  if (at(bytes, 257, "ustar")) return kTar;
  // The last probe ends at 0x9001 + 5 = 36,870, which is exactly kSniffLimit. Lowering the limit
  // would silently disable it.
  for (std::size_t offset : {0x8001u, 0x8801u, 0x9001u}) {
    if (at(bytes, offset, "CD001")) return kIso;
  }
  // Tried last because it skips leading space and accepts loose beginnings.
  if (const Kind* kind = sniff_markup(bytes)) return *kind;
  // Plain text ends here too. A caller that wants to accept text has to test for it separately, as
  // choose_file_type does.
  return kBinary;
}

// Decided by the MIME prefix alone, so SVG, PSD and AVIF count as images although ImageFormat has
// no entry for them.
bool is_image_kind(const Kind& kind) { return kind.mime.substr(0, 6) == "image/"; }

}  // namespace xfile
