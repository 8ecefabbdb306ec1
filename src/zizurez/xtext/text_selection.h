#pragma once
// TextSelection: the selected range of an editable or selectable text with what painting it needs —
// both ends as byte indices with their on-screen positions, which end is the anchor, whether a
// mouse selection is under way, the colour and the box of the text. Owners keep one in a shared
// cell that their handlers and their paint both reach, and hand in indices and positions computed
// from their own layout; the selection holds no text.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "color/color.h"
#include "geometry/geometry.h"
#include "xstd/cell.h"
#include "zizurez/byte_range.h"

namespace zazi {
class Window;
}

namespace zizurez {

using geometry::Pixels;

// One end: its byte index, the top-left of the character boundary there (in paint coordinates)
// and the height of its line.
struct TextSelectionIx {
  std::size_t utf8_ix = 0;
  geometry::Point<Pixels> position;
  Pixels height;
  friend bool operator==(const TextSelectionIx&, const TextSelectionIx&) = default;
};

// start.utf8_ix ≤ end.utf8_ix, kept so by text_selection_select_to.
struct TextSelectionRange {
  TextSelectionIx start;
  TextSelectionIx end;
  friend bool operator==(const TextSelectionRange&, const TextSelectionRange&) = default;
};

std::string debug_string(const TextSelectionIx& ix);
// The range form: "<start>..<end>"; an absent one is "None", a present one "Some(<range>)".
std::string debug_string(const std::optional<TextSelectionRange>& range);

struct TextSelection {
  std::optional<TextSelectionRange> range;
  // The box of the owner's text: its left edge and width are those of fully selected lines.
  geometry::Bounds<Pixels> bounds;
  color::Hsla color;
  // false: start is the anchor and end the head; true: the other way round.
  bool reversed = false;
  // A mouse selection is under way (set on mouse down, cleared on mouse up).
  bool pending = false;
};

// No range, bounds zero, about 18 % opaque blue (0x0044ff2d).
TextSelection text_selection_new();
void text_selection_set_color(TextSelection& s, color::Hsla color);
void text_selection_set_bounds(TextSelection& s, const geometry::Bounds<Pixels>& bounds);
// No range; reversed and pending cleared.
void text_selection_reset(TextSelection& s);
void text_selection_set_pending(TextSelection& s, bool pending);
bool text_selection_is_pending(const TextSelection& s);
void text_selection_set_reversed(TextSelection& s, bool reversed);
// reversed and pending unchanged.
void text_selection_set_range(TextSelection& s, std::optional<TextSelectionRange> range);
// Placeholder positions until the owner's next layout: start (0, 0), end (16, 0), both 16 high.
std::optional<TextSelectionRange> text_selection_from_range(std::optional<ByteRange> range);
// Moves the head to n, the anchor staying; crossing the anchor swaps the ends. An n equal to the
// anchor gives an empty selection there with reversed false. Nothing without a range.
void text_selection_select_to(TextSelection& s, const TextSelectionIx& n);
std::optional<ByteRange> text_selection_range(const TextSelection& s);
std::optional<std::size_t> text_selection_anchor_utf8_ix(const TextSelection& s);
// The head's index: end's when not reversed, start's when reversed.
std::optional<std::size_t> text_selection_head_utf8_ix(const TextSelection& s);
// One quad for a selection within one line, otherwise up to three: the first line to the right
// edge, the full lines between, the last line from the left edge.
void text_selection_paint(const TextSelection& s, zazi::Window& window);

// The owners' shared cell and their common reset.
using TextSelectionCell = std::shared_ptr<xstd::RefCell<TextSelection>>;
TextSelectionCell new_text_selection_cell();
void text_selection_parental_reset(const TextSelectionCell& cell);

}  // namespace zizurez
