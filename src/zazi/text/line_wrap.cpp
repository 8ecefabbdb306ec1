// Wrapping one paragraph line into visual lines at word boundaries.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "xlog/log.h"
#include "zazi/style/text_style.h"
#include "zazi/text/line_box_state.h"
#include "zazi/text/unicode.h"

#include <unicode/uchar.h>

namespace zazi {

namespace {

// is_word_char's ASCII answers: a line is mostly ASCII, and the wrapper asks for every glyph.
constexpr std::array<bool, 128> kAsciiWord = [] {
  std::array<bool, 128> t{};
  for (char32_t c = 0; c < 128; ++c) {
    t[c] = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  }
  for (char c : {'#', '$', '%', '\'', ',', '-', '.', ':', '=', '^', '_', '~', '@'}) t[static_cast<unsigned char>(c)] = true;
  return t;
}();

inline bool word_char(char32_t c) noexcept {
  if (c < 128) return kAsciiWord[c];
  if (c >= 0x00C0 && c <= 0x024F) return true;  // Latin-1 letters, Latin Extended-A and -B
  if (c >= 0x0400 && c <= 0x04FF) return true;  // Cyrillic
  return c == 0x22EF;
}

}  // namespace

bool is_word_char(char32_t c) noexcept { return word_char(c); }

namespace {

// After "/", by the class of what follows (UAX #14): no break before a space, a mark, a joiner,
// glue, closing or infix punctuation, a quote, a hyphen, a nonstarter, a Hebrew letter or a
// leader (LB6 to LB22), nor before a digit when a number precedes ("1/2", LB25); elsewhere a break
// may come (LB31: letters, ideographs, opening brackets, prefixes and postfixes).
bool breaks_after_solidus(char32_t before_solidus, char32_t c) noexcept {
  switch (u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_LINE_BREAK)) {
    case U_LB_MANDATORY_BREAK: case U_LB_CARRIAGE_RETURN: case U_LB_LINE_FEED: case U_LB_NEXT_LINE:
    case U_LB_SPACE: case U_LB_ZWSPACE: case U_LB_COMBINING_MARK: case U_LB_ZWJ: case U_LB_WORD_JOINER:
    case U_LB_GLUE: case U_LB_CLOSE_PUNCTUATION: case U_LB_CLOSE_PARENTHESIS: case U_LB_EXCLAMATION:
    case U_LB_INFIX_NUMERIC: case U_LB_BREAK_SYMBOLS: case U_LB_QUOTATION: case U_LB_BREAK_AFTER:
    case U_LB_HYPHEN: case U_LB_NONSTARTER: case U_LB_CONDITIONAL_JAPANESE_STARTER: case U_LB_HEBREW_LETTER:
    case U_LB_INSEPARABLE:
      return false;
    case U_LB_NUMERIC:
      return u_getIntPropertyValue(static_cast<UChar32>(before_solidus), UCHAR_LINE_BREAK) != U_LB_NUMERIC;
    default:
      return true;
  }
}

constexpr std::string_view kTarget = "zazi::line::line_box_state";

// Kept small: one per glyph of the line.
struct Entry {
  bool element = false;
  // The character's classes, taken once: the walk asks for them again at every break it tries.
  bool word = false;  // is_word_char
  // A word character or "/": it joins the word before it, and the wrapper never starts a line at
  // it on its own.
  bool joins = false;
  std::uint32_t run_ix = 0;  // for element entries the element run
  std::uint32_t glyph_ix = 0;
  std::size_t utf8_ix = 0;
  Pixels line_height;
  Pixels advance;
  Pixels x;
  char32_t ch = 0;
};

struct BreakAt {
  std::size_t entry;
  std::size_t run_ix;
  std::size_t glyph_ix;
  std::size_t utf8_ix;
  Pixels x;
};

SpanElementLayout element_of(const GlyphRun& run) { return {{{run.x, run.y}, {run.width, run.height}}, run.utf8_ix}; }

void flatten(const LineLayout& layout, std::string_view text, std::vector<Entry>& entries) {
  entries.clear();
  std::size_t count = 0;
  for (const auto& run : layout.runs) count += run.is_element() ? 1 : run.glyphs.size();
  entries.reserve(count);
  for (const auto& run : layout.runs) {
    if (run.is_element()) {
      Entry e;
      e.element = true;
      e.run_ix = static_cast<std::uint32_t>(run.run_ix);
      entries.push_back(e);
      continue;
    }
    const ShapedGlyph* glyphs = run.glyphs.data();
    const std::size_t n = run.glyphs.size();
    const Pixels end_x = run.end_x();
    for (std::size_t i = 0; i < n; ++i) {
      const auto& g = glyphs[i];
      Entry e;
      e.run_ix = static_cast<std::uint32_t>(run.run_ix);
      e.glyph_ix = static_cast<std::uint32_t>(i);
      e.utf8_ix = g.utf8_ix;
      e.line_height = run.line_height;
      e.x = g.position.x;
      e.advance = (i + 1 < n ? glyphs[i + 1].position.x : end_x) - e.x;
      if (g.utf8_ix < text.size()) {
        const auto b = static_cast<unsigned char>(text[g.utf8_ix]);
        e.ch = b < 0x80 ? char32_t{b} : text::decode_utf8(text, g.utf8_ix).ch;
      }
      e.word = word_char(e.ch);
      e.joins = e.word || e.ch == '/';
      entries.push_back(e);
    }
  }
}

// line_break_before with the character's class known (the walk takes it from its entry).
inline bool break_before(char32_t before_previous, char32_t previous, char32_t c, bool word) noexcept {
  if (c == '/') return false;  // LB13
  if (previous == '/') return breaks_after_solidus(before_previous, c);
  return word ? previous == ' ' : c != ' ';
}

// Whether the walk would break the line nowhere: no glyph ends past the width as the walk measures
// its end (a "\n" it passes over). Lines asked for at a width they fit in are many (a text measured
// at several widths in one frame), and they need no walk.
bool fits_unbroken(const LineLayout& layout, std::string_view text, Pixels wrap_width) {
  for (const auto& run : layout.runs) {
    if (run.is_element()) continue;
    const ShapedGlyph* glyphs = run.glyphs.data();
    const std::size_t n = run.glyphs.size();
    const Pixels end_x = run.end_x();
    for (std::size_t i = 0; i < n; ++i) {
      const Pixels x = glyphs[i].position.x;
      const Pixels advance = (i + 1 < n ? glyphs[i + 1].position.x : end_x) - x;
      if (advance + x - Pixels(0) <= wrap_width) continue;
      const std::size_t at = glyphs[i].utf8_ix;
      if (at < text.size() && text[at] == '\n') continue;
      return false;
    }
  }
  return true;
}

}  // namespace

