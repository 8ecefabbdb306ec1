// A reply streaming into a rich text on the headless window (offscreen renderer on Mesa's software
// rasteriser, as the golden frames draw), one frame after each delta:
//   reply: a 100 KB chat reply (the parser's chat-style corpus) in 5,000 deltas;
//   code:  one 100 KB fenced code block in 5,000 deltas (highlighted as it grows);
//   shapes: 100 KB replies that are one long block each (a table of 3 and of 6 columns with inline
//   markup, a list, a nested list, a quote, a paragraph of links) and the chat reply, in 16-byte
//   deltas, the conversion's total against one conversion of the final text (<= 3 without frames,
//   <= 5 with a frame after each delta); then the same shapes at 1 MB in 4 KiB deltas, without
//   frames (<= 3);
// for each, the conversion's total time over all deltas against one conversion of the final text
// (its median over several conversions spread through the stream, so that both sides see the same
// load), and each delta's frame against a redraw of the same text unchanged right after it (the ratio of
// the two per delta, its median; and both sides' medians). Then the final reply redrawn, its root's
// width stepping down one pixel a frame through eight widths on both sides (as a resize drag goes,
// so that a cache of the last few widths answers nothing), against headless Chromium forcing style,
// layout and paint of the same reply as HTML (the parser's HTML writer), rounds interleaved; each side's
// CPU time per frame (every thread of this process; every process of the browser) and the browser's
// version.
//   bench_rich_text [--rounds N] [--frames F] [--deltas D] [--chromium] [--code-only] [--redraw-only]
//                   [--floor] [--no-frames] [--shapes-only] [--shape NAME [--repeat N] [--shape-bytes N]] [--whole] [--distinct]
//                   [--widths W]
// (--code-only: the code block's stream alone, for a profile of it; --redraw-only: the redraw of the
// final reply alone, without the streams before it; --distinct: the redrawn reply with a numbered
// word after every eighth space, so that no two of its lines are the same (the chat corpus repeats
// ten blocks, whose lines the line cache shares, so it shapes each of them once for all); --widths W:
// the redraw steps through W widths instead of eight, on from round to round on both sides (with the
// few lines near the view a cache of the last widths holds eight; more than the frames drawn, no
// width comes back, as in a resize drag); --floor: also what the least work costs right
// after each frame, before the conversion: an empty timed region, one load of memory no frame
// touches, and a conversion of the delta's bytes on their own, beside the time a delta may take (the
// stream's conversions then find the parser warm, so their total is not the figure);
// --no-frames: the streams without the frames, with the parser's code and data kept warm;
// --shapes-only: the one-block shapes alone; --shape NAME: that shape alone at 100 KB, for a profile
// (--repeat N: streamed N times, so that a profile sees the conversion over the program's start);
// --shape-bytes N: --shape's text N bytes long instead of 100 KB (is a delta's cost flat in the reply's length?);
// --whole [--whole-bytes N]: one whole conversion of each shape (or --shape's) at 100 KB, 1 MB and 10 MB (or N), its time and the peak bytes it
// allocates, counted by this program's operator new, and the bytes its markups keep)
//   bench_rich_text --landing [--rounds N]: a long table (three columns with inline markup in
//   its cells, as a streamed reply's) landing at once, as a worker's conversion lands, in a list
//   that shows its end, after frames that showed a tenth of it (one conversion going on from it): the landing's first frame and the
//   longest of the three after it, at 1 MB and 10 MB in turn, N rounds of both, min and median
#include <malloc.h>
#ifdef TOVANA_BENCH_MD4C
#include <md4c.h>
#endif
#include <sys/resource.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "headless/components/rich_text/rich_text_test_component.h"
#include "headless/components/rich_text/xmarkdown/markdown.h"
#include "headless/headless_init.h"
#include "syntax/fonts/syntax_asset_manager.h"
#include "syntax/syntax_manager.h"
#include "syntax/syntax_themes.h"
#include "xcommonmark/hostile.h"
#include "xcommonmark/test_html.h"
#include "zazi/elements/list.h"
#include "zazi/window/headless/window_test_support.h"

using namespace zazi;
using geometry::px;
using Clock = std::chrono::steady_clock;

// Every allocation of the program counted, for --whole's peak bytes (operator new on malloc, so
// that free is its match).
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
std::atomic<std::size_t> g_live_bytes{0}, g_peak_bytes{0};
void count_alloc(void* p) {
  if (!p) return;
  const std::size_t live = g_live_bytes.fetch_add(malloc_usable_size(p), std::memory_order_relaxed) + malloc_usable_size(p);
  std::size_t peak = g_peak_bytes.load(std::memory_order_relaxed);
  while (live > peak && !g_peak_bytes.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
  }
}
void count_free(void* p) {
  if (p) g_live_bytes.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
}

