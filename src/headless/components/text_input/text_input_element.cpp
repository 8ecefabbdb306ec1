/*
 * Carries one text input through a frame and answers the platform's text queries about it. Sizing
 * reads the state, prepaint turns the final bounds into line boxes, caret place, scroll offset and
 * visible rows, and paint draws from exactly those results, so the three must run in that order.
 * All of them share the input's state cell, and mutable borrows are closed before calls that
 * borrow the cell again or need the App. Platform calls come in later through a handler that paint
 * registers, which reaches the same state through weak references and converts between UTF-16
 * offsets and the stored UTF-8 bytes.
 */
#include "headless/components/text_input/text_input_element.h"

#include <algorithm>

#include "headless/components/text_input/text_input_layout.h"
#include "xlog/log.h"
#include "zazi/app/weak_app.h"
#include "zazi/text/line_box_paint.h"
#include "zazi/window/window_focus.h"
#include "zazi/window/window_input_handler.h"
#include "zazi/window/window_layer.h"
#include "zizurez/xtext/text_cursor_parental.h"

namespace headless {
namespace {

constexpr std::string_view kElementTarget = "headless::components::text_input::text_input_element";
constexpr std::string_view kScrollTarget = "headless::components::text_input::xcompute_scroll_offset";
constexpr std::string_view kInputTarget = "headless::components::text_input::text_input";

using geometry::Bounds;
using geometry::Point;

// Returns a reference into the entity. Prepaint and paint copy the handle instead, because they go
// on using the App mutably; the copy still points to the same state.
const TextInputStateCell& state_of(const zazi::Entity<TextInput>& input, zazi::App& app) {
  return app.read_entity(input).state;
}

// Walks the boxes with two running totals: y for the top of the box and rows_before for the rows
// already passed. The visible range counts rows across all boxes, so it is cut down to each box's
// own rows. With rows 2..5 visible and boxes of 3 and 4 rows, the second box starts at row 3, and
// the loop stops after it because 7 >= 5.
void paint_lines(TextInputState& s, Point<Pixels> origin, Pixels width, zazi::Window& window) {
  zazi::TextPainter painter = window.text_painter();
  std::size_t rows_before = 0;
  Pixels y;
  for (const zazi::LineBox& box : s.line_boxes) {
    auto rows = box_row_range(s.visible_range, rows_before);
    std::size_t box_rows = box.state->segments.size();
    if (rows.first < rows.second && rows.first < box_rows) {
      zazi::LineBoxPaint options;
      options.available_width = width;
      options.visible_segments = rows;
      // A box that fails to paint is logged and the loop goes on, so the other rows still appear.
      if (auto painted = zazi::line_box_paint(painter, box, {origin.x, origin.y + y}, options); !painted) {
        XLOG_ERROR(kElementTarget, painted.error().debug_text());
      }
    }
    // Added for skipped boxes too, otherwise the rows below them would be drawn too high.
    y += box.state->height;
    rows_before += box_rows;
    // Boxes past the visible rows paint nothing.
    if (rows_before >= s.visible_range.end) break;
  }
}

// Both ends at their laid-out places in paint coordinates (an index no row holds keeps its place).
void place_selection(zizurez::TextSelection& sel, const TextInputState& s, Point<Pixels> origin) {
  if (!sel.range) return;
  for (zizurez::TextSelectionIx* end : {&sel.range->start, &sel.range->end}) {
    // The boxes hold the text as shown, so the stored index is mapped to it before the lookup. The
    // position found is relative to the first box, hence the added origin.
    if (auto found = zazi::line_boxes_position_for_utf8_ix(s.line_boxes, text_input_shown_ix(s, end->utf8_ix))) {
      end->position = origin + found->position;
      end->height = found->height;
    }
  }
}

}  // namespace

std::pair<zazi::LayoutId, std::monostate> TextInputElement::request_layout(const std::optional<zazi::UniqueElementId>&,
                                                                           zazi::Window& window, zazi::App& app) {
  zazi::Style style = zazi::style_default();
  style.size.width = geometry::fraction_length(1.0f);
  {
    // The borrow lasts only for this block and is over before the window is asked for a layout.
    auto s = state_of(text_input, app)->borrow();
    Pixels line_height = text_input_line_height(*s, window);
    if (!s->multi_line) {
      style.size.height = geometry::Length(line_height);
    } else {
      style.flex_grow = 1.0f;
      if (height.is_auto()) {
        style.size.height = geometry::fraction_length(1.0f);
        // Fills the parent but never shrinks below its rows: 3 rows at a line height of 20 give a
        // minimum of 60.
        style.min_size.height = geometry::Length(line_height * static_cast<float>(text_area_rows(*s)));
      } else {
        // A height set by the caller wins over the row count; only one line is kept as the
        // minimum.
        style.size.height = height;
        style.min_size.height = geometry::Length(line_height);
      }
    }
  }
  return {window.request_layout(style, {}), {}};
}

geometry::Point<Pixels> xcompute_scroll_offset(const TextInputStateCell& state, zazi::App& app) {
  // The handle is copied out so that no borrow of the state is open while the App is changed on
  // the next line.
  zazi::Entity<zizurez::TextCursor> cursor = state->borrow()->cursor;
  // Taking the request uses it up. Later frames without a new one keep the current offset, so a
  // user who scrolls away is not pulled back to the caret.
  bool requested = zizurez::take_text_cursor_scroll_request(app, cursor);
  auto s = state->borrow();
  Point<Pixels> offset = s->scroll_handle.offset();
  if (!requested) return offset;
  // Relies on prepaint having placed the caret for this layout already; an older position would
  // scroll to the wrong row.
  const zizurez::TextCursor& c = app.read_entity(cursor);
  Point<Pixels> next = scroll_offset_for_caret(offset, c.position, c.height, s->visible_size);
  if (xlog::enabled(xlog::Level::Debug, kScrollTarget)) {
    XLOG_DEBUG(kScrollTarget, "scroll_offset.y=" + geometry::debug_string(offset.y) +
                                  ", text_cursor_position.y=" + geometry::debug_string(c.position.y) +
                                  ", text_cursor_height=" + geometry::debug_string(c.height) +
                                  ", size.height=" + geometry::debug_string(s->visible_size.height) +
                                  ", new_scroll_offset.y=" + geometry::debug_string(next.y));
    XLOG_DEBUG(kScrollTarget,
               "scroll_offset=" + geometry::debug_string(offset) + ", new_scroll_offset=" + geometry::debug_string(next));
  }
  return next;
}

std::monostate TextInputElement::prepaint(const std::optional<zazi::UniqueElementId>&, Bounds<Pixels> bounds,
                                          std::monostate&, zazi::Window& window, zazi::App& app) {
  const TextInputStateCell state = state_of(text_input, app);
  {
    auto s = state->borrow_mut();
    // Set before the relayout, which lays out by it. No value means no wrapping.
    s->wrap_width = s->multi_line ? std::optional<float>(bounds.size.width.value) : std::nullopt;
    relayout_text_input(*s, window);
    // Keeps room for the caret, so that it can stand after the last character of a full row and
    // still be visible.
    Pixels width = bounds.size.width - Pixels(zizurez::kCaretWidth);
    s->visible_size = {width, s->line_height * static_cast<float>(text_area_rows(*s))};
    // As wide as the widest row, so that a sideways wheel over a long line scrolls within it.
    Pixels widest = width;
    for (const zazi::LineBox& box : s->line_boxes) widest = geometry::max(widest, box.state->width);
    // Together with visible_size this determines how far the text can scroll: 10 lines of height
    // 20 in a 3-row area make 200 against 60, which leaves 140.
    s->content_size = {widest, s->line_height * static_cast<float>(s->line_count)};
    XLOG_DEBUG(kElementTarget, "size=" + geometry::debug_string(s->visible_size) +
                                   ", bounds=" + geometry::debug_string(bounds));
  }
  {
    auto s = state->borrow();
    text_input_check_boundaries(state, app, "the last frame");
    // Needs the fresh line boxes from above, and must come before the scroll offset, which is
    // computed from this position.
    zizurez::update_text_cursor_position(app, s->cursor, s->line_boxes, text_input_shown_ix(*s, text_input_caret(*s, app)));
  }
  // Called between two borrows, since it borrows the state itself.
  Point<Pixels> offset = xcompute_scroll_offset(state, app);
  auto s = state->borrow_mut();
  s->scroll_handle.set_offset(offset);
  // Stored for paint, which draws only these rows. It has to follow both the relayout and the new
  // offset, or paint would pick rows from the wrong place.
  s->visible_range = visible_line_range(s->line_boxes, offset.y, s->visible_size.height);
  XLOG_DEBUG(kElementTarget, "visible_range=" + std::to_string(s->visible_range.start) + ".." +
                                 std::to_string(s->visible_range.end));
  return {};
}

// Copies the focus, the disabled flag, the origin and the cursor handle out of the state, so that
// the caret can be painted once the borrow has ended.
void TextInputElement::paint(const std::optional<zazi::UniqueElementId>&, Bounds<Pixels> bounds, std::monostate&,
                             std::monostate&, zazi::Window& window, zazi::App& app) {
  const TextInputStateCell state = state_of(text_input, app);
  bool focused = false;
  bool disabled = false;
  Point<Pixels> origin;
  zazi::Entity<zizurez::TextCursor> cursor;
  {
    auto s = state->borrow_mut();
    focused = zazi::window_is_focused(window, s->focus_handle.id());
    disabled = s->disabled;
    // Text, selection and caret all hang on this one point, so they scroll together. With the
    // element at y 100 and an offset of -40, the first row starts at y 60.
    origin = bounds.origin + s->scroll_handle.offset();
    cursor = s->cursor;
    if (focused) {
      // Registered anew in each focused paint, so the handler carries the bounds of the current
      // frame.
      window.handle_input(s->focus_handle, text_input_handler(app, window.handle(), text_input.downgrade(), bounds));
    }
    XLOG_DEBUG(kElementTarget, "position=" + geometry::debug_string(origin));
    // The caret stands on the right edge of the viewport; the clip leaves room for it.
    zazi::ContentMask mask{{bounds.origin, {bounds.size.width, bounds.size.height}}};
    window.with_content_mask(mask, [&](zazi::Window& w) {
      {
        // The selection has a cell of its own; this block releases it before the text is painted
        // over the highlight.
        auto sel = s->selection->borrow_mut();
        zizurez::text_selection_set_bounds(*sel, bounds);
        // Repeated every frame, since an edit, a new width or a scroll moves the ends on screen
        // while their text indexes stay the same.
        place_selection(*sel, *s, origin);
        zizurez::text_selection_paint(*sel, w);
      }
      paint_lines(*s, origin, bounds.size.width, w);
    });
  }
  // Painted last, on top of the text. The state is no longer borrowed here, as this call takes the
  // App mutably.
  window.with_content_mask(zazi::ContentMask{bounds}, [&](zazi::Window& w) {
    zizurez::paint_text_cursor_in_input(app, cursor, focused, disabled, origin, w);
  });
  {
    // Stored silently: the bounds are read by the next events, and a notification here would draw
    // frame after frame.
    auto s = state->borrow_mut();
    s->layout_valid = false;
    s->bounds = bounds;
  }
  // Holds the input weakly, so a listener left over from a frame does not keep a released input
  // alive.
  window.on_mouse_event<zazi::MouseMoveEvent>(
      [weak = text_input.downgrade()](const zazi::MouseMoveEvent& e, zazi::DispatchPhase phase, zazi::Window& w,
                                      zazi::App& a) {
        // Once, before any element under the pointer can stop the move.
        if (phase != zazi::DispatchPhase::Capture || e.pressed_button != zazi::MouseButton::Left) return;
        auto done = weak.update(a, [&](TextInput& input, zazi::Context<TextInput>& cx) {
          text_input_on_drag_move(input, e.position, w, cx);
        });
        (void)done;  // a released input has nothing to select
      });
  // A drag released anywhere ends, also outside the input (where its own mouse-up listener
  // does not hear it).
  window.on_mouse_event<zazi::MouseUpEvent>(
      [state](const zazi::MouseUpEvent& e, zazi::DispatchPhase phase, zazi::Window&, zazi::App&) {
        if (phase != zazi::DispatchPhase::Capture || e.button != zazi::MouseButton::Left) return;
        // A shared borrow is enough, because the pending flag lives in the selection's own cell.
        auto s = state->borrow();
        if (!placeholder_shown(*s)) zizurez::text_selection_set_pending(*s->selection->borrow_mut(), false);
      });
}

// ---- the platform's operations --------------------------------------------------------------

std::optional<zazi::SelectedTextRange> text_input_selected_range(const TextInputState& s) {
  // The platform counts UTF-16 units while the selection is kept in bytes. In "a€b" the euro sign
  // covers bytes 1..4 but units 1..2.
  auto range = zizurez::text_selection_range(*s.selection->borrow());
  if (!range) return std::nullopt;
  return zazi::SelectedTextRange{utf8_range_to_utf16(s.text.view(), *range), false};
}

std::optional<zazi::Utf16Range> text_input_marked_range(const TextInputState& s) {
  if (!s.marked_range) return std::nullopt;
  return utf8_range_to_utf16(s.text.view(), *s.marked_range);
}

std::optional<Bounds<Pixels>> text_input_bounds_for_range(const TextInputState& s, zazi::Utf16Range range16,
                                                          Bounds<Pixels> element_bounds) {
  XLOG_DEBUG(kInputTarget, "bounds_for_range");
  ByteRange bytes = utf16_range_to_utf8(s.text.view(), range16);
  // A range given backwards is put in order first.
  if (bytes.start > bytes.end) std::swap(bytes.start, bytes.end);
  // An index that no row holds falls back to a zero position and height instead of failing the
  // query.
  auto start = zazi::line_boxes_position_for_utf8_ix(s.line_boxes, text_input_shown_ix(s, bytes.start))
                   .value_or(zazi::PositionHeight{});
  auto end = zazi::line_boxes_position_for_utf8_ix(s.line_boxes, text_input_shown_ix(s, bytes.end))
                 .value_or(zazi::PositionHeight{});
  // The end can lie left of the start when the range crosses rows. A start at (80, 0) and an end
  // at (30, 20), both 20 high, give left 30, right 80, top 0 and bottom 40: a box 50 wide and 40
  // high.
  Pixels left = std::min(start.position.x, end.position.x), right = std::max(start.position.x, end.position.x);
  Pixels top = std::min(start.position.y, end.position.y);
  Pixels bottom = std::max(start.position.y + start.height, end.position.y + end.height);
  // The same sum as in paint, so the rectangle matches where the text was drawn.
  Point<Pixels> origin = element_bounds.origin + s.scroll_handle.offset();
  return Bounds<Pixels>{{origin.x + left, origin.y + top}, {right - left, bottom - top}};
}

std::optional<std::size_t> text_input_character_index_for_point(const TextInputState& s, Point<Pixels> point) {
  XLOG_DEBUG(kInputTarget, "character_index_for_point");
  return utf8_to_utf16(s.text.view(), text_input_index_for_point(s, point));
}

namespace {

// Queries go through read and changes through edit. Both give up quietly when the App is gone or
// busy, so a platform call can come at a bad moment without harm to the state.
class TextInputHandler final : public zazi::WindowInputHandler {
 public:
  TextInputHandler(std::weak_ptr<zazi::AppCell> app, zazi::AnyWindowHandle window, zazi::WeakEntity<TextInput> input,
                   Bounds<Pixels> bounds)
      : app_(std::move(app)), window_(window), input_(std::move(input)), bounds_(bounds) {}

