/*
 * Turns the state of a text input into laid-out rows and answers geometry questions about them.
 * The styles are resolved first, then the shown text and text style go into a key, and
 * relayout_text_input compares that key with the last one to keep the boxes, reshape the changed
 * paragraphs or shape everything. The partial path relies on line_boxes being exactly the layout
 * of layout_key, so the two must change together. Scrolling, visible rows and page size are
 * computed from their arguments alone.
 */
#include "headless/components/text_input/text_input_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "xlog/log.h"
#include "zazi/window/window.h"

namespace headless {
namespace {

constexpr std::string_view kStyleTarget = "headless::components::text_input::xcompute_style";
constexpr std::string_view kTextTarget = "headless::components::text_input::xcompute_text";
constexpr std::string_view kTextStyleTarget = "headless::components::text_input::xcompute_text_style";
constexpr std::string_view kWindowStyleTarget = "headless::components::text_input::xcompute_text_style_from_window";
constexpr std::string_view kRunsTarget = "headless::components::text_input::xcompute_line_runs";

// Compares pointer and size first, so an unchanged shared string costs no pass over its bytes. A
// new string with the same bytes still counts as equal.
bool same_text(const xstd::SharedString& a, const xstd::SharedString& b) {
  return (a.data() == b.data() && a.size() == b.size()) || a.view() == b.view();
}

// Covers what affects each paragraph alike. A change in one of these rules out the partial
// relayout, since paragraphs whose text stayed the same would be out of date too.
bool same_settings(const TextInputLayoutKey& a, const TextInputLayoutKey& b) {
  return a.wrap_width == b.wrap_width && a.rem_size == b.rem_size && a.text_style == b.text_style;
}

// The runs of a text: one in the text style, or the highlights' stretches in theirs.
std::vector<zazi::LineRun> line_runs(zazi::TextSystem& ts, std::size_t len, const zazi::TextStyle& style,
                                     std::vector<TextInputHighlight> highlights, Pixels rem) {
  XLOG_DEBUG(kRunsTarget, "text.len=" + std::to_string(len));
  std::vector<zazi::LineRun> runs;
  // The sweep below only moves forward, so the highlights must come in order of their start.
  std::sort(highlights.begin(), highlights.end(),
            [](const TextInputHighlight& a, const TextInputHighlight& b) { return a.range.start < b.range.start; });
  std::size_t at = 0;
  for (const TextInputHighlight& h : highlights) {
    // Where highlights overlap, the earlier one keeps the shared bytes. With 2..6 and 4..9 over 8
    // bytes, the second is cut to 6..8. `at` never exceeds len, as clamp requires of its bounds.
    std::size_t start = std::clamp(h.range.start, at, len), end = std::clamp(h.range.end, at, len);
    // Drops highlights that are empty, reversed, past the end or wholly covered by earlier ones.
    // `at` stays, so the next run still starts where the last one ended.
    if (end <= start) continue;
    if (start > at) runs.push_back(zazi::line_run_from_text_style(ts, style, start - at, rem));
    runs.push_back(zazi::line_run_from_text_style(ts, zazi::refined_text_style(style, h.style), end - start, rem));
    at = end;
  }
  // The run lengths add up to len in every case. An empty text gets one run of length 0, so the
  // shaper still receives a style.
  if (at < len || runs.empty()) runs.push_back(zazi::line_run_from_text_style(ts, style, len - at, rem));
  return runs;
}

// The returned boxes count their offsets from the start of the text passed in. A caller that
// passes a part of the text has to shift them.
std::vector<zazi::LineBox> shape(zazi::Window& window, std::string_view text, const zazi::TextStyle& style,
                                 std::vector<TextInputHighlight> highlights, const TextInputLayoutKey& key,
                                 Pixels line_height) {
  auto runs = line_runs(*window.text_system(), text.size(), style, std::move(highlights), key.rem_size);
  zazi::ShapeTextOptions options;
  if (key.wrap_width) options.wrap_width = Pixels(*key.wrap_width);
  // An empty paragraph has no glyphs to take a height from, so it gets that of a normal row.
  options.empty_line_height = line_height;
  return zazi::shape_text_lines(window.line_box_cache(), text, runs, options);
}

// Reshapes the paragraphs an edit touched: those from the first changed byte to the last, with
// the line feeds around them. The others keep their states; the later ones move by the change in
// length.
void relayout_changed_paragraphs(TextInputState& s, zazi::Window& window, const TextInputLayoutKey& old_key,
                                 const TextInputLayoutKey& key, Pixels line_height) {
  std::string_view before = old_key.shown.view(), after = key.shown.view();
  std::size_t limit = std::min(before.size(), after.size());
  // Bounding the first range by the shorter length keeps the second iterator inside `after` as
  // well.
  std::size_t prefix = std::mismatch(before.begin(), before.begin() + limit, after.begin()).first - before.begin();
  // Limited to what the prefix left over, so the two never claim the same byte: "aa" to "aaa"
  // gives prefix 2 and suffix 0. The comparison may stop inside a UTF-8 sequence, which does no
  // harm because the reshaped part is widened to whole paragraphs.
  std::size_t suffix = 0;
  while (suffix < limit - prefix && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) ++suffix;
  auto& boxes = s.line_boxes;
  // The first box whose text or following line feed is touched, and the first one after the change.
  std::size_t first = 0;
  while (first < boxes.size() && boxes[first].utf8_ix + boxes[first].len() < prefix) ++first;
  // Traced for "one\ntwo" to "one!\ntwo": prefix 3, suffix 4, so first is 0. The second box starts
  // at 4, which is not below 7 - 4 + 1, so last is 1. Only "one!" is reshaped and the second box
  // moves from 4 to 5.
  std::size_t last = first;
  while (last < boxes.size() && boxes[last].utf8_ix < before.size() - suffix + 1) ++last;
  const std::ptrdiff_t delta = static_cast<std::ptrdiff_t>(after.size()) - static_cast<std::ptrdiff_t>(before.size());
  std::size_t start = boxes[first].utf8_ix;
  // The kept box's new start less 1 is the line feed before it, which belongs to no box. The sum
  // is done signed because delta is negative when the text shrinks.
  std::size_t end = last < boxes.size() ? static_cast<std::size_t>(static_cast<std::ptrdiff_t>(boxes[last].utf8_ix) + delta) - 1
                                        : after.size();
  std::vector<zazi::LineBox> middle = shape(window, after.substr(start, end - start), key.text_style, {}, key, line_height);
  for (zazi::LineBox& b : middle) b.utf8_ix += start;
  // Must run before the insert or erase below, while `last` still indexes the first kept box.
  for (std::size_t k = last; k < boxes.size(); ++k) {
    boxes[k].utf8_ix = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(boxes[k].utf8_ix) + delta);
  }
  std::size_t replaced = last - first;
  // Overwrites as many boxes as both sides have, then inserts or erases the difference. Splitting
  // "first line" into "first\n line" replaces one box by two: one is overwritten and one inserted.
  std::size_t common = std::min(replaced, middle.size());
  std::move(middle.begin(), middle.begin() + common, boxes.begin() + first);
  if (middle.size() > replaced) {
    boxes.insert(boxes.begin() + first + common, std::make_move_iterator(middle.begin() + common),
                 std::make_move_iterator(middle.end()));
  } else if (replaced > middle.size()) {
    boxes.erase(boxes.begin() + first + common, boxes.begin() + last);
  }
}

}  // namespace