bool line_break_before(char32_t before_previous, char32_t previous, char32_t c) noexcept {
  return break_before(before_previous, previous, c, word_char(c));
}

void line_box_state_wrap(LineBoxState& state, std::string_view text, Pixels wrap_width,
                         std::optional<std::size_t> line_clamp, std::optional<OverflowWrap> overflow_wrap) {
  XLOG_DEBUG(kTarget, "wrap_width=" + std::to_string(wrap_width.value) + ", line_clamp=" +
                          (line_clamp ? std::to_string(*line_clamp) : std::string("None")));
  const LineLayout& layout = state.layout;
  const bool debug = xlog::enabled(xlog::Level::Debug, kTarget);
  xstd::SmallVector<Segment, 1> segments;
  SpanElementLayouts elements;
  bool have_elements = false;
  if (!debug && fits_unbroken(layout, text, wrap_width)) {
    // What the walk finds on such a line: its elements in order, and one visual line as tall as
    // its first glyph's run.
    for (const auto& run : layout.runs) {
      if (run.is_element()) {
        elements.push_back(element_of(layout.runs[run.run_ix]));
        have_elements = true;
      } else if (segments.empty() && !run.glyphs.empty()) {
        segments.push_back(Segment{0, 0, 0, 0, Pixels(0), run.line_height, Pixels(0)});
      }
    }
  } else {
    // Reused between calls: a long line has thousands of glyphs.
    thread_local std::vector<Entry> flat;
    flatten(layout, text, flat);
    // Read through a local pointer: through the thread-local the walk would reload it at every glyph.
    const Entry* const entries = flat.data();
    const std::size_t count = flat.size();
    bool anywhere = overflow_wrap == OverflowWrap::Anywhere || overflow_wrap == OverflowWrap::BreakWord;
    char32_t previous = 0;
    char32_t before_previous = 0;
    Pixels segment_start_x;
    Pixels max_line_height;
    std::optional<BreakAt> word_start;

    auto break_line = [&](const BreakAt& at) {
      // A clamp of 1 is reached by the first segment already.
      if (line_clamp && segments.size() >= *line_clamp) return true;
      segments.push_back(Segment{at.run_ix, at.glyph_ix, at.utf8_ix, 0, at.x, max_line_height, Pixels(0)});
      segment_start_x = at.x;
      max_line_height = Pixels(0);
      word_start.reset();
      if (debug) XLOG_DEBUG(kTarget, "width=" + std::to_string(at.x.value) + ", segment_glyph.utf8_ix=" + std::to_string(at.utf8_ix));
      return line_clamp && segments.size() == *line_clamp;
    };

    std::size_t unwalked = 0;  // entries from here on have not been walked yet
    for (std::size_t k = 0; k < count; ++k) {
      const Entry& e = entries[k];
      bool first_visit = k >= unwalked;
      unwalked = std::max(unwalked, k + 1);
      if (e.element) {
        if (first_visit) {
          elements.push_back(element_of(layout.runs[e.run_ix]));
          have_elements = true;
        }
        continue;
      }
      if (segments.empty()) segments.push_back(Segment{0, 0, 0, 0, Pixels(0), e.line_height, Pixels(0)});
      if (e.ch == '\n') continue;
      const bool word = e.joins;
      if (debug) {
        XLOG_DEBUG(kTarget, "segment_glyph.utf8_ix=" + std::to_string(e.utf8_ix) + ", is_word_char=" + (word ? "true" : "false"));
      }
      const BreakAt here{k, e.run_ix, e.glyph_ix, e.utf8_ix, e.x};
      if (break_before(before_previous, previous, e.ch, e.word)) word_start = here;
      before_previous = previous;
      previous = e.ch;
      max_line_height = geometry::max(max_line_height, e.line_height);
      Pixels right = e.advance + e.x - segment_start_x;
      bool exceeds = right > wrap_width;
      bool at_line_start = e.utf8_ix == segments.back().utf8_ix;

      // A word wider than the line: cut it before the first glyph that does not fit, keeping the
      // glyphs of one cluster together.
      auto cut_here = [&]() -> std::optional<BreakAt> {
        if (at_line_start) return std::nullopt;
        std::size_t first = k;
        while (first > 0 && !entries[first - 1].element && entries[first - 1].utf8_ix == e.utf8_ix) --first;
        const Entry& f = entries[first];
        return BreakAt{first, f.run_ix, f.glyph_ix, f.utf8_ix, f.x};
      };

      std::optional<BreakAt> target;
      if (anywhere) {
        // The word moves to the next line when it started after the line's start; one that starts
        // the line ("(", a quote, "[" before a long run) is cut where it stops fitting.
        if (exceeds) target = word_start && word_start->x > segment_start_x ? *word_start : cut_here();
      } else {
        const Entry* next = k + 1 < count ? &entries[k + 1] : nullptr;
        if (next && !next->element && !next->joins && right + next->advance > wrap_width) {
          if (exceeds) target = word_start ? *word_start : here;
        } else if (exceeds) {
          if (e.ch == ' ' || !word) {
            target = word_start ? *word_start : here;
          } else if (word_start && word_start->x > segment_start_x) {
            // The word started after the line's start: it moves to the next line as a whole, and is
            // walked again there, so that a word longer than a line is still cut.
            target = *word_start;
          } else {
            target = cut_here();
          }
        }
      }
      if (!target || target->utf8_ix == segments.back().utf8_ix) continue;
      std::size_t resume = target->entry;
      bool stop = break_line(*target);
      if (stop) break;
      if (resume < k) {
        // Walk the moved word again from the glyph after its start.
        before_previous = resume > 0 && !entries[resume - 1].element ? entries[resume - 1].ch : 0;
        previous = entries[resume].ch;
        max_line_height = entries[resume].line_height;
        k = resume;
      }
    }
  }

  if (segments.empty()) segments.push_back(Segment{0, 0, 0, 0, Pixels(0), layout.height, Pixels(0)});
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (i + 1 < segments.size()) {
      segments[i].len = segments[i + 1].utf8_ix - segments[i].utf8_ix;
      segments[i].width = segments[i + 1].x - segments[i].x;
    } else {
      segments[i].len = layout.len - segments[i].utf8_ix;
      segments[i].width = layout.width - segments[i].x;
    }
  }
  // Elements belong to the visual line that holds their byte; one at the very end of the text to
  // the first line that ends there.
  if (have_elements) {
    Pixels y;
    for (std::size_t i = 0; i < segments.size(); ++i) {
      std::size_t start = segments[i].utf8_ix;
      std::size_t end = i + 1 < segments.size() ? segments[i + 1].utf8_ix : layout.len;
      for (auto& el : elements) {
        bool inside = el.utf8_ix >= start && el.utf8_ix < end;
        bool at_end = el.utf8_ix == layout.len && end == layout.len && i + 1 == segments.size();
        if (!inside && !at_end) continue;
        segments[i].height = geometry::max(segments[i].height, el.bounds.size.height);
        el.bounds.origin.x -= segments[i].x;
        el.bounds.origin.y += y;
      }
      y += segments[i].height;
    }
    state.element_layouts = std::move(elements);
  }
  state.segments = std::move(segments);
  state.wrap_width = wrap_width;
  state.width = layout.width < wrap_width ? layout.width : wrap_width;
  Pixels height;
  for (const auto& s : state.segments) height += s.height;
  state.height = height;
}

}  // namespace zazi
