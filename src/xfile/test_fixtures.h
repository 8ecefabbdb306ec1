/*
 * Supplies minimal byte samples that carry just enough of a header to be recognised, plus a
 * temporary folder class for tests that need a disk. Most samples contain NUL bytes and so state
 * their length explicitly.
 */
#pragma once
// Small contents of each kind for the xfile tests.
#include <filesystem>
#include <string>

#include "xstd/test_temp_dir.h"

namespace xfile::testing {

inline std::string png_bytes() { return std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0\0\1\0\0\0\1\x08\x02\0\0\0", 29); }
inline std::string jpeg_bytes() { return std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0\1\1\0\0\1\0\1\0\0", 20); }
inline std::string gif_bytes() { return std::string("GIF89a\1\0\1\0\x80\0\0", 13); }
inline std::string webp_bytes() { return std::string("RIFF\x1A\0\0\0WEBPVP8 \x9D\x01\x2A", 19); }
inline std::string wav_bytes() { return std::string("RIFF\x24\0\0\0WAVEfmt ", 16); }
// Pure ASCII, and therefore valid UTF-8 as well; the tests rely on this content being both text
// and PDF.
inline std::string pdf_bytes() { return "%PDF-1.7\n1 0 obj\n<<>>\nendobj\n%%EOF\n"; }
inline std::string ico_bytes() { return std::string("\0\0\1\0\1\0\x10\x10", 8); }

class TempDir : public xstd::testing::TempDir {
 public:
  TempDir() : xstd::testing::TempDir("xfile") {}
};

}  // namespace xfile::testing
