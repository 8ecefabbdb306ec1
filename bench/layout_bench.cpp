// A chat transcript of about 10,000 nodes: a grid of three thread columns, each a column of
// message rows; a row is a flex row of an avatar and a column of three measured text leaves.
// The same tree is timed in headless Chromium by `tests/layout/generate --bench`; compare its full
// layout with BM_BuildAndFullLayout, which counts building the tree and its styles, as the page's
// time counts resolving the new elements' styles and building their boxes.

#include <benchmark/benchmark.h>

#include <cmath>
#include <unordered_map>
#include <vector>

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

}  // namespace

BENCHMARK_MAIN();
