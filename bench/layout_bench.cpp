// A chat transcript of about 10,000 nodes: a grid of three thread columns, each a column of
// message rows; a row is a flex row of an avatar and a column of three measured text leaves.
//   bench_layout [benchmark flags]          the solver's frames (Google Benchmark)
//   bench_layout --chromium [--rounds N] [--frames F]
//       a frame from nothing (building the tree and its styles, then the layout, measuring every
//       leaf) against the same tree in headless Chromium, interleaved round by round in one run,
//       min and median of each and their ratio. The page is written from the solver's own tree,
//       element for node with each node's style, a measured leaf as a box of the size the solver
//       measured (no text to break), and every box the browser lays out is checked against the
//       solver's. The browser's frame clones the tree into the document and lays it out (style,
//       box tree and layout); taking the old tree down is left out on both sides. Chromium is
//       driven by bench/layout_chromium.cjs (NODE_PATH=build/_deps for playwright-core).

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "bench_support.h"
#include "xlayout/layout.h"

namespace {

using namespace xlayout;

constexpr int kColumns = 3;
constexpr int kRowsPerColumn = 555;

Style flex_column(float gap) {
  Style s;
  s.display = Display::Flex;
  s.flex_direction = FlexDirection::Column;
  s.gap.height = LengthPercentage::length(gap);
  return s;
}

// Lines of words, as the fixtures' text leaves. `calls` counts real measurements.
struct Words {
  int words;
  float width;
  float height;
};

Size<float> measure_words(const Words& w, Size<std::optional<float>> known, Size<AvailableSpace> a) {
  const float max_c = w.width * static_cast<float>(w.words);
  float width = known.width ? *known.width
                : a.width.kind == AvailableSpace::Kind::MinContent ? w.width
                : a.width.kind == AvailableSpace::Kind::MaxContent ? max_c
                                                                   : std::min(max_c, std::max(w.width, a.width.value));
  const int per_line = std::max(1, static_cast<int>(std::floor((width + 0.01f) / w.width)));
  const int lines = (w.words + per_line - 1) / per_line;
  return {width, known.height ? *known.height : static_cast<float>(lines) * w.height};
}

// The caller's measurement cache: what a text element keeps between frames.
struct MeasureCache {
  struct Key {
    int leaf;
    float kw, kh, aw;
    int kind;
    bool operator==(const Key&) const = default;
  };
  struct Hash {
    std::size_t operator()(const Key& k) const {
      return std::hash<int>()(k.leaf) * 31 ^ std::hash<float>()(k.kw) * 7 ^ std::hash<float>()(k.aw) ^
             std::hash<int>()(k.kind);
    }
  };
  std::unordered_map<Key, Size<float>, Hash> entries;
};

struct Transcript {
  Tree tree;
  NodeId root;
  std::vector<NodeId> leaves;
};

void build(Transcript& t, MeasureCache* cache) {
  t.tree.clear();
  t.leaves.clear();
  std::vector<NodeId> columns;
  int leaf_index = 0;
  for (int c = 0; c < kColumns; ++c) {
    std::vector<NodeId> rows;
    for (int r = 0; r < kRowsPerColumn; ++r) {
      const Words texts[3] = {{2, 40, 12},
                              {5 + ((r * 7 + c * 3) % 40), 20.0f + static_cast<float>(r % 5) * 4, 16},
                              {3, 30, 10}};
      std::vector<NodeId> lines;
      for (const Words& w : texts) {
        const int index = leaf_index++;
        MeasureFunction m;
        if (cache) {
          m = [w, index, cache](Size<std::optional<float>> known, Size<AvailableSpace> a) {
            const MeasureCache::Key key{index, known.width.value_or(-1), known.height.value_or(-1),
                                        a.width.value, static_cast<int>(a.width.kind)};
            auto [it, fresh] = cache->entries.try_emplace(key);
            if (fresh) it->second = measure_words(w, known, a);
            return it->second;
          };
        } else {
          m = [w](Size<std::optional<float>> known, Size<AvailableSpace> a) {
            return measure_words(w, known, a);
          };
        }
        const NodeId leaf = t.tree.new_leaf_with_measure({}, std::move(m));
        t.leaves.push_back(leaf);
        lines.push_back(leaf);
      }
      Style text_column = flex_column(2);
      text_column.flex_grow = 1;
      text_column.min_size.width = Dimension::length(0);
      Style avatar;
      avatar.size = {Dimension::length(32), Dimension::length(32)};
      avatar.flex_shrink = 0;
      Style row;
      row.display = Display::Flex;
      row.gap.width = LengthPercentage::length(8);
      rows.push_back(std::get<NodeId>(t.tree.new_node(
          row, {t.tree.new_leaf(avatar), std::get<NodeId>(t.tree.new_node(text_column, lines))})));
    }
    Style column = flex_column(6);
    column.padding = {LengthPercentage::length(8), LengthPercentage::length(8),
                      LengthPercentage::length(8), LengthPercentage::length(8)};
    columns.push_back(std::get<NodeId>(t.tree.new_node(column, rows)));
  }
  Style grid;
  grid.display = Display::Grid;
  grid.grid_template_columns = kColumns;
  grid.gap.width = LengthPercentage::length(8);
  grid.size.width = Dimension::length(1800);
  t.root = std::get<NodeId>(t.tree.new_node(grid, columns));
}

constexpr Size<AvailableSpace> kWindow{AvailableSpace::definite(1800), AvailableSpace::max_content()};

// A frame from nothing: build the tree and lay it out, measuring every leaf.
void BM_FullLayout(benchmark::State& state) {
  Transcript t;
  for (auto _ : state) {
    state.PauseTiming();
    build(t, nullptr);
    state.ResumeTiming();
    t.tree.compute_layout(t.root, kWindow);
  }
  state.counters["nodes"] = static_cast<double>(t.tree.node_count());
}
BENCHMARK(BM_FullLayout)->Unit(benchmark::kMillisecond);

// A frame from nothing as the browser side of the comparison does it: building the tree and its
// styles counts too, then the layout measuring every leaf.
void BM_BuildAndFullLayout(benchmark::State& state) {
  Transcript t;
  for (auto _ : state) {
    build(t, nullptr);
    t.tree.compute_layout(t.root, kWindow);
  }
  state.counters["nodes"] = static_cast<double>(t.tree.node_count());
}
BENCHMARK(BM_BuildAndFullLayout)->Unit(benchmark::kMillisecond);

// The next frame: the tree is rebuilt and laid out again, the text leaves answering from the
// caller's measurement cache filled by the first frame.
void BM_RecomputeUnchangedMeasures(benchmark::State& state) {
  Transcript t;
  MeasureCache cache;
  build(t, &cache);
  t.tree.compute_layout(t.root, kWindow);
  for (auto _ : state) {
    state.PauseTiming();
    build(t, &cache);
    state.ResumeTiming();
    t.tree.compute_layout(t.root, kWindow);
  }
  state.counters["cached_measures"] = static_cast<double>(cache.entries.size());
}
BENCHMARK(BM_RecomputeUnchangedMeasures)->Unit(benchmark::kMillisecond);

// The same tree kept between frames, every leaf marked dirty: the solver redoes the whole
// layout while the measures come from the cache.
void BM_RecomputeAllDirty(benchmark::State& state) {
  Transcript t;
  MeasureCache cache;
  build(t, &cache);
  t.tree.compute_layout(t.root, kWindow);
  for (auto _ : state) {
    state.PauseTiming();
    for (const NodeId leaf : t.leaves) t.tree.mark_dirty(leaf);
    state.ResumeTiming();
    t.tree.compute_layout(t.root, kWindow);
  }
}
BENCHMARK(BM_RecomputeAllDirty)->Unit(benchmark::kMillisecond);

// Nothing changed: the solver's own cache answers.
void BM_RecomputeClean(benchmark::State& state) {
  Transcript t;
  build(t, nullptr);
  t.tree.compute_layout(t.root, kWindow);
  for (auto _ : state) t.tree.compute_layout(t.root, kWindow);
}
BENCHMARK(BM_RecomputeClean)->Unit(benchmark::kMillisecond);

// The Chromium comparison --------------------------------------------------------------------

std::string px(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4fpx", static_cast<double>(v));
  return text;
}

std::string css_length(const Dimension& d) {
  if (d.kind == Dimension::Kind::Length) return px(d.value);
  if (d.kind == Dimension::Kind::Percent) return std::to_string(d.value * 100) + "%";
  return "auto";
}
std::string css_length(const LengthPercentage& l) {
  return l.kind == LengthPercentage::Kind::Length ? px(l.value) : std::to_string(l.value * 100) + "%";
}

// The CSS of the style properties the transcript sets; the box check below catches any other.
std::string css_of(const Style& s) {
  const Style none;
  std::string css;
  auto add = [&css](const std::string& property, const std::string& value) { css += property + ":" + value + ";"; };
  if (s.display == Display::Flex) add("display", "flex");
  if (s.display == Display::Grid) add("display", "grid");
  if (s.flex_direction == FlexDirection::Column) add("flex-direction", "column");
  if (!(s.gap.width == none.gap.width)) add("column-gap", css_length(s.gap.width));
  if (!(s.gap.height == none.gap.height)) add("row-gap", css_length(s.gap.height));
  if (!(s.padding == none.padding)) {
    add("padding", css_length(s.padding.top) + " " + css_length(s.padding.right) + " " +
                       css_length(s.padding.bottom) + " " + css_length(s.padding.left));
  }
  if (!s.size.width.is_auto()) add("width", css_length(s.size.width));
  if (!s.size.height.is_auto()) add("height", css_length(s.size.height));
  if (!s.min_size.width.is_auto()) add("min-width", css_length(s.min_size.width));
  if (s.flex_grow != none.flex_grow) add("flex-grow", std::to_string(s.flex_grow));
  if (s.flex_shrink != none.flex_shrink) add("flex-shrink", std::to_string(s.flex_shrink));
  if (s.grid_template_columns > 0) {
    add("grid-template-columns", "repeat(" + std::to_string(s.grid_template_columns) + ",minmax(0px,1fr))");
  }
  return css;
}

// One element per solver node, in the same order; a measured leaf becomes a box of the size the
// solver gave it.
void write_html(const Transcript& t, const std::unordered_set<std::uint32_t>& measured, NodeId node, std::string& html) {
  std::string css = css_of(t.tree.style(node));
  if (measured.count(node.index)) {
    const Layout& box = t.tree.unrounded_layout(node);
    css += "width:" + px(box.size.width) + ";height:" + px(box.size.height) + ";";
  }
  html += "<div style=\"" + css + "\">";
  for (NodeId child : t.tree.children(node)) write_html(t, measured, child, html);
  html += "</div>";
}

// The solver's boxes in document order: x, y (from the root's corner), width, height.
void solver_boxes(const Transcript& t, NodeId node, float x, float y, std::vector<float>& out) {
  const Layout& box = t.tree.unrounded_layout(node);
  x += box.location.x;
  y += box.location.y;
  out.insert(out.end(), {x, y, box.size.width, box.size.height});
  for (NodeId child : t.tree.children(node)) solver_boxes(t, child, x, y, out);
}

double thread_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}



