// Decoding a 3840 × 2160 PNG and JPEG through the image decoders, against the decoding libraries'
// own read loops into an RGBA buffer (the floor); and rasterising 1,000 icon SVGs at 16 × 16.
//   bench_image --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "zazi/image/decoders.h"
#include "zazi/image/image_loader.h"
#include "zazi/image/svg.h"

namespace {

// Times each codec on one synthetic picture in three ways: the library's own calls, the zazi
// decoder, and zazi's whole image path. The encoded inputs and the icon files sit in
// function-local statics, built on the first call and handed out by reference after that. The
// timed loops pass a pixel pointer to DoNotOptimize so that the decoding can't be dropped as
// unused. One macro at the end registers every benchmark with the same unit and an added minimum.
constexpr int kW = 3840, kH = 2160;

// A photo-like picture: smooth gradients with some texture, so neither codec has it too easy.
std::vector<std::uint8_t> picture() {
  // 3840 × 2160 × 4 = 33,177,600 bytes, rows packed with no padding, which the zero row strides
  // given to libpng rely on.
  std::vector<std::uint8_t> px(std::size_t{kW} * kH * 4);
  // The seed is fixed, so every run encodes the same picture; the unsigned arithmetic below wraps
  // by definition.
  std::uint32_t noise = 12345;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      noise = noise * 1664525u + 1013904223u;
      std::uint8_t* p = &px[(std::size_t(y) * kW + x) * 4];
      // The gradient reaches 254 at x = 3839 and the noise adds up to 7, so a sum of 261 is
      // possible and the cast stores it as 5.
      p[0] = static_cast<std::uint8_t>(x * 255 / kW + ((noise >> 24) & 7));
      p[1] = static_cast<std::uint8_t>(y * 255 / kH + ((noise >> 16) & 7));
      // Diagonal bands 16 pixels wide; the mask starts them again from 0 where x + y reaches 4096.
      p[2] = static_cast<std::uint8_t>(((x + y) / 16) & 255);
      p[3] = 255;
    }
  }
  return px;
}

const std::vector<std::uint8_t>& png_4k() {
  static const std::vector<std::uint8_t> bytes = [] {
    auto px = picture();
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kW;
    image.height = kH;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer libpng only reports the size it needs, so the picture is encoded twice:
    // once to size the vector, once to fill it.
    png_image_write_to_memory(&image, nullptr, &size, 0, px.data(), 0, nullptr);
    std::vector<std::uint8_t> out(size);
    png_image_write_to_memory(&image, out.data(), &size, 0, px.data(), 0, nullptr);
    out.resize(size);
    return out;
  }();
  return bytes;
}

const std::vector<std::uint8_t>& jpeg_4k() {
  static const std::vector<std::uint8_t> bytes = [] {
    auto px = picture();
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    // The error manager must be in place before the compressor is created, since creation can
    // already report errors. The standard one ends the process on a fatal error, so the calls
    // below return no status to test.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // Starting from a null pointer and zero size, libjpeg allocates and grows the buffer itself;
    // the caller then owns it and releases it with free.
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = kW;
    c.image_height = kH;
    c.input_components = 4;
    c.in_color_space = JCS_EXT_RGBA;
    // The defaults are derived from in_color_space, so that is set first; they also reset the
    // quality, so jpeg_set_quality comes after.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
      JSAMPROW row = &px[std::size_t(c.next_scanline) * kW * 4];
      jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    // The pointer and size are final only after jpeg_finish_compress, and the copy has to be taken
    // before the buffer is freed.
    std::vector<std::uint8_t> bytes(out, out + size);
    jpeg_destroy_compress(&c);
    std::free(out);
    return bytes;
  }();
  return bytes;
}

void BM_Png_LibraryLoop(benchmark::State& state) {
  // Fetched before the loop, so that encoding the input isn't timed.
  const auto& bytes = png_4k();
  for (auto _ : state) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_memory(&image, bytes.data(), bytes.size());
    // Reading the header filled in the file's own format; replacing it before PNG_IMAGE_SIZE makes
    // both the buffer size and the conversion RGBA.
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> px(PNG_IMAGE_SIZE(image));
    png_image_finish_read(&image, nullptr, px.data(), 0, nullptr);
    benchmark::DoNotOptimize(px.data());
  }
}

void BM_Png_Decoder(benchmark::State& state) {
  for (auto _ : state) {
    auto frames = zazi::decode_png(png_4k());
    benchmark::DoNotOptimize(frames->front().pixels.data());
  }
}

