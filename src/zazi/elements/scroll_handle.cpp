/*
 * Keeps a scroll position in shared state and works out how far it may move. A request from the
 * owner waits in that state until apply_scroll_to_item turns it into an offset, using the bounds
 * last recorded. Offsets go negative as content scrolls, so a child's place on screen is its
 * recorded position plus the offset. Limits are separate free functions: neither set_offset nor a
 * request clamps, so the offset can be out of range until clamp_offset has been applied.
 */
#include "zazi/elements/scroll_handle.h"

#include <cmath>

#include "xlog/log.h"

namespace zazi {
namespace {

// Log filters select by this text, and the logging test spells it out in full.
constexpr std::string_view kTarget = "zazi::components::scroll::scroll_handle";

// Holds a copy of the handle, which shares its state, so the source keeps that state alive and its
// writes reach the other copies.
class ScrollHandleSource final : public ScrollSource {
 public:
  explicit ScrollHandleSource(ScrollHandle handle) : handle_(std::move(handle)) {}
  Size<Pixels> max_offset() const override { return handle_.max_offset(); }
  void set_offset(Point<Pixels> point) override { handle_.set_offset(point); }
  Point<Pixels> offset() const override { return handle_.offset(); }
  Bounds<Pixels> viewport() const override { return handle_.bounds(); }
  std::string debug_string() const override { return handle_.debug_string(); }

 private:
  ScrollHandle handle_;
};

const char* strategy_name(ScrollStrategy s) { return s == ScrollStrategy::Top ? "Top" : "FirstVisible"; }

float hundredths(float v) { return std::round(v * 100.0f) / 100.0f; }

}  // namespace

ScrollHandle::ScrollHandle() : state_(std::make_shared<xstd::RefCell<ScrollHandleState>>()) {}

Point<Pixels> ScrollHandle::offset() const {
  auto state = state_->borrow();
  return *state->offset->borrow();
}

void ScrollHandle::set_offset(Point<Pixels> position) const {
  // The message is built only when debug logging is on for this target.
  if (xlog::enabled(xlog::Level::Debug, kTarget))
    XLOG_DEBUG(kTarget, "set_offset, position=" + geometry::debug_string(position));
  // A shared borrow of the state is enough to write: the offset sits in its own cell, which
  // holders of offset_cell can also change without touching the state.
  auto state = state_->borrow();
  *state->offset->borrow_mut() = position;
}

void ScrollHandle::apply_scroll_to_item() const {
  // Borrowed mutably because the request is cleared at the end, so a caller must not hold a borrow
  // of the state across this call.
  auto state = state_->borrow_mut();
  if (!state->active_item) return;
  if (state->active_item->index >= state->child_bounds.size()) return;  // waits for more children
  auto off_ref = state->offset->borrow_mut();
  Point<Pixels>& off = *off_ref;
  const Bounds<Pixels> child = state->child_bounds[state->active_item->index];
  const Bounds<Pixels> view = state->bounds;
  // Top ignores the overflow setting: a child at y = 160 in a view starting at 0 gives -160,
  // wherever the offset was.
  if (state->active_item->strategy == ScrollStrategy::Top) {
    off.y = view.top() - child.top();
  } else if (state->overflow.y == Overflow::Scroll) {
    // Moves only as far as needed: a child ending at 160 in a view ending at 100 gives -60, and
    // one that just touches an edge stays put. A child taller than the view that starts inside it
    // is aligned by its bottom.
    if (child.top() + off.y < view.top())
      off.y = view.top() - child.top();
    else if (child.bottom() + off.y > view.bottom())
      off.y = view.bottom() - child.bottom();
  }
  // The strategy plays no part on this axis; even a Top request moves sideways only as far as
  // needed.
  if (state->overflow.x == Overflow::Scroll) {
    if (child.left() + off.x < view.left())
      off.x = view.left() - child.left();
    else if (child.right() + off.x > view.right())
      off.x = view.right() - child.right();
  }
  // The request is spent even when nothing moved; left in place, it would override the user's
  // scrolling at later prepaints.
  state->active_item.reset();
}

std::string ScrollHandle::debug_string() const {
  auto s = state_->borrow();
  std::string out = "ScrollHandle(ScrollHandleState { offset: " + geometry::debug_string(*s->offset->borrow());
  out += ", bounds: " + geometry::debug_string(s->bounds);
  out += ", max_offset: " + geometry::debug_string(s->max_offset);
  out += ", child_bounds: [";
  for (std::size_t i = 0; i < s->child_bounds.size(); ++i) {
    if (i) out += ", ";
    out += geometry::debug_string(s->child_bounds[i]);
  }
  out += "], scroll_to_bottom: ";
  out += s->scroll_to_bottom ? "true" : "false";
  out += ", overflow: " + geometry::debug_string(s->overflow);
  out += ", active_item: ";
  if (s->active_item)
    out += "Some(ScrollActiveItem { index: " + std::to_string(s->active_item->index) +
           ", strategy: " + strategy_name(s->active_item->strategy) + " })";
  else
    out += "None";
  out += " })";
  return out;
}

std::shared_ptr<ScrollSource> ScrollHandle::as_source() const { return std::make_shared<ScrollHandleSource>(*this); }

Size<Pixels> max_scroll_offset(Size<Pixels> content, Size<Pixels> bounds, const geometry::Edges<Pixels>& border) {
  auto axis = [](float v) {
    v = hundredths(v);
    // NaN compares false with everything, so the test for negative values alone would let it
    // through.
    if (std::isnan(v) || v < 0.0f) return Pixels(0.0f);
    // Rounding a value such as -0.004 gives negative zero, which passes the check above; this
    // makes it plain zero.
    return Pixels(v == 0.0f ? 0.0f : v);
  };
  return {axis((border.left + border.right + content.width - bounds.width).value),
          axis((border.top + border.bottom + content.height - bounds.height).value)};
}

// With to_bottom the incoming vertical offset is ignored, while the horizontal one is still
// clamped.
Point<Pixels> clamp_offset(Point<Pixels> offset, Size<Pixels> max, bool to_bottom) {
  return {geometry::clamp(offset.x, -max.width, Pixels(0.0f)),
          to_bottom ? -max.height : geometry::clamp(offset.y, -max.height, Pixels(0.0f))};
}

}  // namespace zazi
