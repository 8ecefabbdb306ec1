/*
 * Translates between three kinds of position: byte offsets in the markdown source (utf8_ix), byte
 * offsets in the displayed text (rich_text_ix) and points on screen. Markups become pieces, each
 * pairing a source range with a displayed range, and the lookups search those pieces by bisection,
 * so a list must be in order by both offsets. A point leads to a span layout, from there to a
 * displayed offset, and through the pieces to the source, where links, words and lines are found.
 * RichTextPieceStore holds the pieces compactly, as references into the markups where it can.
 */
#include "headless/components/rich_text/rich_text_layout.h"

#include <algorithm>

#include "xlog/log.h"
#include "xstd/fatal.h"

namespace headless {

namespace {

constexpr std::string_view kTarget = "headless::components::rich_text::rich_text_layout";

// Asked before a message is put together, because the argument of debug() would be built even with
// logging off.
bool debug_enabled() { return xlog::enabled(xlog::Level::Debug, kTarget); }
void debug(const std::string& message) { XLOG_DEBUG(kTarget, message); }

// An empty piece: it ties a source offset to a displayed offset without covering any text.
RichTextPiece at(RichTextIx p) { return RichTextPiece{{p, p}, std::nullopt}; }

bool is_line_break(const RichTextMarkup& m) {
  return std::holds_alternative<markup::SoftBreak>(m) || std::holds_alternative<markup::HardBreak>(m);
}

// UTF-8 bytes after the first of a character have the form 10xxxxxx. An index past the end is
// none, which also stops the scans below.
bool continuation(std::string_view s, std::uint64_t i) {
  return i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80;
}

// The character boundary of `s` nearer to i (the earlier one on a tie).
std::uint64_t nearest_boundary(std::string_view s, std::uint64_t i) {
  if (i >= s.size() || !continuation(s, i)) return std::min<std::uint64_t>(i, s.size());
  // In a three-byte character at 0..3, offset 1 goes back to 0 (one byte against two) and offset 2
  // goes forward to 3.
  std::uint64_t back = i, forward = i;
  while (back > 0 && continuation(s, back)) --back;
  while (forward < s.size() && continuation(s, forward)) ++forward;
  return i - back <= forward - i ? back : forward;
}

// An offset into a replaced run snaps to its nearer end.
bool snaps(const RichTextPiece& e) { return e.shown.has_value(); }

// Source offset for the displayed offset ix, counted from the start of e. An ix before the piece
// gives its start. Text shown as it stands in the source maps byte for byte; replaced text has no
// such mapping inside, so with source 10..20 shown as 4..8, ix 5 gives 10 and ix 7 gives 20.
std::uint64_t offset_src(const RichTextPiece& e, std::uint64_t ix, std::string_view source) {
  const RichTextRange& r = e.range;
  const std::uint64_t off = ix > r.start.rich_text_ix ? ix - r.start.rich_text_ix : 0;
  if (snaps(e) && off > 0 && ix < r.end.rich_text_ix) {
    return off <= r.end.rich_text_ix - ix ? r.start.utf8_ix : r.end.utf8_ix;
  }
  const std::uint64_t u = std::min(r.start.utf8_ix + off, r.end.utf8_ix);
  // Without a source there are no characters to align to, so the offset is returned as computed.
  return source.empty() ? u : nearest_boundary(source, u);
}

// The last entry whose start rich-text index is at most ix (the first when all start after it).
std::size_t entry_by_start(const RichTextPieces& ranges, std::uint64_t ix) {
  // Of several entries with the same start the last is taken: with starts 0, 4, 4, 9 and ix 4 that
  // is the third, so a text piece wins over the empty markers listed before it at the same offset.
  auto it = std::upper_bound(ranges.begin(), ranges.end(), ix,
                             [](std::uint64_t v, const RichTextPiece& e) { return v < e.range.start.rich_text_ix; });
  return it == ranges.begin() ? 0 : static_cast<std::size_t>(it - ranges.begin()) - 1;
}

// The last entry whose start source index is at most u (the first when all start after it).
std::size_t entry_by_source(const RichTextPieces& ranges, std::uint64_t u) {
  auto it = std::upper_bound(ranges.begin(), ranges.end(), u,
                             [](std::uint64_t v, const RichTextPiece& e) { return v < e.range.start.utf8_ix; });
  return it == ranges.begin() ? 0 : static_cast<std::size_t>(it - ranges.begin()) - 1;
}

// Both ends are cut to the source, so a range reaching past it yields a shorter or empty string
// instead of an exception from substr.
std::string shown_text(const RichTextPiece& e, std::string_view source) {
  if (e.shown) return e.shown->str();
  const std::uint64_t s = std::min<std::uint64_t>(e.range.start.utf8_ix, source.size());
  const std::uint64_t t = std::clamp<std::uint64_t>(e.range.end.utf8_ix, s, source.size());
  return std::string(source.substr(s, t - s));
}

// The first value that no longer fits in 32 bits.
constexpr std::uint64_t kNarrow = std::uint64_t{1} << 32;

bool narrow(const RichTextRange& r) {
  return r.start.utf8_ix < kNarrow && r.start.rich_text_ix < kNarrow && r.end.utf8_ix < kNarrow &&
         r.end.rich_text_ix < kNarrow;
}

}  // namespace

// Stores the piece itself rather than a reference to its markup. The lowest bit of a ref tells the
// two apart: 2k is markup k, 2k+1 is packed_[k]. In a packed entry, extra is 0 for text shown as
// in the source, 2k+1 for shown_[k] and 2k+2 for whole_[k]; so 5 means shown_[2] and 6 means
// whole_[2].
void RichTextPieceStore::push(const RichTextPiece& piece) {
  Packed p;
  const std::size_t k = piece.shown ? shown_.size() : whole_.size();
  // Indices are doubled and tagged before they are stored in 32 bits; past these bounds they would
  // wrap and point at another entry.
  if (k >= (kNarrow - 2) / 2 || packed_.size() >= kNarrow / 2) xstd::fatal("rich text piece store full");
  if (narrow(piece.range)) {
    const RichTextRange& r = piece.range;
    p.w[0] = static_cast<std::uint32_t>(r.start.utf8_ix);
    p.w[1] = static_cast<std::uint32_t>(r.start.rich_text_ix);
    p.w[2] = static_cast<std::uint32_t>(r.end.utf8_ix);
    p.w[3] = static_cast<std::uint32_t>(r.end.rich_text_ix);
    if (piece.shown) p.extra = 2 * shown_.index_of(piece.shown) + 1;
  } else {
    // A range with an offset of 2^32 or more does not fit the four words, so the whole piece is
    // kept aside. The index is taken before the push, as the size then is the slot the push fills.
    p.extra = static_cast<std::uint32_t>(2 * whole_.size() + 2);
    whole_.push(piece);
  }
  // Must come before the push to packed_, for the same reason.
  refs_.push(static_cast<std::uint32_t>(2 * packed_.size() + 1));
  packed_.push(p);
}

// Adds the piece of markup m, if it has one. Markups without a piece add nothing, so piece i is in
// general not markup i.
void RichTextPieceStore::push_of(const RichTextMarkupStore* markups, std::size_t index, const RichTextMarkup& m,
                                 std::string_view source) {
  std::optional<RichTextPiece> piece =
      list_ == List::Markup ? rich_text_markup_piece(m) : rich_text_text_piece(m, source);
  if (!piece) return;
  // A line break's shown text depends on the source byte at it, which the store does not keep.
  if (markups == markups_.get() && markups && index < kNarrow / 2 && !is_line_break(m)) {
    // The piece can be made again from the markup, so its index is enough. That holds only for an
    // index into this store's own markups, hence the pointer comparison.
    refs_.push(static_cast<std::uint32_t>(2 * index));
  } else {
    push(*piece);
  }
}

// Pieces are returned by value, as those kept by reference are made anew on each access.
RichTextPiece RichTextPieceStore::operator[](std::size_t i) const {
  const std::uint32_t ref = refs_[i];
  if (ref % 2 == 0) {
    const RichTextMarkup m = (*markups_)[ref / 2];
    // The empty source is enough here: only line breaks look at the source, and push_of never
    // stores those by reference.
    std::optional<RichTextPiece> piece = list_ == List::Markup ? rich_text_markup_piece(m) : rich_text_text_piece(m, {});
    if (!piece) xstd::fatal("rich text piece of a markup without one");
    return std::move(*piece);
  }
  const Packed& p = packed_[ref / 2];
  // Even and not 0 marks a piece kept whole; the entry's words were not filled in for it.
  if (p.extra != 0 && p.extra % 2 == 0) return whole_[p.extra / 2 - 1];
  return RichTextPiece{{{p.w[0], p.w[1]}, {p.w[2], p.w[3]}}, p.extra == 0 ? ShownText() : shown_[p.extra / 2]};
}

RichTextPieceStore RichTextPieceStore::fork(std::size_t n) const {
  RichTextPieceStore out(markups_, list_);
  // Only this list is cut to n, since the first n refs hold indices into the others.
  out.refs_ = refs_.fork(n);
  // What the pieces refer to is shared whole: those past `n` are never read through the fork.
  out.packed_ = packed_.fork(packed_.size());
  out.shown_ = shown_.fork();
  out.whole_ = whole_.fork(whole_.size());
  return out;
}

std::string_view debug_name(RichTextRangeBound bound) { return bound == RichTextRangeBound::Start ? "Start" : "End"; }

std::string debug_string(const RichTextSpanLayout& layout) {
  return "RichTextSpanLayout { span_layout: " + zazi::debug_string(layout.span_layout) +
         ", rich_text_range: " + debug_string(layout.rich_text_range) + " }";
}

// The piece for the list used to cut markdown source. Besides text, code and rules it gives empty
// markers at span starts and ends, headings and list items, so that source offsets beside syntax
// can be found although nothing is displayed there. Markups with neither, such as a paragraph's
// tags, give none.
std::optional<RichTextPiece> rich_text_markup_piece(const RichTextMarkup& m) {
  if (const auto* t = std::get_if<markup::Text>(&m)) {
    return RichTextPiece{t->rich_text_range, t->text};
  } else if (const auto* rule = std::get_if<markup::Rule>(&m)) {
    return RichTextPiece{rule->range, std::nullopt};
  } else if (const auto* span = std::get_if<RichTextSpan>(&m)) {
    if (const auto* code = span->code()) {
      return RichTextPiece{code->rich_text_range, code->text};
    } else if (const RichTextIx* start = span->start()) {
      return at(*start);
    }
  } else if (const auto* end = std::get_if<RichTextSpanEnd>(&m)) {
    // The end of a link leaves no marker, unlike the ends of the other span kinds.
    if (end->kind != RichTextSpanKind::Link) return at(end->rich_text_ix);
  } else if (const auto* tag = std::get_if<RichTextTag>(&m)) {
    if (const CodeBlockTag* block = tag->code_block()) {
      // An empty block has no source extent; its (0, 0) range would break the order.
      if (block->text_rich_text_range.start.utf8_ix != 0) return RichTextPiece{block->text_rich_text_range, block->text};
    } else if (const auto* heading = tag->heading()) {
      return at(heading->rich_text_ix);
    } else if (tag->kind == RichTextTagKind::ListItem) {
      return at(tag->at()->rich_text_ix);
    }
  } else if (const auto* tag_end = std::get_if<RichTextTagEnd>(&m)) {
    if (tag_end->kind == RichTextTagKind::Heading || tag_end->kind == RichTextTagKind::CodeBlock ||
        tag_end->kind == RichTextTagKind::ListItem) {
      return at(tag_end->rich_text_ix);
    }
  }
  return std::nullopt;
}

// The piece for the list of displayed text: text, code and line breaks, without the empty markers
// and rules of rich_text_markup_piece. The source is read only for line breaks.
std::optional<RichTextPiece> rich_text_text_piece(const RichTextMarkup& m, std::string_view source) {
  static const SharedString kLineFeed("\n");
  auto line_break = [&](RichTextIx p) {
    // A break at source 12 and displayed 9 covers 12..13 and 9..10. If source byte 12 is a line
    // feed it is shown as it stands; with another byte there, or an offset past the source, the
    // piece carries its own line feed.
    const bool feed = p.utf8_ix < source.size() && source[p.utf8_ix] == '\n';
    return RichTextPiece{{p, {p.utf8_ix + 1, p.rich_text_ix + 1}}, feed ? std::nullopt : std::optional(kLineFeed)};
  };
  if (const auto* t = std::get_if<markup::Text>(&m)) {
    return RichTextPiece{t->rich_text_range, t->text};
  } else if (const auto* span = std::get_if<RichTextSpan>(&m)) {
    if (const auto* code = span->code()) return RichTextPiece{code->rich_text_range, code->text};
  } else if (const auto* soft = std::get_if<markup::SoftBreak>(&m)) {
    return line_break(soft->at);
  } else if (const auto* hard = std::get_if<markup::HardBreak>(&m)) {
    return line_break(hard->at);
  } else if (const auto* tag = std::get_if<RichTextTag>(&m)) {
    // Code is displayed text too: copying what is shown keeps it, and a word in it is a word.
    const CodeBlockTag* block = tag->code_block();
    // The same test for an empty block as in rich_text_markup_piece, to keep this list in order
    // too.
    if (block && block->text_rich_text_range.start.utf8_ix != 0) {
      return RichTextPiece{block->text_rich_text_range, block->text};
    }
  }
  return std::nullopt;
}

void rich_text_markup_pieces(const RichTextMarkup& m, std::vector<RichTextPiece>& out) {
  if (std::optional<RichTextPiece> p = rich_text_markup_piece(m)) out.push_back(std::move(*p));
}

void rich_text_text_pieces(const RichTextMarkup& m, std::string_view source, std::vector<RichTextPiece>& out) {
  if (std::optional<RichTextPiece> p = rich_text_text_piece(m, source)) out.push_back(std::move(*p));
}

std::vector<RichTextPiece> rich_text_markup_ranges(const RichTextMarkups& markups) {
  std::vector<RichTextPiece> out;
  // The pieces keep the order of the markups, on which the bisections depend.
  markups.for_each([&](const RichTextMarkup& m) { rich_text_markup_pieces(m, out); });
  return out;
}

std::vector<RichTextPiece> rich_text_text_ranges(const RichTextMarkups& markups, std::string_view source) {
  std::vector<RichTextPiece> out;
  markups.for_each([&](const RichTextMarkup& m) { rich_text_text_pieces(m, source, out); });
  return out;
}

// Where two pieces meet, one displayed offset has two source offsets, and bound picks between
// them. With source 0..4 shown as 0..4 and source 6..10 shown as 4..8, offset 4 gives 6 for Start
// (the last piece starting there) and 4 for End (the first piece ending there).
std::uint64_t rich_text_ix_to_utf8_ix(const RichTextPieces& ranges, std::uint64_t ix,
                                      RichTextRangeBound bound, std::string_view source) {
  if (ranges.empty()) return 0;
  std::size_t k;
  if (bound == RichTextRangeBound::Start) {
    k = entry_by_start(ranges, ix);
  } else {
    auto it = std::lower_bound(ranges.begin(), ranges.end(), ix,
                               [](const RichTextPiece& e, std::uint64_t v) { return e.range.end.rich_text_ix < v; });
    // Past every entry: the end of the last one, not the start of the text.
    if (it == ranges.end()) return ranges.back().range.end.utf8_ix;
    k = static_cast<std::size_t>(it - ranges.begin());
    // A range from the very first position takes the source from its beginning (leading syntax).
    if (k == 0 && ranges[0].range.start.rich_text_ix == ix) return 0;
  }
  return offset_src(ranges[k], ix, source);
}

// The way back from source to displayed offsets. Syntax between pieces has no displayed offset of
// its own, so clamp_to_end chooses the side: with source 0..4 shown as 0..4 and source 6..10 shown
// as 5..9, source offset 5 gives 4 when clamped and 5 otherwise.
std::uint64_t utf8_ix_to_rich_text_ix(const RichTextPieces& ranges, std::uint64_t u, bool clamp_to_end) {
  if (ranges.empty()) return 0;
  const std::size_t k = entry_by_source(ranges, u);
  const RichTextPiece& e = ranges[k];
  if (u > e.range.end.utf8_ix) {
    // In the gap after the entry.
    if (clamp_to_end || k + 1 >= ranges.size()) return e.range.end.rich_text_ix;
    return ranges[k + 1].range.start.rich_text_ix;
  }
  // Settled before counting bytes, because a replaced run can differ in length: source 10..12
  // shown as 4..8 must give 8 at offset 12, not 6.
  if (u == e.range.end.utf8_ix) return e.range.end.rich_text_ix;
  const std::uint64_t off = u > e.range.start.utf8_ix ? u - e.range.start.utf8_ix : 0;
  if (snaps(e) && off > 0) {
    // Inside a replaced run the nearer end is taken, the start on a tie.
    return off <= e.range.end.utf8_ix - u ? e.range.start.rich_text_ix : e.range.end.rich_text_ix;
  }
  return std::min(e.range.start.rich_text_ix + off, e.range.end.rich_text_ix);
}

std::uint64_t rich_text_start_side_utf8_ix(const RichTextPieces& ranges, std::uint64_t ix,
                                           std::string_view source) {
  if (ranges.empty()) return 0;
  const std::size_t k = entry_by_start(ranges, ix);
  const RichTextPiece& e = ranges[k];
  if (ix > e.range.end.rich_text_ix) {
    return k + 1 < ranges.size() ? ranges[k + 1].range.start.utf8_ix : e.range.end.utf8_ix;
  }
  return offset_src(e, ix, source);
}

std::uint64_t rich_text_end_side_utf8_ix(const RichTextPieces& ranges, std::uint64_t ix,
                                         std::string_view source) {
  if (ranges.empty()) return 0;
  return offset_src(ranges[entry_by_start(ranges, ix)], ix, source);
}

// The markdown behind a displayed range, syntax included; a and b may come in either order.
std::string rich_text_range_source_slice(const RichTextPieces& markup_ranges, std::string_view source,
                                         std::uint64_t a, std::uint64_t b) {
  if (a > b) std::swap(a, b);
  // The bounds look swapped but widen the slice: End finds the earlier source offset for its start
  // and Start the later one for its end. In "ab**bold**" with "bold" shown at 2..6, a slice from 2
  // begins at source 2, so the opening asterisks are kept.
  const std::uint64_t start = rich_text_ix_to_utf8_ix(markup_ranges, a, RichTextRangeBound::End, source);
  const std::uint64_t end = std::min<std::uint64_t>(
      rich_text_ix_to_utf8_ix(markup_ranges, b, RichTextRangeBound::Start, source), source.size());
  if (debug_enabled()) {
    debug("rich_text_utf8_range=" + std::to_string(a) + ".." + std::to_string(b) + ", utf8_range=" +
          std::to_string(start) + ".." + std::to_string(end));
  }
  // Also keeps the length below from wrapping and the start within the source, as end was cut to
  // its size.
  if (end < start) return {};
  return std::string(source.substr(start, end - start));
}

// Collects the text as displayed, not the markdown: replaced runs appear in their shown form, and
// syntax between pieces adds nothing.
std::string rich_text_range_to_source(const RichTextLayout& layout, std::string_view source, std::uint64_t start,
                                      std::uint64_t end) {
  const RichTextPieces& ranges = *layout.rich_text_ranges;
  if (start > end) std::swap(start, end);
  if (debug_enabled()) debug("rich_text_utf8_range=" + std::to_string(start) + ".." + std::to_string(end));
  std::string out;
  // The first piece that ends after the start, then every piece that begins before the end, each
  // cut to the range in shown bytes.
  auto it = std::upper_bound(ranges.begin(), ranges.end(), start,
                             [](std::uint64_t v, const RichTextPiece& e) { return v < e.range.end.rich_text_ix; });
  for (; it != ranges.end() && it->range.start.rich_text_ix < end; ++it) {
    const RichTextPiece& e = *it;
    const std::string text = shown_text(e, source);
    // Offsets within this piece: for a piece shown at 10..20 and a range 13..17 they are 3 and 7.
    std::uint64_t from = start > e.range.start.rich_text_ix ? start - e.range.start.rich_text_ix : 0;
    std::uint64_t to = std::min<std::uint64_t>(end, e.range.end.rich_text_ix) - e.range.start.rich_text_ix;
    // The text can be shorter than its displayed range when the source was cut, and a cut must not
    // split a character.
    from = nearest_boundary(text, std::min<std::uint64_t>(from, text.size()));
    to = nearest_boundary(text, std::min<std::uint64_t>(to, text.size()));
    if (debug_enabled()) debug("utf8_range=" + std::to_string(from) + ".." + std::to_string(to));
    if (to > from) out.append(text, from, to - from);
  }
  return out;
}

std::uint64_t rich_text_ix_for_point(const RichTextLayout& layout, geometry::Point<geometry::Pixels> p) {
  const std::vector<RichTextSpanLayout>& spans = *layout.rich_text_span_layouts;
  if (spans.empty()) {
    if (debug_enabled()) debug("no spans");
    return 0;
  }
  // By rows: the first span whose bottom is not above the point, or the one above a gap the point
  // lies in; among spans side by side on that row (table cells), the one under x.
  std::size_t hit = spans.size() - 1;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    const geometry::Bounds<geometry::Pixels> b = spans[i].span_layout.bounds();
    // A point above the first span is not caught here; the test below gives it span 0.
    if (i > 0 && p.y < b.origin.y) {
      hit = i - 1;
      if (debug_enabled()) debug("between spans, rich_text_utf8_ix=" + std::to_string(hit));
      break;
    }
    if (!(p.y > b.origin.y + b.size.height)) {
      hit = i;
      for (std::size_t j = i + 1; j < spans.size(); ++j) {
        const geometry::Bounds<geometry::Pixels> n = spans[j].span_layout.bounds();
        // A span that does not cover this height, or that begins left of the one hit, ends the
        // row.
        if (n.origin.y > p.y || n.origin.y + n.size.height < p.y || n.origin.x < b.origin.x) break;
        // The last span starting at or left of x wins: with cells at 0, 100 and 200, x 150 takes
        // the second, even if its text ends before that.
        if (!(p.x < n.origin.x)) hit = j;
      }
      if (debug_enabled()) debug("span, rich_text_utf8_ix=" + std::to_string(hit));
      break;
    }
  }
  const RichTextSpanLayout& s = spans[hit];
  // A span that reports no offset for the point counts from its start.
  const std::uint64_t local = s.span_layout.utf8_ix_for_position(p).value_or(0);
  return s.rich_text_range.start.rich_text_ix + local;
}

