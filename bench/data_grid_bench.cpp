// Frames of the headless data grid on the headless window, each what a user's frame pays (render,
// layout, prepaint, paint, then presented through the window's frame path and rasterised by the
// offscreen renderer on Mesa's llvmpipe, a round's last frame waited for), against the same
// virtualised grid in headless Chromium (visible rows and cells as absolutely positioned divs
// recycled by a scroll handler, every head cell built), interleaved round by round in one run:
//   down:     100,000 rows × 10 columns (2 pinned) scrolled down 37 px per frame;
//   sideways: 1,000 rows × 200 columns (1 pinned) scrolled sideways 37 px per frame;
//   resize:   the first unpinned column of the first grid dragged by one pixel per frame;
// and a VirtualList frame over 100,000 items against the same frame over 1,000. Wall and CPU time per
// frame (ours: this process; the browser's: all its processes), and rows and cells built per frame,
// are printed for both sides, with the browser's version. Chromium is driven by
// bench/data_grid_chromium.cjs.
//   bench_data_grid [--rounds N] [--frames F] [--chromium]
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "load_average.h"
#include "headless/components/data_grid/data_grid.h"
#include "headless/components/virtual_list/virtual_list.h"
#include "zazi/elements/test_events.h"
#include "zazi/window/headless/window_test_support.h"
#include "zazi/window/window_internal.h"

using namespace zazi;
using geometry::px;

namespace {

constexpr float kWidth = 1000;
constexpr float kHeight = 600;
constexpr float kStep = 37;

struct Counts {
  std::size_t rows = 0, cells = 0;
};

// A grid of `rows` × `value_columns` + the index column (and one more pinned column when asked),
// each value cell showing "r<row> c<column>".
struct BenchGrid {
  std::optional<Entity<headless::DataGrid>> grid;
  Counts counts;

