#pragma once
// What an owner does to its caret entity, each one update of it: create it, move it (with the two
// requests a move makes), keep the preferred x across vertical moves, place it from the owner's
// line boxes, take its scroll request, pause or restart its blinking, and paint it.
#include <cstddef>
#include <span>

#include "zazi/app/context.h"
#include "zazi/text/line_box.h"
#include "zizurez/xtext/text_cursor.h"

namespace zizurez {

zazi::Entity<TextCursor> new_text_cursor_entity(zazi::App& app);
// The caret's index becomes `utf8_ix`; the next placement takes its x as the preferred x and the
// next scroll step brings it into view. Notifies nothing.
void set_text_cursor_state(zazi::App& app, const zazi::Entity<TextCursor>& cursor, std::size_t utf8_ix);
void set_text_cursor_update_preferred_x(zazi::App& app, const zazi::Entity<TextCursor>& cursor, bool update);
// Position and height of the caret's index over the boxes (and the preferred x when asked for);
// an index no box holds leaves both.
void update_text_cursor_position(zazi::App& app, const zazi::Entity<TextCursor>& cursor,
                                 std::span<const zazi::LineBox> boxes);
// The same for boxes that lay out another text than the caret's (a mask): `laid_out_ix` is the
// caret's index in that text.
void update_text_cursor_position(zazi::App& app, const zazi::Entity<TextCursor>& cursor,
                                 std::span<const zazi::LineBox> boxes, std::size_t laid_out_ix);
// Whether a scroll into view was asked for; the request is cleared.
bool take_text_cursor_scroll_request(zazi::App& app, const zazi::Entity<TextCursor>& cursor);
void restart_text_cursor_blink(zazi::App& app, const zazi::Entity<TextCursor>& cursor);
// text_cursor_set_held in an update of the caret.
void hold_text_cursor(zazi::App& app, const zazi::Entity<TextCursor>& cursor, bool held);
void pause_text_cursor_blink(zazi::App& app, const zazi::Entity<TextCursor>& cursor);
void paint_text_cursor_in_input(zazi::App& app, const zazi::Entity<TextCursor>& cursor, bool focused, bool disabled,
                                geometry::Point<Pixels> parent_position, zazi::Window& window);

}  // namespace zizurez
