// Foundation types on the hot paths of a frame: draw orders, rope building and walking, hex colours.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "bounds_tree/bounds_tree.h"
#include "color/color.h"
#include "ropex/rope.h"

namespace {

using geometry::Bounds;
using geometry::Pixels;
using geometry::px;

// Rectangles scattered over a 1920 × 1080 window, heavily overlapping: the worst case.
std::vector<Bounds<Pixels>> frame_rects(std::size_t n) {
  // The fixed seed gives the same rectangles on each run, so the times of two runs can be
  // compared.
  std::mt19937 rng(42);
  std::uniform_real_distribution<float> x(0, 1900), y(0, 1060), w(4, 240), h(4, 40);
  std::vector<Bounds<Pixels>> rects;
  rects.reserve(n);
  for (std::size_t i = 0; i < n; ++i) rects.push_back({{px(x(rng)), px(y(rng))}, {px(w(rng)), px(h(rng))}});
  return rects;
}

void BM_BoundsTreeInsert10k(benchmark::State& state) {
  const auto rects = frame_rects(10000);
  for (auto _ : state) {
    // A new tree for each pass, so the inserts start from empty; making and freeing it falls
    // inside the measured time, building the rectangles does not.
    bounds_tree::BoundsTree tree;
    std::uint32_t top = 0;
    for (const auto& r : rects) top = std::max(top, tree.insert(r));
    benchmark::DoNotOptimize(top);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rects.size()));
}
BENCHMARK(BM_BoundsTreeInsert10k)->Unit(benchmark::kMicrosecond);

// The same count in painting order: 50 panels of 20 rows, each row a background and 9 glyph runs.
std::vector<Bounds<Pixels>> layout_rects() {
  std::vector<Bounds<Pixels>> rects;
  for (int p = 0; p < 50; ++p) {
    // Panels stand ten to a row at steps of 190 by 210 px, more than their own 180 by 200, so no
    // two overlap: p = 13 lands in column 3 of row 1, at x 570, y 210.
    float px0 = static_cast<float>((p % 10) * 190), py0 = static_cast<float>((p / 10) * 210);
    for (int r = 0; r < 20; ++r) {
      float ry = py0 + static_cast<float>(r) * 10.0f;
      rects.push_back({{px(px0), px(ry)}, {px(180), px(10)}});
      for (int g = 0; g < 9; ++g) {
        // Runs 18 px wide at steps of 19.5 px don't touch, and the ninth ends at 2 + 156 + 18 =
        // 176, inside the 180 px background: a run overlaps its own row's background and nothing
        // else.
        rects.push_back({{px(px0 + 2 + static_cast<float>(g) * 19.5f), px(ry + 1)}, {px(18), px(8)}});
      }
    }
  }
  return rects;
}

void BM_BoundsTreeInsertLayout10k(benchmark::State& state) {
  const auto rects = layout_rects();
  for (auto _ : state) {
    bounds_tree::BoundsTree tree;
    std::uint32_t top = 0;
    for (const auto& r : rects) top = std::max(top, tree.insert(r));
    benchmark::DoNotOptimize(top);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rects.size()));
}
BENCHMARK(BM_BoundsTreeInsertLayout10k)->Unit(benchmark::kMicrosecond);

// 1 MiB of source-like text with some multi-byte characters.
std::string code_text() {
  const std::string line = "    let total = values.iter().map(|v| v * 2).sum::<u64>(); // caf\u00e9 \u2192 \u4e2d\n";
  std::string text;
  while (text.size() < (1u << 20)) text += line;
  while (text.size() > (1u << 20)) text.pop_back();
  // The cut can fall inside a character, so trailing bytes go until the text ends in ASCII. Cut
  // after two of the arrow's three bytes, it loses the continuation byte, then the lead byte, and
  // stops at the space. A whole multi-byte character at the end goes too, which leaves the text up
  // to three bytes short of 1 MiB.
  while ((static_cast<unsigned char>(text.back()) & 0xC0) == 0x80 || static_cast<unsigned char>(text.back()) >= 0xC0)
    text.pop_back();
  return text;
}

void BM_RopeFromStr1MiB(benchmark::State& state) {
  const std::string text = code_text();
  for (auto _ : state) {
    ropex::Rope rope = ropex::Rope::from_str(text);
    benchmark::DoNotOptimize(rope.len());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_RopeFromStr1MiB)->Unit(benchmark::kMicrosecond);

void BM_ChunkIterWalk1MiB(benchmark::State& state) {
  const ropex::Rope rope = ropex::Rope::from_str(code_text());
  for (auto _ : state) {
    // The walk uses the iterator up, so each pass makes its own. Just the sizes of the pieces are
    // summed; their bytes are not read here.
    ropex::ChunkIter it(rope);
    std::size_t bytes = 0;
    while (auto piece = it.next()) bytes += piece->size();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(rope.len()));
}
BENCHMARK(BM_ChunkIterWalk1MiB)->Unit(benchmark::kMicrosecond);

void BM_ParseHexColor(benchmark::State& state) {
  const std::vector<std::string> texts = {"#fcfcfcff", "#00000003", "#2196F3", "#f80", "#fff0", "  #e5484dff  ",
                                          "#ffffff09", "#0090ffff"};
  for (auto _ : state) {
    // One iteration parses all eight texts: the time shown is for eight parses, the item rate
    // counts single ones.
    for (const auto& t : texts) benchmark::DoNotOptimize(color::parse_hex_color(t));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}
BENCHMARK(BM_ParseHexColor);

}  // namespace

BENCHMARK_MAIN();