  std::optional<zazi::SelectedTextRange> selected_text_range() override {
    return read([](const TextInputState& s) { return text_input_selected_range(s); });
  }
  std::optional<zazi::Utf16Range> marked_text_range() override {
    return read([](const TextInputState& s) { return text_input_marked_range(s); });
  }
  std::optional<std::string> text_for_range(zazi::Utf16Range range, zazi::Utf16Range& adjusted) override {
    return read([&](const TextInputState& s) { return std::optional<std::string>(text_input_text_for_range(s, range, adjusted)); });
  }
  void replace_text_in_range(std::optional<zazi::Utf16Range> range, std::string_view text) override {
    edit([&](TextInputEditor& e, zazi::Window& w, zazi::App& app) { text_input_replace(e, range, text, &w, app); });
  }
  void replace_and_mark_text_in_range(std::optional<zazi::Utf16Range> range, std::string_view text,
                                      std::optional<zazi::Utf16Range> selected) override {
    edit([&](TextInputEditor& e, zazi::Window& w, zazi::App& app) {
      text_input_replace_and_mark(e, range, text, selected, &w, app);
    });
  }
  // For callers already inside an update, who pass their window and App. Going through edit would
  // do nothing here, because the App's cell counts as borrowed during an update.
  void replace_text_in_range_in_update(zazi::Window& window, zazi::App& app, std::optional<zazi::Utf16Range> range,
                                       std::string_view text) override {
    auto done = input_.update(app, [&](TextInput& input, zazi::Context<TextInput>& cx) {
      TextInputEditor e{input.state, cx.entity_id(), cx.entity_id(), kInputTarget};
      text_input_replace(e, range, text, &window, cx.app());
    });
    (void)done;
  }
  void unmark_text() override {
    // Drops only the mark; the composed text stays in the input.
    edit([](TextInputEditor& e, zazi::Window&, zazi::App&) { e.state->borrow_mut()->marked_range.reset(); });
  }
  std::optional<Bounds<Pixels>> bounds_for_range(zazi::Utf16Range range) override {
    // Uses the bounds of the paint that created this handler.
    return read([&](const TextInputState& s) { return text_input_bounds_for_range(s, range, bounds_); });
  }
  std::optional<std::size_t> character_index_for_point(Point<Pixels> point) override {
    return read([&](const TextInputState& s) { return text_input_character_index_for_point(s, point); });
  }

