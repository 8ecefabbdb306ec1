/*
 * Carries out the commands of a text input: caret moves, selection, mouse, deletion, clipboard,
 * history and moves by rows. A command reads the shared state through short borrows, works out a
 * byte offset or range, and hands it to move_to, select_to or text_input_replace, through which
 * all text changes here pass. Borrows end before those steps, which work on the same state cell.
 * Commands that set the cursor themselves, the double click and the row moves, then check the
 * boundaries and notify the owner.
 */
#include "headless/components/text_input/text_input_like.h"

#include <algorithm>

#include "headless/components/text_input/text_input_layout.h"
#include "xlog/log.h"
#include "zazi/platform/platform.h"
#include "zazi/window/window.h"
#include "zizurez/xtext/text_cursor_parental.h"

namespace headless::text_input_like {
namespace {

constexpr std::string_view kLikeTarget = "headless::components::text_input::text_input_like";
constexpr std::string_view kAreaLikeTarget = "headless::components::text_area::text_area_like";

using zizurez::TextCursor;

void record(std::string_view what) { XLOG_DEBUG(kLikeTarget, what); }

// This and the next helpers return values, not references into the state, so the borrow ends with
// the call and the caller may go on to change the state.
zazi::Entity<TextCursor> cursor_of(const TextInputEditor& e) { return e.state->borrow()->cursor; }
std::size_t caret_of(const TextInputEditor& e, App& app) { return text_input_caret(*e.state->borrow(), app); }
std::optional<ByteRange> selection_of(const TextInputEditor& e) {
  return zizurez::text_selection_range(*e.state->borrow()->selection->borrow());
}
// The returned string keeps its bytes alive for the whole expression, which is why callers can
// take a view of it inside a call's arguments.
xstd::SharedString text_of(const TextInputEditor& e) { return e.state->borrow()->text; }

void pause(const TextInputEditor& e, App& app) { zizurez::pause_text_cursor_blink(app, cursor_of(e)); }
void move_to(const TextInputEditor& e, std::size_t ix, App& app) { text_input_move_cursor_to(e.state, ix, e.owner, app); }
void select_to(const TextInputEditor& e, std::size_t ix, App& app) { text_input_select_to(e.state, ix, e.owner, app); }

// Replaces a byte range of the current text (converted for the edit step, which counts UTF-16).
bool replace_bytes(const TextInputEditor& e, ByteRange range, std::string_view text, Window& w, App& app) {
  // Converts against the text as it is now, so the range must belong to the current text. In "éa"
  // the bytes 2..3 become units 1..2, since "é" takes two bytes but one UTF-16 unit.
  zazi::Utf16Range range16 = utf8_range_to_utf16(text_of(e).view(), range);
  return text_input_replace(e, range16, text, &w, app);
}

void restart_unless_disabled(const TextInputEditor& e, App& app) { text_input_restart_caret(e.state, app); }

// The paragraph (between line feeds) that holds ix.
ByteRange paragraph_at(std::string_view text, std::size_t ix) {
  // Searches back from the byte before ix, so a caret right in front of a line feed belongs to the
  // paragraph that feed ends. In "ab\ncd", 2 gives 0..2 and 4 gives 3..5. At 0 there is no byte
  // before, and ix - 1 would wrap around.
  std::size_t start = ix == 0 ? 0 : text.rfind('\n', ix - 1);
  start = start == std::string_view::npos || ix == 0 ? 0 : start + 1;
  std::size_t end = text.find('\n', ix);
  return {start, end == std::string_view::npos ? text.size() : end};
}

}  // namespace

void left(const TextInputEditor& e, Window&, App& app) {
  record("left");
  pause(e, app);
  // With a selection the caret goes to its start and takes no further step.
  if (auto sel = selection_of(e)) return move_to(e, sel->start, app);
  std::size_t c = caret_of(e, app);
  // Steps by grapheme, so a letter with its combining marks is passed as one and the caret never
  // lands inside a character's bytes.
  std::size_t to = previous_grapheme_boundary(text_of(e).view(), c);
  XLOG_DEBUG(kLikeTarget, "utf8_ix=" + std::to_string(c) + ", new_utf8_ix=" + std::to_string(to));
  move_to(e, to, app);
}

void right(const TextInputEditor& e, Window&, App& app) {
  record("right");
  pause(e, app);
  // The mirror of left: a selection collapses to its end.
  if (auto sel = selection_of(e)) return move_to(e, sel->end, app);
  std::size_t c = caret_of(e, app);
  std::size_t to = next_grapheme_boundary(text_of(e).view(), c);
  XLOG_DEBUG(kLikeTarget, "utf8_ix=" + std::to_string(c) + ", new_utf8_ix=" + std::to_string(to));
  move_to(e, to, app);
}

void alt_left(const TextInputEditor& e, Window&, App& app) {
  record("alt_left");
  pause(e, app);
  // Starts at the caret even when there is a selection, unlike left, which collapses it to an
  // edge.
  move_to(e, previous_word_start(text_of(e).view(), caret_of(e, app)), app);
}

void alt_right(const TextInputEditor& e, Window&, App& app) {
  record("alt_right");
  pause(e, app);
  move_to(e, next_word_end(text_of(e).view(), caret_of(e, app)), app);
}

void home(const TextInputEditor& e, Window&, App& app) {
  record("home");
  pause(e, app);
  // Goes to the start of the whole text, not of the row or paragraph, in a multi-line input too.
  move_to(e, 0, app);
}

void end(const TextInputEditor& e, Window&, App& app) {
  record("end");
  pause(e, app);
  move_to(e, text_of(e).size(), app);
}

void select_left(const TextInputEditor& e, Window&, App& app) {
  record("select_left");
  // Measures from the caret, not from an edge of the selection, so repeated presses carry on from
  // where the last one put it.
  select_to(e, previous_grapheme_boundary(text_of(e).view(), caret_of(e, app)), app);
}

void select_right(const TextInputEditor& e, Window&, App& app) {
  record("select_right");
  select_to(e, next_grapheme_boundary(text_of(e).view(), caret_of(e, app)), app);
}

void select_alt_left(const TextInputEditor& e, Window&, App& app) {
  record("select_alt_left");
  select_to(e, previous_word_start(text_of(e).view(), caret_of(e, app)), app);
}

void select_alt_right(const TextInputEditor& e, Window&, App& app) {
  record("select_alt_right");
  select_to(e, next_word_end(text_of(e).view(), caret_of(e, app)), app);
}

void select_to_home(const TextInputEditor& e, Window&, App& app) {
  record("select_to_home");
  select_to(e, 0, app);
}

void select_to_end(const TextInputEditor& e, Window&, App& app) {
  record("select_to_end");
  select_to(e, text_of(e).size(), app);
}

void select_all(const TextInputEditor& e, Window&, App& app) {
  record("select_all");
  // The move to 0 must come first: it gives the selection its fixed end. Extending alone would
  // keep an older starting point. The caret finishes at the end of the text.
  move_to(e, 0, app);
  select_to(e, text_of(e).size(), app);
}

void show_character_palette(const TextInputEditor&, Window& w, App&) {
  record("show_character_palette");
  w.platform_window().show_character_palette();
}

void on_mouse_down(const TextInputEditor& e, const zazi::MouseDownEvent& event, Window&, App& app) {
  record("on_mouse_down");
  // The laid-out lines show the placeholder, not the text.
  if (placeholder_shown(*e.state->borrow())) return move_to(e, 0, app);
  std::size_t ix = text_input_index_for_point(*e.state->borrow(), event.position);
  XLOG_DEBUG(kLikeTarget, "position=" + geometry::debug_string(event.position) + ", utf8_ix=" + std::to_string(ix));
  // Tested before shift, so a double click picks the word with or without it. A third click has a
  // count of 3 and is handled as a single one.
  if (event.button == zazi::MouseButton::Left && event.click_count == 2) {
    ByteRange word = word_range_at(text_of(e).view(), ix);
    // Declared outside the block so that both borrows are released before the cursor is updated.
    zazi::Entity<TextCursor> cursor;
    {
      auto s = e.state->borrow();
      cursor = s->cursor;
      auto sel = s->selection->borrow_mut();
      zizurez::text_selection_set_range(*sel, zizurez::text_selection_from_range(word));
      // The caret is put at the word's end, so the selection must run forward. A flag left over
      // from an earlier backward selection would contradict that.
      zizurez::text_selection_set_reversed(*sel, false);
    }
    zizurez::set_text_cursor_state(app, cursor, word.end);
    text_input_check_boundaries(e.state, app, "a double click");
    app.notify(e.owner);
    // Leaves before the selection is marked pending, so a double click starts no drag.
    return;
  }
  if (event.modifiers.shift) {
    select_to(e, ix, app);
  } else {
    move_to(e, ix, app);
  }
  // Marks the selection as still being made with the button down. on_mouse_up clears the mark.
  zizurez::text_selection_set_pending(*e.state->borrow()->selection->borrow_mut(), true);
}

void on_mouse_up(const TextInputEditor& e, const zazi::MouseUpEvent&, Window&, App&) {
  record("on_mouse_up");
  auto s = e.state->borrow();
  // Matches on_mouse_down, which returns before setting the mark while the placeholder shows.
  if (placeholder_shown(*s)) return;
  zizurez::text_selection_set_pending(*s->selection->borrow_mut(), false);
}

void scroll_wheel(const TextInputEditor& e, const zazi::ScrollWheelEvent& event, Window& w, App& app) {
  bool moved = false;
  {
    auto s = e.state->borrow();
    geometry::Point<Pixels> delta;
    if (const auto* pixels = std::get_if<geometry::Point<Pixels>>(&event.delta.delta)) {
      delta = *pixels;
    } else {
      // Wheels that report lines are scaled by the row height of the last layout: 3 lines of 20 px
      // scroll 60 px.
      const auto& lines = std::get<geometry::Point<float>>(event.delta.delta);
      delta = {s->line_height * lines.x, s->line_height * lines.y};
    }
    geometry::Point<Pixels> offset = s->scroll_handle.offset();
    auto clamp_axis = [](Pixels value, Pixels visible, Pixels content) {
      // The offset runs from visible - content up to 0: a 60 px viewport over 200 px of content
      // allows -140 to 0. Content smaller than the viewport gives a lower bound of 0 and cannot
      // scroll.
      Pixels low = geometry::min(Pixels(0), visible - content);
      return geometry::clamp(value, low, Pixels(0));
    };
    geometry::Point<Pixels> next{clamp_axis(offset.x + delta.x, s->visible_size.width, s->content_size.width),
                                 clamp_axis(offset.y + delta.y, s->visible_size.height, s->content_size.height)};
    // Compared after clamping, so a wheel turn at the end of the range counts as no movement. The
    // event is then left to propagate, and a scrollable element around the input can take it.
    moved = !(next == offset);
    s->scroll_handle.set_offset(next);
  }
  if (!moved) return;
  w.stop_propagation();
  app.notify(e.owner);
}

void pause_blink_on_key_down(const TextInputEditor& e, const zazi::KeyDownEvent&, Window&, App& app) { pause(e, app); }

void backspace(const TextInputEditor& e, Window& w, App& app) {
  record("backspace");
  std::size_t c = caret_of(e, app);
  std::size_t from = previous_grapheme_boundary(text_of(e).view(), c);
  if (selection_of(e)) {
    // No range is passed, which leaves it to the edit step to replace the selection.
    text_input_replace(e, std::nullopt, "", &w, app);
  } else {
    // Removes the whole grapheme before the caret, which may be several bytes. At the start of the
    // text the range is empty.
    replace_bytes(e, {from, c}, "", w, app);
  }
  pause(e, app);
}

void delete_forward(const TextInputEditor& e, Window& w, App& app) {
  record("delete");
  std::size_t c = caret_of(e, app);
  std::size_t to = next_grapheme_boundary(text_of(e).view(), c);
  if (selection_of(e)) {
    text_input_replace(e, std::nullopt, "", &w, app);
  } else {
    // As in backspace, but the range reaches forward from the caret to the next grapheme boundary.
    replace_bytes(e, {c, to}, "", w, app);
  }
  pause(e, app);
}

void delete_to_previous_word_start(const TextInputEditor& e, Window& w, App& app) {
  record("delete_to_previous_word_start");
  std::size_t c = caret_of(e, app);
  // The range is measured from the caret, and a selection is not looked at here, unlike in
  // backspace.
  replace_bytes(e, {previous_word_start(text_of(e).view(), c), c}, "", w, app);
  restart_unless_disabled(e, app);
}

void delete_to_next_word_end(const TextInputEditor& e, Window& w, App& app) {
  record("delete_to_next_word_end");
  std::size_t c = caret_of(e, app);
  replace_bytes(e, {c, next_word_end(text_of(e).view(), c)}, "", w, app);
  restart_unless_disabled(e, app);
}

void delete_to_line_start(const TextInputEditor& e, Window& w, App& app) {
  record("delete_to_line_start");
  std::size_t c = caret_of(e, app);
  // "Line" means the paragraph between line feeds, not the wrapped row. In "ab\ncd" with the caret
  // at 4 this removes "c". At the start of a paragraph the range is empty, so the line feed before
  // it stays.
  replace_bytes(e, {paragraph_at(text_of(e).view(), c).start, c}, "", w, app);
  pause(e, app);
}

void delete_to_line_end(const TextInputEditor& e, Window& w, App& app) {
  record("delete_to_line_end");
  std::size_t c = caret_of(e, app);
  // Stops in front of the line feed: in "ab\ncd" with the caret at 1 only "b" goes and the
  // paragraphs are not joined.
  replace_bytes(e, {c, paragraph_at(text_of(e).view(), c).end}, "", w, app);
  pause(e, app);
}

namespace {
// The selected text when copying may take it.
std::optional<std::string> copyable(const TextInputEditor& e, std::string_view what) {
  auto s = e.state->borrow();
  auto sel = zizurez::text_selection_range(*s->selection->borrow());
  XLOG_DEBUG(kLikeTarget, std::string(what) + ", text_selection_utf8_range=" + zizurez::debug_string(sel));
  // A masked input gives nothing, so its plain text does not reach the clipboard. An empty
  // selection gives nothing either, which keeps the clipboard's present content.
  if (s->masked || !sel || sel->empty()) return std::nullopt;
  return std::string(s->text.view().substr(sel->start, sel->len()));
}
}  // namespace

void copy(const TextInputEditor& e, Window&, App& app) {
  if (auto text = copyable(e, "copy")) app.platform()->write_to_clipboard(zazi::ClipboardItem::from_string(*text));
}

void cut(const TextInputEditor& e, Window& w, App& app) {
  auto text = copyable(e, "cut");
  // Whatever may not be copied is not removed either, so cutting in a masked input changes
  // nothing.
  if (!text) return;
  app.platform()->write_to_clipboard(zazi::ClipboardItem::from_string(*text));
  text_input_replace(e, std::nullopt, "", &w, app);
}

namespace {

// One edit to repeat: the text to put over a byte range. The range refers to the text as the
// previous edits of the same group left it.
struct Replay {
  ByteRange range;
  std::string text;
};

// Whether the input would take every edit of the replay: it is enabled and its filter accepts
// each text along the way.
bool replay_accepted(const TextInputState& s, const std::vector<Replay>& replay) {
  if (s.disabled) return false;
  std::string text(s.text.view());
  for (const Replay& r : replay) {
    // Cut to the trial text's length, because substr throws when its start lies past the end.
    ByteRange range{std::min(r.range.start, text.size()), std::min(r.range.end, text.size())};
    text = text.substr(0, range.start) + r.text + text.substr(range.end);
    // The filter sees each text in between, not just the last one, because the edits are applied
    // one at a time. Refusing the group as a whole avoids applying half of it.
    if (s.filter && !s.filter(text)) return false;
  }
  return true;
}

// Shared by undo and redo, which differ in the direction of the peek and step and in how an item
// becomes an edit. The group is looked at first, tried on a copy of the text, and only then is the
// history stepped and the edits applied.
template <class Peek, class Step, class Item>
void replay_history(const TextInputEditor& e, Window& w, App& app, Peek peek, Step step, Item item) {
  std::vector<Replay> replay;
  {
    auto s = e.state->borrow_mut();
    auto group = peek(s->history);
    if (!group) return;
    for (const auto& i : *group) replay.push_back(item(i));
    // Returns before the step, so a refused undo or redo leaves the history where it was.
    if (!replay_accepted(*s, replay)) return;
    (void)step(s->history);
    // Tells the edit step that what follows comes from the history. It has to be set before the
    // first edit and stay set until the last, and the borrow ends first because the edits use the
    // same state.
    s->history.replaying = true;
  }
  for (const Replay& r : replay) replace_bytes(e, r.range, r.text, w, app);
  e.state->borrow_mut()->history.replaying = false;
}

}  // namespace

void undo(const TextInputEditor& e, Window& w, App& app) {
  record("undo");
  using H = zizurez::History<zizurez::TextInputHistoryItem>;
  // Undo puts the old text over the range the new text fills. If "cat" at 4..7 became "horse", it
  // writes "cat" over 4..9.
  replay_history(
      e, w, app, [](const H& h) { return zizurez::history_undo_group(h); },
      [](H& h) { return zizurez::history_undo_step(h); },
      [](const zizurez::TextInputHistoryItem& i) { return Replay{i.new_range, i.old_text}; });
}

void redo(const TextInputEditor& e, Window& w, App& app) {
  record("redo");
  using H = zizurez::History<zizurez::TextInputHistoryItem>;
  // The reverse pairing: for the same edit, redo writes "horse" over 4..7.
  replay_history(
      e, w, app, [](const H& h) { return zizurez::history_redo_group(h); },
      [](H& h) { return zizurez::history_redo_step(h); },
      [](const zizurez::TextInputHistoryItem& i) { return Replay{i.old_range, i.new_text}; });
}

void paste(const TextInputEditor& e, bool single_line, Window& w, App& app) {
  XLOG_DEBUG(e.log_target, "paste");
  std::optional<zazi::ClipboardItem> item = app.platform()->read_from_clipboard();
  // An item without text (an image) replaces nothing: the selection stays.
  std::optional<std::string> pasted = item ? item->text() : std::nullopt;
  // Going on with an empty text would replace the selection by nothing and so delete it.
  if (!pasted || pasted->empty()) return;
  // The clipboard text is adapted to the kind of input before it is inserted, so the edit step
  // gets the adapted text and not the raw one.
  std::string text = single_line ? single_line_paste_text(*pasted) : multi_line_paste_text(*pasted);
  text_input_replace(e, std::nullopt, text, &w, app);
}

// Replaces the selection when there is one, like typed text.
void insert_newline(const TextInputEditor& e, Window& w, App& app) { text_input_replace(e, std::nullopt, "\n", &w, app); }

// ---- multi-line ---------------------------------------------------------------------------

std::optional<std::size_t> text_cursor_vertical_move(const TextInputState& s, std::size_t ix, Pixels preferred_x,
                                                     std::ptrdiff_t delta) {
  if (xlog::enabled(xlog::Level::Debug, kAreaLikeTarget)) {
    XLOG_DEBUG(kAreaLikeTarget, "text_cursor_utf8_ix=" + std::to_string(ix) + ", text_cursor_preferred_position_x=" +
                                    geometry::debug_string(preferred_x) + ", direction=" + std::to_string(delta));
  }
  const auto& boxes = s.line_boxes;
  std::size_t rows = zazi::line_boxes_total_lines(boxes);
  // No result means there is nothing to move over. The callers then keep the offset they started
  // from.
  if (rows == 0 || ix > s.text.size()) return std::nullopt;
  // The rows are those of the laid-out text (a mask, when masked).
  const xstd::SharedString shown = s.masked ? xcompute_text(s) : s.text;
  // From here to the end ix counts in the shown text, whose mask characters can differ in bytes
  // from the real ones. The result is converted back on return.
  ix = text_input_shown_ix(s, ix);
  auto row = zazi::line_boxes_line_ix_for_utf8_ix(boxes, ix);
  if (!row) return std::nullopt;
  std::ptrdiff_t wanted = static_cast<std::ptrdiff_t>(*row) + delta;
  // Moves past either end stop at the first or last row: from row 3 of 5, a move by 4 wants row 7
  // and gets row 4.
  std::size_t target = static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(wanted, 0, static_cast<std::ptrdiff_t>(rows) - 1));
  XLOG_DEBUG(kAreaLikeTarget, "segment_ix=" + std::to_string(*row) + ", new_segment_ix=" + std::to_string(target));
  // Moving up from the first row goes to the start of the text. Moving down from the last of
  // several rows does not return here and lands on the same row at the preferred x.
  if (target == *row && target == 0) return 0;
  auto [box_ix, seg_ix] = zazi::line_boxes_line_at(boxes, target);
  XLOG_DEBUG(kAreaLikeTarget, "line_box_ix=" + std::to_string(box_ix) + ", line_box_segment_ix=" + std::to_string(seg_ix));
  const zazi::LineBox& box = boxes[box_ix];
  const auto& segs = box.state->segments;
  if (seg_ix >= segs.size()) return std::nullopt;
  // The position query works in the box's own coordinates, so the heights of the rows above the
  // target in this box are added up.
  Pixels top;
  for (std::size_t k = 0; k < seg_ix; ++k) top += segs[k].height;
  std::size_t local = box.utf8_ix_for_position(preferred_x, top).value_or(segs[seg_ix].utf8_ix);
  // The end of a wrapped row is where the next one starts: stay on the row.
  if (seg_ix + 1 < segs.size() && local >= segs[seg_ix + 1].utf8_ix && local > segs[seg_ix].utf8_ix) {
    // If a row holds bytes 0..6 and the next starts at 6, a position beyond the right edge yields
    // 6, which would show on the next row. One grapheme back, 5 for plain letters, keeps the caret
    // on the wanted row.
    local = previous_grapheme_boundary(shown.view().substr(box.utf8_ix, box.len()), segs[seg_ix + 1].utf8_ix);
  }
  // The cap keeps the result inside the text even when the boxes hold a placeholder: the text is
  // then empty and the result starts from 0.
  std::size_t result = text_input_text_ix(s, std::min(box.utf8_ix + local, shown.size()));
  XLOG_DEBUG(kAreaLikeTarget, "new_text_cursor_utf8_ix=" + std::to_string(result));
  return result;
}

