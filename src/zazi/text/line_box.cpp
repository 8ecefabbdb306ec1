/*
 * Cuts a text at newlines, shapes each paragraph line into a LineBox and answers index, point and
 * line queries on one box or a stack of them. shape_text_lines drives Shaping, which walks the
 * style runs in step with the text, so lines must be shaped in order; the layout half of a
 * non-empty line goes through the cache, the paint half stays in the box. Queries on a stack count
 * one byte between neighbouring boxes for the newline and step down by segment and box heights to
 * find a row.
 */
#include "zazi/text/line_box.h"

#include <algorithm>
#include <cmath>

#include "xlog/log.h"
#include "xstd/fatal.h"
#include "zazi/text/text_system.h"

namespace zazi {

namespace {

constexpr std::string_view kBoxTarget = "zazi::line::line_box::line_box";

// The end of segment i: the next one's start, or the text's length.
std::size_t segment_end(const LineBoxState& s, std::size_t i) {
  return i + 1 < s.segments.size() ? s.segments[i + 1].utf8_ix : s.layout.len;
}

// The shaping context of one text (its runs consumed line by line).
struct Shaping {
  LineBoxStateCache& cache;
  std::span<const LineRun> runs;
  const ShapeTextOptions& options;
  std::size_t line_clamp;
  std::size_t lines_so_far = 0;
  std::size_t run = 0;        // current run
  std::size_t run_taken = 0;  // bytes of it already used
  std::vector<LineBox> out;

  const LineRun& current_run() {
    // Used-up and zero-length runs are passed over here, so the caller gets a run with at least
    // one unused byte and its loop always moves on.
    while (run < runs.size() && run_taken >= runs[run].len) {
      ++run;
      run_taken = 0;
    }
    if (run >= runs.size()) xstd::fatal("text runs end before the text: the runs must cover the whole text");
    return runs[run];
  }

  // Inline elements of the whole text that stand within this line, at indices within it.
  std::optional<SpanElementLayouts> line_elements(std::size_t start, std::size_t n) {
    if (!options.element_layouts) return std::nullopt;
    SpanElementLayouts local;
    for (const auto& e : *options.element_layouts) {
      // Both ends count: a line at byte 10 with 5 bytes takes elements at 10 to 15, the newline is
      // byte 15 and the next line starts at 16, so no element lands in two lines.
      if (e.utf8_ix >= start && e.utf8_ix <= start + n) local.push_back({e.bounds, e.utf8_ix - start});
    }
    // Stable, so elements at the same index keep the order they were given in.
    std::stable_sort(local.begin(), local.end(), [](const auto& a, const auto& b) { return a.utf8_ix < b.utf8_ix; });
    if (local.empty()) return std::nullopt;
    return local;
  }

  void shape(std::size_t utf8_ix, std::string_view line) {
    // Leaves the run position behind, which no longer matters: lines_so_far never falls, so later
    // lines return here too.
    if (lines_so_far >= line_clamp) return;
    std::size_t n = line.size();
    xstd::SmallVector<LineLayoutRun, 1> layout_runs;
    LineBox box;
    for (std::size_t taken = 0; taken < n;) {
      const LineRun& r = current_run();
      std::size_t take = std::min(r.len - run_taken, n - taken);
      // Layout runs split only where font, size or line height changes, style runs only where the
      // paint changes: ten bytes of one font in two colours make one layout run of 10 and two
      // style runs. Colour is not passed to the cache, so a recoloured line asks for the same
      // layout.
      if (!layout_runs.empty() && layout_runs.back().font_id == r.font_id &&
          layout_runs.back().font_size == r.font_size && layout_runs.back().line_height == r.line_height) {
        layout_runs.back().len += take;
      } else {
        layout_runs.push_back({take, r.font_id, r.font_size, r.line_height});
      }
      LineStyleRun style{take, r.color, r.background_color, r.underline, r.strikethrough};
      if (!box.line_style_runs.empty() && box.line_style_runs.back().same_style(style)) {
        box.line_style_runs.back().len += take;
      } else {
        box.line_style_runs.push_back(style);
      }
      taken += take;
      run_taken += take;
    }
    auto elements = line_elements(utf8_ix, n);
    if (n > 0) {
      // Without a clamp of the caller's nothing in the key tells where the paragraph stands, so
      // identical paragraphs share a state and an edit lays out only the paragraphs it changed.
      std::optional<std::size_t> clamp;
      // With a clamp of 3 and 2 visual lines used, this paragraph may take 1; the check at the top
      // keeps the number above zero.
      if (options.line_clamp) clamp = line_clamp - lines_so_far;
      box.state = cache.get(line, layout_runs, elements ? &*elements : nullptr, options.wrap_width, clamp,
                            options.overflow_wrap);
    } else {
      // An empty line has no runs to shape, so its height comes from the options; it may still
      // hold inline elements.
      box.state = std::make_shared<const LineBoxState>(empty_line_box_state(options.empty_line_height, std::move(elements)));
    }
    XLOG_DEBUG("zazi::text_system::text_shaper", "line_style_runs.len=" + std::to_string(box.line_style_runs.size()));
    lines_so_far += box.state->segments.size();
    box.utf8_ix = utf8_ix;
    out.push_back(std::move(box));
  }

