#pragma once
// Span: the text element. It resolves the window's text style, turns its style runs into line runs,
// measures itself through the layout engine (wrapping to the width it is given, clamping and
// truncating rows as the text style says), and paints its line boxes. Inline child elements stand at
// byte positions of the text; the shaper makes room for them and the Span places them.
//
// Its geometry lives in a shared SpanLayout, so the code that built the Span (rich text, inputs) can
// keep a copy and ask for the position of a byte or the byte under a point after prepaint.
#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "xstd/cell.h"
#include "xstd/chunked_store.h"
#include "xstd/index_iterator.h"
#include "xstd/shared_string.h"
#include "xstd/small_vector.h"
#include "zazi/elements/element.h"
#include "zazi/elements/span_style.h"
#include "zazi/text/line_box.h"

namespace zazi {

// The line boxes of one Span's layout, in order. A text that grows at its end keeps its earlier
// lines from its last layout: they are shared with that layout rather than copied, so each delta of
// a long reply costs its new lines, not all of them. The boxes of a list never change.
class SpanLineBoxes {
 public:
  using Iterator = xstd::IndexIterator<SpanLineBoxes, LineBox>;

  SpanLineBoxes() = default;
  SpanLineBoxes(const SpanLineBoxes& o) : shared_(o.shared_), shared_count_(o.shared_count_), own_(o.own_) { hold(); }
  SpanLineBoxes(SpanLineBoxes&& o) noexcept
      : shared_(std::move(o.shared_)), shared_count_(std::exchange(o.shared_count_, 0)), own_(std::move(o.own_)) {
    o.own_.clear();
  }
  SpanLineBoxes& operator=(const SpanLineBoxes& o) {
    if (this != &o) *this = SpanLineBoxes(o);
    return *this;
  }
  SpanLineBoxes& operator=(SpanLineBoxes&& o) noexcept {
    if (this != &o) {
      release();
      shared_ = std::move(o.shared_);
      shared_count_ = std::exchange(o.shared_count_, 0);
      own_ = std::move(o.own_);
      o.own_.clear();
    }
    return *this;
  }
  ~SpanLineBoxes() { release(); }

  std::size_t size() const noexcept { return shared_count_ + own_.size(); }
  bool empty() const noexcept { return size() == 0; }
  const LineBox& operator[](std::size_t i) const {
    return i < shared_count_ ? shared_->at(i) : own_[i - shared_count_];
  }
  const LineBox& back() const { return (*this)[size() - 1]; }
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, size()}; }
  void reserve(std::size_t n) { own_.reserve(n > shared_count_ ? n - shared_count_ : 0); }
  void push_back(LineBox box) { own_.push_back(std::move(box)); }

  // The first `n` boxes of `from`, shared with it.
  static SpanLineBoxes prefix(const SpanLineBoxes& from, std::size_t n);
  // How many boxes at the start are shared, and their size stacked (the widest, rounded up, by
  // their heights' sum), as a layout measures them.
  std::size_t shared_count() const noexcept { return shared_count_; }
  Size<Pixels> shared_size() const { return shared_count_ ? shared_->size_of(shared_count_) : Size<Pixels>{}; }
  // Calls f with each stretch of boxes that lie side by side in memory, in order.
  template <class F>
  void for_each_stretch(F&& f) const {
    if (shared_) shared_->for_each_stretch(shared_count_, f);
    if (!own_.empty()) f(std::span<const LineBox>(own_.data(), own_.size()));
  }

 private:
  // A list sees the boxes below its count, so boxes added for a longer list change nothing it
  // shows; the store knows the counts of the lists alive, so that boxes no list sees any longer
  // give way to others (a text's last line shaped again). Chunks never move.
  class Store {
   public:
    void push(const LineBox& box);
    // Drops the boxes from `n` on.
    void truncate(std::size_t n);
    void hold(std::size_t count) { held_.push_back(count); }
    void release(std::size_t count);
    // The most boxes a list alive sees.
    std::size_t most_held() const noexcept;
    const LineBox& at(std::size_t i) const { return boxes_[i]; }
    Size<Pixels> size_of(std::size_t count) const { return sizes_[count - 1]; }
    std::size_t size() const noexcept { return boxes_.size(); }
    template <class F>
    void for_each_stretch(std::size_t count, F& f) const {
      boxes_.for_each_stretch(count, f);
    }

   private:
    xstd::ChunkedStore<LineBox, 512> boxes_;
    std::vector<Size<Pixels>> sizes_;  // of the boxes up to each
    std::vector<std::size_t> held_;
  };

  void hold() {
    if (shared_) shared_->hold(shared_count_);
  }
  void release() {
    if (shared_) shared_->release(shared_count_);
  }

  std::shared_ptr<Store> shared_;
  std::size_t shared_count_ = 0;
  xstd::SmallVector<LineBox, 1> own_;
};

// What the last measurement of a Span laid out, and where prepaint put it.
struct SpanLayoutState {
  SpanLineBoxes line_boxes;
  std::optional<xstd::SharedString> text_overflow;  // the ellipsis the last shaping used
  std::optional<SpanElementLayouts> child_layouts;
  std::optional<Pixels> wrap_width;
  std::optional<Size<Pixels>> size;
  std::optional<Bounds<Pixels>> bounds;  // set by prepaint, cleared by every new measurement
  Pixels line_height;
  TextAlign text_align = TextAlign::Left;
  // The bytes of the text its lines were shaped from: a text that grows may keep its layout.
  std::size_t text_len = 0;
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

// Lines an earlier Span laid out for a text that began as this one does (this Span's own layout, of
// a text it grew from, or another's): its caller vouches that the first `unchanged` bytes, their
// style runs and the window's text style are those the kept lines were shaped from. At the same
// width, ellipsis and line height (no clamp, no inline children) the lines wholly within those
// bytes are taken as they are, so a text that grows at its end (a reply streaming in) shapes and
// looks up only its last lines.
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
  // Shares the kept lines that still hold into `boxes` (kept in the cache's frame too) and answers
  // the first byte left to shape: 0 when none hold.
  std::size_t take_kept_lines(SpanLineBoxes& boxes, const std::optional<Pixels>& wrap_width,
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
  std::optional<SpanKeptLines> kept_lines;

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