std::vector<float> parse_numbers(const std::string& text) {
  std::vector<float> out;
  const char* p = text.c_str();
  while (*p) {
    char* end = nullptr;
    float v = std::strtof(p, &end);
    if (end == p) {
      ++p;
      continue;
    }
    out.push_back(v);
    p = end;
  }
  return out;
}

int compare_with_chromium(int rounds, int frames) {
  Transcript t;
  build(t, nullptr);
  t.tree.compute_layout(t.root, kWindow);
  std::unordered_set<std::uint32_t> measured;
  for (NodeId leaf : t.leaves) measured.insert(leaf.index);
  std::string tree_html;
  write_html(t, measured, t.root, tree_html);
  const std::string page = "/tmp/tovana-layout-bench.html";
  std::ofstream(page) << "<!doctype html><html><head><style>body{margin:0}</style></head><body><template id=tpl>"
                      << tree_html << "</template><div id=holder></div></body></html>";

  ChromiumDriver chromium;
  if (!chromium.start("layout_chromium.cjs", page)) {
    std::fprintf(stderr, "chromium driver did not start\n");
    return 1;
  }
  // Box for box: the page's boxes against the solver's.
  std::vector<float> ours;
  solver_boxes(t, t.root, 0, 0, ours);
  std::vector<float> theirs = parse_numbers(chromium.ask("describe"));
  std::size_t differing = 0;
  float worst = 0;
  for (std::size_t i = 0; i < std::min(ours.size(), theirs.size()); ++i) {
    float d = std::fabs(ours[i] - theirs[i]);
    worst = std::max(worst, d);
    if (d > 0.05f) ++differing;
  }
  std::printf("tree: %zu solver nodes, %zu page elements; %zu of %zu box values differ by more than 0.05 px "
              "(largest difference %.3f px)\n",
              ours.size() / 4, theirs.size() / 4, differing, ours.size(), static_cast<double>(worst));
  if (ours.size() != theirs.size() || differing > 0) {
    std::fprintf(stderr, "the page is not the solver's tree\n");
    return 1;
  }

  Stats solver_cpu;
  auto solver_frames = [&] {
    double ms = 0, cpu = 0;
    for (int f = 0; f < frames; ++f) {
      t.tree.clear();  // taking the old tree down is not part of the frame, as on the page
      double cpu_start = thread_cpu_ms();
      auto start = std::chrono::steady_clock::now();
      build(t, nullptr);
      t.tree.compute_layout(t.root, kWindow);
      ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      cpu += thread_cpu_ms() - cpu_start;
    }
    solver_cpu.samples.push_back(cpu / frames);
    return ms / frames;
  };
  auto chromium_frames = [&] { return std::atof(chromium.ask(std::to_string(frames)).c_str()); };
  solver_frames();  // warm-up
  chromium_frames();
  solver_cpu.samples.clear();
  Stats solver, browser;
  for (int round = 0; round < rounds; ++round) {
    // Rotating order: each side goes first in every other round.
    if (round % 2 == 0) {
      solver.samples.push_back(solver_frames());
      browser.samples.push_back(chromium_frames());
    } else {
      browser.samples.push_back(chromium_frames());
      solver.samples.push_back(solver_frames());
    }
    std::printf("round %d: solver %.2f ms, chromium %.2f ms\n", round + 1, solver.samples.back(), browser.samples.back());
  }
  std::printf("solver (build + layout): min %.2f ms, median %.2f ms (CPU time of its thread: min %.2f ms, median "
              "%.2f ms)\n",
              solver.min(), solver.median(), solver_cpu.min(), solver_cpu.median());
  std::printf("chromium (style + layout): min %.2f ms, median %.2f ms\n", browser.min(), browser.median());
  std::printf("ratio chromium / solver: min %.2f, median %.2f\n", browser.min() / solver.min(),
              browser.median() / solver.median());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && !std::strcmp(argv[1], "--chromium")) {
    int rounds = 9, frames = 5;
    for (int i = 2; i < argc; ++i) {
      if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) rounds = std::atoi(argv[++i]);
      else if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) frames = std::atoi(argv[++i]);
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    return compare_with_chromium(std::max(1, rounds), std::max(1, frames));
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