  // The "\n" after a line.
  void take_newline() {
    while (run < runs.size() && run_taken >= runs[run].len) {
      ++run;
      run_taken = 0;
    }
    // The newline is a byte of the runs too: for "a\nb" with runs of 1 and 2 bytes it comes out of
    // the second run and leaves 1 byte for "b". Runs that end here are let pass; only a further
    // non-empty line makes that fatal.
    if (run < runs.size()) ++run_taken;
  }
};

}  // namespace

std::vector<LineBox> shape_text_lines(LineBoxStateCache& cache, std::string_view text, std::span<const LineRun> runs,
                                      const ShapeTextOptions& options) {
  Shaping shaping{cache, runs, options, options.line_clamp.value_or(SIZE_MAX), 0, 0, 0, {}};
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find('\n', start);
    // No newline left means the last line, which may be empty: without a clamp, "a\n" gives two
    // boxes and an empty text gives one.
    std::size_t line_end = end == std::string_view::npos ? text.size() : end;
    shaping.shape(start, text.substr(start, line_end - start));
    if (end == std::string_view::npos) break;
    shaping.take_newline();
    start = end + 1;
  }
  // out is a member, so without the move it would be copied.
  return std::move(shaping.out);
}

std::string debug_string(const LineBox& box) {
  return "LineBox { len: " + std::to_string(box.len()) + ", segment_len: " + std::to_string(box.state->segments.size()) +
         ", utf8_ix: " + std::to_string(box.utf8_ix) + " }";
}

std::optional<geometry::Point<Pixels>> LineBox::position_from_utf8_ix(std::size_t i) const {
  XLOG_DEBUG(kBoxTarget, "position_from_utf8_ix, len=" + std::to_string(len()) + ", utf8_ix=" + std::to_string(i));
  if (i > len()) return std::nullopt;
  const auto& segs = state->segments;
  if (segs.empty()) return geometry::Point<Pixels>{};
  Pixels y;
  std::size_t k = 0;
  // Strictly less keeps an index at a break on the earlier row: with rows starting at 0 and 5,
  // index 5 stays on the first and 6 goes to the second.
  while (k + 1 < segs.size() && segs[k + 1].utf8_ix < i) {
    y += segs[k].height;
    ++k;
  }
  geometry::Point<Pixels> p{state->x_in_segment(k, i), y};
  XLOG_DEBUG(kBoxTarget, "segment, position=(" + std::to_string(p.x.value) + ", " + std::to_string(p.y.value) + ")");
  return p;
}

PositionHeight LineBox::segment_position(std::size_t i) const {
  const auto& segs = state->segments;
  Pixels y;
  for (std::size_t k = 0; k < segs.size(); ++k) {
    std::size_t end = segment_end(*state, k);
    if (end >= i) {
      if (segs[k].len == 0) return {{Pixels(0), y}, segs[k].height};
      if (i == end && k + 1 < segs.size()) {
        // end is the next segment's start, so both terms ask for the same index and x is 0.
        Pixels x = state->x_in_segment(k + 1, i) - state->x_in_segment(k + 1, segs[k + 1].utf8_ix);
        XLOG_DEBUG(kBoxTarget, "next segment, x=" + std::to_string(x.value));
        return {{x, y + segs[k].height}, segs[k + 1].height};
      }
      Pixels x = state->x_in_segment(k, i) - state->x_in_segment(k, segs[k].utf8_ix);
      XLOG_DEBUG(kBoxTarget, "segment, utf8_ix=" + std::to_string(i) + ", x=" + std::to_string(x.value));
      return {{x, y}, segs[k].height};
    }
    y += segs[k].height;
  }
  // Past the last byte the answer is the point below all rows, with the last row's height.
  return {{Pixels(0), y}, segs.empty() ? state->height : segs.back().height};
}

std::optional<std::size_t> LineBox::utf8_ix_for_position(Pixels x, Pixels y) const {
  const auto& segs = state->segments;
  if (segs.empty()) return std::nullopt;
  std::size_t k = 0;
  Pixels top;
  while (k + 1 < segs.size() && y >= top + segs[k].height) {
    top += segs[k].height;
    ++k;
  }
  std::size_t start = segs[k].utf8_ix, end = segment_end(*state, k);
  if (x < Pixels(0)) return start;
  auto ix = state->utf8_ix_in_segment(k, x);
  if (!ix) return start;
  // Keeps the hit on the row under the point, so it cannot slip into a neighbouring one.
  return std::clamp(*ix, start, end);
}

