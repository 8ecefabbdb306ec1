/*
 * Each function here does one thing to the caret inside a single update of its entity, so the
 * owner needs nothing but the handle. A move stores the index and raises two flags. After layout,
 * a placement turns the index into a position and reads update_preferred_x, and the scroll step
 * takes scroll_requested. Painting comes last, because it draws wherever the latest placement left
 * the caret. The blink functions forward to the text_cursor functions, passing on the context that
 * these need.
 */
#include "zizurez/xtext/text_cursor_parental.h"

#include "xlog/log.h"

namespace zizurez {
namespace {
constexpr std::string_view kTarget = "zizurez::xtext::text_cursor::text_cursor_parental";
}  // namespace

zazi::Entity<TextCursor> new_text_cursor_entity(zazi::App& app) {
  return app.new_entity<TextCursor>([](zazi::Context<TextCursor>&) { return text_cursor_new(); });
}

void set_text_cursor_state(zazi::App& app, const zazi::Entity<TextCursor>& cursor, std::size_t utf8_ix) {
  app.update_entity(cursor, [&](TextCursor& c, zazi::Context<TextCursor>&) {
    c.utf8_ix = utf8_ix;
    // Raised on every move, so a vertical move that wants to keep the old x has to turn it off
    // again after this call and before the next placement.
    c.update_preferred_x = true;
    c.scroll_requested = true;
  });
}

void set_text_cursor_update_preferred_x(zazi::App& app, const zazi::Entity<TextCursor>& cursor, bool update) {
  app.update_entity(cursor, [&](TextCursor& c, zazi::Context<TextCursor>&) { c.update_preferred_x = update; });
}

void update_text_cursor_position(zazi::App& app, const zazi::Entity<TextCursor>& cursor,
                                 std::span<const zazi::LineBox> boxes) {
  update_text_cursor_position(app, cursor, boxes, app.read_entity(cursor).utf8_ix);
}

void update_text_cursor_position(zazi::App& app, const zazi::Entity<TextCursor>& cursor,
                                 std::span<const zazi::LineBox> boxes, std::size_t laid_out_ix) {
  // For a mask of three-byte characters over "abc", a caret at byte 2 is looked up at laid_out_ix
  // 6, while its own utf8_ix stays 2.
  app.update_entity(cursor, [&](TextCursor& c, zazi::Context<TextCursor>&) {
    if (auto found = zazi::line_boxes_position_for_utf8_ix(boxes, laid_out_ix)) {
      c.position = found->position;
      c.height = found->height;
      // The flag is read but not cleared: later placements keep overwriting the preferred x until
      // the owner turns it off.
      if (c.update_preferred_x) c.preferred_position_x = found->position.x;
    }
    if (xlog::enabled(xlog::Level::Debug, kTarget)) {
      XLOG_DEBUG(kTarget, "utf8_ix=" + std::to_string(c.utf8_ix) +
                              ", position_height=" + debug_string(text_cursor_position_height(c)) +
                              ", preferred_position_x=" + geometry::debug_string(c.preferred_position_x));
    }
  });
}

bool take_text_cursor_scroll_request(zazi::App& app, const zazi::Entity<TextCursor>& cursor) {
  return app.update_entity(cursor, [](TextCursor& c, zazi::Context<TextCursor>&) {
    // Reading and clearing in one step makes a request good for one scroll; a second call returns
    // false until the caret moves again.
    return std::exchange(c.scroll_requested, false);
  });
}

void restart_text_cursor_blink(zazi::App& app, const zazi::Entity<TextCursor>& cursor) {
  app.update_entity(cursor, [](TextCursor& c, zazi::Context<TextCursor>& cx) { text_cursor_show(c, cx); });
}

void hold_text_cursor(zazi::App& app, const zazi::Entity<TextCursor>& cursor, bool held) {
  app.update_entity(cursor, [held](TextCursor& c, zazi::Context<TextCursor>& cx) { text_cursor_set_held(c, held, cx); });
}

void pause_text_cursor_blink(zazi::App& app, const zazi::Entity<TextCursor>& cursor) {
  app.update_entity(cursor, [](TextCursor& c, zazi::Context<TextCursor>& cx) { text_cursor_pause(c, cx); });
}

void paint_text_cursor_in_input(zazi::App& app, const zazi::Entity<TextCursor>& cursor, bool focused, bool disabled,
                                geometry::Point<Pixels> parent_position, zazi::Window& window) {
  app.update_entity(cursor, [&](TextCursor& c, zazi::Context<TextCursor>&) {
    // Stored on the caret and not merely used for this paint: a blink step that runs between
    // frames has only these fields to judge by.
    c.focused = focused;
    c.disabled = disabled;
    c.parent_position = parent_position;
    const zazi::WeakEntity<TextCursor> self = cursor.downgrade();
    text_cursor_paint(c, window, &self);
  });
}

}  // namespace zizurez