// The whole in-memory image path: decode and turn into the renderer's BGRA frame.
void BM_Png_ImageDecode(benchmark::State& state) {
  zazi::SvgRenderer svg(std::make_shared<zazi::EmptyAssetSource>());
  zazi::Image image = zazi::image_from_bytes(zazi::ImageFormat::Png, png_4k());
  for (auto _ : state) {
    auto decoded = zazi::image_decode(image, svg);
    benchmark::DoNotOptimize((*decoded)->frames[0].pixels.data());
  }
}

void BM_Jpeg_LibraryLoop(benchmark::State& state) {
  const auto& bytes = jpeg_4k();
  for (auto _ : state) {
    jpeg_decompress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_decompress(&c);
    jpeg_mem_src(&c, bytes.data(), bytes.size());
    jpeg_read_header(&c, TRUE);
    // Reading the header picks a default output colour space, so the override goes after it and
    // before decompression starts.
    c.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&c);
    // The output dimensions are settled by jpeg_start_decompress. The allocation and its zero fill
    // are part of the timed floor.
    std::vector<std::uint8_t> px(std::size_t{c.output_width} * c.output_height * 4);
    while (c.output_scanline < c.output_height) {
      JSAMPROW row = &px[std::size_t(c.output_scanline) * c.output_width * 4];
      jpeg_read_scanlines(&c, &row, 1);
    }
    jpeg_finish_decompress(&c);
    jpeg_destroy_decompress(&c);
    benchmark::DoNotOptimize(px.data());
  }
}

void BM_Jpeg_Decoder(benchmark::State& state) {
  for (auto _ : state) {
    auto frames = zazi::decode_jpeg(jpeg_4k());
    benchmark::DoNotOptimize(frames->front().pixels.data());
  }
}

void BM_Jpeg_ImageDecode(benchmark::State& state) {
  zazi::SvgRenderer svg(std::make_shared<zazi::EmptyAssetSource>());
  zazi::Image image = zazi::image_from_bytes(zazi::ImageFormat::Jpeg, jpeg_4k());
  for (auto _ : state) {
    auto decoded = zazi::image_decode(image, svg);
    benchmark::DoNotOptimize((*decoded)->frames[0].pixels.data());
  }
}

// The first 1,000 icons of the pinned icon package, in name order.
const std::vector<std::vector<std::uint8_t>>& icons() {
  static const std::vector<std::vector<std::uint8_t>> all = [] {
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(TOVANA_ICON_DIR)) {
      if (entry.path().extension() == ".svg") paths.push_back(entry.path());
    }
    // Directory order is unspecified, so sorting before the cut keeps the choice of 1,000 icons
    // the same from run to run.
    std::sort(paths.begin(), paths.end());
    if (paths.size() > 1000) paths.resize(1000);
    std::vector<std::vector<std::uint8_t>> out;
    for (const auto& p : paths) {
      std::ifstream in(p, std::ios::binary);
      out.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    return out;
  }();
  return all;
}

void BM_Svg_ThousandIconsAt16(benchmark::State& state) {
  zazi::SvgRenderer svg(std::make_shared<zazi::EmptyAssetSource>());
  const auto& all = icons();
  // After SkipWithError the timed loop runs no iterations, so a short icon set gives an error
  // instead of a misleading time.
  if (all.size() != 1000) state.SkipWithError("the icon package is missing: run scripts/setup");
  for (auto _ : state) {
    for (const auto& bytes : all) {
      auto pixmap = svg.render_pixmap(bytes, zazi::SvgDeviceSize{16, 16});
      benchmark::DoNotOptimize(pixmap->pixels.data());
    }
  }
}

}  // namespace

namespace {
double min_of(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
}  // namespace

#define IMAGE_BENCHMARK(fn) BENCHMARK(fn)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", min_of)
IMAGE_BENCHMARK(BM_Png_LibraryLoop);
IMAGE_BENCHMARK(BM_Png_Decoder);
IMAGE_BENCHMARK(BM_Png_ImageDecode);
IMAGE_BENCHMARK(BM_Jpeg_LibraryLoop);
IMAGE_BENCHMARK(BM_Jpeg_Decoder);
IMAGE_BENCHMARK(BM_Jpeg_ImageDecode);
IMAGE_BENCHMARK(BM_Svg_ThousandIconsAt16);

BENCHMARK_MAIN();