void* operator new(std::size_t n) {
  void* p = std::malloc(n == 0 ? 1 : n);
  if (!p) throw std::bad_alloc();
  count_alloc(p);
  return p;
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, std::align_val_t a) {
  void* p = std::aligned_alloc(static_cast<std::size_t>(a), (n + static_cast<std::size_t>(a) - 1) / static_cast<std::size_t>(a) * static_cast<std::size_t>(a));
  if (!p) throw std::bad_alloc();
  count_alloc(p);
  return p;
}
void* operator new[](std::size_t n, std::align_val_t a) { return operator new(n, a); }
void operator delete(void* p) noexcept {
  count_free(p);
  std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }
void operator delete(void* p, std::align_val_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::align_val_t) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { operator delete(p); }

namespace {

constexpr float kWidth = 1000;  // the browser side's viewport and root width (window_chromium.cjs)
constexpr float kHeight = 1000;
constexpr std::size_t kBytes = 100 * 1000;

using BenchRichText = headless::RichText<headless::RichTextNodes>;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// 100 KB of code in one fence: a Rust file of functions, comments and strings.
std::string code_block_text(std::size_t bytes) {
  std::string out = "```rust\n";
  for (int i = 0; out.size() < bytes; ++i) {
    out += "/// Adds the " + std::to_string(i) + "th term.\nfn term_" + std::to_string(i) +
           "(x: u64) -> u64 {\n    let label = \"term " + std::to_string(i) +
           "\"; // a comment\n    if x % 2 == 0 { x / 2 } else { 3 * x + " + std::to_string(i) + " }\n}\n\n";
  }
  return out + "```\n";
}

// Replies that are one long block each, `bytes` long.
std::string table_text(std::size_t bytes, int columns) {
  std::string out = "|";
  for (int c = 0; c < columns; ++c) out += " h" + std::to_string(c) + " |";
  out += "\n|";
  for (int c = 0; c < columns; ++c) out += "---|";
  out += "\n";
  const char* cells[] = {" *x* ", " **y** ", " `z` ", " w ", " [l](u) ", " ~~s~~ "};
  for (int row = 0; out.size() < bytes; ++row) {
    out += "|";
    for (int c = 0; c < columns; ++c) out += std::string(cells[(row + c) % 6]) + "|";
    out += "\n";
  }
  return out;
}
std::string repeated_lines(std::size_t bytes, const std::vector<std::string>& lines) {
  std::string out;
  for (std::size_t i = 0; out.size() < bytes; ++i) out += lines[i % lines.size()];
  return out;
}
std::string links_paragraph(std::size_t bytes) {
  std::string out;
  for (int i = 0; out.size() < bytes; ++i) out += "[l" + std::to_string(i) + "](http://e.x/" + std::to_string(i) + ") ";
  return out + "\n";
}

struct Shape {
  const char* name;
  std::string (*make)(std::size_t bytes);
};
const Shape kShapes[] = {
    {"table, 3 columns", [](std::size_t b) { return table_text(b, 3); }},
    {"table, 6 columns", [](std::size_t b) { return table_text(b, 6); }},
    {"list", [](std::size_t b) { return repeated_lines(b, {"- item with *some* words\n"}); }},
    {"nested list",
     [](std::size_t b) { return repeated_lines(b, {"- one *a*\n", "  - two `b`\n", "    - three c\n", "  - four d\n"}); }},
    {"quote", [](std::size_t b) { return repeated_lines(b, {"> quoted line with **words**\n"}); }},
    {"paragraph of links", links_paragraph},
    {"chat reply", xcommonmark::hostile::chat_text},
};

// A rich text of the test component set in the window's width, in a root whose width a redraw
// may change by one pixel.
struct Page {
  std::optional<Entity<BenchRichText>> rich;
  float width = kWidth;
  AnyElement build(Window&, App& app) {
    if (!rich) {
      rich = headless::new_rich_text<headless::RichTextNodes>(app, headless::SharedString(), headless::RichTextMarkups(),
                                                              headless::test::test_rich_text_renderers());
    }
    return into_element(div()
                            .style([w = width](StyleRefinement& s) {
                              s.size.width = geometry::Length(px(w));
                              s.background = Fill(Hsla{0, 0, 1, 1});
                              TextStyleRefinement text;
                              text.font_size = FixedLength(px(14));
                              s.text = text;
                            })
                            .child(*rich));
  }
};

struct StreamFigures {
  double convert_total_ms = 0;
  std::size_t bytes_read = 0;  // what the conversions read, over all deltas (MarkdownConversion::work_for)
  std::size_t kinds[5] = {};   // how they converted, by MarkdownConversion::Kind
  Stats convert_once;
  Stats delta_frame, unchanged_frame, frame_ratio;
  Stats empty_region, cold_load, delta_alone;  // --floor, in microseconds
  Stats md4c_alone;  // --floor: md4c parsing the delta's bytes alone (visiting every event)
};

struct StreamOptions {
  bool frames = true;
  bool floor = false;
};

double us_since(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// Memory nothing else reads: each delta loads from another of its lines, so that the load finds
// none of it cached since the frame before.
alignas(4096) volatile unsigned char untouched[64 * 4096];

#ifdef TOVANA_BENCH_MD4C
int md4c_event(void* user) {
  ++*static_cast<std::size_t*>(user);
  return 0;
}
int md4c_block(MD_BLOCKTYPE, void*, void* user) { return md4c_event(user); }
int md4c_span(MD_SPANTYPE, void*, void* user) { return md4c_event(user); }
int md4c_text(MD_TEXTTYPE, const MD_CHAR*, MD_SIZE, void* user) { return md4c_event(user); }

// The smallest program that parses the delta's bytes: md4c's push parser, every event visited.
std::size_t md4c_parse(std::string_view text) {
  MD_PARSER p{};
  p.flags = MD_FLAG_TABLES | MD_FLAG_STRIKETHROUGH | MD_FLAG_TASKLISTS | MD_FLAG_LATEXMATHSPANS;
  p.enter_block = p.leave_block = md4c_block;
  p.enter_span = p.leave_span = md4c_span;
  p.text = md4c_text;
  std::size_t events = 0;
  md_parse(text.data(), static_cast<MD_SIZE>(text.size()), &p, &events);
  return events;
}
#endif

// Right after the frame, the least work timed: an empty region, one cold load, then the delta's
// bytes converted alone and parsed alone by md4c, in turns (each first after its frame every
// other delta, and only then counted, so that neither finds the other's code and data warm).
void measure_floor(StreamFigures& f, std::string_view delta_bytes, int delta) {
  auto start = Clock::now();
  f.empty_region.add(us_since(start));
  start = Clock::now();
  (void)untouched[static_cast<std::size_t>(delta % 64) * 4096 + 64 * static_cast<std::size_t>(delta / 64 % 64)];
  f.cold_load.add(us_since(start));
  auto ours = [&](bool count) {
    const auto at = Clock::now();
    const headless::RichTextMarkups alone = headless::markdown_to_rich_text(delta_bytes);
    if (count) f.delta_alone.add(us_since(at));
  };
#ifdef TOVANA_BENCH_MD4C
  auto theirs = [&](bool count) {
    const auto at = Clock::now();
    volatile std::size_t events = md4c_parse(delta_bytes);
    (void)events;
    if (count) f.md4c_alone.add(us_since(at));
  };
  if (delta % 2 == 0) {
    ours(true);
    theirs(false);
  } else {
    theirs(true);
    ours(false);
  }
#else
  ours(true);
#endif
}

constexpr int kOnceSamples = 9;

// Streams `text` in `deltas` steps: converts the grown text (timed), draws (timed), draws again
// unchanged (timed); every so often, one conversion of the whole final text (timed).
StreamFigures stream(WindowTestApp& w, AnyWindowHandle handle, HeadlessWindowControl& control, Page& page,
                     const std::string& text, int deltas, StreamOptions options, std::size_t step_bytes = 0) {
  StreamFigures f;
  w.t.update([&](App& app) {
    page.rich->update(app, [](BenchRichText& r, Context<BenchRichText>&) {
      r.conversion = std::make_shared<headless::MarkdownConversion>();
      headless::rich_text_set_markdown_and_markups(r, headless::SharedString(), headless::RichTextMarkups());
    });
  });
  control.request_frame();
  if (step_bytes != 0) deltas = static_cast<int>((text.size() + step_bytes - 1) / step_bytes);
  const std::size_t step =
      step_bytes != 0 ? step_bytes
                      : (text.size() + static_cast<std::size_t>(deltas) - 1) / static_cast<std::size_t>(deltas);
  const int once_every = std::max(1, deltas / kOnceSamples);
  int delta = 0;
  // Grown in place, as a chat message keeps the reply that streams into it.
  headless::SharedString grown;
  for (std::size_t end = step; end < text.size() + step; end += step, ++delta) {
    if (delta % once_every == once_every / 2) {
      const auto start = Clock::now();
      const headless::RichTextMarkups once = headless::markdown_to_rich_text(text);
      f.convert_once.add(ms_since(start));
    }
    const std::string_view delta_bytes =
        std::string_view(text).substr(grown.size(), std::min(end, text.size()) - grown.size());
    if (options.floor) measure_floor(f, delta_bytes, delta);
    grown.append(delta_bytes);
    w.t.update([&](App& app) {
      page.rich->update(app, [&](BenchRichText& r, Context<BenchRichText>& cx) {
        f.bytes_read += r.conversion->work_for(grown);
        const auto start = Clock::now();
        headless::rich_text_set_markdown(r, grown);
        f.convert_total_ms += ms_since(start);
        ++f.kinds[static_cast<int>(r.conversion->last_kind())];
        cx.notify();
      });
    });
    if (!options.frames) continue;
    auto start = Clock::now();
    control.request_frame();
    const double changed = ms_since(start);
    w.update_window(handle, [](Window& window, App&) { window.refresh(); });
    start = Clock::now();
    control.request_frame();
    const double unchanged = ms_since(start);
    f.delta_frame.add(changed);
    f.unchanged_frame.add(unchanged);
    f.frame_ratio.add(changed / unchanged);
  }
  return f;
}

void print_stream(const char* name, std::size_t bytes, int deltas, const StreamFigures& f) {
  std::printf("%s: %zu bytes in %d deltas\n", name, bytes, deltas);
  std::printf(
      "  conversion: all deltas %.1f ms, one conversion of the final text min %.1f, median %.1f ms (%zu samples), "
      "ratio to the median %.2f (<= 2)\n",
      f.convert_total_ms, f.convert_once.min(), f.convert_once.median(), f.convert_once.samples.size(),
      f.convert_total_ms / f.convert_once.median());
  if (!f.empty_region.samples.empty()) {
    std::printf(
        "  before each conversion, after its frame if any (medians): an empty timed region %.3f us, one load of "
        "untouched memory %.3f us, the delta's bytes converted alone %.3f us; the ratio of 2 leaves %.3f us a delta\n",
        f.empty_region.median(), f.cold_load.median(), f.delta_alone.median(),
        2 * f.convert_once.median() * 1000 / deltas);
  }
  if (f.delta_frame.samples.empty()) return;
  std::printf("  frame after a delta: min %.3f, median %.3f ms; redraw unchanged: min %.3f, median %.3f ms\n",
              f.delta_frame.min(), f.delta_frame.median(), f.unchanged_frame.min(), f.unchanged_frame.median());
  std::printf("  delta frame / unchanged redraw per delta: min %.2f, median %.2f (<= 1.5); of the medians %.2f\n",
              f.frame_ratio.min(), f.frame_ratio.median(), f.delta_frame.median() / f.unchanged_frame.median());
}

// Each shape at `bytes` in deltas of `step` bytes: the conversion's total against one conversion of
// the final text, and the bound it must keep.
void stream_shapes(WindowTestApp& w, AnyWindowHandle handle, HeadlessWindowControl& control, Page& page,
                   std::size_t bytes, std::size_t step, StreamOptions options, double bound, const char* only = nullptr) {
  double load = 0;
  if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(f, "%lf", &load) != 1) load = 0;
    std::fclose(f);
  }
  std::printf("shapes at %zu bytes in %zu-byte deltas, %s (load average %.1f):\n", bytes, step,
              options.frames ? "a frame after each delta" : "no frames", load);
  for (const Shape& shape : kShapes) {
    if (only && std::strcmp(only, shape.name) != 0) continue;
    const std::string text = shape.make(bytes);
    const StreamFigures f = stream(w, handle, control, page, text, 0, options, step);
    const double ratio = f.convert_total_ms / f.convert_once.median();
    std::printf("  %-20s all deltas %9.1f ms, one conversion of the final text %7.2f ms (min %.2f): ratio %5.2f (<= %g)%s\n",
                shape.name, f.convert_total_ms, f.convert_once.median(), f.convert_once.min(), ratio, bound,
                ratio <= bound ? "" : "  OVER");
    if (!f.empty_region.samples.empty()) {
      const double deltas = static_cast<double>(f.empty_region.samples.size());
      std::printf("    before each conversion (medians): an empty timed region %.3f us, one load of untouched memory "
                  "%.3f us, the delta's bytes converted alone %.3f us (min %.3f); the bound leaves %.3f us a delta, "
                  "all deltas took %.3f us a delta\n",
                  f.empty_region.median(), f.cold_load.median(), f.delta_alone.median(), f.delta_alone.min(),
                  bound * f.convert_once.median() * 1000 / deltas, f.convert_total_ms * 1000 / deltas);
      if (!f.md4c_alone.samples.empty()) {
        std::printf("    md4c parsing the delta's bytes alone right after the frame: median %.3f us (min %.3f)%s\n",
                    f.md4c_alone.median(), f.md4c_alone.min(),
                    f.md4c_alone.median() > bound * f.convert_once.median() * 1000 / deltas ? "  (above the bound too)"
                                                                                              : "");
      }
    }
    if (only) {
      std::printf("    bytes read %.2f a byte; conversions unchanged %zu, full %zu, tail %zu, fence %zu, text %zu\n",
                  static_cast<double>(f.bytes_read) / text.size(), f.kinds[0], f.kinds[1], f.kinds[2], f.kinds[3],
                  f.kinds[4]);
    }
  }
}

