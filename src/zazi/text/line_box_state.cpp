/*
 * Merges inline elements into a shaped line, wraps the result in a state, and answers which x a
 * byte has and which byte lies at an x. The merge splits glyph runs around elements and moves
 * later glyphs right; the new state then starts as one segment over the whole line. Lookups leave
 * the state unchanged and take one of two paths: through the runs of its own layout, or through
 * the long line when one is set. The per-segment forms do the same after shifting by the x at
 * which the segment starts.
 */
#include "zazi/text/line_box_state.h"

#include <algorithm>
#include <string>

#include "xlog/log.h"
#include "zazi/text/long_line.h"

namespace zazi {

namespace {

GlyphRun element_run(const SpanElementLayout& element, Pixels x) {
  GlyphRun run;
  run.kind = GlyphRun::Kind::Element;
  run.x = x;
  run.y = element.bounds.origin.y;
  run.width = element.bounds.size.width;
  run.height = element.bounds.size.height;
  run.utf8_ix = element.utf8_ix;
  return run;
}

void shift(GlyphRun& run, Pixels s) {
  run.x += s;
  for (auto& g : run.glyphs) g.position.x += s;
}

}  // namespace

LineLayout line_layout(LineLayout layout, std::span<const SpanElementLayout> given) {
  if (given.empty()) return layout;
  // Out-of-order elements would stop the merge at the first run past a pending element and drop
  // every later run; taking them in byte order keeps all runs.
  std::vector<SpanElementLayout> elements(given.begin(), given.end());
  // Stable, so elements at the same byte keep the order in which they were given and stand side by
  // side in it.
  std::stable_sort(elements.begin(), elements.end(),
                   [](const auto& a, const auto& b) { return a.utf8_ix < b.utf8_ix; });
  Pixels original_width = layout.width;
  for (const auto& e : elements) {
    layout.width += e.bounds.size.width;
    layout.height = geometry::max(layout.height, e.bounds.size.height);
  }
  LineLayout out;
  out.len = layout.len;
  out.width = layout.width;
  out.height = layout.height;
  // Width of the elements placed so far. Source runs keep their unshifted x until they are pushed,
  // so each piece is shifted exactly once.
  Pixels s;
  std::size_t next = 0;
  for (auto& source : layout.runs) {
    GlyphRun run = std::move(source);
    while (true) {
      std::size_t start = run.utf8_ix;
      if (next < elements.size() && elements[next].utf8_ix == start) {
        out.runs.push_back(element_run(elements[next], run.x + s));
        s += elements[next].bounds.size.width;
        ++next;
        continue;
      }
      // Both bounds are strict, so neither half is empty in bytes. The right half begins at the
      // element's byte, and the next pass places the element through the branch above. With an
      // element of width 10 at byte 3 of a run over bytes 0 to 5, the output is text 0 to 3, the
      // element, then text 3 to 5 moved right by 10.
      if (next < elements.size() && elements[next].utf8_ix > start && elements[next].utf8_ix < start + run.len) {
        auto [left, right] = glyph_run_split(run, elements[next].utf8_ix);
        shift(left, s);
        out.runs.push_back(std::move(left));
        run = std::move(right);
        continue;
      }
      shift(run, s);
      out.runs.push_back(std::move(run));
      break;
    }
  }
  for (; next < elements.size(); ++next) {
    if (elements[next].utf8_ix != layout.len) continue;
    // No run follows to give an x, so the text's own width does; layout.width already includes the
    // elements and would count them twice.
    out.runs.push_back(element_run(elements[next], s + original_width));
    s += elements[next].bounds.size.width;
  }
  // Splits and inserted elements have changed the positions, and segments find their runs by
  // index.
  for (std::size_t i = 0; i < out.runs.size(); ++i) out.runs[i].run_ix = i;
  return out;
}

std::pair<GlyphRun, GlyphRun> glyph_run_split(const GlyphRun& run, std::size_t b) {
  GlyphRun left = run, right = run;
  left.glyphs.clear();
  right.glyphs.clear();
  for (const auto& g : run.glyphs) (g.utf8_ix < b ? left.glyphs : right.glyphs).push_back(g);
  std::size_t start = run.utf8_ix;
  // A run of 10 bytes from byte 4, split at 7, gives 3 bytes on the left and 7 on the right.
  left.len = b - start;
  Pixels right_x = right.glyphs.empty() ? Pixels(0) : right.glyphs.front().position.x;
  left.width = right_x - run.x;
  right.run_ix = run.run_ix + 1;
  right.utf8_ix = b;
  right.len = run.len - (b - start);
  right.x = right_x;
  right.width = run.width - left.width;
  return {std::move(left), std::move(right)};
}

LineBoxState line_box_state_new(LineLayout layout) {
  LineBoxState state;
  // Built while layout is still intact; it is moved into the state below.
  state.segments.push_back(Segment{0, 0, 0, layout.len, Pixels(0), layout.height, layout.width});
  state.width = layout.width;
  state.height = layout.height;
  state.layout = std::move(layout);
  return state;
}

LineBoxState empty_line_box_state(Pixels line_height, std::optional<SpanElementLayouts> elements) {
  LineBoxState state;
  Pixels h = line_height;
  if (elements) {
    Pixels x;
    for (auto& e : *elements) {
      // Each element moves right by the widths before it: widths 10 and 20 give offsets 0 and 10.
      e.bounds.origin.x += x;
      x += e.bounds.size.width;
      h = geometry::max(h, e.bounds.size.height);
    }
  }
  state.segments.push_back(Segment{0, 0, 0, 0, Pixels(0), h, Pixels(0)});
  state.element_layouts = std::move(elements);
  state.height = h;
  return state;
}

Pixels LineBoxState::x_for_utf8_ix(std::size_t utf8_ix) const {
  XLOG_DEBUG("zazi::line::line", "utf8_ix=" + std::to_string(utf8_ix));
  if (long_line) return Pixels(static_cast<float>(long_line->x_of(utf8_ix).value_or(long_line->width())));
  for (const auto& run : layout.runs) {
    if (run.is_element()) continue;
    for (const auto& g : run.glyphs) {
      if (g.utf8_ix == utf8_ix) return g.position.x;
    }
  }
  XLOG_DEBUG("zazi::line::line", "size.width=" + std::to_string(layout.width.value));
  return layout.width;
}

std::optional<std::size_t> LineBoxState::utf8_ix_for_x(Pixels x) const {
  if (x < Pixels(0)) return std::nullopt;
  if (long_line) return long_line->utf8_ix_at(x.value);
  if (x > layout.width) return layout.len;
  for (const auto& run : layout.runs) {
    if (run.is_element()) continue;
    for (std::size_t i = 0; i < run.glyphs.size(); ++i) {
      // A glyph reaches to the start of the next one, the last to the end of its run. With glyphs
      // at 0 and 8 and the run's end at 20, x = 8 finds the second glyph. An x over an inline
      // element finds the first glyph after it, as element runs are skipped.
      Pixels right = i + 1 < run.glyphs.size() ? run.glyphs[i + 1].position.x : run.end_x();
      if (right > x) return run.glyphs[i].utf8_ix;
    }
  }
  return layout.len;
}

Pixels LineBoxState::x_in_segment(std::size_t segment, std::size_t utf8_ix) const {
  if (!long_line || segment >= segments.size() || segment >= long_line->segment_x.size()) {
    return x_for_utf8_ix(utf8_ix) - (segment < segments.size() ? segments[segment].x : Pixels(0));
  }
  // Differences of far positions on the unwrapped line are taken in double: a line of megabytes is
  // tens of millions of pixels long.
  const double x = long_line->x_of(utf8_ix).value_or(long_line->width());
  return Pixels(static_cast<float>(x - long_line->segment_x[segment]));
}

std::optional<std::size_t> LineBoxState::utf8_ix_in_segment(std::size_t segment, Pixels x) const {
  if (!long_line || segment >= segments.size() || segment >= long_line->segment_x.size()) {
    return utf8_ix_for_x((segment < segments.size() ? segments[segment].x : Pixels(0)) + x);
  }
  const double at = long_line->segment_x[segment] + x.value;
  // Only a place before the whole line gives none. A small negative x in a later segment finds a
  // byte of the visual line before it.
  if (at < 0) return std::nullopt;
  return long_line->utf8_ix_at(at);
}

SegmentGlyphs LineBoxState::segment_glyphs(std::size_t segment) const {
  // lowest() is the most negative float; min() would be the smallest positive one.
  return segment_glyphs(segment, Pixels(std::numeric_limits<float>::lowest()), Pixels(std::numeric_limits<float>::max()));
}

SegmentGlyphs LineBoxState::segment_glyphs(std::size_t i, Pixels from, Pixels to) const {
  SegmentGlyphs out;
  if (i >= segments.size()) return out;
  const Segment& seg = segments[i];
  if (long_line && i < long_line->segment_x.size()) {
    auto made = std::make_shared<LineLayout>(
        long_line->visual_line(seg.utf8_ix, seg.utf8_ix + seg.len, long_line->segment_x[i], from.value, to.value));
    for (std::size_t r = 0; r < made->runs.size(); ++r) {
      if (!made->runs[r].glyphs.empty()) out.ranges.push_back({r, 0, made->runs[r].glyphs.size()});
    }
    out.layout = made.get();
    // The result owns the layout made for it, which keeps the raw pointer taken just before valid.
    out.made = std::move(made);
    return out;
  }
  // Borrowed from this state, which has to outlive the result. On this path from and to are not
  // used, and the whole segment is returned.
  out.layout = &layout;
  out.origin_x = seg.x;
  const auto& runs = layout.runs;
  // Without this, runs.size() - 1 below would wrap around.
  if (runs.empty()) return out;
  bool last = i + 1 >= segments.size();
  std::size_t end_run = last ? runs.size() - 1 : segments[i + 1].run_ix;
  for (std::size_t r = seg.run_ix; r <= end_run && r < runs.size(); ++r) {
    if (runs[r].is_element()) continue;
    std::size_t begin = r == seg.run_ix ? seg.glyph_ix : 0;
    // The run in which the next segment starts is shared by both. If this segment starts at run 0,
    // glyph 3, and the next at run 1, glyph 2, the ranges are run 0 from 3 to its end and run 1
    // from 0 to 2.
    std::size_t end = (!last && r == segments[i + 1].run_ix) ? segments[i + 1].glyph_ix : runs[r].glyphs.size();
    if (begin < end) out.ranges.push_back({r, begin, end});
  }
  return out;
}

}  // namespace zazi
