/*
 * Runs the blinking of a text caret and paints it. Each flip of the visible phase schedules the
 * next one through a detached timer task, and a pause schedules a resume that starts the blinking
 * again. Scheduled steps are not cancelled: each carries the epoch it was scheduled with and flips
 * the caret only if that is still the current one. Painting reads the same state, and can leave
 * behind a callback that recomputes the fill when only the phase has changed.
 */
#include "zizurez/xtext/text_cursor.h"

#include "xlog/log.h"
#include "zazi/app/weak_app.h"
#include "zazi/window/window.h"

namespace zizurez {
namespace {

constexpr std::string_view kTarget = "zizurez::xtext::text_cursor::text_cursor";

enum class Step : std::uint8_t { Blink, Resume };

// Declared ahead because the calls form a loop: flip schedules a step, whose task later runs
// run_step, which may flip again.
void schedule(zazi::Context<TextCursor>& cx, Step step, std::uint64_t epoch);

void flip(TextCursor& c, std::uint64_t epoch, zazi::Context<TextCursor>& cx) {
  c.visible = !c.visible;
  // Moving the epoch on voids any other step still waiting, so a single chain continues. With
  // epoch 5, the caret goes to 6 and only the step scheduled with 6 can flip it next.
  c.epoch = epoch + 1;
  schedule(cx, Step::Blink, c.epoch);
  cx.notify();
}

void run_step(TextCursor& c, Step step, std::uint64_t epoch, zazi::Context<TextCursor>& cx) {
  if (step == Step::Resume) {
    // Even a void resume ends the pause: the caret shows its phase until the next pause.
    c.paused = false;
    // The blink condition without its pause test, as the pause has just been cleared.
    if (c.epoch == epoch && !c.disabled && c.focused && !c.held) flip(c, epoch, cx);
    return;
  }
  if (c.epoch == epoch && text_cursor_blink_allowed(c)) flip(c, epoch, cx);
}

// The parameters are taken by value because the coroutine is suspended on the timer while its
// caller has long returned.
zazi::Future<void> step_task(zazi::AsyncApp cx, zazi::WeakEntity<TextCursor> cursor, Step step, std::uint64_t epoch) {
  auto timer = cx.background_executor().timer(step == Step::Resume ? kCaretPauseDuration : kCaretBlinkInterval);
  co_await timer;
  auto done = cursor.update(cx, [&](TextCursor& c, zazi::Context<TextCursor>& ccx) { run_step(c, step, epoch, ccx); });
  (void)done;  // a released caret or App ends the chain silently
}

void schedule(zazi::Context<TextCursor>& cx, Step step, std::uint64_t epoch) {
  auto task = cx.spawn([step, epoch](zazi::WeakEntity<TextCursor> self, zazi::AsyncApp& app) {
    return step_task(app, std::move(self), step, epoch);
  });
  std::move(task).detach();
}

}  // namespace

TextCursor text_cursor_new() { return TextCursor{}; }

// Leaves visible, focused, disabled and held as they are, and neither schedules a step nor
// notifies.
void text_cursor_reset(TextCursor& c) {
  c.paused = false;
  c.utf8_ix = 0;
  c.epoch = 0;
  c.preferred_position_x = Pixels(0);
}

bool text_cursor_blink_allowed(const TextCursor& c) { return !c.paused && !c.disabled && c.focused && !c.held; }

void text_cursor_show(TextCursor& c, zazi::Context<TextCursor>& cx) {
  c.visible = true;
  // A caret that may not blink stays visible with no step scheduled, so focus has to be set before
  // this call for blinking to start.
  if (!text_cursor_blink_allowed(c)) return;
  flip(c, c.epoch, cx);
}

void text_cursor_pause(TextCursor& c, zazi::Context<TextCursor>& cx) {
  c.paused = true;
  // A pending blink now holds an old epoch and dies; the resume gets the new one. Pausing again
  // voids the flip of the earlier resume in the same way.
  ++c.epoch;
  schedule(cx, Step::Resume, c.epoch);
  cx.notify();
}

void text_cursor_set_held(TextCursor& c, bool held, zazi::Context<TextCursor>& cx) {
  if (c.held == held) return;
  c.held = held;
  if (held) {
    // Every step already scheduled finds another epoch and ends its chain.
    ++c.epoch;
    // Spelled out instead of calling shown(), which would be true here in every case because held
    // is already set. It must also be read before visible is overwritten.
    const bool was_shown = c.visible || c.paused;
    c.visible = true;
    if (!was_shown) cx.notify();
    return;
  }
  text_cursor_show(c, cx);
}

zazi::PositionHeight text_cursor_position_height(const TextCursor& c) { return {c.position, c.height}; }

std::string debug_string(const zazi::PositionHeight& ph) {
  return "PositionHeight { position: " + geometry::debug_string(ph.position) +
         ", height: " + geometry::debug_string(ph.height) + " }";
}

namespace {

// A pause or a hold shows the caret whatever its blink phase is.
bool shown(const TextCursor& c) { return c.paused || c.visible || c.held; }
geometry::Bounds<Pixels> caret_bounds(const TextCursor& c) {
  return {c.parent_position + c.position, {Pixels(kCaretWidth), c.height}};
}
zazi::Background caret_fill(const TextCursor& c) {
  return zazi::background_solid(shown(c) ? c.color : color::transparent_white());
}

}  // namespace

void text_cursor_paint(const TextCursor& c, zazi::Window& window, const zazi::WeakEntity<TextCursor>* self) {
  // With self given, a caret in its hidden phase is still painted, with a transparent fill, so
  // that there is a quad whose fill can be changed later.
  if (c.disabled || !c.focused || (!self && !shown(c))) return;
  // Tested first so that the message strings are not built when debug logging is off.
  if (xlog::enabled(xlog::Level::Debug, kTarget)) {
    XLOG_DEBUG(kTarget, "paint, parent_position=" + geometry::debug_string(c.parent_position) +
                            ", position_height=" + debug_string(text_cursor_position_height(c)));
  }
  const geometry::Bounds<Pixels> bounds = caret_bounds(c);
  zazi::PaintQuad quad = zazi::fill(bounds, c.color);
  if (!self) {
    window.paint_quad(quad);
    return;
  }
  quad.background = caret_fill(c);
  // A blink, a pause or a hold changes only the fill; anything else the owner paints again.
  window.paint_patchable_quad(self->entity_id(), quad,
                              [weak = *self, bounds](zazi::App& app) -> std::optional<zazi::Background> {
                                std::optional<zazi::Entity<TextCursor>> strong = weak.upgrade();
                                if (!strong) return std::nullopt;
                                const TextCursor& now = app.read_entity(*strong);
                                if (now.disabled || !now.focused || caret_bounds(now) != bounds) return std::nullopt;
                                return caret_fill(now);
                              });
}

}  // namespace zizurez