// The rows of a streamed table reply: a number, a bold cell and code with emphasis.
std::string landing_table(std::size_t bytes) {
  std::string out = "| # | name | note |\n|---|---|---|\n";
  for (int row = 0; out.size() < bytes; ++row) {
    out += "| " + std::to_string(row) + " | cell **" + std::to_string(row % 97) + "** of row | `code` and *more* text |\n";
  }
  return out;
}

// A rich text in a one-item list aligned to its end (a reply in a thread), the window's size.
struct ListPage {
  std::optional<Entity<BenchRichText>> rich;
  std::shared_ptr<std::optional<ListState>> state = std::make_shared<std::optional<ListState>>();
  AnyElement build(App& app) {
    if (!rich) {
      rich = headless::new_rich_text<headless::RichTextNodes>(app, headless::SharedString(), headless::RichTextMarkups(),
                                                              headless::test::test_rich_text_renderers());
    }
    if (!*state) *state = new_list_state(1, ListAlignment::Bottom, px(100));
    return into_element(div()
                            .style([](StyleRefinement& s) {
                              s.size.width = geometry::Length(px(kWidth));
                              s.size.height = geometry::Length(px(kHeight));
                              s.background = Fill(Hsla{0, 0, 1, 1});
                              TextStyleRefinement text;
                              text.font_size = FixedLength(px(14));
                              s.text = text;
                              s.display = zazi::Display::Flex;
                            })
                            .child(list(**state, [rich = *rich](std::size_t, Window&, App&) {
                                     return into_element(rich);
                                   }).with_style([](StyleRefinement& s) { s.flex_grow = 1.0f; })));
  }
};

