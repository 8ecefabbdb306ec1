#pragma once
// What a text input shows and how: the container's style by state, the text laid out (the text,
// its mask or the placeholder), its text style (faded while disabled or showing the placeholder
// without a style of their own), the row count, the layout pass, and the pure arithmetic of the
// element's prepaint (scrolling the caret into view, the visible rows, the page size).
#include <cstddef>
#include <optional>
#include <span>

#include "headless/components/text_input/text_input.h"
#include "zazi/style/text_style.h"

namespace headless {

// The font family and colour of the window's text style become the base style's text refinement
// (whatever text refinement it had goes).
void xcompute_text_style_from_window(TextInputState& s, zazi::Window& window);
// The base style, edited by style_fn, with the placeholder style (edited by its function) over it
// while the placeholder shows.
zazi::StyleRefinement xcompute_style(const TextInputState& s);
// The mask of the text when masked (even empty); else the placeholder when it shows; else the text.
xstd::SharedString xcompute_text(const TextInputState& s);
// The base with its colour at 40 % of its alpha while disabled without a disabled style, or while
// enabled and showing the placeholder without a placeholder style.
zazi::TextStyle xcompute_text_style(const TextInputState& s, zazi::TextStyle base);
// The text style the layout uses: the default text style refined by xcompute_style's text, then
// faded as above.
zazi::TextStyle text_input_text_style(const TextInputState& s);
Pixels text_input_line_height(const TextInputState& s, zazi::Window& window);

// The rows an input shows: the fixed count; else the laid-out rows lowered to the maximum, then
// raised to the minimum; at least 1 (a fixed 0 too).
std::size_t text_area_rows(std::optional<std::size_t> rows, std::optional<std::size_t> max_rows,
                           std::optional<std::size_t> min_rows, std::size_t line_count);
std::size_t text_area_rows(const TextInputState& s);

// Lays the shown text out unless the last layout was made from the same text, wrap width, text
// style and rem size. An edit of the text reshapes only the paragraphs it touched.
void relayout_text_input(TextInputState& s, zazi::Window& window);

// The scroll offset that brings the caret (position and height relative to the text origin) into
// a viewport of `visible` from `offset`: at the right (bottom) edge when past it, at the left (top)
// edge when before it, else unchanged.
geometry::Point<Pixels> scroll_offset_for_caret(geometry::Point<Pixels> offset, geometry::Point<Pixels> caret,
                                                Pixels caret_height, geometry::Size<Pixels> visible);
// The rows, counted over all boxes, that meet a viewport of `height` at `scroll_y`; all of them when
// none does.
TextInputRowRange visible_line_range(std::span<const zazi::LineBox> boxes, Pixels scroll_y, Pixels height);
// The rows range as each box sees it: the range shifted by the rows before it, each end at least 0.
std::pair<std::size_t, std::size_t> box_row_range(TextInputRowRange visible, std::size_t rows_before);
// Whole rows in the viewport, as a signed count (0 for what is not a number).
std::ptrdiff_t page_rows(Pixels visible_height, Pixels line_height);

}  // namespace headless