void xcompute_text_style_from_window(TextInputState& s, zazi::Window& window) {
  zazi::TextStyle from = window.text_style();
  XLOG_DEBUG(kWindowStyleTarget, "font_family=" + from.font_family.str() + ", color=" + color::debug_string(from.color));
  zazi::TextStyleRefinement text;
  text.font_family = from.font_family;
  text.color = from.color;
  s.style.text = std::move(text);
}

zazi::StyleRefinement xcompute_style(const TextInputState& s) {
  // Edits a copy, so style_fn starts from the same base at each call and its changes do not pile
  // up in the state.
  zazi::StyleRefinement style = s.style;
  if (s.style_fn) s.style_fn(style);
  if (placeholder_shown(s) && s.placeholder_style) {
    zazi::StyleRefinement placeholder = *s.placeholder_style;
    if (s.placeholder_style_fn) s.placeholder_style_fn(placeholder);
    // Applied after style_fn, so where both set a value the placeholder's wins.
    zazi::refine_style(style, placeholder);
  }
  if (xlog::enabled(xlog::Level::Debug, kStyleTarget)) XLOG_DEBUG(kStyleTarget, "style=" + zazi::debug_string(style));
  return style;
}

xstd::SharedString xcompute_text(const TextInputState& s) {
  // Tested before the placeholder, so a masked input never shows its placeholder from here. This
  // return also comes before the log line, which keeps the length of a masked text out of it.
  if (s.masked) return s.mask ? s.mask(s.text) : xstd::SharedString(default_mask(s.text.view()));
  xstd::SharedString shown = placeholder_shown(s) ? s.placeholder : s.text;
  XLOG_DEBUG(kTextTarget, "text.len=" + std::to_string(shown.size()));
  return shown;
}