struct LandingFigures {
  double first = 0, after = 0;
  std::size_t built_rows = 0;  // of the landing's frame
  // Bytes: the conversion's peak over what was live and what it added, the range lists' share,
  // and what the frames added (their blocks' records).
  std::size_t convert_peak = 0, markups = 0, lists = 0;
  double frames = 0;
};

// A tenth of the table shown and settled at its end, then the whole table landing with its range
// lists made beforehand (a worker makes them): the frames after it, timed.
LandingFigures land_table(WindowTestApp& w, AnyWindowHandle handle, HeadlessWindowControl& control, ListPage& page,
                          const std::string& text) {
  // One conversion goes on from the tenth to the whole, as a reply's does: the whole list shares
  // the tenth's store.
  headless::MarkdownConversion conversion;
  std::shared_ptr<const headless::RichTextRangeLists> lists;
  LandingFigures f;
  auto set = [&](const std::string& md) {
    const headless::SharedString markdown(md);
    const std::size_t before = g_live_bytes.load();
    g_peak_bytes.store(before);
    headless::RichTextMarkups markups = conversion.convert(markdown);
    const std::size_t converted = g_live_bytes.load();
    f.convert_peak = g_peak_bytes.load() - before;
    f.markups = converted - before;
    lists = headless::rich_text_range_lists(markups, markdown, headless::rich_text_range_lists_fork(lists));
    f.lists = g_live_bytes.load() - converted;
    w.t.update([&](App& app) {
      page.rich->update(app, [&](BenchRichText& r, Context<BenchRichText>& cx) {
        headless::rich_text_set_markdown_and_markups(r, markdown, std::move(markups));
        r.state->borrow_mut()->range_lists = lists;
        cx.notify();
      });
    });
  };
  auto frame = [&] {
    const auto start = Clock::now();
    w.update_window(handle, [](Window& window, App&) { window.refresh(); });
    control.request_frame();
    return ms_since(start);
  };
  set(text.substr(0, text.find('\n', text.size() / 10) + 1));
  for (int i = 0; i < 4; ++i) frame();
  set(text);
  const std::size_t before_frames = g_live_bytes.load();
  f.first = frame();
  w.t.update([&](App& app) {
    page.rich->update(app, [&](BenchRichText& r, Context<BenchRichText>&) {
      const auto blocks = r.state->borrow()->blocks;
      std::size_t built = 0;
      for (const auto& row : blocks->rows) built += !row.left_out;
      f.built_rows = built;
    });
  });
  for (int i = 0; i < 3; ++i) f.after = std::max(f.after, frame());
  f.frames = static_cast<double>(g_live_bytes.load()) - static_cast<double>(before_frames);
  return f;
}