 private:
  // f(TextInputEditor&, Window&, App&) inside an update of the input in its window. Not while the
  // App is already borrowed: a platform call never arrives inside an update.
  template <class F>
  void edit(F f) {
    auto cell = app_.lock();
    if (!cell || cell->is_borrowed()) return;
    // The updates nest from App to window to input, because f needs all three at once.
    zazi::app_update(*cell, [&](zazi::App& app) {
      auto done = zazi::update_window(app, window_, [&](zazi::Window& window, zazi::App& a) {
        auto updated = input_.update(a, [&](TextInput& input, zazi::Context<TextInput>& cx) {
          TextInputEditor e{input.state, cx.entity_id(), cx.entity_id(), kInputTarget};
          f(e, window, cx.app());
        });
        (void)updated;
      });
      (void)done;  // a closed window or a released input takes no text
    });
  }
  template <class F>
  auto read(F f) -> decltype(f(std::declval<const TextInputState&>())) {
    using R = decltype(f(std::declval<const TextInputState&>()));
    // R is the optional type that f returns, so each early R{} below means "no answer".
    auto cell = app_.lock();
    if (!cell || cell->is_borrowed()) return R{};
    // Held until f has returned, since the state reference below points into the App's entity.
    auto app = cell->borrow_mut();
    auto input = input_.upgrade();
    if (!input) return R{};
    const TextInputStateCell& state = app->read_entity(*input).state;
    return f(*state->borrow());
  }

  // Weak, like the input below, so a handler kept by the platform extends the life of neither.
  std::weak_ptr<zazi::AppCell> app_;
  zazi::AnyWindowHandle window_;
  zazi::WeakEntity<TextInput> input_;
  Bounds<Pixels> bounds_;
};

}  // namespace

std::unique_ptr<zazi::PlatformInputHandler> text_input_handler(zazi::App& app, zazi::AnyWindowHandle window,
                                                               zazi::WeakEntity<TextInput> input,
                                                               Bounds<Pixels> element_bounds) {
  // Takes the App's cell rather than the App reference, since the handler is used after this call,
  // when it must borrow the App afresh.
  return std::make_unique<TextInputHandler>(app.this_cell(), window, std::move(input), element_bounds);
}

}  // namespace headless
