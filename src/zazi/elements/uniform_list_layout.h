#pragma once
// The arithmetic of a list whose rows share one height: which rows are in view at a scroll offset,
// and where a request to show a row scrolls to.
#include <cstddef>

#include "geometry/geometry.h"

namespace zazi {

using geometry::Pixels;

enum class UniformScrollStrategy : std::uint8_t { Top = 0, Center = 1, Bottom = 2 };

struct UniformListScrollRequest {
  std::size_t index = 0;
  std::size_t offset = 0;  // rows to keep visible before the target
  UniformScrollStrategy strategy = UniformScrollStrategy::Top;
  bool strict = false;
};

struct RowRange {
  std::size_t start = 0;
  std::size_t end = 0;
  friend bool operator==(RowRange, RowRange) = default;
};

// Rows in view for scroll offset `y` (≤ 0) in a padded area of `padded_height`: first =
// floor(−(y + padding top) / h) at least 0, last = ceil((padded height − y) / h) at most the count.
RowRange uniform_visible_rows(Pixels y, Pixels row_height, Pixels padding_top, Pixels padded_height,
                              std::size_t item_count);

// The rows of `visible` that reach into the band [mask_top, mask_bottom) of the padded area (the
// ancestors' clip, from the area's top): a list taller than the pane that scrolls it draws only
// the rows in sight. Row k spans y + padding top + k·h to one h further.
RowRange uniform_rows_in_band(RowRange visible, Pixels y, Pixels row_height, Pixels padding_top, Pixels mask_top,
                              Pixels mask_bottom);

// The rows to ask the render callback for when the list reads from the bottom up.
RowRange uniform_flipped_rows(RowRange visible, std::size_t item_count);

// The new vertical offset for a request (or `y` unchanged when it does not move the list).
Pixels uniform_scroll_to_row(const UniformListScrollRequest& request, bool y_flipped, std::size_t item_count, Pixels y,
                             Pixels row_height, Pixels padding_top, Pixels padding_bottom, Pixels padded_height,
                             Pixels content_height);

}  // namespace zazi