void landings(WindowTestApp& w, AnyWindowHandle handle, HeadlessWindowControl& control, ListPage& page, int rounds) {
  const std::size_t sizes[] = {std::size_t{1} << 20, std::size_t{10} << 20};
  std::vector<std::string> texts;
  for (std::size_t b : sizes) texts.push_back(landing_table(b));
  std::vector<Stats> first(2), after(2);
  land_table(w, handle, control, page, texts[0]);  // warm-up
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t k = 0; k < texts.size(); ++k) {
      const LandingFigures f = land_table(w, handle, control, page, texts[k]);
      first[k].add(f.first);
      after[k].add(f.after);
      std::printf("round %d, %zu bytes: landing frame %.2f ms (%zu rows built), longest of the next three %.2f ms; "
                  "conversion from the tenth peaks %.1f MB over what was live, adds %.1f MB, range lists %.1f MB, "
                  "frames %.1f MB\n",
                  round + 1, texts[k].size(), f.first, f.built_rows, f.after, f.convert_peak / 1e6, f.markups / 1e6,
                  f.lists / 1e6, f.frames / 1e6);
    }
  }
  double load = 0;
  getloadavg(&load, 1);
  for (std::size_t k = 0; k < texts.size(); ++k) {
    std::printf("table of %zu bytes landing (%d rounds, load average %.1f): first frame min %.2f, median %.2f ms; "
                "longest after min %.2f, median %.2f ms\n",
                texts[k].size(), rounds, load, first[k].min(), first[k].median(), after[k].min(), after[k].median());
  }
}