void move_cursor_by_lines(const TextInputEditor& e, std::ptrdiff_t delta, Window&, App& app) {
  pause(e, app);
  zazi::Entity<TextCursor> cursor = cursor_of(e);
  std::size_t from = 0;
  {
    auto s = e.state->borrow();
    auto sel = s->selection->borrow_mut();
    // With a selection the move starts from its anchor, not from the caret. The anchor has to be
    // read before the reset below clears it.
    from = zizurez::text_selection_anchor_utf8_ix(*sel).value_or(text_input_caret(*s, app));
    zizurez::text_selection_reset(*sel);
  }
  // The column the user started from, not the caret's present x, so passing over a short row does
  // not pull the caret to the left for the rows after it.
  Pixels preferred = app.read_entity(cursor).preferred_position_x;
  std::size_t to = text_cursor_vertical_move(*e.state->borrow(), from, preferred, delta).value_or(from);
  zizurez::set_text_cursor_state(app, cursor, to);
  // Turned off after the cursor is set, so this move does not replace the preferred x. Otherwise
  // each short row would become the new column.
  zizurez::set_text_cursor_update_preferred_x(app, cursor, false);
  text_input_check_boundaries(e.state, app, "a move by rows");
  app.notify(e.owner);
}

void select_up_down(const TextInputEditor& e, std::ptrdiff_t direction, Window&, App& app) {
  XLOG_DEBUG(kAreaLikeTarget, "select_up_down, direction=" + std::to_string(direction));
  pause(e, app);
  zazi::Entity<TextCursor> cursor = cursor_of(e);
  // Starts from the caret, where move_cursor_by_lines prefers the anchor: here the anchor must
  // stay and the moving end travels.
  std::size_t from = caret_of(e, app);
  Pixels preferred = app.read_entity(cursor).preferred_position_x;
  std::size_t to = text_cursor_vertical_move(*e.state->borrow(), from, preferred, direction).value_or(from);
  select_to(e, to, app);
  zizurez::set_text_cursor_state(app, cursor, to);
  // As in move_cursor_by_lines, this follows the cursor updates, so that extending over short rows
  // keeps the column.
  zizurez::set_text_cursor_update_preferred_x(app, cursor, false);
  text_input_check_boundaries(e.state, app, "a move by rows");
  app.notify(e.owner);
}

namespace {
std::ptrdiff_t page_of(const TextInputEditor& e, std::string_view what) {
  auto s = e.state->borrow();
  XLOG_DEBUG(kAreaLikeTarget, std::string(what) + ", line_count=" + std::to_string(s->line_count));
  // Uses the sizes of the last layout. A 100 px viewport with 20 px rows gives 5, and one lower
  // than a row gives 0.
  return page_rows(s->visible_size.height, s->line_height);
}
}  // namespace

// The negation cannot overflow, because page_rows never returns the lowest value of its type.
void page_up(const TextInputEditor& e, Window& w, App& app) { move_cursor_by_lines(e, -page_of(e, "page_up"), w, app); }
void page_down(const TextInputEditor& e, Window& w, App& app) { move_cursor_by_lines(e, page_of(e, "page_down"), w, app); }

}  // namespace headless::text_input_like
