/*
 * Pure arithmetic for the list, with no window and no stored state. Offsets are zero or negative,
 * so a list scrolled down by 30 px has y = -30. uniform_scroll_to_row settles an offset,
 * uniform_visible_rows turns it into a half-open range, uniform_rows_in_band narrows that range,
 * and uniform_flipped_rows mirrors it into item numbers. Indices saturate instead of wrapping.
 */
#include "zazi/elements/uniform_list_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zazi {
namespace {

// Casting a float outside the target's range is undefined in C++, so such values are caught first.
// A zero row height can produce them: 0/0 is NaN and becomes 0, 50/0 is infinite and becomes the
// largest index.
std::size_t saturating_index(float v) {
  if (!(v > 0.0f)) return 0;  // negative and NaN
  if (v >= static_cast<float>(std::numeric_limits<std::size_t>::max())) return std::numeric_limits<std::size_t>::max();
  return static_cast<std::size_t>(v);
}

std::size_t saturating_sub(std::size_t a, std::size_t b) { return a > b ? a - b : 0; }

}  // namespace

RowRange uniform_visible_rows(Pixels y, Pixels row_height, Pixels padding_top, Pixels padded_height,
                              std::size_t item_count) {
  const float h = row_height.value;
  std::size_t first = saturating_index(std::floor(-(y.value + padding_top.value) / h));
  std::size_t last = saturating_index(std::ceil((padded_height.value - y.value) / h));
  if (last > item_count) last = item_count;
  // An offset beyond the last row yields an empty range instead of an inverted one.
  if (first > last) first = last;
  return {first, last};
}

RowRange uniform_rows_in_band(RowRange visible, Pixels y, Pixels row_height, Pixels padding_top, Pixels mask_top,
                              Pixels mask_bottom) {
  const float h = row_height.value;
  if (!(h > 0.0f)) return visible;
  const float offset = y.value + padding_top.value;
  const std::size_t first = saturating_index(std::floor((mask_top.value - offset) / h));
  const std::size_t last = saturating_index(std::ceil((mask_bottom.value - offset) / h));
  RowRange out{std::max(visible.start, first), std::min(visible.end, last)};
  // A band below the rows gives a start past the end: rows 0 to 5 of 20 px against 500 to 600 give
  // 25 and 5, which becomes 5 to 5.
  if (out.start > out.end) out.start = out.end;
  // Rounding outward would leave a row in an empty band: 50 to 50 gives rows 2 to 3.
  if (!(mask_bottom.value > mask_top.value)) out.end = out.start;  // nothing of the list shows
  return out;
}

RowRange uniform_flipped_rows(RowRange visible, std::size_t item_count) {
  return {saturating_sub(item_count, visible.end), saturating_sub(item_count, visible.start)};
}

Pixels uniform_scroll_to_row(const UniformListScrollRequest& request, bool y_flipped, std::size_t item_count, Pixels y,
                             Pixels row_height, Pixels padding_top, Pixels padding_bottom, Pixels padded_height,
                             Pixels content_height) {
  std::size_t index = request.index;
  // Turns the item number into its slot: item 0 of 100 sits in slot 99.
  if (y_flipped) index = saturating_sub(item_count, index + 1);
  const Pixels old = y;
  const Pixels k = geometry::pixels_times_count(row_height, request.offset);
  const Pixels top = geometry::pixels_times_count(row_height, index) + padding_top;
  const Pixels bottom = top + row_height;
  bool moved = false;
  // Hidden above, counting the rows to keep before it: move just far enough to uncover it.
  if (top < padding_top - old + k) {
    y = padding_top - top + k;
    moved = true;
  } else if (bottom > padded_height - old - padding_bottom) {
    // Hidden below: row 10 of 20 px in a 100 px area ends at 220, so y becomes -120.
    y = -(bottom - padded_height) - padding_bottom;
    moved = true;
  }
  // Judged by the old offset and without the padding. A row hidden merely by padding keeps the
  // small move; one truly out of view gets the strategy.
  const bool outside_band = top < k - old || bottom > padded_height - old;
  if (request.strict || (moved && outside_band)) {
    Pixels t;
    switch (request.strategy) {
      case UniformScrollStrategy::Top:
        t = top - k;
        break;
      case UniformScrollStrategy::Center:
        // Centers the row in what is left under the k pixels kept above it.
        t = (top + row_height.half()) - (k + (padded_height - k).half());
        break;
      case UniformScrollStrategy::Bottom:
        t = bottom - padded_height + k;
        break;
    }
    // Content shorter than the area would give a negative limit, so it is held at 0 to keep the
    // clamp's bounds in order.
    const Pixels max = geometry::max(Pixels(0.0f), content_height - padded_height);
    y = -geometry::clamp(t, Pixels(0.0f), max);
  }
  return y;
}

}  // namespace zazi