// One whole conversion of each shape at 100 KB, 1 MB and 10 MB, three times each: the wall and
// CPU time and the minor faults (min of the three), the peak bytes allocated over what was live
// before, and the bytes the markups keep.
void whole_conversions(const char* only_shape, std::size_t only_bytes) {
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::printf("whole conversions (markdown_to_rich_text), Release, load %.2f %.2f %.2f:\n", load[0], load[1], load[2]);
  for (std::size_t bytes : {std::size_t{100 * 1000}, std::size_t{1000 * 1000}, std::size_t{10 * 1000 * 1000}}) {
    if (only_bytes && bytes != only_bytes) continue;
    for (const Shape& shape : kShapes) {
      if (only_shape && std::strcmp(shape.name, only_shape)) continue;
      const std::string text = shape.make(bytes);
      double ms = 1e30, cpu_ms = 1e30;
      long faults = -1;
      std::size_t peak = 0, kept = 0, count = 0;
      for (int round = 0; round < 3; ++round) {
        const std::size_t before = g_live_bytes.load();
        g_peak_bytes.store(before);
        rusage usage_before{}, usage_after{};
        getrusage(RUSAGE_SELF, &usage_before);
        timespec cpu_before{}, cpu_after{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu_before);
        const auto start = Clock::now();
        headless::RichTextMarkups markups = headless::markdown_to_rich_text(text);
        ms = std::min(ms, ms_since(start));
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu_after);
        getrusage(RUSAGE_SELF, &usage_after);
        cpu_ms = std::min(cpu_ms, (cpu_after.tv_sec - cpu_before.tv_sec) * 1e3 + (cpu_after.tv_nsec - cpu_before.tv_nsec) / 1e6);
        const long f = usage_after.ru_minflt - usage_before.ru_minflt;
        faults = faults < 0 ? f : std::min(faults, f);
        peak = g_peak_bytes.load() - before;
        kept = g_live_bytes.load() - before;
        count = markups.size();
      }
      std::printf("  %-20s %9zu bytes: wall %8.1f ms, cpu %8.1f ms, %7ld minor faults, peak %7.1f MB (%5.1f bytes a byte), kept %7.1f MB, %zu markups\n",
                  shape.name, text.size(), ms, cpu_ms, faults, peak / 1e6, static_cast<double>(peak) / text.size(), kept / 1e6,
                  count);
    }
  }
}

double load_average() {
  double load = 0;
  if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(f, "%lf", &load) != 1) load = 0;
    std::fclose(f);
  }
  return load;
}

// A numbered word after every eighth space.
std::string distinct_words(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  std::size_t spaces = 0, words = 0;
  for (char c : text) {
    out += c;
    if (c == ' ' && ++spaces % 8 == 0) out += "w" + std::to_string(++words) + " ";
  }
  return out;
}

