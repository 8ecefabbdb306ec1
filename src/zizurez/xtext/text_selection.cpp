/*
 * Keeps a selection as two ordered ends plus a flag telling which of them is the anchor, and turns
 * it into quads. An owner sets a range, then moves the head with text_selection_select_to, which
 * swaps the ends whenever the head crosses the anchor; the anchor and head readers work from the
 * flag alone. Painting relies entirely on the positions stored in the ends and on the bounds, so
 * the owner has to refresh both from its current layout first.
 */
#include "zizurez/xtext/text_selection.h"

#include "xlog/log.h"
#include "zazi/window/window.h"

namespace zizurez {
namespace {

constexpr std::string_view kTarget = "zizurez::xtext::text_selection::text_selection";

std::string range_form(const TextSelectionRange& r) { return debug_string(r.start) + ".." + debug_string(r.end); }

void paint_rect(zazi::Window& window, geometry::Point<Pixels> origin, Pixels width, Pixels height, color::Hsla color) {
  window.paint_quad(zazi::fill({origin, {width, height}}, color));
}

}  // namespace

std::string debug_string(const TextSelectionIx& ix) {
  return "TextSelectionIx { utf8_ix: " + std::to_string(ix.utf8_ix) +
         ", position: " + geometry::debug_string(ix.position) + ", height: " + geometry::debug_string(ix.height) +
         " }";
}

std::string debug_string(const std::optional<TextSelectionRange>& range) {
  return range ? "Some(" + range_form(*range) + ")" : "None";
}

TextSelection text_selection_new() {
  TextSelection s;
  s.color = color::rgba_to_hsla(color::rgba(0x0044ff2d));
  return s;
}

void text_selection_set_color(TextSelection& s, color::Hsla color) { s.color = color; }
void text_selection_set_bounds(TextSelection& s, const geometry::Bounds<Pixels>& bounds) { s.bounds = bounds; }

// The colour and the bounds survive, so a new range can be set without giving them again.
void text_selection_reset(TextSelection& s) {
  XLOG_DEBUG(kTarget, "reset");
  s.range.reset();
  s.reversed = false;
  s.pending = false;
}

void text_selection_set_pending(TextSelection& s, bool pending) {
  XLOG_DEBUG(kTarget, std::string("set_pending, is_pending=") + (pending ? "true" : "false"));
  s.pending = pending;
}

bool text_selection_is_pending(const TextSelection& s) { return s.pending; }
void text_selection_set_reversed(TextSelection& s, bool reversed) { s.reversed = reversed; }

void text_selection_set_range(TextSelection& s, std::optional<TextSelectionRange> range) {
  if (xlog::enabled(xlog::Level::Debug, kTarget)) XLOG_DEBUG(kTarget, "text_selection_range=" + debug_string(range));
  // The ends are stored as given, neither sorted nor checked, so the caller supplies start ≤ end.
  // The flag keeps its old value: with reversed still true, a new range 0..1 has its anchor at 1.
  s.range = std::move(range);
}

std::optional<TextSelectionRange> text_selection_from_range(std::optional<ByteRange> range) {
  if (!range) return std::nullopt;
  // The positions ignore the indices: painted before a layout replaces them, even an empty range
  // shows as one 16 by 16 quad at the origin.
  return TextSelectionRange{{range->start, {Pixels(0), Pixels(0)}, Pixels(16)},
                            {range->end, {Pixels(16), Pixels(0)}, Pixels(16)}};
}

void text_selection_select_to(TextSelection& s, const TextSelectionIx& n) {
  if (!s.range) return;
  TextSelectionRange& r = *s.range;
  // A reference into the range, so it is good only for the comparison below; the assignments after
  // that may overwrite the end it names.
  const TextSelectionIx& anchor = s.reversed ? r.end : r.start;
  // From 5..9 with anchor 5, n = 2 gives 2..5 reversed, and n = 7 then gives 5..7 forward.
  // Equality takes this branch, so a head on the anchor is never reversed.
  if (n.utf8_ix >= anchor.utf8_ix) {
    if (s.reversed) {
      // The anchor has to be copied across before n overwrites the end that holds it, otherwise it
      // would be lost. The whole end is copied, position and height included.
      r.start = r.end;
      s.reversed = false;
    }
    r.end = n;
  } else {
    if (!s.reversed) {
      r.end = r.start;
      s.reversed = true;
    }
    r.start = n;
  }
}

std::optional<ByteRange> text_selection_range(const TextSelection& s) {
  if (!s.range) return std::nullopt;
  // An empty selection still yields a range, such as 5..5; a caller asking whether any text is
  // selected must compare the ends too.
  return ByteRange{s.range->start.utf8_ix, s.range->end.utf8_ix};
}

std::optional<std::size_t> text_selection_anchor_utf8_ix(const TextSelection& s) {
  if (!s.range) return std::nullopt;
  return s.reversed ? s.range->end.utf8_ix : s.range->start.utf8_ix;
}

std::optional<std::size_t> text_selection_head_utf8_ix(const TextSelection& s) {
  if (!s.range) return std::nullopt;
  return s.reversed ? s.range->start.utf8_ix : s.range->end.utf8_ix;
}

void text_selection_paint(const TextSelection& s, zazi::Window& window) {
  if (!s.range) return;
  if (xlog::enabled(xlog::Level::Debug, kTarget)) XLOG_DEBUG(kTarget, "range=" + range_form(*s.range));
  const TextSelectionIx& a = s.range->start;
  const TextSelectionIx& e = s.range->end;
  Pixels left = s.bounds.origin.x;
  Pixels right = left + s.bounds.size.width;
  // The y values are compared exactly, so ends on one line need the very same y; the slightest
  // difference leads to the multi-line path.
  if (a.position.y.value == e.position.y.value) {
    paint_rect(window, a.position, e.position.x - a.position.x, e.position.y + e.height - a.position.y, s.color);
    return;
  }
  // With a box from x 0 to 200, 16 px lines, a start at (50, 0) and an end at (30, 32): the first
  // quad spans 50 to 200, the middle one covers y 16 to 32 at full width, and the last spans 0 to
  // 30.
  paint_rect(window, a.position, right - a.position.x, a.height, s.color);
  Pixels below_first = a.position.y + a.height;
  // When the last line directly follows the first, its y equals below_first and there is nothing
  // between them to fill.
  if (geometry::pixels_total_cmp(e.position.y, below_first) > 0) {
    paint_rect(window, {left, below_first}, right - left, e.position.y - below_first, s.color);
  }
  paint_rect(window, {left, e.position.y}, e.position.x - left, e.height, s.color);
}

TextSelectionCell new_text_selection_cell() { return std::make_shared<xstd::RefCell<TextSelection>>(text_selection_new()); }

void text_selection_parental_reset(const TextSelectionCell& cell) { text_selection_reset(*cell->borrow_mut()); }

}  // namespace zizurez