zazi::PositionHeight rich_text_position_for_ix(const RichTextLayout& layout, std::uint64_t ix) {
  const std::vector<RichTextSpanLayout>& spans = *layout.rich_text_span_layouts;
  if (debug_enabled()) debug("rich_text_utf8_ix=" + std::to_string(ix));
  if (spans.empty()) return {};
  // At a seam the earlier span is taken: with spans 0..5 and 5..9, ix 5 is the end of the first.
  auto it = std::lower_bound(spans.begin(), spans.end(), ix, [](const RichTextSpanLayout& s, std::uint64_t v) {
    return s.rich_text_range.end.rich_text_ix < v;
  });
  const RichTextSpanLayout* s = nullptr;
  if (it != spans.end()) {
    // An index before the span (between spans, or in a block left out of the build) takes its start.
    s = &*it;
    if (debug_enabled()) {
      debug("rich_text_span_layout_ix=" + std::to_string(it - spans.begin()));
      debug("rich_text_range=" + debug_string(s->rich_text_range));
    }
  } else {
    s = &spans.back();
    if (debug_enabled()) debug("rich_text_span_layout=" + debug_string(*s));
  }
  const std::uint64_t start = s->rich_text_range.start.rich_text_ix;
  // Offsets are unsigned, so an ix before the span must not be subtracted.
  const std::uint64_t local = ix > start ? ix - start : 0;
  return s->span_layout.position_for_utf8_ix(local);
}

