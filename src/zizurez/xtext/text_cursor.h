#pragma once
// TextCursor: the caret of an editable text — where it stands (a byte index its owner computed),
// where it is drawn, and its blinking. Each text input owns one as an entity and drives it through
// updates: it positions the caret after layout, pauses the blinking after edits and moves, restarts
// it when its text is replaced, and lets it paint itself after the text. The caret holds no text.
//
// Blinking: a step scheduled for epoch e does nothing unless the caret's epoch is still e, so
// raising the epoch voids every pending step. The caret blinks only while focused, enabled and
// not paused; show hides it for the first 500 ms, then it alternates every 500 ms; a pause holds it
// visible and resumes the blinking 300 ms after the last pause.
#include <chrono>
#include <cstddef>
#include <cstdint>

#include "color/color.h"
#include "geometry/geometry.h"
#include "xstd/type_name.h"
#include "zazi/app/context.h"
#include "zazi/text/line_box.h"

namespace zazi {
class Window;
}

namespace zizurez {

using geometry::Pixels;

inline constexpr std::chrono::milliseconds kCaretBlinkInterval{500};
inline constexpr std::chrono::milliseconds kCaretPauseDuration{300};
inline constexpr float kCaretWidth = 1.5f;

struct TextCursor {
  color::Hsla color = color::caret_blue();
  std::uint64_t epoch = 0;
  // Window position of the owner's laid-out text; the owner sets it before each paint.
  geometry::Point<Pixels> parent_position;
  std::size_t utf8_ix = 0;
  geometry::Point<Pixels> position;  // top-left, relative to parent_position
  Pixels height;
  Pixels preferred_position_x;  // the x vertical moves try to keep
  bool visible = false;         // the blink phase
  bool paused = false;          // drawn whatever the phase
  bool focused = false;
  bool disabled = false;
  // Its window is inactive: drawn, and not blinking until released.
  bool held = false;
  // Read by the owner when it repositions the caret: the new x also becomes the preferred x.
  bool update_preferred_x = false;
  // The caret moved and must be scrolled into view; the owner's scroll step reads and clears it.
  bool scroll_requested = false;
};

TextCursor text_cursor_new();
// paused off, index, epoch and preferred x back to 0; pending steps are left to find their epoch.
void text_cursor_reset(TextCursor& cursor);
bool text_cursor_blink_allowed(const TextCursor& cursor);
// Restarts the blinking (hidden for the first interval when it may blink).
void text_cursor_show(TextCursor& cursor, zazi::Context<TextCursor>& cx);
// Holds the caret visible and schedules the end of the pause; always notifies.
void text_cursor_pause(TextCursor& cursor, zazi::Context<TextCursor>& cx);
// Holds the caret shown with no blinking step pending (while its window is inactive), or lets it
// go and blink again; notifies when that changes what is drawn.
void text_cursor_set_held(TextCursor& cursor, bool held, zazi::Context<TextCursor>& cx);
// One 1.5 px quad of the caret's height at parent_position + position, when focused, enabled and
// (paused or visible). Given the caret's own entity, the quad is painted between blinks too,
// transparent, and patchable: a frame where only the caret changed sets its fill alone instead of
// drawing the window again.
void text_cursor_paint(const TextCursor& cursor, zazi::Window& window, const zazi::WeakEntity<TextCursor>* self = nullptr);
zazi::PositionHeight text_cursor_position_height(const TextCursor& cursor);

// "PositionHeight { position: …, height: … }".
std::string debug_string(const zazi::PositionHeight& ph);

}  // namespace zizurez

XSTD_TYPE_NAME(zizurez::TextCursor, "zizurez::xtext::text_cursor::text_cursor::TextCursor");