zazi::TextStyle xcompute_text_style(const TextInputState& s, zazi::TextStyle base) {
  // The two cases exclude each other through s.disabled, so a disabled input showing its
  // placeholder fades once, not twice. A disabled style turns the fade off even while the
  // placeholder shows.
  bool fade = (s.disabled && !s.disabled_style) || (!s.disabled && placeholder_shown(s) && !s.placeholder_style);
  if (fade) base.color = color::adjust_alpha(base.color, -0.6f);
  if (xlog::enabled(xlog::Level::Debug, kTextStyleTarget)) {
    XLOG_DEBUG(kTextStyleTarget, "text_style.color=" + color::debug_string(base.color));
  }
  return base;
}

zazi::TextStyle text_input_text_style(const TextInputState& s) {
  zazi::StyleRefinement style = xcompute_style(s);
  // Whatever the refinement leaves unset comes from the default style, so the result is a complete
  // text style.
  zazi::TextStyle base = zazi::refined_text_style(zazi::text_style_default(), style.text);
  return xcompute_text_style(s, std::move(base));
}

Pixels text_input_line_height(const TextInputState& s, zazi::Window& window) {
  return zazi::line_height_in_pixels(text_input_text_style(s), window.rem_size());
}

std::size_t text_area_rows(std::optional<std::size_t> rows, std::optional<std::size_t> max_rows,
                           std::optional<std::size_t> min_rows, std::size_t line_count) {
  // A fixed count ignores both limits: rows 7 with a maximum of 2 gives 7.
  if (rows) return std::max<std::size_t>(*rows, 1);
  std::size_t shown = line_count;
  if (max_rows) shown = std::min(shown, *max_rows);
  // Applied after the maximum, so the minimum wins when they conflict: maximum 2, minimum 4 and
  // one line give 4.
  if (min_rows) shown = std::max(shown, *min_rows);
  return std::max<std::size_t>(shown, 1);
}

// Uses the line count stored by the last relayout, so after an edit it is current only once
// relayout_text_input has run.
std::size_t text_area_rows(const TextInputState& s) {
  return text_area_rows(s.rows, s.max_rows, s.min_rows, s.line_count);
}

void relayout_text_input(TextInputState& s, zazi::Window& window) {
  // Gathers what the layout depends on, apart from the highlights. A single-line input drops its
  // wrap width and so is not wrapped.
  TextInputLayoutKey key{xcompute_text(s), s.multi_line ? s.wrap_width : std::nullopt, text_input_text_style(s),
                         window.rem_size()};
  std::vector<TextInputHighlight> highlights = s.highlights ? s.highlights(s) : std::vector<TextInputHighlight>{};
  const bool plain = highlights.empty();
  if (plain && s.layout_key && same_settings(*s.layout_key, key) && same_text(s.layout_key->shown, key.shown)) {
    s.layout_valid = true;
    return;
  }
  Pixels line_height = zazi::line_height_in_pixels(key.text_style, key.rem_size);
  // A set layout_key means the boxes were made without highlights from that key's text. The boxes
  // must not be empty, because the partial path indexes the first touched one.
  if (plain && s.layout_key && same_settings(*s.layout_key, key) && !s.line_boxes.empty()) {
    relayout_changed_paragraphs(s, window, *s.layout_key, key, line_height);
  } else {
    s.line_boxes = shape(window, key.shown.view(), key.text_style, std::move(highlights), key, line_height);
  }
  s.line_count = zazi::line_boxes_total_lines(s.line_boxes);
  s.line_height = line_height;
  // A layout with highlights is never taken for one without.
  if (plain) {
    // Stored only after the boxes are done: the partial relayout above still needs the old key to
    // find what changed.
    s.layout_key = std::move(key);
  } else {
    s.layout_key.reset();
  }
  s.layout_valid = true;
}