std::optional<zazi::SpanLink> rich_text_link_for_point(const RichTextLayout& layout,
                                                        geometry::Point<geometry::Pixels> p) {
  const std::uint64_t ix = rich_text_ix_for_point(layout, p);
  const RichTextPieces& ranges = *layout.rich_text_ranges;
  // Link ranges are compared as source offsets. Their end is exclusive: a link at 10..20 holds 19
  // but not 20.
  const std::uint64_t u = rich_text_end_side_utf8_ix(ranges, ix, layout.markdown.view());
  if (debug_enabled()) {
    debug("rich_text_utf8_ix=" + std::to_string(ix) + ", utf8_ix=" + std::to_string(u) +
          ",span_links=" + std::to_string(layout.span_links->size()));
  }
  for (const zazi::SpanLink& link : *layout.span_links) {
    if (link.utf8_range.first <= u && u < link.utf8_range.second) {
      if (debug_enabled()) debug("span_link=" + zazi::debug_string(link));
      return link;
    }
  }
  return std::nullopt;
}

namespace {

// Widens from ix to the nearest delimiters in the source and maps both ends back to displayed
// offsets. In "one two" shown as it stands, ix 5 with a space as delimiter gives 4..7.
template <class IsDelimiter>
RichTextIndexRange range_between(const RichTextLayout& layout, std::string_view source, std::uint64_t ix,
                                 IsDelimiter&& delimiter, const char* name) {
  const RichTextPieces& ranges = *layout.rich_text_ranges;
  // Cut to the source, as the loops below index it from here.
  const std::uint64_t u = std::min<std::uint64_t>(rich_text_start_side_utf8_ix(ranges, ix, source), source.size());
  if (debug_enabled()) debug("rich_text_utf8_ix=" + std::to_string(ix) + ", utf8_ix=" + std::to_string(u));
  RichTextIndexRange out;
  for (std::uint64_t i = u; i > 0; --i) {
    // Comparing single bytes is enough for ASCII delimiters, since no byte of a longer UTF-8
    // character equals one.
    if (delimiter(source[i - 1])) {
      if (debug_enabled()) {
        debug("previous text=" + std::string(source.substr(i, u - i)) + ", previous_utf8_ix=" + std::to_string(i));
      }
      // A start that falls on syntax moves forward to the next piece, and the end below stays with
      // the piece before, so hidden syntax does not widen the range.
      out.start = utf8_ix_to_rich_text_ix(ranges, i, false);
      break;
    }
  }
  std::uint64_t next = source.size();
  for (std::uint64_t i = u; i < source.size(); ++i) {
    if (delimiter(source[i])) {
      next = i;
      if (debug_enabled()) {
        debug("next text=" + std::string(source.substr(u, i - u)) + ", next_utf8_ix=" + std::to_string(i));
      }
      break;
    }
  }
  out.end = utf8_ix_to_rich_text_ix(ranges, next, true);
  // As the two ends round in opposite directions, a stretch of nothing but syntax can come out
  // reversed, say 5..4; it becomes the empty 5..5.
  if (out.end < out.start) out.end = out.start;
  if (debug_enabled()) debug(std::string(name) + "=" + std::to_string(out.start) + ".." + std::to_string(out.end));
  return out;
}

}  // namespace

// Only spaces and line feeds part words, so punctuation and tabs belong to them. An ix on a
// delimiter selects the word before it: in "a one two", ix 5 gives 2..5.
RichTextIndexRange rich_text_word_range(const RichTextLayout& layout, std::string_view source, std::uint64_t ix) {
  return range_between(layout, source, ix, [](char c) { return c == ' ' || c == '\n'; }, "word_range");
}

// Lines are those of the source; wrapping on screen plays no part.
RichTextIndexRange rich_text_line_range(const RichTextLayout& layout, std::string_view source, std::uint64_t ix) {
  return range_between(layout, source, ix, [](char c) { return c == '\n'; }, "line_range");
}

}  // namespace headless
