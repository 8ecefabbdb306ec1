// libFuzzer entry point for the image decoders and the SVG path, built with clang only and run by
// hand, outside ctest:
//   cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang
//         -DCMAKE_CXX_FLAGS=-fsized-deallocation -DCMAKE_BUILD_TYPE=Debug -DTOVANA_SANITIZE=address
//         -DZAZI_IMAGE_FUZZ=ON
//   cmake --build build/fuzz --target zazi_image_fuzz
//   build/fuzz/src/zazi/zazi_image_fuzz -max_len=65536 -rss_limit_mb=4096 -timeout=10 CORPUS
// (one command per line; CORPUS a folder seeded from tests/fixtures/images and tests/fixtures/probe).
// The first byte picks the path, the rest is the file. A fault is a crash, a sanitizer report, a
// hang or an answer that breaks the promises made (sizes, limits). The SVG path is the program's:
// the bomb check, then the helper process (the SVG library's own aborts end only the helper), then
// the check of its answer; the answer reader is fuzzed on its own too. The helper is found where
// the build puts it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "zazi/image/decoders.h"
#include "zazi/image/svg.h"

namespace {

void check(const zazi::DecodeResult& result) {
  if (!result) return;
  if (result->empty()) std::abort();
  std::uint64_t total = 0;
  for (const zazi::RgbaFrame& frame : *result) {
    if (frame.width == 0 || frame.height == 0) std::abort();
    if (frame.pixels.size() != std::size_t{frame.width} * frame.height * 4) std::abort();
    total += frame.pixels.size();
  }
  if (total > zazi::kRasterAllocationLimit) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::span<const std::uint8_t> bytes(data + 1, size - 1);
  using F = zazi::DecoderFormat;
  static constexpr F kFormats[] = {F::Png, F::Jpeg, F::Gif, F::WebP, F::Tiff, F::Bmp, F::Ico};
  const unsigned pick = data[0] % 11;
  if (pick < 7) {
    check(zazi::decode_raster(kFormats[pick], bytes));
  } else if (pick == 7) {
    if (auto format = zazi::guess_decoder_format(bytes)) check(zazi::decode_raster(*format, bytes));
  } else if (pick == 8) {
    using I = zazi::ImageFormat;
    static constexpr I kRaster[] = {I::Png, I::Jpeg, I::Webp, I::Gif, I::Bmp, I::Tiff};
    auto png = zazi::convert_image_to_png(bytes, kRaster[data[0] / 10 % 6]);
    if (png && !zazi::decode_png(*png)) std::abort();
  } else if (pick == 9) {
    // The whole path of a document from outside: the check, the helper process, its answer.
    static const zazi::SvgRenderer renderer(std::make_shared<zazi::EmptyAssetSource>());
    auto pixmap = renderer.render_pixmap(bytes, 1.0f);
    if (pixmap && pixmap->pixels.size() != std::size_t{pixmap->width} * pixmap->height * 4) std::abort();
  } else {
    // What a helper may write back.
    auto answer = zazi::read_svg_answer(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    if (answer && *answer && (*answer)->rgba.size() != std::size_t{(*answer)->width} * (*answer)->height * 4) {
      std::abort();
    }
  }
  return 0;
}
