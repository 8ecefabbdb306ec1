// One frame of 10,000 quads and 20,000 glyph sprites on the offscreen OpenGL renderer (llvmpipe),
// the scene built again every frame, and the same picture as an HTML page repainted in headless
// Chromium (software raster), interleaved round by round in one run after a warm-up of each; CPU
// time per frame of each side (all of Chromium's processes). Chromium is driven by bench/renderer_chromium.cjs (playwright-core),
// started once as a child process; without --chromium only the renderer is timed.
//   bench_renderer [--rounds N] [--frames F] [--chromium]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include <optional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "zazi/renderer/gl.h"
#include "zazi/renderer/renderer.h"
#include "zazi/renderer/test_scenes.h"

namespace {

using namespace zazi;
using namespace zazi::test_scenes;

// Times drawing one large scene and, on request, the same picture in a browser, then prints both
// and their ratio. Position and colour come from shared index functions: paint() turns them into
// scene primitives, html_page() into absolutely placed elements, so the two sides cannot drift
// apart. main() draws once to warm up, then in each round times a batch of frames here and
// afterwards asks the browser for a batch of the same size. The renderer must exist before
// paint(), which takes its glyph tiles from the renderer's atlas.
constexpr int kWidth = 1600;
constexpr int kHeight = 1000;
// The grids fill the picture exactly: 100 quads at a 16 pixel pitch and 200 glyphs at 8 both make
// 1600 across, and 100 rows of 10 make 1000 down. A new column count needs new pitches in Layout
// and in the page's CSS.
constexpr int kQuadColumns = 100;  // 100 x 100 quads
constexpr int kGlyphColumns = 200; // 200 x 100 glyphs
constexpr int kDistinctGlyphs = 64;

struct Layout {
  // Row-major cells, smaller than their pitch so that neighbours keep a gap of 2 pixels. Index 250
  // is column 50 of row 2, so its quad starts at (800, 20).
  static ScaledBounds quad_bounds(int i) {
    int x = i % kQuadColumns, y = i / kQuadColumns;
    return rect(static_cast<float>(x * 16), static_cast<float>(y * 10), 14, 8);
  }
  static ScaledBounds glyph_bounds(int i) {
    int x = i % kGlyphColumns, y = i / kGlyphColumns;
    return rect(static_cast<float>(x * 8), static_cast<float>(y * 10), 7, 9);
  }
};

// Red steps with i % 7 and blue with i % 5, so the colours repeat after 35 quads. Index 8 gives
// red of about 0.286 and blue 0.5.
Hsla quad_color(int i) { return rgb(0.2f + 0.6f * static_cast<float>(i % 7) / 7, 0.5f, 0.8f - 0.5f * static_cast<float>(i % 5) / 5); }

void paint(Renderer& renderer, Scene& scene) {
  PlatformAtlas& atlas = *renderer.sprite_atlas();
  std::vector<AtlasTile> tiles;
  for (int g = 0; g < kDistinctGlyphs; ++g) {
    auto tile = atlas.get_or_insert_with(glyph_key(static_cast<std::uint32_t>(g)), [g] {
      // The tile has the 7 by 9 size of glyph_bounds(), so a sprite is drawn without scaling.
      return AtlasFillResult(AtlasFill::owning({DevicePixels(7), DevicePixels(9)}, ring_glyph(9, static_cast<float>(g % 4) * 0.25f)));
    });
    tiles.push_back(**tile);
  }
  // The scene is reused from frame to frame; without this the primitives of earlier frames would
  // pile up.
  scene.clear();
  for (int i = 0; i < kQuadColumns * kQuadColumns; ++i) {
    Quad q = quad(Layout::quad_bounds(i), quad_color(i));
    q.corner_radii = corners(3, 3, 3, 3);
    q.border_widths = edges(1, 1, 1, 1);
    q.border_color = rgb(0, 0, 0, 0.4f);
    scene.insert_primitive(q);
  }
  // Text lines share their layer's order, as the text painter does.
  for (int line = 0; line < 100; ++line) {
    scene.push_layer(rect(0, static_cast<float>(line * 10), kWidth, 10));
    for (int x = 0; x < kGlyphColumns; ++x) {
      int i = line * kGlyphColumns + x;
      scene.insert_primitive(mono_sprite(Layout::glyph_bounds(i), rgb(0, 0, 0), tiles[static_cast<std::size_t>(i % kDistinctGlyphs)]));
    }
    scene.pop_layer();
  }
  scene.finish();
}

std::string html_page() {
  // The CSS mirrors Layout: 12 by 6 plus a 1 pixel border on each side is the 14 by 8 quad, and
  // the letter spacing of 8px - 1ch brings each monospace character to the 8 pixel glyph pitch.
  std::string html =
      "<!doctype html><html><head><style>body{margin:0;width:1600px;height:1000px;overflow:hidden;background:#fff}"
      ".q{position:absolute;width:12px;height:6px;border:1px solid rgba(0,0,0,.4);border-radius:3px}"
      ".l{position:absolute;left:0;height:10px;font:9px/10px monospace;letter-spacing:calc(8px - 1ch);white-space:pre;color:#000}"
      "</style></head><body>";
  char buffer[256];
  for (int i = 0; i < kQuadColumns * kQuadColumns; ++i) {
    color::Rgba c = color::hsla_to_rgba(quad_color(i));
    ScaledBounds b = Layout::quad_bounds(i);
    std::snprintf(buffer, sizeof buffer, "<div class=q style=\"left:%dpx;top:%dpx;background:rgb(%d,%d,%d)\"></div>",
                  static_cast<int>(b.origin.x.value), static_cast<int>(b.origin.y.value), static_cast<int>(c.r * 255),
                  static_cast<int>(c.g * 255), static_cast<int>(c.b * 255));
    html += buffer;
  }
  // Holds kDistinctGlyphs characters, none of which needs escaping in HTML.
  const char* glyphs = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789@#";
  for (int line = 0; line < 100; ++line) {
    std::snprintf(buffer, sizeof buffer, "<div class=l style=\"top:%dpx\">", line * 10);
    html += buffer;
    for (int x = 0; x < kGlyphColumns; ++x) html += glyphs[(line * kGlyphColumns + x) % kDistinctGlyphs];
    html += "</div>";
  }
  return html + "</body></html>";
}


}  // namespace

