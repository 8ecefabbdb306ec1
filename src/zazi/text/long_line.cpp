/*
 * Cuts an oversized line into byte pieces, has the platform shape them one at a time and wraps the
 * glyphs as they arrive. long_line_box_state drives this: it shapes the pieces in order, records
 * each width so that the next piece knows its x, and turns the break points into segments. Drawing
 * and hit lookups then go back through piece(), which shapes again what is no longer kept. The
 * mutex covers the kept layouts but not the piece positions, so measuring has to be finished
 * before other threads look anything up.
 */
#include "zazi/text/long_line.h"

#include <algorithm>
#include <vector>

#include "zazi/style/text_style.h"
#include "zazi/text/unicode.h"

namespace zazi {

namespace {

// Pieces kept shaped: what a frame draws of a line, and a little more.
constexpr std::size_t kShapedKept = 8;

// Where the piece from `start` ends: after a space in its second half (a space followed by what
// begins a cluster of its own ends one whatever came before it), else at the first cluster
// boundary past the piece length, or at the line's end; and whether the cluster before that end
// stopped at its bound with marks still to come.
std::pair<std::size_t, bool> piece_end(std::string_view text, std::size_t start) {
  const std::size_t want = start + kLongLinePieceBytes;
  if (want >= text.size()) return {text.size(), false};
  // i stops short of the middle, so a piece cut here holds 4,097 to 8,192 bytes. A space is a
  // single byte in UTF-8, so the byte after it starts a character and can be decoded, and want <
  // text.size() keeps i inside the text.
  for (std::size_t i = want; i > start + kLongLinePieceBytes / 2; --i) {
    if (text[i - 1] == ' ' && !text::continues_cluster(text::decode_utf8(text, i).ch)) return {i, false};
  }
  std::size_t i = start;
  bool capped = false;
  // Walked forward from start, since stepping back from want could land inside a cluster. The end
  // may lie past want by the rest of the last cluster, and only that cluster's capped is returned,
  // because it is the one the next piece follows.
  while (i < want) {
    const text::Cluster c = text::next_cluster(text, i);
    i = c.end;
    capped = c.capped;
  }
  return {i, capped};
}

// Hides the glyphs of the clusters on no base that a piece past a bound starts with: those the line
// laid out whole would not draw.
void hide_past_bound(LineLayout& layout, std::string_view piece) {
  std::size_t hidden_end = 0;
  // Starts as true because the caller comes here only for a piece that follows a capped cluster.
  // The chain goes on while each baseless cluster was itself capped; the first one with a base, or
  // the one after an uncapped cluster, is drawn again.
  for (bool after_capped = true; hidden_end < piece.size() && after_capped;) {
    const text::Cluster c = text::next_cluster(piece, hidden_end);
    if (!text::continues_cluster(c.base)) break;
    hidden_end = c.end;
    after_capped = c.capped;
  }
  for (GlyphRun& run : layout.runs) {
    for (ShapedGlyph& g : run.glyphs) g.hidden = g.hidden || g.utf8_ix < hidden_end;
  }
}

// The runs of bytes [start, end) of a line laid out with `runs`.
std::vector<LineLayoutRun> runs_of(std::span<const LineLayoutRun> runs, std::size_t start, std::size_t end) {
  std::vector<LineLayoutRun> out;
  std::size_t at = 0;
  for (const LineLayoutRun& r : runs) {
    // Intersects the run with the range. Runs of 5,000 and 20,000 bytes cut to [4000, 9000) give
    // lengths 1,000 and 4,000, which add up to the piece's 5,000 bytes.
    const std::size_t a = std::max(at, start), b = std::min(at + r.len, end);
    if (a < b) {
      LineLayoutRun piece = r;
      piece.len = b - a;
      out.push_back(piece);
    }
    at += r.len;
    if (at >= end) break;
  }
  return out;
}

// Where a glyph's advance ends: the next glyph's x, or its run's end.
float glyph_end(const GlyphRun& run, std::size_t g) {
  return g + 1 < run.glyphs.size() ? run.glyphs[g + 1].position.x.value : run.end_x().value;
}

}  // namespace

LongLine::LongLine(std::shared_ptr<PlatformTextSystem> platform, xstd::SharedString text,
                   std::span<const LineLayoutRun> runs)
    : platform_(std::move(platform)), text_(std::move(text)), runs_(runs.begin(), runs.end()) {
  const std::string_view t = text_.view();
  bool past_bound = false;
  // The pieces tile the text without gaps or overlap, which the binary searches by byte index rely
  // on. Empty text gives no pieces. Their x and width stay 0 until set_measured fills them in.
  for (std::size_t start = 0; start < t.size();) {
    const auto [end, capped] = piece_end(t, start);
    pieces_.push_back({start, end, 0, 0, past_bound});
    past_bound = capped;
    start = end;
  }
}

std::shared_ptr<const LineLayout> LongLine::piece(std::size_t i) const {
  // Held while shaping too, so two threads asking for the same piece do not both shape it; the
  // second finds it kept.
  std::lock_guard lock(mutex_);
  for (Shaped& s : shaped_) {
    if (s.piece == i) {
      s.used = ++clock_;
      return s.layout;
    }
  }
  const LongLinePiece& p = pieces_[i];
  const std::vector<LineLayoutRun> runs = runs_of(runs_, p.start, p.end);
  const std::string_view piece_text = text_.view().substr(p.start, p.end - p.start);
  LineLayout shaped = platform_->layout_line(piece_text, runs);
  if (p.past_bound) hide_past_bound(shaped, piece_text);
  auto layout = std::make_shared<const LineLayout>(std::move(shaped));
  ++shaped_count_;
  // The layout with the oldest clock value makes room. A caller still using it is unaffected,
  // since it holds its own shared_ptr.
  if (shaped_.size() >= kShapedKept) {
    shaped_.erase(std::min_element(shaped_.begin(), shaped_.end(),
                                   [](const Shaped& a, const Shaped& b) { return a.used < b.used; }));
  }
  shaped_.push_back({i, layout, ++clock_});
  return layout;
}

std::size_t LongLine::shaped() const {
  std::lock_guard lock(mutex_);
  return shaped_count_;
}

void LongLine::set_measured(std::size_t i, double width) {
  LongLinePiece& p = pieces_[i];
  // Needs the piece before to be measured already, so calls go in order from 0. Widths 100 and
  // then 80 put the second piece at x 100 and make width_ 180.
  p.x = i == 0 ? 0.0 : pieces_[i - 1].x + pieces_[i - 1].width;
  p.width = width;
  width_ = p.x + p.width;
}

LineLayout LongLine::visual_line(std::size_t start, std::size_t end, double segment_x, double from, double to) const {
  LineLayout out;
  out.len = end - start;
  const double lo = segment_x + from, hi = segment_x + to;
  // The first piece that ends after start, which is the one holding that byte; the walk then stops
  // at the first piece starting at or past end.
  auto first = std::upper_bound(pieces_.begin(), pieces_.end(), start,
                                [](std::size_t at, const LongLinePiece& p) { return at < p.end; });
  for (auto it = first; it != pieces_.end() && it->start < end; ++it) {
    const LongLinePiece& p = *it;
    if (p.x >= hi || p.x + p.width < lo) continue;
    const std::shared_ptr<const LineLayout> layout = piece(static_cast<std::size_t>(it - pieces_.begin()));
    // Moves x from the piece's origin to the visual line's, in double before narrowing to float. A
    // piece at 4,900 in a visual line starting at 4,800 shifts by 100, so its glyph at 20 lands on
    // 120.
    const double shift = p.x - segment_x;
    for (const GlyphRun& run : layout->runs) {
      if (run.is_element()) continue;
      GlyphRun kept;
      kept.font_id = run.font_id;
      kept.font_size = run.font_size;
      kept.ascent = run.ascent;
      kept.descent = run.descent;
      kept.line_height = run.line_height;
      double right = 0;
      for (std::size_t g = 0; g < run.glyphs.size(); ++g) {
        ShapedGlyph glyph = run.glyphs[g];
        const std::size_t at = p.start + glyph.utf8_ix;
        // A piece can hold the end of one visual line and the start of the next, so its glyphs are
        // filtered by byte and not only by piece.
        if (at < start || at >= end) continue;
        if (kept.glyphs.empty()) kept.utf8_ix = at;
        kept.len = at + 1 - kept.utf8_ix;
        glyph.utf8_ix = at;
        glyph.position.x = Pixels(static_cast<float>(shift + glyph.position.x.value));
        // Taken from the uncut run, where the next glyph's x is still known even if that glyph
        // belongs to the next visual line.
        right = shift + glyph_end(run, g);
        kept.glyphs.push_back(glyph);
      }
      if (kept.glyphs.empty()) continue;
      kept.x = kept.glyphs.front().position.x;
      kept.width = Pixels(static_cast<float>(right)) - kept.x;
      kept.run_ix = out.runs.size();
      out.height = geometry::max(out.height, run.line_height);
      out.width = kept.end_x();
      out.runs.push_back(std::move(kept));
    }
  }
  return out;
}

std::optional<double> LongLine::x_of(std::size_t utf8_ix) const {
  auto it = std::upper_bound(pieces_.begin(), pieces_.end(), utf8_ix,
                             [](std::size_t at, const LongLinePiece& p) { return at < p.end; });
  // An index at or past the end of the text finds no piece. One inside a cluster finds its piece
  // but no glyph starting there, and also gives none.
  if (it == pieces_.end() || utf8_ix < it->start) return std::nullopt;
  const std::shared_ptr<const LineLayout> layout = piece(static_cast<std::size_t>(it - pieces_.begin()));
  for (const GlyphRun& run : layout->runs) {
    if (run.is_element()) continue;
    for (const ShapedGlyph& g : run.glyphs) {
      if (it->start + g.utf8_ix == utf8_ix) return it->x + g.position.x.value;
    }
  }
  return std::nullopt;
}

std::size_t LongLine::utf8_ix_at(double x) const {
  if (x > width_) return text_.size();
  // The last piece that starts at or before x, and on to those after it while none ends beyond x.
  auto it = std::upper_bound(pieces_.begin(), pieces_.end(), x, [](double at, const LongLinePiece& p) { return at < p.x; });
  if (it != pieces_.begin()) --it;
  for (; it != pieces_.end(); ++it) {
    const std::shared_ptr<const LineLayout> layout = piece(static_cast<std::size_t>(it - pieces_.begin()));
    for (const GlyphRun& run : layout->runs) {
      if (run.is_element()) continue;
      for (std::size_t g = 0; g < run.glyphs.size(); ++g) {
        if (it->x + glyph_end(run, g) > x) return it->start + run.glyphs[g].utf8_ix;
      }
    }
  }
  return text_.size();
}

LineBoxState long_line_box_state(std::shared_ptr<PlatformTextSystem> platform, xstd::SharedString text,
                                 std::span<const LineLayoutRun> runs, std::optional<Pixels> wrap_width,
                                 std::optional<std::size_t> line_clamp, std::optional<OverflowWrap> overflow_wrap) {
  auto line = std::make_shared<LongLine>(std::move(platform), text, runs);
  const std::string_view t = text.view();
  const Pixels line_height = runs.empty() ? Pixels(0) : runs.front().line_height;

  // One glyph as wrapping walks it, x on the unwrapped line.
  struct Entry {
    std::size_t utf8_ix;
    double x, advance;
    Pixels line_height;
    char32_t ch;
  };
  std::vector<Entry> entries;
  std::size_t base = 0;  // the entry index of entries.front()
  std::size_t next_piece = 0;
  // The width is recorded before the entries are built, since they need p.x. Pieces must come in
  // order, as both set_measured and the entry numbering depend on it.
  auto shape_next = [&] {
    const std::size_t i = next_piece++;
    const std::shared_ptr<const LineLayout> layout = line->piece(i);
    line->set_measured(i, layout->width.value);
    const LongLinePiece& p = line->pieces()[i];
    for (const GlyphRun& run : layout->runs) {
      if (run.is_element()) continue;
      for (std::size_t g = 0; g < run.glyphs.size(); ++g) {
        const ShapedGlyph& glyph = run.glyphs[g];
        const std::size_t at = p.start + glyph.utf8_ix;
        entries.push_back({at, p.x + glyph.position.x.value, static_cast<double>(glyph_end(run, g)) - glyph.position.x.value,
                           run.line_height, at < t.size() ? text::decode_utf8(t, at).ch : 0});
      }
    }
  };
  // Whether entry k exists, shaping the pieces up to it.
  auto available = [&](std::size_t k) {
    while (k >= base + entries.size() && next_piece < line->piece_count()) shape_next();
    return k < base + entries.size();
  };

  struct Seg {
    std::size_t utf8_ix;
    double x;
    Pixels height;
  };
  std::vector<Seg> segs;
  if (!wrap_width) {
    while (next_piece < line->piece_count()) {
      shape_next();
      entries.clear();
    }
    segs.push_back({0, 0, line_height});
  } else {
    // line_box_state_wrap's walk over glyphs shaped piece by piece: entries before the visual line
    // being filled are dropped, since a word moved to the next line walks back no further.
    const double wrap = wrap_width->value;
    const bool anywhere = overflow_wrap == OverflowWrap::Anywhere || overflow_wrap == OverflowWrap::BreakWord;
    struct Break {
      std::size_t entry, utf8_ix;
      double x;
    };
    char32_t previous = 0;
    double segment_start_x = 0;
    Pixels max_line_height;
    std::optional<Break> word_start;
    auto at = [&](std::size_t k) -> const Entry& { return entries[k - base]; };
    // Returns true when the walk should stop. With a clamp of 2 the first break adds the second
    // visual line and stops; with a clamp of 1 nothing is added. word_start is cleared so that it
    // can't point back into the finished line.
    auto break_line = [&](const Break& b) {
      if (line_clamp && segs.size() >= *line_clamp) return true;
      segs.push_back({b.utf8_ix, b.x, max_line_height});
      segment_start_x = b.x;
      max_line_height = Pixels(0);
      word_start.reset();
      return line_clamp && segs.size() == *line_clamp;
    };
    for (std::size_t k = 0; available(k); ++k) {
      // A copy, because available(k + 1) below may grow entries and move its elements.
      const Entry e = at(k);
      if (segs.empty()) segs.push_back({0, 0, e.line_height});
      if (e.ch == '\n') continue;
      const bool word = is_word_char(e.ch);
      const Break here{k, e.utf8_ix, e.x};
      // A word starts at a letter after a space, or at any character that is neither a word
      // character nor a space. With glyphs 6 wide and a wrap of 60, "hello world" overruns at the
      // d (right edge 66), and the break goes back to the w at byte 6, x 36.
      if ((!word && e.ch != ' ') || (word && previous == ' ')) word_start = here;
      previous = e.ch;
      max_line_height = geometry::max(max_line_height, e.line_height);
      const double right = e.advance + e.x - segment_start_x;
      const bool exceeds = right > wrap;
      const bool at_line_start = e.utf8_ix == segs.back().utf8_ix;
      // Cuts inside a word that has no earlier break on this visual line. Nothing is cut at the
      // line's own start, so a glyph wider than the wrap still gets placed. Glyphs sharing a byte
      // index stay together by going back to the first of them.
      auto cut_here = [&]() -> std::optional<Break> {
        if (at_line_start) return std::nullopt;
        std::size_t first = k;
        while (first > base && at(first - 1).utf8_ix == e.utf8_ix) --first;
        return Break{first, at(first).utf8_ix, at(first).x};
      };
      std::optional<Break> target;
      if (anywhere) {
        if (exceeds) target = word_start && word_start->x > segment_start_x ? *word_start : cut_here();
      } else {
        const Entry* next = available(k + 1) ? &at(k + 1) : nullptr;
        // Before a non-word character that would overrun, the break goes to the word's start, or
        // to this glyph if no word began on the line. If this glyph still fits, nothing is cut
        // until the next one's turn.
        if (next && !is_word_char(next->ch) && right + next->advance > wrap) {
          if (exceeds) target = word_start ? *word_start : here;
        } else if (exceeds) {
          if (e.ch == ' ' || !word) {
            target = word_start ? *word_start : here;
          } else if (word_start && word_start->x > segment_start_x) {
            target = *word_start;
          } else {
            target = cut_here();
          }
        }
      }
      // Breaking where the visual line already starts would add an empty one and send the walk
      // back to the same place again.
      if (!target || target->utf8_ix == segs.back().utf8_ix) continue;
      const std::size_t resume = target->entry;
      if (break_line(*target)) break;
      // Dropped in stretches: a visual line's entries at a time would move the rest each time.
      if (resume - base > kLongLinePieceBytes && resume - base > entries.size() / 2) {
        entries.erase(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(resume - base));
        base = resume;
      }
      // The loop's ++k steps past the resumed entry, so what it would have set is taken from it
      // here. Later glyphs of the moved word are walked again against the new segment_start_x.
      if (resume < k) {
        previous = at(resume).ch;
        max_line_height = at(resume).line_height;
        k = resume;
      }
    }
    if (segs.empty()) segs.push_back({0, 0, line_height});
  }
  // Past a clamp the rest is not shaped: it lies at the end of what was measured.
  while (next_piece < line->piece_count()) line->set_measured(next_piece++, 0);

  LineBoxState state;
  const double total = line->width();
  line->segment_x.reserve(segs.size());
  for (std::size_t i = 0; i < segs.size(); ++i) {
    const bool last = i + 1 == segs.size();
    // The last segment runs to the end of the text, so after a clamp it also holds the bytes that
    // were never shaped, while its width covers only what was measured.
    const std::size_t end = last ? t.size() : segs[i + 1].utf8_ix;
    const double right = last ? total : segs[i + 1].x;
    // The difference is taken in double, so a visual line far along keeps its precision when
    // narrowed to float.
    state.segments.push_back(Segment{0, 0, segs[i].utf8_ix, end - segs[i].utf8_ix, Pixels(0), segs[i].height,
                                     Pixels(static_cast<float>(right - segs[i].x))});
    line->segment_x.push_back(segs[i].x);
  }
  state.layout.len = t.size();
  state.layout.width = Pixels(static_cast<float>(total));
  state.layout.height = line_height;
  state.wrap_width = wrap_width;
  // A measured width of 66 under a wrap of 60 reports 60, and one of 50 stays 50; layout.width
  // keeps the unwrapped figure.
  state.width = wrap_width && state.layout.width > *wrap_width ? *wrap_width : state.layout.width;
  Pixels height;
  for (const Segment& s : state.segments) height += s.height;
  state.height = height;
  state.long_line = std::move(line);
  return state;
}

}  // namespace zazi
