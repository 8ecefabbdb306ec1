#pragma once
// Span: the text element. It resolves the window's text style, turns its style runs into line runs,
// measures itself through the layout engine (wrapping to the width it is given, clamping and
// truncating rows as the text style says), and paints its line boxes. Inline child elements stand at
// byte positions of the text; the shaper makes room for them and the Span places them.
//
// Its geometry lives in a shared SpanLayout, so the code that built the Span (rich text, inputs) can
// keep a copy and ask for the position of a byte or the byte under a point after prepaint.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "xstd/cell.h"
#include "xstd/shared_string.h"
#include "xstd/small_vector.h"
#include "zazi/elements/element.h"
#include "zazi/elements/span_style.h"
#include "zazi/text/line_box.h"

namespace zazi {

// What the last measurement of a Span laid out, and where prepaint put it.
struct SpanLayoutState {
  xstd::SmallVector<LineBox, 1> line_boxes;
  std::optional<xstd::SharedString> text_overflow;  // the ellipsis the last shaping used
  std::optional<SpanElementLayouts> child_layouts;
  std::optional<Pixels> wrap_width;
  std::optional<Size<Pixels>> size;
  std::optional<Bounds<Pixels>> bounds;  // set by prepaint, cleared by every new measurement
  Pixels line_height;
  TextAlign text_align = TextAlign::Left;
  // The line cache frame its lines were last shaped or kept in.
  std::uint64_t lines_frame = 0;
};

// A counted handle to one Span's layout state (single-threaded; a conflicting borrow is fatal).
class SpanLayout {
 public:
  SpanLayout() : cell_(std::make_shared<xstd::RefCell<SpanLayoutState>>()) {}

  xstd::Ref<SpanLayoutState> borrow() const { return cell_->borrow(); }
  xstd::RefMut<SpanLayoutState> borrow_mut() const { return cell_->borrow_mut(); }
  bool same_cell(const SpanLayout& other) const noexcept { return cell_ == other.cell_; }

  // The queries (window coordinates; before prepaint the origin is (0, 0)).
  // The prepainted bounds, or zero bounds before prepaint.
  Bounds<Pixels> bounds() const;
  std::size_t line_box_count() const;
  // Where the caret before the byte stands, with its row's height; past the text, the bottom-right
  // corner with the span's line height.
  PositionHeight position_for_utf8_ix(std::size_t utf8_ix) const;
  // The byte under the point: none above the span or left of a row's start; the text's length
  // below the last row.
  std::optional<std::size_t> utf8_ix_for_position(geometry::Point<Pixels> point) const;

 private:
  std::shared_ptr<xstd::RefCell<SpanLayoutState>> cell_;
};

// "SpanLayout { bounds: …, line_box_count: … }".
std::string debug_string(const SpanLayout& layout);

// Per line box, for text inputs: x and y from the box's top-left.
// The byte (relative to the box) under the point: the row whose bottom lies below y, x clamped to
// the row's width from above only (a negative x asks the shaped line left of the row).
std::optional<std::size_t> line_box_utf8_ix_for_point(const LineBox& box, Pixels x, Pixels y);
// The byte (in the whole text) at x on one row; the row's end where x lies at or past its width.
std::optional<std::size_t> line_box_utf8_ix_for_x_in_segment(const LineBox& box, std::size_t segment, Pixels x);

// Lines an earlier Span laid out for a text that began as this one does: its caller vouches that
// the first `unchanged` bytes, their style runs and the window's text style are those the kept lines
// were shaped from. At the same width, ellipsis and line height (no clamp, no inline children) the
// lines wholly within those bytes are taken as they are, so a text that grows at its end (a reply
// streaming in) shapes and looks up only its last lines.
struct SpanKeptLines {
  SpanLayout layout;
  std::size_t unchanged = 0;
};

// The measure callback of a Span's layout node: what shaping needs, taken at request_layout. Each
// measurement that shapes replaces the layout state (and so clears the prepainted bounds); one with
// the same wrap width and ellipsis as the last answers the stored size and keeps the stored lines in
// the window's line cache for the frame; the min-content one shapes nothing and keeps the stored lines.
class SpanMeasure final : public MeasureContext {
 public:
  std::optional<std::size_t> line_clamp;
  xstd::SharedString text;
  std::optional<TextOverflow> text_overflow;
  std::vector<LineRun> line_runs;
  std::optional<SpanElementLayouts> child_layouts;
  SpanLayout layout;
  Pixels line_height;
  WhiteSpace white_space = WhiteSpace::Normal;
  TextAlign text_align = TextAlign::Left;
  std::optional<OverflowWrap> overflow_wrap;
  std::optional<SpanKeptLines> kept_lines;

  Size<Pixels> measure(Size<std::optional<Pixels>> known, Size<AvailableSpace> available, Window* window,
                       App* app) override;

 private:
  // Copies the kept lines that still hold into `boxes` (kept in the cache's frame too) and answers
  // the first byte left to shape: 0 when none hold.
  std::size_t take_kept_lines(std::vector<LineBox>& boxes, const std::optional<Pixels>& wrap_width,
                              const std::optional<xstd::SharedString>& ellipsis, LineBoxStateCache& cache);
};

// An element standing at a byte of the text.
struct InlineChild {
  AnyElement element;
  std::size_t utf8_ix = 0;
};

struct Span {
  using RequestLayoutState = std::monostate;
  using PrepaintState = std::monostate;

  xstd::SharedString text;
  std::optional<std::vector<SpanStyleRun>> runs;  // moved out by request_layout
  std::optional<std::vector<InlineChild>> children;
  SpanLayout layout;
  std::optional<SpanKeptLines> kept_lines;  // another layout's, never this one's

  explicit Span(xstd::SharedString text);
  explicit Span(std::string text) : Span(xstd::SharedString(std::move(text))) {}

  std::optional<ElementId> id() const { return std::nullopt; }
  // Moves the runs out, measures the inline children, resolves the window's text style.
  std::unique_ptr<SpanMeasure> measure_context(Window& window, App& app);
  std::pair<LayoutId, std::monostate> request_layout(const std::optional<UniqueElementId>&, Window& window, App& app);
  std::monostate prepaint(const std::optional<UniqueElementId>&, Bounds<Pixels> bounds, std::monostate&,
                          Window& window, App& app);
  void paint(const std::optional<UniqueElementId>&, Bounds<Pixels> bounds, std::monostate&, std::monostate&,
             Window& window, App& app);
};

inline Span span(xstd::SharedString text) { return Span(std::move(text)); }

// The measured width of the ellipsis in the window's current text style; none without one.
std::optional<Pixels> ellipsis_width(const std::optional<xstd::SharedString>& text_overflow, Window& window);

// Paints one line box with its top-left at (x, y), its rows aligned in `width`; the first glyph that
// fails to paint ends it.
tl::expected<void, Error> line_box_paint_at(const LineBox& box, Pixels x, Pixels y, TextAlign align,
                                            const std::optional<xstd::SharedString>& text_overflow, Pixels width,
                                            std::optional<std::pair<std::size_t, std::size_t>> segments,
                                            Window& window);

}  // namespace zazi