int main(int argc, char** argv) {
  const auto [rounds, frames, chromium] = parse_chromium_bench_args(argc, argv, {5, 20});
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  auto renderer = Renderer::create_offscreen({kWidth, kHeight});
  if (!renderer) {
    std::fprintf(stderr, "renderer: %s\n", renderer.error().debug_text().c_str());
    return 1;
  }
  Scene scene;
  paint(**renderer, scene);

  ChromiumDriver driver;
  if (chromium) {
    std::string page = "/tmp/tovana-renderer-bench.html";
    // The temporary stream is closed at the end of this statement, so the page is written out
    // before the driver is told to open it.
    std::ofstream(page) << html_page();
    if (!driver.start("renderer_chromium.cjs", page)) {
      std::fprintf(stderr, "chromium driver did not start\n");
      return 1;
    }
  }

  std::string version;
  // Asks for one batch and returns wall and CPU milliseconds per frame. The reply is already per
  // frame, while the CPU time is a difference over the batch: 400 ms more over 20 frames gives 20.
  // An empty reply yields nullopt, which ends the program.
  auto chromium_frames = [&]() -> std::optional<std::pair<double, double>> {
    double cpu_before = descendant_cpu_ms(driver.pid());
    std::string line = driver.ask(std::to_string(frames));
    if (line.empty()) return std::nullopt;
    return std::pair(std::atof(line.c_str()), (descendant_cpu_ms(driver.pid()) - cpu_before) / frames);
  };
  // Warm up: shader compilation and buffer growth happen on the first frame; the page's first paints.
  (void)(*renderer)->draw(scene);
  // Waits for the warm-up frame's rasterising, which would otherwise run on into the first timed
  // round.
  glFinish();
  if (chromium) {
    version = driver.ask("version");
    while (!version.empty() && version.back() == '\n') version.pop_back();
    if (!chromium_frames()) return 1;
  }
  // cpu: the submitting and the raster threads together.
  Stats ours, theirs, theirs_cpu, submit, cpu;
  using Clock = std::chrono::steady_clock;
  auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  for (int round = 0; round < rounds; ++round) {
    auto start = Clock::now();
    double cpu_start = process_cpu_ms();
    Clock::duration submitting{};
    for (int f = 0; f < frames; ++f) {
      auto frame_start = Clock::now();
      paint(**renderer, scene);
      if (auto ok = (*renderer)->draw(scene); !ok) {
        std::fprintf(stderr, "draw: %s\n", ok.error().debug_text().c_str());
        return 1;
      }
      // Taken before glFinish(), so the wait for rasterising counts in the frame time only. If 20
      // frames take 100 ms, 60 of them up to here, the round records 5 ms a frame and 3 ms
      // submitting.
      submitting += Clock::now() - frame_start;
      glFinish();
    }
    ours.samples.push_back(ms(Clock::now() - start) / frames);
    // Sums the time of all threads, so it can exceed the wall time when rasterising runs in
    // parallel.
    cpu.samples.push_back((process_cpu_ms() - cpu_start) / frames);
    // The submitting thread's share: building the scene and what draw() takes before the raster
    // threads' wait.
    submit.samples.push_back(ms(submitting) / frames);
    if (chromium) {
      auto chromium_side = chromium_frames();
      if (!chromium_side) return 1;
      theirs.add(chromium_side->first);
      theirs_cpu.add(chromium_side->second);
    }
    std::printf("round %d: renderer %.2f ms/frame (scene and draw call %.2f ms, cpu %.2f ms)%s", round + 1,
                ours.samples.back(), submit.samples.back(), cpu.samples.back(), chromium ? "" : "\n");
    if (chromium) std::printf(", chromium %.2f ms/frame (cpu %.2f ms)\n", theirs.samples.back(), theirs_cpu.samples.back());
  }
  std::printf("renderer (10,000 quads + 20,000 glyph sprites, %dx%d, llvmpipe): min %.2f ms, median %.2f ms\n", kWidth, kHeight,
              ours.min(), ours.median());
  std::printf("  of which scene and draw call on the submitting thread: min %.2f ms, median %.2f ms\n", submit.min(),
              submit.median());
  std::printf("  process cpu time per frame: min %.2f ms, median %.2f ms\n", cpu.min(), cpu.median());
  if (chromium) {
    std::printf("chromium %s (same page, software raster, full repaint): min %.2f ms, median %.2f ms; cpu min %.2f, "
                "median %.2f ms\n",
                version.c_str(), theirs.min(), theirs.median(), theirs_cpu.min(), theirs_cpu.median());
    // Below 1 the renderer took less time: medians of 6 and 12 ms print 0.500.
    std::printf("ratio renderer / chromium: median %.3f, min %.3f; cpu median %.3f\n", ours.median() / theirs.median(),
                ours.min() / theirs.min(), cpu.median() / theirs_cpu.median());
  }
  return 0;
}
