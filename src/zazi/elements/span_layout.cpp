// The geometric queries on a laid-out Span and on its line boxes.
#include <string>

#include "xlog/log.h"
#include "zazi/elements/span.h"

namespace zazi {

namespace {

constexpr std::string_view kTarget = "zazi::components::span::span_layout";

std::string debug_of(const PositionHeight& p) {
  return "PositionHeight { position: " + geometry::debug_string(p.position) +
         ", height: " + geometry::debug_string(p.height) + " }";
}

geometry::Point<Pixels> origin_of(const SpanLayoutState& state) {
  return state.bounds ? state.bounds->origin : geometry::Point<Pixels>{};
}

}  // namespace

Bounds<Pixels> SpanLayout::bounds() const { return borrow()->bounds.value_or(Bounds<Pixels>{}); }

std::size_t SpanLayout::line_box_count() const { return borrow()->line_boxes.size(); }

// Walks the boxes from the top, moving origin down by each box's height so that it is the current
// box's top-left. A box's end counts as inside it: for "ab\ncd", byte 2 is the caret after "b" on
// the first line, and byte 3 starts the second. The borrow lasts for the whole walk because the
// boxes are read by reference.
PositionHeight SpanLayout::position_for_utf8_ix(std::size_t ix) const {
  auto state = borrow();
  geometry::Point<Pixels> origin = origin_of(*state);
  for (const LineBox& box : state->line_boxes) {
    std::size_t start = box.utf8_ix, end = start + box.len();
    XLOG_DEBUG(kTarget, "utf8_ix=" + std::to_string(ix) + ", start_utf8_ix=" + std::to_string(start) +
                            ", end_utf8_ix=" + std::to_string(end) +
                            ", span_position=" + geometry::debug_string(origin));
    // Boxes are in byte order, so once one starts past ix no later one can hold it, and the corner
    // below is the answer.
    if (ix < start) break;
    if (ix <= end) {
      PositionHeight p = box.segment_position(ix - start);
      p.position = p.position + origin;
      XLOG_DEBUG(kTarget, "line_box, position_height=" + debug_of(p));
      return p;
    }
    origin.y += box.state->height;
  }
  Bounds<Pixels> bounds = state->bounds.value_or(Bounds<Pixels>{});
  PositionHeight corner{{bounds.origin.x + bounds.size.width, bounds.origin.y + bounds.size.height},
                        state->line_height};
  XLOG_DEBUG(kTarget, "position_height=" + debug_of(corner));
  return corner;
}

// Here count is the byte at which the current box starts, advanced by its length plus one for the
// newline. With "ab\ncd" it is 3 at the second box, so byte 1 there gives 4.
std::optional<std::size_t> SpanLayout::utf8_ix_for_position(geometry::Point<Pixels> point) const {
  auto state = borrow();
  geometry::Point<Pixels> origin = origin_of(*state);
  if (point.y < origin.y) return std::nullopt;
  Pixels top = origin.y;
  std::size_t count = 0;
  for (const LineBox& box : state->line_boxes) {
    Pixels bottom = top + box.state->height;
    if (point.y <= bottom) {
      auto ix = line_box_utf8_ix_for_point(box, point.x - origin.x, point.y - top);
      if (!ix) return std::nullopt;
      return *ix + count;
    }
    count += box.len() + 1;
    top = bottom;
  }
  // After the last box count includes one newline too many: 6 for "ab\ncd", so 5 is the text's
  // length. With no boxes it stays 0, and subtracting would wrap around.
  return count == 0 ? 0 : count - 1;
}

std::string debug_string(const SpanLayout& layout) {
  return "SpanLayout { bounds: " + geometry::debug_string(layout.bounds()) +
         ", line_box_count: " + std::to_string(layout.line_box_count()) + " }";
}

std::optional<std::size_t> line_box_utf8_ix_for_point(const LineBox& box, Pixels x, Pixels y) {
  const auto& segments = box.state->segments;
  if (segments.empty()) return std::nullopt;
  // The row whose running bottom lies below y; at or below the last row's bottom, the last row.
  std::size_t row = segments.size() - 1;
  Pixels bottom;
  // The comparison is strict, so a y on the border of two rows belongs to the lower one: with rows
  // 20 high, y = 20 picks the second. The caller above can pass a y equal to the whole box's
  // height; no row matches then, and the preset last row stands.
  for (std::size_t k = 0; k < segments.size(); ++k) {
    bottom += segments[k].height;
    if (bottom > y) {
      row = k;
      break;
    }
  }
  const Segment& segment = segments[row];
  return box.state->utf8_ix_in_segment(row, std::min(x, segment.width));
}

// Adds the box's own start, unlike the point query above. For a box at byte 10 whose row starts at
// 4 and is 6 long, an x past the width gives 20. A row number beyond the last gives none.
std::optional<std::size_t> line_box_utf8_ix_for_x_in_segment(const LineBox& box, std::size_t k, Pixels x) {
  const auto& segments = box.state->segments;
  if (k >= segments.size()) return std::nullopt;
  const Segment& segment = segments[k];
  if (x < segment.width) {
    if (auto ix = box.state->utf8_ix_in_segment(k, x)) return *ix + box.utf8_ix;
  }
  return segment.utf8_ix + segment.len + box.utf8_ix;
}

}  // namespace zazi
