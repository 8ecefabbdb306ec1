/*
 * Carries out edits, caret and selection moves and focus changes on the state cell that an input
 * shares with its wrapper. An edit resolves its target, builds the whole candidate text, asks the
 * filter, records history and stores the text; once the state borrow has ended it places the
 * caret, checks the indices, lays out and emits Change. The caret index lives in a separate
 * TextCursor entity, so text and caret are briefly out of step during an edit. Stored positions
 * are byte indices: UTF-16 ranges are converted on the way in, and indices into a masked layout
 * are mapped grapheme by grapheme.
 */
#include "headless/components/text_input/text_input.h"

#include <algorithm>

#include "headless/components/text_input/text_input_layout.h"
#include "xlog/log.h"
#include "xstd/fatal.h"
#include "xstd/utf8.h"
#include "zazi/elements/view_listener.h"
#include "zazi/window/window.h"
#include "zazi/window/window_focus.h"
#include "zizurez/xtext/text_cursor_parental.h"

namespace headless {
namespace {

constexpr std::string_view kInputTarget = "headless::components::text_input::text_input";
constexpr std::string_view kLikeTarget = "headless::components::text_input::text_input_like";

using zizurez::TextCursor;

// Swaps the ends of a backwards range, since the splice and the length arithmetic need start <=
// end.
ByteRange ordered(ByteRange r) { return r.start <= r.end ? r : ByteRange{r.end, r.start}; }
zazi::Utf16Range ordered16(zazi::Utf16Range r) { return r.start <= r.end ? r : zazi::Utf16Range{r.end, r.start}; }

// Text from outside (the platform, the clipboard) as the input stores it.
std::string_view as_utf8(std::string_view text, std::string& storage) {
  // The result views either the caller's text or `storage`, so both must outlive it. Valid text is
  // passed through without a copy.
  if (xstd::valid_utf8(text)) return text;
  storage = xstd::utf8_lossy(text);
  return storage;
}

// Needs an ordered target that lies within the text; otherwise the subtraction in reserve would
// wrap. For "hello", target 1..3 and "XY" it joins "h", "XY" and "lo" into "hXYlo".
std::string spliced(std::string_view text, ByteRange target, std::string_view inserted) {
  std::string out;
  out.reserve(text.size() - target.len() + inserted.size());
  out.append(text.substr(0, target.start));
  out.append(inserted);
  out.append(text.substr(target.end));
  return out;
}

// Records the edit unless undo or redo is replaying one.
void record_edit(TextInputState& s, ByteRange target, std::string_view inserted, zazi::App& app) {
  // A replayed edit passes through the same edit step, so recording it would add undo's own work
  // to the history.
  if (s.history.replaying) return;
  // Reads the removed bytes out of the old text, so this must run before the new text is stored.
  std::string removed(s.text.view().substr(target.start, target.len()));
  zizurez::history_push(s.history, zizurez::text_input_history_item(target, std::move(removed), std::string(inserted)),
                        app.background_executor().now());
}

// Call it with no borrow of the state held, as subscribers may want to read the input. The owner
// is notified once even when it is the input itself.
void emit_change(const TextInputEditor& e, xstd::SharedString text, zazi::App& app) {
  app.emit<TextInputEvent>(e.input, TextInputEvent{TextInputEvent::Change{std::move(text)}});
  app.notify(e.owner);
  if (e.input != e.owner) app.notify(e.input);
}

// The edit both forms share, up to the new text stored: the target, the candidate, the filter and
// the record. None when refused.
struct Applied {
  // In bytes of the old text. Its start is also valid in the new text, because everything before
  // it is unchanged.
  ByteRange target;
  std::size_t inserted_len = 0;
};
// Runs inside the caller's mutable borrow and leaves the caret, selection and marked range for the
// caller to settle.
std::optional<Applied> apply_edit(TextInputState& s, std::optional<zazi::Utf16Range> range16, std::string_view inserted,
                                  zazi::App& app) {
  if (s.disabled) return std::nullopt;
  ByteRange target = edit_target_range(s, range16, app);
  std::string candidate = spliced(s.text.view(), target, inserted);
  // The filter judges the complete result before anything is written, so a refusal leaves nothing
  // to roll back.
  if (s.filter && !s.filter(candidate)) return std::nullopt;
  record_edit(s, target, inserted, app);
  s.text = xstd::SharedString(std::move(candidate));
  // Counts the bytes after any UTF-8 repair, which can differ from the length the caller passed
  // in.
  return Applied{target, inserted.size()};
}

// Takes a mutable borrow of its own, so the caller's must have ended. Without a window the line
// boxes stay as they were.
void relayout_now(const TextInputStateCell& state, zazi::Window* window) {
  if (window) relayout_text_input(*state->borrow_mut(), *window);
}

}  // namespace

bool placeholder_shown(const TextInputState& s) { return !s.masked && s.text.empty() && !s.placeholder.empty(); }

// Clamped because the cursor entity is updated separately from the text: after a stored deletion
// it can still hold an index past the new end.
std::size_t text_input_caret(const TextInputState& s, const zazi::App& app) {
  return std::min(app.read_entity(s.cursor).utf8_ix, s.text.size());
}

// The first source present wins. With a composition at 2..5 and a selection at 5..5, an edit
// without a range replaces 2..5, so each composition step overwrites the one before.
ByteRange edit_target_range(const TextInputState& s, std::optional<zazi::Utf16Range> range16, const zazi::App& app) {
  std::size_t len = s.text.size();
  auto clamp = [len](ByteRange r) { return ByteRange{std::min(r.start, len), std::min(r.end, len)}; };
  if (range16) return utf16_range_to_utf8(s.text.view(), ordered16(*range16));
  if (s.marked_range) return clamp(ordered(*s.marked_range));
  if (auto sel = zizurez::text_selection_range(*s.selection->borrow())) return clamp(ordered(*sel));
  std::size_t caret = text_input_caret(s, app);
  return {caret, caret};
}

bool text_input_replace(const TextInputEditor& e, std::optional<zazi::Utf16Range> range16, std::string_view text,
                        zazi::Window* window, zazi::App& app) {
  XLOG_DEBUG(e.log_target, "replace_text_in_range");
  std::string storage;
  std::string_view inserted = as_utf8(text, storage);
  zazi::Entity<TextCursor> cursor;
  xstd::SharedString new_text;
  std::size_t caret = 0;
  {
    // The borrow is confined to this block: the boundary check and the layout below borrow the
    // same cell again.
    auto s = e.state->borrow_mut();
    auto applied = apply_edit(*s, range16, inserted, app);
    if (!applied) return false;
    s->marked_range.reset();
    zizurez::text_selection_reset(*s->selection->borrow_mut());
    cursor = s->cursor;
    new_text = s->text;
    // The caret lands behind the insertion: target 1..3 replaced by two bytes gives 1 + 2 = 3. A
    // plain deletion leaves it at the target's start.
    caret = applied->target.start + applied->inserted_len;
  }
  // Must precede the check, which reads the caret unclamped: after clearing a five-byte text, a
  // caret still at 5 would count as a fault.
  zizurez::set_text_cursor_state(app, cursor, caret);
  text_input_check_boundaries(e.state, app, "replace_text_in_range");
  // Laying out before the event lets subscribers find line boxes that match the new text, provided
  // a window was given.
  relayout_now(e.state, window);
  emit_change(e, std::move(new_text), app);
  return true;
}

// Shares the edit step with text_input_replace, so composition text is filtered and recorded too,
// but it leaves the new text marked instead of clearing the mark.
bool text_input_replace_and_mark(const TextInputEditor& e, std::optional<zazi::Utf16Range> range16,
                                 std::string_view text, std::optional<zazi::Utf16Range> selected16,
                                 zazi::Window* window, zazi::App& app) {
  XLOG_DEBUG(kInputTarget, "replace_and_mark_text_in_range");
  std::string storage;
  std::string_view inserted = as_utf8(text, storage);
  xstd::SharedString new_text;
  zazi::Entity<TextCursor> cursor;
  std::size_t caret = 0;
  {
    auto s = e.state->borrow_mut();
    auto applied = apply_edit(*s, range16, inserted, app);
    if (!applied) return false;
    auto selection = s->selection->borrow_mut();
    std::size_t start = applied->target.start;
    // The caret left where it was could stand inside the new text, or past its end.
    caret = start;
    if (!inserted.empty()) {
      // Keeping this range is what makes the next step without an explicit range replace the
      // composition as a whole.
      s->marked_range = ByteRange{start, start + inserted.size()};
      ByteRange selected{start + inserted.size(), start + inserted.size()};
      if (selected16) {
        // The platform's selection counts UTF-16 units from the start of the inserted text, not of
        // the whole text. With start 4 and "né" inserted, units 1..2 are bytes 1..3, giving 5..7
        // and a caret at 7.
        ByteRange within = ordered(utf16_range_to_utf8(inserted, *selected16));
        selected = {start + within.start, start + within.end};
      }
      // Logs indices only, never the text, which may be a secret.
      XLOG_DEBUG(kInputTarget, "utf8_range=" + zizurez::debug_string(selected));
      zizurez::text_selection_set_range(*selection, zizurez::text_selection_from_range(selected));
      zizurez::text_selection_set_reversed(*selection, false);
      caret = selected.end;
    } else {
      // Nothing was inserted, so there is nothing to mark; the target is simply deleted and the
      // caret stays at its start.
      s->marked_range.reset();
      zizurez::text_selection_reset(*selection);
    }
    new_text = s->text;
    cursor = s->cursor;
  }
  zizurez::set_text_cursor_state(app, cursor, caret);
  text_input_check_boundaries(e.state, app, "replace_and_mark_text_in_range");
  relayout_now(e.state, window);
  emit_change(e, std::move(new_text), app);
  return true;
}

std::string text_input_text_for_range(const TextInputState& s, zazi::Utf16Range range16, zazi::Utf16Range& adjusted) {
  ByteRange bytes = utf16_range_to_utf8(s.text.view(), ordered16(range16));
  // Converted back from the bytes actually used, so the caller learns which range the returned
  // text covers when the request was adjusted.
  adjusted = utf8_range_to_utf16(s.text.view(), bytes);
  return std::string(s.text.view().substr(bytes.start, bytes.len()));
}

bool text_input_set_text(const TextInputEditor& e, std::string_view text, zazi::Window* window, zazi::App& app) {
  std::size_t len16 = 0;
  {
    auto s = e.state->borrow();
    // The length in UTF-16 units, as the edit step expects: "aé" is 3 bytes but 2 units. The
    // explicit full range takes precedence over any marked range or selection.
    len16 = utf8_to_utf16(s->text.view(), s->text.size());
  }
  return text_input_replace(e, zazi::Utf16Range{0, len16}, text, window, app);
}

// ---- caret and selection ---------------------------------------------------------------------

void text_input_restart_caret(const TextInputStateCell& state, zazi::App& app) {
  zazi::Entity<TextCursor> cursor;
  {
    auto s = state->borrow();
    // A disabled input keeps its caret still, so the blink is left alone.
    if (s->disabled) return;
    cursor = s->cursor;
  }
  zizurez::restart_text_cursor_blink(app, cursor);
}

void text_input_select_to(const TextInputStateCell& state, std::size_t ix, zazi::EntityId owner, zazi::App& app) {
  XLOG_DEBUG(kLikeTarget, "select_to");
  zazi::Entity<TextCursor> cursor;
  {
    auto s = state->borrow();
    // Callers may pass any index; one inside a multi-byte character moves back to that character's
    // start.
    ix = char_boundary_at_or_before(s->text.view(), ix);
    cursor = s->cursor;
    // The selection has a cell of its own, so it can be changed while the state is borrowed only
    // for reading.
    auto selection = s->selection->borrow_mut();
    if (selection->range) {
      // The line boxes hold the laid-out text, so a masked input's index is mapped first. If no
      // box contains it, a default position is used.
      auto found = zazi::line_boxes_position_for_utf8_ix(s->line_boxes, text_input_shown_ix(*s, ix))
                       .value_or(zazi::PositionHeight{});
      zizurez::text_selection_select_to(*selection, {ix, found.position, found.height});
    } else {
      // The old caret becomes the fixed end, so it must be read before the caret moves below. From
      // caret 5, ix 2 gives 2..5 reversed, while ix 8 gives 5..8 forwards; ix 5 gives an empty
      // range.
      std::size_t caret = text_input_caret(*s, app);
      bool before = ix < caret;
      zizurez::text_selection_set_range(
          *selection, zizurez::text_selection_from_range(before ? ByteRange{ix, caret} : ByteRange{caret, ix}));
      zizurez::text_selection_set_reversed(*selection, before);
    }
  }
  zizurez::set_text_cursor_state(app, cursor, ix);
  text_input_check_boundaries(state, app, "select_to");
  app.notify(owner);
}

void text_input_move_cursor_to(const TextInputStateCell& state, std::size_t ix, zazi::EntityId owner, zazi::App& app) {
  zazi::Entity<TextCursor> cursor;
  {
    auto s = state->borrow();
    ix = char_boundary_at_or_before(s->text.view(), ix);
    cursor = s->cursor;
    // Collapsed before the caret moves, so a later select_to starts afresh from the new caret
    // position.
    zizurez::text_selection_reset(*s->selection->borrow_mut());
  }
  zizurez::pause_text_cursor_blink(app, cursor);
  zizurez::set_text_cursor_state(app, cursor, ix);
  text_input_check_boundaries(state, app, "move_cursor_to");
  app.notify(owner);
}

std::size_t text_input_index_for_point(const TextInputState& s, geometry::Point<Pixels> point) {
  geometry::Point<Pixels> offset = s.scroll_handle.offset();
  // Scroll offsets are zero or negative, so subtracting one adds the scrolled distance: point 110,
  // origin 100 and offset -40 give 50 within the content.
  Pixels x = point.x - s.bounds.origin.x - offset.x;
  Pixels y = point.y - s.bounds.origin.y - offset.y;
  return text_input_text_ix(s, zazi::line_boxes_utf8_ix_for_position(s.line_boxes, x, y));
}

namespace {
// The index of the last boundary at or before ix.
std::size_t boundary_rank(const std::vector<std::size_t>& boundaries, std::size_t ix) {
  // upper_bound finds the first boundary past ix, and the one before it is wanted. For boundaries
  // 0, 1, 3 and ix 2 it finds 3 at position 2, so the rank is 1.
  auto after = std::upper_bound(boundaries.begin(), boundaries.end(), ix);
  return after == boundaries.begin() ? 0 : static_cast<std::size_t>(after - boundaries.begin()) - 1;
}
}  // namespace

std::size_t text_input_shown_ix(const TextInputState& s, std::size_t text_ix) {
  if (!s.masked) return text_ix;
  const std::vector<std::size_t> text = grapheme_boundaries(s.text.view());
  const xstd::SharedString mask = xcompute_text(s);
  const std::vector<std::size_t> shown = grapheme_boundaries(mask.view());
  // Ranks link the two texts: with boundaries 0, 1, 3 in the text and 0, 1, 2 in the mask, text
  // index 3 has rank 2 and maps to 2. The clamp covers a custom mask with fewer characters than
  // the text; both lists must have at least one entry.
  return shown[std::min(boundary_rank(text, text_ix), shown.size() - 1)];
}

std::size_t text_input_text_ix(const TextInputState& s, std::size_t shown_ix) {
  // Unmasked, the two index spaces coincide, but the index is still snapped because it may come
  // from a point.
  if (!s.masked) return char_boundary_at_or_before(s.text.view(), shown_ix);
  const std::vector<std::size_t> text = grapheme_boundaries(s.text.view());
  const xstd::SharedString mask = xcompute_text(s);
  const std::vector<std::size_t> shown = grapheme_boundaries(mask.view());
  return text[std::min(boundary_rank(shown, shown_ix), text.size() - 1)];
}

std::optional<std::string> text_input_boundary_fault(const TextInputState& s, const zazi::App& app) {
  const std::string_view text = s.text.view();
  // Checked first, since character boundaries mean little in malformed text.
  if (!xstd::valid_utf8(text)) return std::string("the text is not UTF-8");
  auto off = [&](std::size_t ix) { return ix > text.size() || !on_char_boundary(text, ix); };
  auto range_fault = [&](std::string_view what, std::size_t start, std::size_t end) -> std::optional<std::string> {
    if (start > end || off(start) || off(end)) {
      return std::string(what) + " " + std::to_string(start) + ".." + std::to_string(end) + " in a text of " +
             std::to_string(text.size()) + " bytes";
    }
    return std::nullopt;
  };
  // Read straight from the cursor: text_input_caret would clamp an index past the end and hide the
  // fault.
  const std::size_t caret = app.read_entity(s.cursor).utf8_ix;
  if (off(caret)) return "the caret at " + std::to_string(caret) + " in a text of " + std::to_string(text.size()) + " bytes";
  // A backwards selection still keeps start <= end here, because its direction is held in a
  // separate flag.
  if (const auto& range = s.selection->borrow()->range) {
    if (auto fault = range_fault("the selection", range->start.utf8_ix, range->end.utf8_ix)) return fault;
  }
  if (s.marked_range) {
    if (auto fault = range_fault("the marked range", s.marked_range->start, s.marked_range->end)) return fault;
  }
  return std::nullopt;
}

void text_input_check_boundaries(const TextInputStateCell& state, const zazi::App& app, std::string_view after) {
#ifndef NDEBUG
  // Borrows the state, so callers must have ended their mutable borrow and already placed the
  // caret.
  if (auto fault = text_input_boundary_fault(*state->borrow(), app)) {
    xstd::fatal("text input off a character boundary after " + std::string(after) + ": " + *fault);
  }
#else
  (void)state;
  (void)app;
  (void)after;
#endif
}

// ---- the input's own handlers --------------------------------------------------------------

namespace {

void set_caret_focus(const TextInputStateCell& state, bool focused, zazi::App& app) {
  zazi::Entity<TextCursor> cursor = state->borrow()->cursor;
  app.update_entity(cursor, [&](TextCursor& c, zazi::Context<TextCursor>&) { c.focused = focused; });
}

// Also runs when the window becomes active again with the focus still here, so subscribers can
// receive Focus more than once without a Blur in between.
void focus_steps(TextInput& input, zazi::Context<TextInput>& cx) {
  XLOG_DEBUG(kLikeTarget, "on_focus");
  cx.emit(TextInputEvent{TextInputEvent::Focus{}});
  // The caret learns of its focus at its next paint; told now, it starts blinking at once.
  set_caret_focus(input.state, true, cx);
  text_input_restart_caret(input.state, cx);
}

}  // namespace

void text_input_on_focus(TextInput& input, zazi::Window&, zazi::Context<TextInput>& cx) { focus_steps(input, cx); }

void text_input_on_blur(TextInput& input, zazi::Window&, zazi::Context<TextInput>& cx) {
  XLOG_DEBUG(kLikeTarget, "on_blur");
  zizurez::text_selection_parental_reset(input.state->borrow()->selection);
  // The flag changes before the restart, so the blink logic sees the caret as unfocused.
  set_caret_focus(input.state, false, cx);
  text_input_restart_caret(input.state, cx);
  cx.emit(TextInputEvent{TextInputEvent::Blur{}});
  cx.notify();
}

void text_input_on_window_activation(TextInput& input, zazi::Window& window, zazi::Context<TextInput>& cx) {
  XLOG_DEBUG(kLikeTarget, "on window activation");
  zazi::FocusId id = input.state->borrow()->focus_handle.id();
  // In an inactive window the caret stands still, shown: a blink would draw two frames a second
  // that nobody looks at.
  zizurez::hold_text_cursor(cx, input.state->borrow()->cursor, !window.is_active());
  // Deactivation only holds the caret: the selection stays and no Blur is emitted. Reactivation
  // repeats the focus steps only if this input has the window's focus.
  if (window.is_active() && zazi::window_is_focused(window, id)) focus_steps(input, cx);
}

void text_input_on_drag_move(TextInput& input, geometry::Point<Pixels> position, zazi::Window& window,
                             zazi::Context<TextInput>& cx) {
  XLOG_DEBUG(kInputTarget, "on_drag_move");
  std::size_t ix = 0;
  {
    auto s = input.state->borrow();
    // While the placeholder shows the text is empty, so there is nothing to select.
    if (placeholder_shown(*s)) return;
    if (!zazi::window_is_focused(window, s->focus_handle.id())) return;
    // Only a selection still in progress follows the pointer; a finished one is not altered by
    // later moves.
    if (!zizurez::text_selection_is_pending(*s->selection->borrow())) return;
    ix = text_input_index_for_point(*s, position);
  }
  XLOG_DEBUG(kInputTarget, "utf8=" + std::to_string(ix));
  text_input_select_to(input.state, ix, cx.entity_id(), cx);
}

bool text_input_focus_in_listener(const zazi::WeakEntity<TextInput>& weak, zazi::FocusId focus,
                                  const zazi::WindowFocusEvent& event, zazi::Window& window, zazi::App& app) {
  // Returning false reports that the input is gone. An event that concerns another element still
  // returns true, so the listener stays.
  std::optional<zazi::Entity<TextInput>> input = weak.upgrade();
  if (!input) return false;
  app.update_entity(*input, [&](TextInput& ti, zazi::Context<TextInput>& cx) {
    if (zazi::focus_event_gained(event, focus)) text_input_on_focus(ti, window, cx);
  });
  return true;
}

zazi::Subscription observe_text_input_focus_in(zazi::Context<TextInput>& cx, zazi::FocusId focus,
                                               zazi::Window& window) {
  // The listener holds the input weakly; a strong handle stored in the input's own subscriptions
  // would keep it alive.
  return zazi::window_observe_focus(
      window, cx, [weak = cx.weak_entity(), focus](const zazi::WindowFocusEvent& e, zazi::Window& w, zazi::App& app) {
        return text_input_focus_in_listener(weak, focus, e, w, app);
      });
}

zazi::Entity<TextInput> new_text_input_entity(zazi::Window& window, zazi::App& app) {
  TextInputState state(zazi::new_focus_handle(app));
  // The constructor sets only the focus handle. The operations above use the selection and cursor
  // without checking for them, so both are filled in before the state is shared.
  state.selection = zizurez::new_text_selection_cell();
  state.cursor = zizurez::new_text_cursor_entity(app);
  state.history = zizurez::history_new<zizurez::TextInputHistoryItem>(app.background_executor().now());
  state.mask = [](const xstd::SharedString& text) { return xstd::SharedString(default_mask(text.view())); };
  auto cell = std::make_shared<xstd::RefCell<TextInputState>>(std::move(state));
  return app.new_entity<TextInput>([&](zazi::Context<TextInput>& cx) {
    // The input and its later wrapper hold the same cell, so both see each change at once.
    TextInput input{{}, cell};
    zazi::FocusId focus = cell->borrow()->focus_handle.id();
    zazi::Entity<TextCursor> cursor = cell->borrow()->cursor;
    // Holds both weakly, and only asks the input's windows to draw again: in passing, so that a
    // window that patches the caret's blink alone draws nothing more for it.
    input.subscriptions.push_back(cx->observe_entity_id(
        cursor.entity_id(), [weak = cx.weak_entity(), caret = cursor.downgrade()](zazi::App& a) {
          auto self = weak.upgrade();
          // Ends the observation once either the input or its caret is gone.
          if (!self || !caret.upgrade()) return false;
          a.notify_following(self->entity_id(), caret.entity_id());
          return true;
        }));
    input.subscriptions.push_back(window.observe_activation(
        zazi::weak_window_listener(cx.weak_entity(), [](TextInput& ti, zazi::Window& w, zazi::Context<TextInput>& c) {
          text_input_on_window_activation(ti, w, c);
        })));
    input.subscriptions.push_back(observe_text_input_focus_in(cx, focus, window));
    // Focus loss has its own listener because the focus-in listener acts only on gains.
    input.subscriptions.push_back(zazi::window_observe_focus(
        window, cx,
        zazi::weak_blur_listener(cx.weak_entity(), focus, [](TextInput& ti, zazi::Window& w, zazi::Context<TextInput>& c) {
          text_input_on_blur(ti, w, c);
        })));
    return input;
  });
}

}  // namespace headless
