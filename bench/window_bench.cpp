// One frame of a 10,000-element tree on the headless window: request layout, prepaint, paint and
// the scene's finish (no GPU work), against a frame in which nothing changed (the tree sits under
// a cached view, which replays its previous frame), and against the same tree as an HTML page in
// headless Chromium with a forced relayout per frame (style, layout and paint), interleaved round by
// round in one run. Chromium is driven by bench/window_chromium.cjs.
//   bench_window [--rounds N] [--frames F] [--chromium]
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
#include "zazi/window/headless/window_test_support.h"
#include "zazi/window/window_internal.h"

using namespace zazi;

namespace {

constexpr int kRows = 100;
constexpr int kColumns = 100;  // 100 rows of 100 boxes: 10,000 leaves, 10,101 elements in all


AnyElement tree() {
  TestBox root;
  root.style = sized_style(1000, 1000);
  root.style.display = zazi::Display::Flex;
  root.style.flex_direction = FlexDirection::Column;
  for (int r = 0; r < kRows; ++r) {
    TestBox row;
    row.style = style_default();
    row.style.display = zazi::Display::Flex;
    row.style.size.height = geometry::Length(Pixels(10));
    for (int c = 0; c < kColumns; ++c) {
      TestBox cell;
      cell.style = sized_style(8, 8);
      cell.style.margin = geometry::Edges<geometry::Length>::all(geometry::Length(Pixels(1)));
      cell.color = Hsla{static_cast<float>((r * kColumns + c) % 360) / 360.0f, 0.5f, 0.5f, 1.0f};
      row.children.push_back(AnyElement::make(std::move(cell)));
    }
    root.children.push_back(AnyElement::make(std::move(row)));
  }
  return AnyElement::make(std::move(root));
}

std::string html_page() {
  std::string html =
      "<!doctype html><html><head><style>body{margin:0} #root{width:1000px;height:1000px;display:flex;"
      "flex-direction:column} .row{display:flex;height:10px} .row div{width:8px;height:8px;margin:1px}"
      "</style></head><body><div id=root>";
  for (int r = 0; r < kRows; ++r) {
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
  std::setvbuf(stdout, nullptr, _IOLBF, 0);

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

  auto time_frames = [&](AnyWindowHandle handle, bool refresh) {
    auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; ++f) {
      w.update_window(handle, [&](Window& window, App& app) {
        if (refresh) window.refresh();
        window_draw(window, app);
        element_arena_clear();
      });
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / frames;
  };

  ChromiumDriver driver;
  if (chromium) {
    std::string page = "/tmp/tovana-window-bench.html";
    std::ofstream(page) << html_page();
    if (!driver.start("window_chromium.cjs", page)) {
      std::fprintf(stderr, "chromium driver did not start\n");
      return 1;
    }
  }

  time_frames(full, true);  // warm-up: arena chunks, frame storage and atlas
  time_frames(cached, false);
  Stats ours, unchanged, theirs;
  for (int round = 0; round < rounds; ++round) {
    ours.samples.push_back(time_frames(full, true));
    unchanged.samples.push_back(time_frames(cached, false));
    std::printf("round %d: full frame %.2f ms, unchanged frame %.3f ms", round + 1, ours.samples.back(),
                unchanged.samples.back());
    if (chromium) {
      std::string line = driver.ask(std::to_string(frames));
      if (line.empty()) return 1;
      theirs.samples.push_back(std::atof(line.c_str()));
      std::printf(", chromium relayout %.2f ms", theirs.samples.back());
    }
    std::printf("\n");
  }
  std::printf("full frame:      min %.2f ms, median %.2f ms\n", ours.min(), ours.median());
  std::printf("unchanged frame: min %.3f ms, median %.3f ms\n", unchanged.min(), unchanged.median());
  if (chromium) {
    std::printf("chromium:        min %.2f ms, median %.2f ms\n", theirs.min(), theirs.median());
    std::printf("ratio (full / chromium, medians): %.2f\n", ours.median() / theirs.median());
  }
  return 0;
}
