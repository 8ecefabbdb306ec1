#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "xstd/child_environment.h"
#include "zazi/image/decoders.h"

namespace zazi {
namespace {

// A little-endian TIFF of 2 x 1 uncompressed RGB pixels, red then blue: the header, an IFD of nine
// entries at 8, the bits per sample at 122 and the strip at 128.
std::vector<std::uint8_t> two_pixel_tiff() {
  std::vector<std::uint8_t> out{'I', 'I', 42, 0, 8, 0, 0, 0, 9, 0};
  auto entry = [&out](std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value) {
    for (std::uint32_t v : {std::uint32_t{tag}, std::uint32_t{type}}) {
      out.push_back(static_cast<std::uint8_t>(v));
      out.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    for (std::uint32_t v : {count, value}) {
      for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
    }
  };
  constexpr std::uint16_t kShort = 3, kLong = 4;
  entry(256, kShort, 1, 2);      // width
  entry(257, kShort, 1, 1);      // height
  entry(258, kShort, 3, 122);    // bits per sample, at 122
  entry(259, kShort, 1, 1);      // no compression
  entry(262, kShort, 1, 2);      // RGB
  entry(273, kLong, 1, 128);     // the strip, at 128
  entry(277, kShort, 1, 3);      // samples per pixel
  entry(278, kShort, 1, 1);      // rows per strip
  entry(279, kLong, 1, 6);       // the strip's bytes
  for (int i = 0; i < 4; ++i) out.push_back(0);  // no next IFD
  for (int i = 0; i < 3; ++i) out.insert(out.end(), {8, 0});
  out.insert(out.end(), {255, 0, 0, 0, 0, 255});
  return out;
}

// What a process of its own sees, from its start to its first TIFF decoded in it: 0 when all is as
// it should be, else the step that went wrong.
int first_decoding() {
  if (xstd::library_mapped("/libtiff.so")) return 1;
  const std::vector<std::uint8_t> bytes = two_pixel_tiff();
  auto frames = decode_tiff(bytes);
  if (!frames || frames->size() != 1 || (*frames)[0].width != 2 || (*frames)[0].height != 1) return 2;
  if ((*frames)[0].pixels != std::vector<std::uint8_t>{255, 0, 0, 255, 0, 0, 255, 255}) return 3;
  const std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + 20);
  if (decode_tiff(cut)) return 4;  // malformed
  if (!xstd::library_mapped("/libtiff.so")) return 5;
  return 0;
}

// The TIFF library is not among the libraries mapped at the start: it comes with the first TIFF
// decoded in the process, which it then decodes as before. Looked at in a process of this binary
// started for it (other tests decode pictures of their own).
TEST(TiffLibrary, IsOpenedAtTheFirstTiffAndDecodesIt) {
  // 1: mapped at the start; 2-3: the picture's pixels; 4: a malformed document decoded; 5: not
  // mapped after; -1: no exit.
  EXPECT_EQ(xstd::status_of_steps_alone("TiffLibrary.IsOpenedAtTheFirstTiffAndDecodesIt",
                                        "ZAZI_TIFF_LIBRARY_CHILD", first_decoding),
            0);
}

}  // namespace
}  // namespace zazi