std::string html_page(const std::string& markdown, int widths) {
  xcommonmark::Options options;
  options.tables = options.strikethrough = options.task_lists = options.footnotes = options.smart_punctuation = true;
  return R"(<!doctype html><html><head><style>
body{margin:0;font:14px sans-serif;background:#fff}
#root{width:1000px} p,ul,ol,table,blockquote,pre{margin:0 0 8px} h1{font-size:24px} h2{font-size:20px}
h3{font-size:16px} blockquote{border-left:3px solid #bbb;padding-left:8px} code{font-family:monospace;background:#ebebeb}
pre{padding:6px} table{border-collapse:collapse} td,th{border:1px solid #bbb;padding:0 4px}
</style></head><body><div id="root" data-widths=")" + std::to_string(widths) + R"(">)" +
         xcommonmark::testing::render_html(markdown, options) + "</div></body></html>";
}

}  // namespace

int main(int argc, char** argv) {
  ChromiumBenchArgs args = parse_chromium_bench_args(argc, argv, {5, 30});
  int deltas = 5000;
  bool code_only = false;
  bool redraw_only = false;
  bool distinct = false;
  int widths = 8;
  bool shapes_only = false;
  const char* only_shape = nullptr;
  int repeat = 1;
  std::size_t whole_bytes = 0;
  std::size_t shape_bytes = kBytes;
  StreamOptions stream_options;
  bool landing = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--deltas") && i + 1 < argc) deltas = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--code-only")) code_only = true;
    else if (!std::strcmp(argv[i], "--redraw-only")) redraw_only = true;
    else if (!std::strcmp(argv[i], "--distinct")) distinct = true;
    else if (!std::strcmp(argv[i], "--widths") && i + 1 < argc) widths = std::max(1, std::atoi(argv[++i]));
    else if (!std::strcmp(argv[i], "--floor")) stream_options.floor = true;
    else if (!std::strcmp(argv[i], "--no-frames")) stream_options.frames = false;
    else if (!std::strcmp(argv[i], "--shapes-only")) shapes_only = true;
    else if (!std::strcmp(argv[i], "--shape") && i + 1 < argc) only_shape = argv[++i];
    else if (!std::strcmp(argv[i], "--repeat") && i + 1 < argc) repeat = std::max(1, std::atoi(argv[++i]));
    else if (!std::strcmp(argv[i], "--whole-bytes") && i + 1 < argc) whole_bytes = std::strtoull(argv[++i], nullptr, 10);
    else if (!std::strcmp(argv[i], "--shape-bytes") && i + 1 < argc) shape_bytes = std::strtoull(argv[++i], nullptr, 10);
    else if (!std::strcmp(argv[i], "--landing")) landing = true;
    else if (!std::strcmp(argv[i], "--whole")) {
      whole_conversions(only_shape, whole_bytes);
      return 0;
    }
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  setenv("EGL_PLATFORM", "surfaceless", 0);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);

  WindowTestApp w;
  w.t.update([](App& app) {
    auto manager = syntax::SyntaxManager::create(syntax::github_light_theme());
    if (!manager) std::exit(1);
    app.set_global(std::move(*manager));
    headless::headless_init(app);
  });
  if (landing) {
    ListPage list_page;
    const AnyWindowHandle list_handle = w.open([&](Window&, App& app) { return list_page.build(app); }, kWidth, kHeight);
    HeadlessWindowControl& list_control = w.windows.last();
    list_control.request_frame();
    landings(w, list_handle, list_control, list_page, args.rounds);
    return 0;
  }
  Page page;
  const AnyWindowHandle handle = w.open([&](Window& window, App& app) {
    static bool fonts = false;
    if (!fonts) {
      fonts = true;
      if (!syntax::load_code_fonts(*window.text_system())) std::exit(1);
    }
    return page.build(window, app);
  }, kWidth, kHeight);
  HeadlessWindowControl& control = w.windows.last();
  control.request_frame();

  std::string reply = xcommonmark::hostile::chat_text(kBytes);
  const std::string code = code_block_text(kBytes);
  if (only_shape) {
    for (int r = 0; r < repeat; ++r) {
      stream_shapes(w, handle, control, page, shape_bytes, 16, stream_options, stream_options.frames ? 5 : 3, only_shape);
    }
    return 0;
  }
  if (!code_only && !redraw_only) {
    stream_shapes(w, handle, control, page, kBytes, 16, stream_options, stream_options.frames ? 5 : 3);
    StreamOptions no_frames = stream_options;
    no_frames.frames = false;
    stream_shapes(w, handle, control, page, 10 * kBytes, 4096, no_frames, 3);
    if (shapes_only) return 0;
  }
  if (!code_only && !redraw_only) {
    const StreamFigures reply_figures = stream(w, handle, control, page, reply, deltas, stream_options);
    print_stream("reply", reply.size(), deltas, reply_figures);
  }
  if (!redraw_only) {
    const StreamFigures code_figures = stream(w, handle, control, page, code, deltas, stream_options);
    print_stream("code block", code.size(), deltas, code_figures);
  }
  if (code_only) return 0;

  // The final reply, redrawn with the root one pixel narrower each frame through eight widths.
  if (distinct) reply = distinct_words(reply);
  w.t.update([&](App& app) {
    page.rich->update(app, [&](BenchRichText& r, Context<BenchRichText>&) {
      headless::rich_text_set_markdown(r, headless::SharedString(reply));
    });
  });
  ChromiumDriver driver;
  std::string version;
  if (args.chromium) {
    const std::string path = "/tmp/tovana-rich-text-bench.html";
    std::ofstream(path) << html_page(reply, widths);
    if (!driver.start("window_chromium.cjs", path)) {
      std::fprintf(stderr, "chromium driver did not start\n");
      return 1;
    }
    version = driver.ask("version");
    if (!version.empty() && version.back() == '\n') version.pop_back();
    driver.ask(std::to_string(args.frames));  // warm-up
  }
  int next_width = 0;
  auto redraws = [&](int frames) {
    for (int f = 0; f < frames; ++f) {
      page.width = kWidth - static_cast<float>(next_width++ % widths);
      w.update_window(handle, [](Window& window, App&) { window.refresh(); });
      control.request_frame();
    }
    // The renderer draws a frame while the next is built: the round ends with its last one drawn.
    if (control.last_draw_error()) std::fprintf(stderr, "a redraw failed to draw\n");
  };
  redraws(args.frames);  // warm-up
  // What the line cache did in one round: the lines it laid out (wrapped) and of them those it shaped.
  auto cache_counts = [&] {
    std::pair<std::size_t, std::size_t> counts;
    w.update_window(handle, [&](Window& window, App&) {
      counts = {window.line_box_cache().computed(), window.line_box_cache().shaped()};
    });
    return counts;
  };
  const auto counts_before = cache_counts();
  redraws(args.frames);
  const auto counts_after = cache_counts();
  Stats ours_wall, ours_cpu, theirs_wall, theirs_cpu;
  for (int round = 0; round < args.rounds; ++round) {
    const auto start = Clock::now();
    const double cpu_start = process_cpu_ms();
    redraws(args.frames);
    ours_wall.add(ms_since(start) / args.frames);
    ours_cpu.add((process_cpu_ms() - cpu_start) / args.frames);
    std::printf("redraw round %d: ours %.3f ms (cpu %.3f ms)", round + 1, ours_wall.samples.back(),
                ours_cpu.samples.back());
    if (args.chromium) {
      const double browser_start = descendant_cpu_ms(driver.pid());
      const std::string line = driver.ask(std::to_string(args.frames));
      if (line.empty()) return 1;
      theirs_cpu.add((descendant_cpu_ms(driver.pid()) - browser_start) / args.frames);
      theirs_wall.add(std::atof(line.c_str()));
      std::printf(", chromium %.3f ms (cpu %.3f ms)", theirs_wall.samples.back(), theirs_cpu.samples.back());
    }
    std::printf("\n");
  }
  std::printf("redraw of the final reply (%zu bytes%s, %d widths, %d frames a round, %d rounds; load average %.1f):\n",
              reply.size(), distinct ? ", distinct words" : "", widths, args.frames, args.rounds, load_average());
  std::printf("  lines laid out per frame %.1f, of them shaped %.1f\n",
              static_cast<double>(counts_after.first - counts_before.first) / args.frames,
              static_cast<double>(counts_after.second - counts_before.second) / args.frames);
  std::printf("  ours     wall min %.3f, median %.3f ms; cpu min %.3f, median %.3f ms per frame\n", ours_wall.min(),
              ours_wall.median(), ours_cpu.min(), ours_cpu.median());
  if (args.chromium) {
    std::printf("  chromium wall min %.3f, median %.3f ms; cpu min %.3f, median %.3f ms per frame\n",
                theirs_wall.min(), theirs_wall.median(), theirs_cpu.min(), theirs_cpu.median());
    std::printf("  ratio ours / chromium (medians): wall %.3f, cpu %.3f (<= 0.5)  [%s]\n",
                ours_wall.median() / theirs_wall.median(), ours_cpu.median() / theirs_cpu.median(), version.c_str());
  }
  return 0;
}