geometry::Point<Pixels> scroll_offset_for_caret(geometry::Point<Pixels> offset, geometry::Point<Pixels> caret,
                                                Pixels caret_height, geometry::Size<Pixels> visible) {
  using geometry::pixels_total_cmp;
  // Offsets are 0 or negative once scrolled, and the caret appears at offset plus caret. With a 40
  // px high viewport, a 20 px caret at y 60 ends at 80, so the offset becomes 40 - 60 - 20 = -40.
  // A caret taller than the viewport is aligned by its bottom, since that test comes first.
  geometry::Point<Pixels> next = offset;
  if (pixels_total_cmp(offset.x + caret.x, visible.width) > 0) {
    next.x = visible.width - caret.x;
  } else if (pixels_total_cmp(offset.x + caret.x, Pixels(0)) < 0) {
    next.x = Pixels(0) - caret.x;
  }
  if (pixels_total_cmp(offset.y + caret.y + caret_height, visible.height) > 0) {
    next.y = visible.height - caret.y - caret_height;
  } else if (pixels_total_cmp(offset.y + caret.y, Pixels(0)) < 0) {
    next.y = Pixels(0) - caret.y;
  }
  return next;
}

TextInputRowRange visible_line_range(std::span<const zazi::LineBox> boxes, Pixels scroll_y, Pixels height) {
  // scroll_y is negative when scrolled down, so this is the viewport in text coordinates. With 20
  // px rows, height 40 and scroll_y -30 it spans 30 to 70 and the result is rows 1 up to, not
  // including, 4.
  Pixels top = Pixels(0) - scroll_y;
  Pixels bottom = height - scroll_y;
  std::optional<std::size_t> start, end;
  std::size_t row = 0;
  Pixels y;
  for (const zazi::LineBox& box : boxes) {
    for (const zazi::Segment& seg : box.state->segments) {
      // A row whose bottom just touches the top edge still counts as visible.
      if (!start && !(y + seg.height < top)) start = row;
      if (!end && !(y < bottom)) end = row;
      y += seg.height;
      ++row;
    }
    if (end) break;
  }
  if (!start) return {0, row};
  return {*start, end.value_or(row)};
}

std::pair<std::size_t, std::size_t> box_row_range(TextInputRowRange visible, std::size_t rows_before) {
  // Stops at 0, since an unsigned difference would wrap to a huge row number. The results are not
  // cut to the box's own row count: rows 3..5 stay 3..5 for a first box of two rows.
  auto sub = [](std::size_t a, std::size_t b) { return a > b ? a - b : 0; };
  return {sub(visible.start, rows_before), sub(visible.end, rows_before)};
}

std::ptrdiff_t page_rows(Pixels visible_height, Pixels line_height) {
  float rows = std::trunc(visible_height.value / line_height.value);
  // 0 divided by 0 ends here. The checks come before the cast because converting a NaN or an
  // out-of-range float to an integer is undefined in C++.
  if (std::isnan(rows)) return 0;
  // Converting the maximum to float rounds it up, so >= already catches the first value that would
  // not fit. A line height of 0 gives infinity and lands here.
  if (rows >= static_cast<float>(std::numeric_limits<std::ptrdiff_t>::max())) {
    return std::numeric_limits<std::ptrdiff_t>::max();
  }
  // Negated by page up: the lowest count keeps a negation in range.
  if (rows <= -static_cast<float>(std::numeric_limits<std::ptrdiff_t>::max())) {
    return -std::numeric_limits<std::ptrdiff_t>::max();
  }
  return static_cast<std::ptrdiff_t>(rows);
}

}  // namespace headless