std::size_t line_boxes_total_lines(std::span<const LineBox> boxes) {
  std::size_t n = 0;
  for (const auto& b : boxes) n += b.state->segments.size();
  return n;
}

std::optional<std::size_t> line_box_for_utf8_ix(std::span<const LineBox> boxes, std::size_t i) {
  std::size_t end = 0;
  for (std::size_t k = 0; k < boxes.size(); ++k) {
    // Boxes of 3 and 2 bytes: indices 0 to 3 are in the first, 4 to 6 in the second, 7 in none.
    // Index 3 is the newline, which counts as the first box's end.
    end += boxes[k].len() + 1;
    if (i < end) return k;
  }
  return std::nullopt;
}

std::optional<PositionHeight> line_boxes_position_for_utf8_ix(std::span<const LineBox> boxes, std::size_t i) {
  if (boxes.empty()) {
    if (i == 0) return PositionHeight{};
    return std::nullopt;
  }
  // One newline between neighbours and none after the last, so the end of the text is still a
  // valid index.
  std::size_t total = boxes.size() - 1;
  for (const auto& b : boxes) total += b.len();
  if (i > total) return std::nullopt;
  std::size_t start = 0;
  Pixels y;
  for (const auto& b : boxes) {
    if (i < start + b.len() + 1) {
      auto p = b.segment_position(i - start);
      p.position.y += y;
      return p;
    }
    start += b.len() + 1;
    y += b.state->height;
  }
  return std::nullopt;
}

std::optional<std::size_t> line_boxes_line_ix_for_utf8_ix(std::span<const LineBox> boxes, std::size_t i) {
  auto k = line_box_for_utf8_ix(boxes, i);
  if (!k) return std::nullopt;
  std::size_t before = 0;
  for (std::size_t j = 0; j < *k; ++j) before += boxes[j].state->segments.size();
  const LineBoxState& s = *boxes[*k].state;
  std::size_t local = i - boxes[*k].utf8_ix;
  for (std::size_t g = 0; g < s.segments.size(); ++g) {
    std::size_t end = segment_end(s, g);
    // An index at a break counts as the next visual line, as in segment_position.
    if (end >= local) return before + g + (local == end && g + 1 < s.segments.size() ? 1 : 0);
  }
  return before + (s.segments.empty() ? 0 : s.segments.size() - 1);
}

std::size_t line_boxes_utf8_ix_for_position(std::span<const LineBox> boxes, Pixels x, Pixels y) {
  if (boxes.empty()) return 0;
  for (const auto& b : boxes) {
    if (y < b.state->height) return b.utf8_ix + b.utf8_ix_for_position(x, y).value_or(0);
    y -= b.state->height;
  }
  const auto& last = boxes.back();
  // y has lost every box's height by now; adding the last one back makes it relative to the last
  // box, where it falls on the bottom row.
  return last.utf8_ix + last.utf8_ix_for_position(x, y + last.state->height).value_or(0);
}

std::pair<std::size_t, std::size_t> line_boxes_line_at(std::span<const LineBox> boxes, std::size_t line_ix) {
  if (boxes.empty()) return {0, 0};
  for (std::size_t k = 0; k < boxes.size(); ++k) {
    std::size_t n = boxes[k].state->segments.size();
    if (line_ix < n) return {k, line_ix};
    line_ix -= n;
  }
  return {boxes.size() - 1, boxes.back().state->segments.empty() ? 0 : boxes.back().state->segments.size() - 1};
}

LineRun line_run_from_text_style(TextSystem& text_system, const TextStyle& style, std::size_t len, Pixels rem_size) {
  Font f;
  f.family = style.font_family;
  f.features = style.font_features;
  f.fallbacks = style.font_fallbacks;
  f.weight = style.font_weight;
  f.style = style.font_style;
  XLOG_DEBUG("zazi::text_system::text_system", "font=Font { family: \"" + f.family.str() + "\", weight: " +
                                                    std::to_string(f.weight.value) + " }");
  LineRun run;
  run.len = len;
  run.font_id = text_system.resolve_font(f);
  run.font_size = style.font_size.to_pixels(rem_size);
  run.line_height = line_height_in_pixels(style, rem_size);
  run.color = style.color;
  run.background_color = style.background_color;
  run.underline = style.underline;
  run.strikethrough = style.strikethrough;
  return run;
}

}  // namespace zazi
