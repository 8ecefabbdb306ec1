// One frame of a tree of real `Div`s (10,000 boxes by default) on the headless window: request
// layout, prepaint, paint, the scene's finish and the present (the offscreen draw on the renderer's
// thread, each frame's waited for until the driver finished drawing it), against a frame in which
// nothing changed (the tree sits under a cached view, which replays its previous frame), and
// against the same tree as an HTML page in headless Chromium with a forced relayout per frame
// (style, layout and paint), interleaved round by round in one run after a warm-up round of each.
// Each side's CPU time per frame is printed: every thread of this process for ours (the renderer's
// and the driver's included), every Chromium process's for theirs. Chromium is driven by
// bench/window_chromium.cjs.
//   bench_window [--rounds N] [--frames F] [--chromium] [--elements N]
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "zazi/elements/div.h"
#include "zazi/window/headless/window_test_support.h"
#include "zazi/window/window_internal.h"

using namespace zazi;

namespace {

int g_rows = 100;
constexpr int kColumns = 100;  // rows of 100 boxes: 10,000 leaves by default, 10,101 elements in all

Length px_length(float v) { return geometry::Length(Pixels(v)); }

AnyElement tree() {
  std::vector<AnyElement> rows;
  rows.reserve(static_cast<std::size_t>(g_rows));
  for (int r = 0; r < g_rows; ++r) {
    Div row = div().style([](StyleRefinement& s) {
      s.display = zazi::Display::Flex;
      s.size.height = px_length(10);
    });
    row.reserve_children(kColumns);
    for (int c = 0; c < kColumns; ++c) {
      float hue = static_cast<float>((r * kColumns + c) % 360) / 360.0f;
      row = std::move(row).child(div().style([hue](StyleRefinement& s) {
        s.size.width = px_length(8);
        s.size.height = px_length(8);
        s.margin = {px_length(1), px_length(1), px_length(1), px_length(1)};
        s.background = Fill(Hsla{hue, 0.5f, 0.5f, 1.0f});
      }));
    }
    rows.push_back(into_element(std::move(row)));
  }
  return into_element(div()
                          .style([](StyleRefinement& s) {
                            s.size.width = px_length(1000);
                            s.size.height = px_length(static_cast<float>(g_rows) * 10);
                            s.display = zazi::Display::Flex;
                            s.flex_direction = FlexDirection::Column;
                          })
                          .extend_children(std::move(rows)));
}

std::string html_page() {
  std::string html =
      "<!doctype html><html><head><style>body{margin:0} #root{width:1000px;display:flex;"
      "flex-direction:column} .row{display:flex;height:10px} .row div{width:8px;height:8px;margin:1px}"
      "</style></head><body><div id=root>";
  for (int r = 0; r < g_rows; ++r) {
    html += "<div class=row>";
    for (int c = 0; c < kColumns; ++c) {
      html += "<div style=\"background:hsl(" + std::to_string((r * kColumns + c) % 360) + ",50%,50%)\"></div>";
    }
    html += "</div>";
  }
  return html + "</div></body></html>";
}

}  // namespace

int main(int argc, char** argv) {
  const auto [rounds, frames, chromium] = parse_chromium_bench_args(argc, argv, {5, 20});
  for (int i = 1; i + 1 < argc; ++i) {
    if (!std::strcmp(argv[i], "--elements")) g_rows = std::max(1, std::atoi(argv[i + 1]) / kColumns);
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const int elements = g_rows * kColumns + g_rows + 1;

  WindowTestApp w;
  // Full frames: the tree renders, lays out, prepaints and paints every time.
  AnyWindowHandle full = w.open([](Window&, App&) { return tree(); }, 1000, 1000);
  // Unchanged frames: the same tree under a cached view that replays.
  std::optional<Entity<TestView>> inner;
  w.t.update([&](App& app) {
    inner = app.new_entity<TestView>([](Context<TestView>&) { return TestView{[](Window&, App&) { return tree(); }}; });
  });
  AnyWindowHandle cached =
      w.open([&](Window&, App&) { return AnyView::cached(*inner, StyleRefinement{}).into_element(); }, 1000, 1000);

  // Wall and the process's CPU time per frame, each frame drawn to its end by the driver.
  auto time_frames = [&](AnyWindowHandle handle, bool refresh) {
    auto start = std::chrono::steady_clock::now();
    double cpu = process_cpu_ms();
    for (int f = 0; f < frames; ++f) {
      w.update_window(handle, [&](Window& window, App& app) {
        if (refresh) window.refresh();
        window_draw(window, app);
        window_present(window);
        element_arena_clear();
      });
      finish_all_renderers();
    }
    double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return std::pair(wall / frames, (process_cpu_ms() - cpu) / frames);
  };

  ChromiumDriver driver;
  std::string version;
  if (chromium) {
    std::string page = "/tmp/tovana-window-bench.html";
    std::ofstream(page) << html_page();
    if (!driver.start("window_chromium.cjs", page)) {
      std::fprintf(stderr, "chromium driver did not start\n");
      return 1;
    }
    version = driver.ask("version");
    while (!version.empty() && version.back() == '\n') version.pop_back();
  }
  auto chromium_frames = [&]() -> std::optional<std::pair<double, double>> {
    double cpu = descendant_cpu_ms(driver.pid());
    std::string line = driver.ask(std::to_string(frames));
    if (line.empty()) return std::nullopt;
    return std::pair(std::atof(line.c_str()), (descendant_cpu_ms(driver.pid()) - cpu) / frames);
  };

  // Warm-up, each side: arena chunks, frame storage, atlas and buffers; the page's first layouts.
  time_frames(full, true);
  time_frames(cached, false);
  if (chromium && !chromium_frames()) return 1;
  Stats ours, ours_cpu, unchanged, theirs, theirs_cpu;
  for (int round = 0; round < rounds; ++round) {
    auto [wall, cpu] = time_frames(full, true);
    ours.add(wall);
    ours_cpu.add(cpu);
    unchanged.add(time_frames(cached, false).first);
    std::printf("round %d: full frame %.2f ms (CPU %.2f ms), unchanged frame %.3f ms", round + 1, wall, cpu,
                unchanged.samples.back());
    if (chromium) {
      auto chromium_side = chromium_frames();
      if (!chromium_side) return 1;
      theirs.add(chromium_side->first);
      theirs_cpu.add(chromium_side->second);
      std::printf(", chromium relayout %.2f ms (CPU %.2f ms)", chromium_side->first, chromium_side->second);
    }
    std::printf("\n");
  }
  std::printf("%d elements\n", elements);
  std::printf("full frame:      min %.2f ms, median %.2f ms; CPU min %.2f, median %.2f ms\n", ours.min(), ours.median(),
              ours_cpu.min(), ours_cpu.median());
  std::printf("per element:     min %.3f us, median %.3f us (CPU median %.3f us)\n", ours.min() * 1e3 / elements,
              ours.median() * 1e3 / elements, ours_cpu.median() * 1e3 / elements);
  std::printf("unchanged frame: min %.3f ms, median %.3f ms\n", unchanged.min(), unchanged.median());
  if (chromium) {
    std::printf("chromium %s:    min %.2f ms, median %.2f ms; CPU min %.2f, median %.2f ms\n", version.c_str(), theirs.min(),
                theirs.median(), theirs_cpu.min(), theirs_cpu.median());
    std::printf("ratio (full / chromium, medians): wall %.2f, CPU %.2f\n", ours.median() / theirs.median(),
                ours_cpu.median() / theirs_cpu.median());
  }
  return 0;
}
