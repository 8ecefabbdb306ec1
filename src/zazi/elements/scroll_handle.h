#pragma once
// ScrollHandle: a scroll position shared between a scrolling element and its owner. The element
// refreshes the handle at each prepaint (viewport, limits, children), so between frames the handle
// describes the last laid-out frame; the owner reads and writes the offset, and may ask for a child
// to be brought into view. ScrollSource is the table a scrollbar drives any scroll position through.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "geometry/geometry.h"
#include "xstd/cell.h"

namespace zazi {

using geometry::Bounds;
using geometry::Overflow;
using geometry::Pixels;
using geometry::Point;
using geometry::Size;

using OffsetCell = std::shared_ptr<xstd::RefCell<Point<Pixels>>>;
inline OffsetCell new_offset_cell(Point<Pixels> p = {}) {
  return std::make_shared<xstd::RefCell<Point<Pixels>>>(p);
}

enum class ScrollStrategy : std::uint8_t { FirstVisible = 0, Top = 1 };

struct ScrollActiveItem {
  std::size_t index = 0;
  ScrollStrategy strategy = ScrollStrategy::FirstVisible;
};

struct ScrollHandleState {
  OffsetCell offset = new_offset_cell();
  Bounds<Pixels> bounds{};
  Size<Pixels> max_offset{};
  std::vector<Bounds<Pixels>> child_bounds;
  bool scroll_to_bottom = false;
  Point<Overflow> overflow{Overflow::Visible, Overflow::Visible};
  std::optional<ScrollActiveItem> active_item;
};

// The operations a scrollbar reads and moves a scroll position with.
class ScrollSource {
 public:
  virtual ~ScrollSource() = default;
  virtual Size<Pixels> content_size() const {
    auto v = viewport();
    auto m = max_offset();
    return {v.size.width + m.width, v.size.height + m.height};
  }
  virtual Size<Pixels> max_offset() const = 0;
  virtual void set_offset(Point<Pixels> point) = 0;
  virtual Point<Pixels> offset() const = 0;
  virtual Bounds<Pixels> viewport() const = 0;
  virtual void drag_started() {}
  virtual void drag_ended() {}
  virtual std::string debug_string() const = 0;
};

class ScrollHandle {
 public:
  ScrollHandle();  // new_scroll_handle

  Point<Pixels> offset() const;
  // Unclamped: the tracking element clamps it at its next prepaint.
  void set_offset(Point<Pixels> position) const;
  Bounds<Pixels> bounds() const { return state_->borrow()->bounds; }
  Size<Pixels> max_offset() const { return state_->borrow()->max_offset; }
  std::vector<Bounds<Pixels>> child_bounds() const { return state_->borrow()->child_bounds; }

  // Requests, consumed at the next prepaint of the tracking element.
  void scroll_to_item(std::size_t index, ScrollStrategy strategy) const {
    state_->borrow_mut()->active_item = ScrollActiveItem{index, strategy};
  }
  void scroll_to_bottom() const { state_->borrow_mut()->scroll_to_bottom = true; }

  // Applies a pending scroll-to-item request against the recorded child bounds (prepaint step).
  void apply_scroll_to_item() const;

  xstd::RefCell<ScrollHandleState>& state() const { return *state_; }
  OffsetCell offset_cell() const { return state_->borrow()->offset; }
  std::string debug_string() const;
  std::shared_ptr<ScrollSource> as_source() const;
  friend bool operator==(const ScrollHandle& a, const ScrollHandle& b) { return a.state_ == b.state_; }

 private:
  std::shared_ptr<xstd::RefCell<ScrollHandleState>> state_;
};

inline ScrollHandle new_scroll_handle() { return ScrollHandle(); }

// The largest scroll distance per axis for content of `content` size inside `bounds` with the given
// border widths: kept to hundredths of a pixel (halves away from zero), never negative, NaN as 0.
Size<Pixels> max_scroll_offset(Size<Pixels> content, Size<Pixels> bounds, const geometry::Edges<Pixels>& border);

// Clamps `offset` into [-max, 0] per axis; the vertical offset goes to -max when `to_bottom`.
Point<Pixels> clamp_offset(Point<Pixels> offset, Size<Pixels> max, bool to_bottom);

}  // namespace zazi