  void create(App& app, std::size_t rows, int value_columns, bool second_pinned) {
    grid = headless::new_data_grid(app);
    {
      auto s = headless::data_grid_state_mut(grid->read(app));
      s->row_count = headless::row_count_of([rows](App&) { return rows; });
      s->render_row = headless::render_row_of([this](std::size_t, Window&, App&) {
        ++counts.rows;
        return div();
      });
      s->render_cell = headless::render_cell_of([this](Div cell, std::size_t row, const headless::Column& c, Window&, App&) {
        ++counts.cells;
        return std::move(cell).child("r" + std::to_string(row) + " c" + std::to_string(c.ix));
      });
    }
    std::vector<Entity<headless::Column>> columns{app.new_entity<headless::Column>([](auto&) { return headless::index_column(); })};
    if (second_pinned) {
      columns.push_back(app.new_entity<headless::Column>([](auto&) {
        return headless::new_column(xstd::SharedString("p"), xstd::SharedString("Pinned")).with_width(px(80)).pinned(true);
      }));
    }
    for (int i = 0; i < value_columns; ++i) {
      const std::string id = "Column " + std::to_string(i);
      columns.push_back(app.new_entity<headless::Column>([&](auto&) {
        return headless::new_column(xstd::SharedString(id), xstd::SharedString(id)).with_width(px(120)).resizable(true);
      }));
    }
    headless::set_data_grid_columns(grid->read(app), app, std::move(columns));
  }
  headless::DataGridState& state(App& app) { return *headless::data_grid_state_mut(grid->read(app)); }
};

AnyElement fixed(Div content, float w, float h) {
  return into_element(std::move(content).style([=](StyleRefinement& s) {
    s.size.width = geometry::Length(px(w));
    s.size.height = geometry::Length(px(h));
    zazi::TextStyleRefinement text;
    text.font_size = zazi::FixedLength(px(13));
    s.text = text;
  }));
}

// The page: the grid's script builds one of the scenarios on request (bench/data_grid_chromium.cjs).
std::string html_page() {
  return R"(<!doctype html><html><head><style>
body{margin:0;font:13px sans-serif}
.c{position:absolute;top:0;height:32px;overflow:hidden;white-space:nowrap;display:flex;align-items:center}
.h{flex-shrink:0;height:32px;overflow:hidden;white-space:nowrap;display:flex;align-items:center;position:relative}
.r{position:absolute;left:0;height:32px}
</style></head><body><script>
const ROW = 32;
let g = null;
function el(css) { const e = document.createElement('div'); if (css) e.style.cssText = css; return e; }
function build(scenario) {
  const rows = scenario === 2 ? 1000 : 100000;
  const widths = [50];
  if (scenario !== 2) widths.push(80);
  const pinned = widths.length;
  for (let i = 0; i < (scenario === 2 ? 199 : 8); i++) widths.push(120);
  document.body.innerHTML = '';
  const root = el('position:relative;width:1000px;height:600px;overflow:hidden');
  const head = el('display:flex;height:31px;border-bottom:1px solid rgba(0,0,0,.5)');
  const pinnedHead = el('display:flex;flex-shrink:0');
  const strip = el('overflow:hidden;flex:1;position:relative');
  const stripInner = el('display:flex;position:relative');
  const headCells = widths.map((w, c) => {
    const h = el('width:' + w + 'px'); h.className = 'h';
    h.textContent = c === 0 ? '' : 'Column ' + c;
    (c < pinned ? pinnedHead : stripInner).appendChild(h);
    return h;
  });
  strip.appendChild(stripInner); head.appendChild(pinnedHead); head.appendChild(strip);
  const body = el('position:absolute;top:32px;left:0;right:0;bottom:0;overflow:auto');
  const spacer = el('position:relative');
  body.appendChild(spacer); root.appendChild(head); root.appendChild(body); document.body.appendChild(root);
  const pool = [];
  const grid = { body, rowsBuilt: 0, cellsBuilt: 0 };
  let offsets = [];
  let pinnedWidth = 0;
  function layout() {
    pinnedWidth = 0;
    for (let c = 0; c < pinned; c++) pinnedWidth += widths[c];
    offsets = [0];
    for (let c = pinned; c < widths.length; c++) offsets.push(offsets[offsets.length - 1] + widths[c]);
    spacer.style.height = rows * ROW + 'px';
    spacer.style.width = pinnedWidth + offsets[offsets.length - 1] + 'px';
  }
  function firstColumn(x) {  // the first unpinned column whose right edge is past x
    let lo = 0, hi = offsets.length - 1;
    while (lo < hi) { const mid = (lo + hi) >> 1; if (offsets[mid + 1] > x) hi = mid; else lo = mid + 1; }
    return lo;
  }
  function render() {
    const top = body.scrollTop, left = body.scrollLeft;
    const viewW = body.clientWidth - pinnedWidth, viewH = body.clientHeight;
    stripInner.style.transform = 'translateX(' + -left + 'px)';
    const first = Math.floor(top / ROW), last = Math.min(rows, Math.ceil((top + viewH) / ROW));
    const c0 = firstColumn(left);
    let c1 = c0;
    while (c1 < offsets.length - 1 && offsets[c1] < left + viewW) c1++;
    grid.rowsBuilt = 0; grid.cellsBuilt = 0;
    for (let r = first; r < last; r++) {
      const k = r - first;
      let row = pool[k];
      if (!row) { row = { e: el(), cells: [] }; row.e.className = 'r'; spacer.appendChild(row.e); pool.push(row); }
      row.e.style.display = '';
      row.e.style.top = r * ROW + 'px';
      row.e.style.width = spacer.style.width;
      let n = 0;
      const cell = (x, w, text) => {
        let e = row.cells[n];
        if (!e) { e = el(); e.className = 'c'; row.e.appendChild(e); row.cells.push(e); }
        e.style.display = ''; e.style.left = x + 'px'; e.style.width = w + 'px'; e.textContent = text;
        n++;
      };
      let x = left;
      for (let c = 0; c < pinned; c++) { cell(x, widths[c], c === 0 ? String(r + 1) : 'r' + r + ' c' + c); x += widths[c]; }
      for (let j = c0; j < c1; j++) cell(pinnedWidth + offsets[j], widths[pinned + j], 'r' + r + ' c' + (pinned + j));
      for (let m = n; m < row.cells.length; m++) row.cells[m].style.display = 'none';
      grid.rowsBuilt++; grid.cellsBuilt += n;
    }
    for (let k = last - first; k < pool.length; k++) pool[k].e.style.display = 'none';
  }
  body.addEventListener('scroll', render);
  // A resize drag of the first unpinned column's border: the width from the pointer, as the grid does.
  document.addEventListener('pointermove', (e) => {
    widths[pinned] = Math.max(10, Math.min(1200, Math.floor(e.clientX - 3 - pinnedWidth)));
    headCells[pinned].style.width = widths[pinned] + 'px';
    layout();
    render();
  });
  layout();
  render();
  return grid;
}
window.gridSetup = (scenario) => {
  if (!g || g.scenario !== scenario) { g = build(scenario); g.scenario = scenario; }
  g.body.scrollTop = 0; g.body.scrollLeft = 0;
  return g;
};
window.gridDescribe = () => 'rows ' + g.rowsBuilt + ', cells ' + g.cellsBuilt + ' per frame (last frame)';
</script></body></html>)";
}

}  // namespace

