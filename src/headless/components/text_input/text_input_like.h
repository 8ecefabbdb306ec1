#pragma once
// The editing operations both text components offer (TextField, TextArea): caret moves by
// grapheme, word and text, selection moves, select-all, the mouse and wheel handlers, the six
// deletions, copy and cut, undo and redo, and the multi-line moves by rows and pages. Each works
// on a TextInputEditor (the component's shared state, its TextInput and itself) and runs inside
// an update of the component; the listeners that call them are wired by text_input_render.h.
#include <cstddef>

#include "headless/components/text_input/text_input.h"
#include "zazi/platform/input_event.h"

namespace headless {

// A component: shared_state, text_input and a static kLogTarget.
template <class C>
TextInputEditor text_input_editor(const C& c, const zazi::Context<C>& cx) {
  return {c.shared_state, c.text_input.entity_id(), cx.entity_id(), C::kLogTarget};
}

namespace text_input_like {

using zazi::App;
using zazi::Window;

void left(const TextInputEditor& e, Window& w, App& app);
void right(const TextInputEditor& e, Window& w, App& app);
void alt_left(const TextInputEditor& e, Window& w, App& app);
void alt_right(const TextInputEditor& e, Window& w, App& app);
void home(const TextInputEditor& e, Window& w, App& app);
void end(const TextInputEditor& e, Window& w, App& app);
void select_left(const TextInputEditor& e, Window& w, App& app);
void select_right(const TextInputEditor& e, Window& w, App& app);
void select_alt_left(const TextInputEditor& e, Window& w, App& app);
void select_alt_right(const TextInputEditor& e, Window& w, App& app);
void select_to_home(const TextInputEditor& e, Window& w, App& app);
void select_to_end(const TextInputEditor& e, Window& w, App& app);
void select_all(const TextInputEditor& e, Window& w, App& app);
void show_character_palette(const TextInputEditor& e, Window& w, App& app);

// A press places the caret (or extends the selection with shift) and starts a drag selection; a
// double click selects the word under it. Over a shown placeholder the caret goes to 0.
void on_mouse_down(const TextInputEditor& e, const zazi::MouseDownEvent& event, Window& w, App& app);
void on_mouse_up(const TextInputEditor& e, const zazi::MouseUpEvent& event, Window& w, App& app);
// Scrolls within the content; stops the event only when the offset moved.
void scroll_wheel(const TextInputEditor& e, const zazi::ScrollWheelEvent& event, Window& w, App& app);
void pause_blink_on_key_down(const TextInputEditor& e, const zazi::KeyDownEvent& event, Window& w, App& app);

void backspace(const TextInputEditor& e, Window& w, App& app);
void delete_forward(const TextInputEditor& e, Window& w, App& app);
void delete_to_previous_word_start(const TextInputEditor& e, Window& w, App& app);
void delete_to_next_word_end(const TextInputEditor& e, Window& w, App& app);
// To the edge of the caret's paragraph (the text between line feeds), not of its row.
void delete_to_line_start(const TextInputEditor& e, Window& w, App& app);
void delete_to_line_end(const TextInputEditor& e, Window& w, App& app);
// A selection that is absent or empty, or a masked input, leaves the clipboard as it was.
void copy(const TextInputEditor& e, Window& w, App& app);
void cut(const TextInputEditor& e, Window& w, App& app);
// A group moves to the other stack only when all of its edits were applied; a replay the input
// refuses (disabled, or the filter) leaves text and stacks as they were.
void undo(const TextInputEditor& e, Window& w, App& app);
void redo(const TextInputEditor& e, Window& w, App& app);
// The clipboard's text, inserted as it is (multi-line) or with its line breaks as spaces.
void paste(const TextInputEditor& e, bool single_line, Window& w, App& app);
void insert_newline(const TextInputEditor& e, Window& w, App& app);

// ---- multi-line ---------------------------------------------------------------------------
// The index `delta` rows from ix at the preferred x; none without a row for ix. Up from the first
// row is the text's start.
std::optional<std::size_t> text_cursor_vertical_move(const TextInputState& s, std::size_t ix, Pixels preferred_x,
                                                     std::ptrdiff_t delta);
// From the selection's anchor (or the caret), collapsing the selection; the preferred x survives.
void move_cursor_by_lines(const TextInputEditor& e, std::ptrdiff_t delta, Window& w, App& app);
// From the caret (the head), extending the selection.
void select_up_down(const TextInputEditor& e, std::ptrdiff_t direction, Window& w, App& app);
void page_up(const TextInputEditor& e, Window& w, App& app);
void page_down(const TextInputEditor& e, Window& w, App& app);

}  // namespace text_input_like
}  // namespace headless
