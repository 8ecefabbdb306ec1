#pragma once
// The rows of a variable-height list as its summed tree sees them: measured or not, and whether
// a row tracks a focus handle (so a list can keep a focused row alive while it scrolls away).
#include <cstdint>
#include <optional>

#include "geometry/geometry.h"
#include "zazi/input/focus.h"

namespace zazi {

struct ListRow {
  std::optional<geometry::Size<geometry::Pixels>> size;  // none: not yet measured
  std::optional<FocusHandle> focus_handle;
};

struct ListRowSummary {
  std::uint64_t row_count = 0;
  std::uint64_t sized_count = 0;
  std::uint64_t unsized_count = 0;
  geometry::Pixels sized_height{0.0f};
  bool holds_focus_handle = false;

  static ListRowSummary of(const ListRow& row) {
    ListRowSummary s;
    s.row_count = 1;
    if (row.size) {
      s.sized_count = 1;
      s.sized_height = row.size->height;
    } else {
      s.unsized_count = 1;
    }
    s.holds_focus_handle = row.focus_handle.has_value();
    return s;
  }
  ListRowSummary& operator+=(const ListRowSummary& o) {
    row_count += o.row_count;
    sized_count += o.sized_count;
    unsized_count += o.unsized_count;
    sized_height = sized_height + o.sized_height;
    holds_focus_handle = holds_focus_handle || o.holds_focus_handle;
    return *this;
  }
};

}  // namespace zazi