int main(int argc, char** argv) {
  const ChromiumBenchArgs args = parse_chromium_bench_args(argc, argv, {5, 50});
  const int rounds = args.rounds, frames = args.frames;
  const bool chromium = args.chromium;
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  // The offscreen renderer on Mesa's software rasteriser, as the golden tests draw.
  setenv("EGL_PLATFORM", "surfaceless", 0);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);

  WindowTestApp w;
  BenchGrid tall, wide;
  auto open_grid = [&](BenchGrid& g, std::size_t rows, int value_columns, bool second_pinned) {
    w.open(
        [&g, rows, value_columns, second_pinned](Window&, App& app) {
          if (!g.grid) g.create(app, rows, value_columns, second_pinned);
          return fixed(div().child(*g.grid), kWidth, kHeight);
        },
        kWidth, kHeight);
    HeadlessWindowControl* control = &w.windows.last();
    control->request_frame();
    return control;
  };
  HeadlessWindowControl* tall_control = open_grid(tall, 100'000, 8, true);
  HeadlessWindowControl* wide_control = open_grid(wide, 1'000, 199, false);

  // A VirtualList of 20 px items in a 600 px column, scrolled to its middle.
  std::optional<ScrollHandle> small_handle, large_handle;
  auto open_list = [&](std::size_t n, std::optional<ScrollHandle>& handle) {
    handle.emplace();
    auto sizes = std::make_shared<const std::vector<Size<Pixels>>>(n, Size<Pixels>{px(300), px(20)});
    handle->set_offset({px(0), px(-10.0f * static_cast<float>(n))});
    return w.open(
        [sizes, h = *handle](Window&, App&) {
          headless::VirtualList list = headless::virtual_list(
              1, headless::Axis::Vertical, sizes, [](std::size_t start, std::size_t end, Window&, App&) {
                headless::ListItems items;
                // The same three digits at both lengths: the frames differ only in the item count.
                char label[8];
                for (std::size_t i = start; i < end; ++i) {
                  std::snprintf(label, sizeof label, "%03zu", i % 1000);
                  items.push_back(into_element(div().child(std::string(label))));
                }
                return items;
              });
          return into_element(std::move(list).track_scroll(h).style([](StyleRefinement& s) {
            s.size.width = geometry::Length(px(300));
            s.size.height = geometry::Length(px(kHeight));
          }));
        },
        300, kHeight);
  };
  open_list(1'000, small_handle);
  HeadlessWindowControl* small_list = &w.windows.last();
  open_list(100'000, large_handle);
  HeadlessWindowControl* large_list = &w.windows.last();

  // A whole frame through the platform's frame request, as the window's own would run: drawn
  // afresh, presented, its scene handed to the renderer's thread.
  auto draw = [&](HeadlessWindowControl* control) { control->request_frame({true, true}); };
  // Each scenario's frames from the same start, the untimed first one rasterised before the clock
  // starts; the counts are those of the last frame.
  auto scroll_frames = [&](BenchGrid& g, HeadlessWindowControl* handle, bool sideways, Counts& last, TimedSide& side) {
    w.t.update([&](App& app) {
      g.state(app).row_scroll_handle->borrow()->base_handle.set_offset({px(0), px(0)});
      g.state(app).horizontal_scroll_handle.set_offset({px(0), px(0)});
    });
    draw(handle);
    zazi::finish_all_renderers();
    time_steps(side, frames, [&](int f) {
      w.t.update([&](App& app) {
        const Pixels by = px(-kStep * static_cast<float>(f + 1));
        if (sideways) g.state(app).horizontal_scroll_handle.set_offset({by, px(0)});
        else g.state(app).row_scroll_handle->borrow()->base_handle.set_offset({px(0), by});
      });
      g.counts = {};
      draw(handle);
      last = g.counts;
    });
  };
  // The resize: pressed on the first unpinned column's handle (x 244..247 of 130..250), then one
  // pixel back and forth per frame; released after the frames (not timed).
  auto resize_frames = [&](Counts& last, TimedSide& side) {
    tall_control->simulate_input(test::move_to(245, 16));
    tall_control->simulate_input(test::press_at(245, 16));
    tall_control->simulate_input(test::move_to(255, 16, MouseButton::Left));
    draw(tall_control);
    zazi::finish_all_renderers();
    time_steps(side, frames, [&](int f) {
      tall_control->simulate_input(test::move_to(260.0f + static_cast<float>(f % 2), 16, MouseButton::Left));
      tall.counts = {};
      draw(tall_control);
      last = tall.counts;
    });
    tall_control->simulate_input(test::release_at(260, 16));
  };
  auto list_frames = [&](HeadlessWindowControl* handle, TimedSide& side) {
    draw(handle);
    zazi::finish_all_renderers();
    time_steps(side, frames, [&](int) { draw(handle); });
  };

  ChromiumSide browser;
  if (chromium) {
    const std::string page = "/tmp/tovana-data-grid-bench.html";
    std::ofstream(page) << html_page();
    if (!browser.start("data_grid_chromium.cjs", page)) return 1;
  }
  auto theirs = [&](int scenario, TimedSide& side, std::string& described) {
    if (!chromium) return;
    browser.measure(side, std::to_string(scenario * 10000 + frames), frames);
    described = browser.describe();
    if (!described.empty() && described.back() == '\n') described.pop_back();
  };

  Counts down_counts, sideways_counts, resize_counts;
  {
    // Warm-up on both sides: arena chunks, frame storage, shaped text here; the page's compiled
    // script, its pooled rows and cells and the browser's caches there.
    TimedSide ignored;
    std::string unused;
    scroll_frames(tall, tall_control, false, down_counts, ignored);
    theirs(1, ignored, unused);
    scroll_frames(wide, wide_control, true, sideways_counts, ignored);
    theirs(2, ignored, unused);
    resize_frames(resize_counts, ignored);
    theirs(3, ignored, unused);
    list_frames(small_list, ignored);
    list_frames(large_list, ignored);
  }
  // A window whose renderer did not start (or whose frames fail) would time frames that skip the
  // raster: no figure then.
  for (HeadlessWindowControl* c : {tall_control, wide_control, small_list, large_list}) {
    if (!c->renderer) {
      std::fprintf(stderr, "bench_data_grid: a window has no offscreen renderer (EGL surfaceless on llvmpipe)\n");
      return 1;
    }
    if (auto failed = c->last_draw_error()) {
      std::fprintf(stderr, "bench_data_grid: a frame failed: %s\n", failed->debug_text().c_str());
      return 1;
    }
  }
  std::printf("%s at the start\n", load_average().c_str());
  TimedSide down, sideways, resize, small, large, c_down, c_sideways, c_resize;
  std::string d_down, d_sideways, d_resize;
  for (int round = 0; round < rounds; ++round) {
    scroll_frames(tall, tall_control, false, down_counts, down);
    theirs(1, c_down, d_down);
    scroll_frames(wide, wide_control, true, sideways_counts, sideways);
    theirs(2, c_sideways, d_sideways);
    resize_frames(resize_counts, resize);
    theirs(3, c_resize, d_resize);
    list_frames(small_list, small);
    list_frames(large_list, large);
    std::printf("round %d (wall/cpu ms): down %.3f/%.3f, sideways %.3f/%.3f, resize %.3f/%.3f, list 1k %.3f/%.3f, "
                "list 100k %.3f/%.3f",
                round + 1, down.wall.samples.back(), down.cpu.samples.back(), sideways.wall.samples.back(),
                sideways.cpu.samples.back(), resize.wall.samples.back(), resize.cpu.samples.back(),
                small.wall.samples.back(), small.cpu.samples.back(), large.wall.samples.back(),
                large.cpu.samples.back());
    if (chromium) {
      std::printf(" | chromium down %.3f/%.3f, sideways %.3f/%.3f, resize %.3f/%.3f", c_down.wall.samples.back(),
                  c_down.cpu.samples.back(), c_sideways.wall.samples.back(), c_sideways.cpu.samples.back(),
                  c_resize.wall.samples.back(), c_resize.cpu.samples.back());
    }
    std::printf("\n");
  }
  auto report = [&](const char* name, const TimedSide& ours, const Counts& counts, const TimedSide& other,
                    const std::string& described) {
    std::printf("%s: rows %zu, cells %zu per frame (last frame)\n", name, counts.rows, counts.cells);
    print_side("ours", ours, "frame");
    if (!chromium) return;
    print_side("chromium", other, "frame");
    std::printf("  chromium: %s\n", described.c_str());
    std::printf("  ratio ours / chromium (medians): wall %.3f, cpu %.3f (target <= 0.5)  [%s]\n",
                ours.wall.median() / other.wall.median(), ours.cpu.median() / other.cpu.median(),
                browser.version().c_str());
  };
  report("down", down, down_counts, c_down, d_down);
  report("sideways", sideways, sideways_counts, c_sideways, d_sideways);
  report("resize", resize, resize_counts, c_resize, d_resize);
  std::printf("list: 1,000 items\n");
  print_side("ours", small, "frame");
  std::printf("list: 100,000 items\n");
  print_side("ours", large, "frame");
  std::printf("  ratio (100k / 1k, medians): wall %.3f, cpu %.3f (target <= 1.2)\n",
              large.wall.median() / small.wall.median(), large.cpu.median() / small.cpu.median());
  std::printf("%s at the end\n", load_average().c_str());
  return 0;
}
