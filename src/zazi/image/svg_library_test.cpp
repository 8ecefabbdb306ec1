#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "xstd/child_environment.h"
#include "zazi/image/svg_raster.h"

namespace zazi {
namespace {

// What a process of its own sees, from its start to its first SVG rasterised in it: 0 when all is
// as it should be, else the step that went wrong.
int first_rasterising() {
  if (xstd::library_mapped("/librsvg-2.so") || xstd::library_mapped("/libcairo.so")) return 1;
  constexpr std::string_view kSquare =
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="2"><rect width="2" height="2" fill="#ff0000"/></svg>)";
  auto pixels = rasterize_svg({reinterpret_cast<const std::uint8_t*>(kSquare.data()), kSquare.size()}, 2.0, 0);
  if (!pixels || pixels->width != 8 || pixels->height != 4) return 2;
  // Opaque red on the left half, nothing on the right.
  const std::vector<std::uint8_t> left(pixels->rgba.begin(), pixels->rgba.begin() + 4);
  const std::vector<std::uint8_t> right(pixels->rgba.begin() + 28, pixels->rgba.begin() + 32);
  if (left != std::vector<std::uint8_t>{255, 0, 0, 255} || right != std::vector<std::uint8_t>{0, 0, 0, 0}) return 3;
  if (rasterize_svg({reinterpret_cast<const std::uint8_t*>("<svg"), 4}, 1.0, 0)) return 4;  // malformed
  if (!xstd::library_mapped("/librsvg-2.so")) return 5;
  return 0;
}

// The SVG library and cairo are not among the libraries mapped at the start: they come with the
// first document rasterised in the process, which they then rasterise as before. Looked at in a
// process of this binary started for it (other tests rasterise documents of their own).
TEST(SvgLibrary, IsOpenedAtTheFirstDocumentAndRasterisesIt) {
  // 1: mapped at the start; 2-3: the document's pixels; 4: a malformed document drawn; 5: not mapped
  // after; -1: no exit.
  EXPECT_EQ(xstd::status_of_steps_alone("SvgLibrary.IsOpenedAtTheFirstDocumentAndRasterisesIt",
                                        "ZAZI_SVG_LIBRARY_CHILD", first_rasterising),
            0);
}

}  // namespace
}  // namespace zazi
