/*
 * Turns the listeners, styles and scroll, focus and drag settings collected on an element into the
 * hitbox, drawing and event handlers of one frame. The phases run in order: request_layout picks
 * the scroll cell and may keep the computed style, prepaint inserts the hitbox and clamps the
 * scroll offset, and paint draws the box and installs the handlers around the element's content.
 * For an element with an id, hover, press and scroll live in shared cells that pass from frame to
 * frame. The handlers write those cells and ask for a refresh, and compute_style reads them when
 * the next frame is built. Painting moves listener lists out of the Interactivity, so a second
 * paint of the same object would find them empty.
 */
#include "zazi/elements/interactivity.h"

#include <cmath>
#include <type_traits>
#include <utility>

#include "xlog/log.h"
#include "zazi/elements/focus.h"
#include "zazi/elements/group.h"
#include "zazi/elements/tooltip.h"
#include "zazi/window/style_paint.h"
#include "zazi/window/window_focus.h"

namespace zazi {
namespace {

constexpr std::string_view kTarget = "zazi::components::interactive::interactivity";

template <class E>
using PlainListener = std::function<void(const E&, Window&, App&)>;

// Wraps a listener in the filters of its registration: the phase, then the button, then the
// hit test, cheapest first.
template <class E>
MouseListenerOf<E> filtered(DispatchPhase phase, std::optional<MouseButton> button, bool hovered, PlainListener<E> f) {
  // Held by a shared pointer, so the handler put into the frame copies a pointer and not the
  // caller's captures.
  return std::make_shared<std::function<void(const E&, DispatchPhase, const Hitbox&, Window&, App&)>>(
      [phase, button, hovered, f = std::move(f)](const E& e, DispatchPhase p, const Hitbox& hitbox, Window& w,
                                                 App& app) {
        if (p != phase) return;
        // Decided at compile time: an event type without a button, such as a mouse move, has no
        // such test.
        if constexpr (requires { e.button; }) {
          if (button && e.button != *button) return;
        }
        // With `hovered` false the test is turned round, and the listener runs only while the
        // pointer is off the hitbox.
        if (w.is_hitbox_hovered(hitbox.id) != hovered) return;
        f(e, w, app);
      });
}

// Points at the window's own id stack, which changes as elements are entered and left, so use the
// result at once and do not keep it. Null means the element has no id.
const GlobalElementId* state_key(const Interactivity& interactivity, Window& window) {
  return interactivity.element_id ? &window.element_id_stack() : nullptr;
}

// The phase records: the element's id path (no text of the element's own content).
void log_phase(std::string_view what, const GlobalElementId* id) {
  // Tested before the text is built, so the path is not put together when debug records are off.
  if (!xlog::enabled(xlog::Level::Debug, kTarget)) return;
  XLOG_DEBUG(kTarget, std::string(what) + (id ? debug_string_path(*id) : std::string("None")));
}
void log_text_style(const Style& style) {
  if (xlog::enabled(xlog::Level::Debug, kTarget)) XLOG_DEBUG(kTarget, "style.text=" + debug_string(style.text));
}

// The text refinement the element hands its children; a style kept for the frame says without its
// text being read.
std::optional<TextStyleRefinement> text_refinement(const Interactivity& it, const Style& style) {
  // The address matters: text_empty() speaks only for the kept style. A style computed for a drag
  // or a hover may carry text settings and has to be read.
  if (it.frame_style.text_empty() && &style == it.frame_style.get()) return std::nullopt;
  return style_text_refinement(style);
}

std::optional<ContentMask> overflow_mask(const Style& style, Bounds<Pixels> bounds, Window& window) {
  return style_overflow_mask(style, bounds, window.rem_size());
}

// Brings the offset back into range for this frame's sizes and returns where the children go; an
// element that does not scroll gets zero. Offsets run from -max to 0, so with 300 pixels of hidden
// height y lies between -300 and 0.
Point<Pixels> clamp_scroll_offset(Interactivity& interactivity, Bounds<Pixels> bounds, const Style& style,
                                  Window& window) {
  if (!interactivity.scroll_offset) return {};
  bool to_bottom = false;
  if (interactivity.scroll_handle) {
    auto s = interactivity.scroll_handle->state().borrow_mut();
    s->overflow = style.overflow;
    // Taken and cleared in one go: a request to scroll to the bottom holds for one frame, and the
    // user can scroll away afterwards.
    to_bottom = std::exchange(s->scroll_to_bottom, false);
  }
  const auto border = geometry::to_pixels(style.border_widths, window.rem_size());
  const Size<Pixels> max = max_scroll_offset(interactivity.content_size, bounds.size, border);
  Point<Pixels> offset;
  {
    // The clamped value is written back, not just returned. If the content has shrunk, the next
    // wheel event then starts from a position that exists.
    auto cell = interactivity.scroll_offset->borrow_mut();
    *cell = clamp_offset(*cell, max, to_bottom);
    offset = *cell;
  }
  if (interactivity.scroll_handle) {
    // Publishes this frame's limit and bounds to whoever holds the handle.
    auto s = interactivity.scroll_handle->state().borrow_mut();
    s->max_offset = max;
    s->bounds = bounds;
  }
  return offset;
}

// A style prepaint and paint may take from request_layout: nothing in it depends on the pointer,
// a press or the focus, and no debug record of the computation is asked for.
bool reusable_style(const Interactivity& it) {
  return !it.has_state_styles() && !xlog::enabled(xlog::Level::Debug, kTarget);
}

// Fills in only what is missing. Handlers share these cells by pointer, so replacing one would
// leave them writing to a cell that later frames do not read.
void ensure_cells(InteractiveElementState& state) {
  if (!state.hover_state) state.hover_state = new_cell(false);
  if (!state.clicked_state) state.clicked_state = new_cell(ClickedState{});
  if (!state.pending_mouse_down) state.pending_mouse_down = new_cell<std::optional<MouseDownEvent>>(std::nullopt);
}

// Moves one of the element's lists into the frame, each listener bound to the element's hitbox.
template <class E>
void install_list(BoxedVector<MouseListenerOf<E>>& list, const Hitbox& hitbox, Window& window) {
  // The exchange empties the list, and its temporary lives until the loop ends. The hitbox is
  // copied into each handler, so none of them refers back to the element.
  for (auto& l : std::exchange(list, {}))
    window.on_mouse_event<E>([l, hitbox](const E& e, DispatchPhase p, Window& w, App& a) { (*l)(e, p, hitbox, w, a); });
}

// The pointer crossing the element's edge draws the window again, so its hover style and cursor
// follow the pointer even when nothing else changed.
void install_hover_refresh(const Hitbox& hitbox, Window& window) {
  // `was` is the hover at the time of painting. The repaint that follows a crossing installs a new
  // handler with the new value, so moves within the element cause no redraw.
  window.on_mouse_event<MouseMoveEvent>([id = hitbox.id, was = window.is_hitbox_hovered(hitbox.id)](
                                            const MouseMoveEvent&, DispatchPhase p, Window& w, App&) {
    // Checked while capturing, so a listener that stops the event on its way back up cannot hold
    // back the redraw.
    if (p == DispatchPhase::Capture && w.is_hitbox_hovered(id) != was) w.refresh();
  });
}

void install_own_listeners(Interactivity& it, const Hitbox& hitbox, Window& window) {
  install_list(it.mouse_down_listeners, hitbox, window);
  if (!it.extras_box) return;
  install_list(it.extras_box->mouse_up_listeners, hitbox, window);
  install_list(it.extras_box->mouse_move_listeners, hitbox, window);
  install_list(it.extras_box->scroll_wheel_listeners, hitbox, window);
}

}  // namespace

// Turns a wheel movement into the movement of the axes the element scrolls. With only x scrolling,
// a wheel of (0, -30) gives (-30, 0), or (0, 0) if restricted to its axis. With both scrolling,
// nothing is carried from one axis to the other.
Point<Pixels> wheel_scroll_delta(Point<Pixels> delta, Point<Overflow> overflow, bool restrict_to_axis,
                                 bool allow_concurrent) {
  const bool scroll_x = overflow.x == Overflow::Scroll;
  const bool scroll_y = overflow.y == Overflow::Scroll;
  Point<Pixels> d{Pixels(0.0f), Pixels(0.0f)};
  // A wheel along an axis the element does not scroll moves the other one, unless restricted.
  if (scroll_x) {
    if (delta.x.value != 0.0f) d.x = delta.x;
    else if (!restrict_to_axis && !scroll_y) d.x = delta.y;
  }
  if (scroll_y) {
    if (delta.y.value != 0.0f) d.y = delta.y;
    else if (!restrict_to_axis && !scroll_x) d.y = delta.x;
  }
  // Keeps the larger movement: (5, -30) becomes (0, -30). When both are equal y stays, so (10, 10)
  // becomes (0, 10).
  if (!allow_concurrent && d.x.value != 0.0f && d.y.value != 0.0f) {
    if (std::fabs(d.x.value) > std::fabs(d.y.value)) d.y = Pixels(0.0f);
    else d.x = Pixels(0.0f);
  }
  return d;
}

namespace {

// Must run after prepaint, which stores the content size that the limit is worked out from. The
// limit and scroll settings are copied into the handler, so they hold for this frame until the
// next paint installs new ones.
void install_scroll_listener(Interactivity& it, const Hitbox& hitbox, Bounds<Pixels> bounds, const Style& style,
                             Window& window) {
  if (!it.scroll_offset) return;
  const auto border = geometry::to_pixels(style.border_widths, window.rem_size());
  const Size<Pixels> max = max_scroll_offset(it.content_size, bounds.size, border);
  const Point<Overflow> overflow = style.overflow;
  const bool restrict_to_axis = style.restrict_scroll_to_axis;
  const bool concurrent = style.allow_concurrent_scroll;
  window.on_mouse_event<ScrollWheelEvent>([cell = it.scroll_offset, hitbox, max, overflow, restrict_to_axis,
                                           concurrent](const ScrollWheelEvent& e, DispatchPhase p, Window& w, App&) {
    if (p != DispatchPhase::Bubble || !w.should_hitbox_handle_scroll(hitbox.id)) return;
    Point<Pixels> delta;
    if (const auto* pixels = std::get_if<Point<Pixels>>(&e.delta.delta)) {
      delta = *pixels;
    } else {
      // A wheel that reports lines is converted when the event comes: -3 lines at a line height of
      // 20 make -60 pixels.
      const auto& lines = std::get<Point<float>>(e.delta.delta);
      delta = {w.line_height() * lines.x, w.line_height() * lines.y};
    }
    const Point<Pixels> d = wheel_scroll_delta(delta, overflow, restrict_to_axis, concurrent);
    Point<Pixels> before = *cell->borrow();
    Point<Pixels> next = before;
    // From -280 with a limit of 300, a wheel of -60 would reach -340 and is held at -300. An axis
    // that does not scroll keeps its value.
    if (overflow.x == Overflow::Scroll) next.x = geometry::clamp(before.x + d.x, -max.width, Pixels(0.0f));
    if (overflow.y == Overflow::Scroll) next.y = geometry::clamp(before.y + d.y, -max.height, Pixels(0.0f));
    if (next == before) return;  // at its limit: an enclosing scroller may take the wheel
    *cell->borrow_mut() = next;
    w.refresh();
    // Only a scroller that really moved ends the event, so nested scrollers do not move together.
    w.stop_propagation();
  });
}

// Installs what needs memory between frames: clicks, drag start, hover changes, the tooltip and
// the pressed look. It runs only for an element with an id, since others have no state.
void install_state_listeners(Interactivity& it, const Hitbox& hitbox, InteractiveElementState& state, bool focused,
                             Window& window, App& app) {
  ensure_cells(state);
  // Has to come before the mouse handlers below, which move the click listeners out of `it` and
  // leave the list empty.
  if (focused && !it.click_listeners.empty()) paint_keyboard_click(it.click_listeners, hitbox, window);
  if (!it.click_listeners.empty() || it.extras().drag.drag_listener) {
    auto pending = state.pending_mouse_down;
    window.on_mouse_event<MouseDownEvent>([pending, hitbox](const MouseDownEvent& e, DispatchPhase p, Window& w, App&) {
      if (p != DispatchPhase::Bubble || e.button != MouseButton::Left || !w.is_hitbox_hovered(hitbox.id)) return;
      *pending->borrow_mut() = e;
      w.refresh();
    });
    if (it.extras_box) install_drag_start(it.extras_box->drag, hitbox, state, it.base_style.mouse_cursor, window);
    // Carries the press from the capture pass of a mouse-up to its bubble pass. The pending cell
    // is cleared in capture wherever the release lands, so a press released elsewhere cannot
    // become a click later.
    auto slot = std::make_shared<std::optional<MouseDownEvent>>();
    window.on_mouse_event<MouseUpEvent>([pending, slot, hitbox, clicks = std::exchange(it.click_listeners, {})](
                                            const MouseUpEvent& e, DispatchPhase p, Window& w, App& app) {
      if (p == DispatchPhase::Capture) {
        std::optional<MouseDownEvent> press = std::exchange(*pending->borrow_mut(), std::nullopt);
        if (!press) return;
        // Only a release over the element fills the slot; the redraw below happens either way
        // because the press has ended.
        if (w.is_hitbox_hovered(hitbox.id)) *slot = press;
        w.refresh();
        return;
      }
      if (!*slot) return;
      ClickEvent click{**slot, e, std::nullopt};
      // Emptied before the listeners run, so one press gives one click event, handed to each
      // listener in the order of registration.
      slot->reset();
      for (const auto& c : clicks) (*c)(click, w, app);
    });
  }
  if (it.extras().hover_listener || it.hover_style) {
    const bool restyle = it.hover_style.has_value();
    window.on_mouse_event<MouseMoveEvent>([cell = state.hover_state, pending = state.pending_mouse_down, hitbox,
                                           listener = it.extras().hover_listener, restyle](const MouseMoveEvent&,
                                                                                  DispatchPhase p, Window& w,
                                                                                  App& app) {
      if (p != DispatchPhase::Bubble) return;
      // A held press or a running drag counts as not hovered, so a move during either one reports
      // the hover as ended.
      const bool hovered = !pending->borrow()->has_value() && !has_active_drag(app) && w.is_hitbox_hovered(hitbox.id);
      // Only changes go further, so the listener gets true and false in turn and not one call per
      // move.
      if (hovered == *cell->borrow()) return;
      *cell->borrow_mut() = hovered;
      // The hover style changes what the element looks like: draw again.
      if (restyle) w.refresh();
      if (listener) (*listener)(hovered, w, app);
    });
  }
  paint_tooltip(it, hitbox, state, window);
  // The state at paint time decides which handler goes in: a pressed element waits for the
  // release, any other for a press. Both ask for a redraw, and the next paint then installs the
  // other one.
  const ClickedState clicked = *state.clicked_state->borrow();
  if (clicked.group || clicked.element) {
    window.on_mouse_event<MouseUpEvent>([cell = state.clicked_state](const MouseUpEvent&, DispatchPhase p, Window& w,
                                                                      App&) {
      // There is no hit test here: a release anywhere ends the pressed look. Doing it in capture
      // keeps it working when a listener stops the event later.
      if (p != DispatchPhase::Capture) return;
      *cell->borrow_mut() = ClickedState{};
      w.refresh();
    });
  } else {
    window.on_mouse_event<MouseDownEvent>([cell = state.clicked_state, hitbox, group = group_active_hitbox(it, app)](
                                              const MouseDownEvent&, DispatchPhase p, Window& w, App&) {
      // A handler that ran earlier and prevented the default, such as a child's, keeps this
      // element from looking pressed.
      if (p != DispatchPhase::Bubble || w.default_prevented()) return;
      // The two are recorded apart. A press on the group's area beside this element sets only
      // `group`, so group_active applies and active does not.
      const ClickedState now{group && w.is_hitbox_hovered(*group), w.is_hitbox_hovered(hitbox.id)};
      if (!now.group && !now.element) return;
      *cell->borrow_mut() = now;
      w.refresh();
    });
  }
}

}  // namespace

void Interactivity::on_mouse_down(MouseButton button, std::function<void(const MouseDownEvent&, Window&, App&)> l) {
  mouse_down_listeners.push_back(filtered<MouseDownEvent>(DispatchPhase::Bubble, button, true, std::move(l)));
}
void Interactivity::on_any_mouse_down(std::function<void(const MouseDownEvent&, Window&, App&)> l) {
  mouse_down_listeners.push_back(filtered<MouseDownEvent>(DispatchPhase::Bubble, std::nullopt, true, std::move(l)));
}
void Interactivity::on_mouse_up(MouseButton button, std::function<void(const MouseUpEvent&, Window&, App&)> l) {
  extras_mut().mouse_up_listeners.push_back(filtered<MouseUpEvent>(DispatchPhase::Bubble, button, true, std::move(l)));
}
// Capture together with the reversed hit test: it hears a release away from the element, even if
// what lies under the pointer stops the event while it bubbles.
void Interactivity::on_mouse_up_out(MouseButton button, std::function<void(const MouseUpEvent&, Window&, App&)> l) {
  extras_mut().mouse_up_listeners.push_back(filtered<MouseUpEvent>(DispatchPhase::Capture, button, false, std::move(l)));
}
void Interactivity::on_mouse_move(std::function<void(const MouseMoveEvent&, Window&, App&)> l) {
  extras_mut().mouse_move_listeners.push_back(filtered<MouseMoveEvent>(DispatchPhase::Bubble, std::nullopt, true, std::move(l)));
}
void Interactivity::on_scroll_wheel(std::function<void(const ScrollWheelEvent&, Window&, App&)> l) {
  extras_mut().scroll_wheel_listeners.push_back(std::make_shared<
                                   std::function<void(const ScrollWheelEvent&, DispatchPhase, const Hitbox&, Window&, App&)>>(
      [l = std::move(l)](const ScrollWheelEvent& e, DispatchPhase p, const Hitbox& hitbox, Window& w, App& app) {
        // Does not go through filtered(), because wheel events ask the window which hitbox should
        // scroll rather than which one is hovered.
        if (p != DispatchPhase::Bubble || !w.should_hitbox_handle_scroll(hitbox.id)) return;
        l(e, w, app);
      }));
}
void Interactivity::on_click(std::function<void(const ClickEvent&, Window&, App&)> l) {
  click_listeners.push_back(std::make_shared<std::function<void(const ClickEvent&, Window&, App&)>>(std::move(l)));
}
void Interactivity::on_hover(std::function<void(bool, Window&, App&)> l) {
  // There is one hover listener: a second call replaces the first, while the click and mouse
  // listeners add up.
  extras_mut().hover_listener = std::make_shared<std::function<void(bool, Window&, App&)>>(std::move(l));
}

// Paint installs pointer handlers only when there is a hitbox, so a new feature that needs the
// pointer has to be listed here or its handler will not be installed. The plain members are tested
// first, and the extras only if they were allocated.
bool Interactivity::needs_hitbox(const Style& style) const {
  if (hitbox_behavior != HitboxBehavior::Normal || style.mouse_cursor.has_value() || scroll_offset != nullptr ||
      hover_style.has_value() || tooltip.has_value() || !mouse_down_listeners.empty() || !click_listeners.empty())
    return true;
  if (!extras_box) return false;
  const InteractivityExtras& x = *extras_box;
  return x.window_control.has_value() || x.group.has_value() || x.focus_handle.has_value() ||
         x.group_hover_style.has_value() || x.hover_listener != nullptr || !x.mouse_up_listeners.empty() ||
         !x.mouse_move_listeners.empty() || !x.scroll_wheel_listeners.empty() || x.drag.needs_hitbox();
}

// Decides whether one computed style can serve the whole frame. Focus styles count only with a
// focus handle. Drags are left out, since paint itself refuses the kept style while one is active
// over a hitbox.
bool Interactivity::has_state_styles() const {
  if (hover_style.has_value() || active_style.has_value()) return true;
  if (!extras_box) return false;
  const InteractivityExtras& x = *extras_box;
  return x.group_hover_style.has_value() || x.group_active_style.has_value() ||
         (x.focus_handle.has_value() && (focus_style.has_value() || x.in_focus_style.has_value()));
}

// constinit has it ready before any dynamic initialisation runs, so the order of static objects
// does not matter.
constinit const InteractivityExtras kNoInteractivityExtras{};

// The copy lives in the element arena and this object keeps only a pointer to it, so it must not
// be used after the arena lets it go. Whether the text is empty is noted once, for text_refinement
// to ask.
void FrameStyleCache::set(const Style& style) {
  style_ = element_arena().borrow_mut()->alloc<Style>([&] { return style; });
  text_empty_ = style.text.is_empty();
}

// Later refinements win, so the order is the priority: base, focus, group hover, hover, group
// active, active. A red box that turns blue on hover and green when active is green while pressed
// under the pointer.
Style compute_style(const Interactivity& it, const Hitbox* hitbox, InteractiveElementState* state, Window& window,
                    App& app) {
  Style style = style_default();
  style_refine(style, it.base_style);
  apply_focus_styles(style, it, window);
  // While something is dragged, the drag's own styles take the place of the hit-tested hover
  // styles.
  if (hitbox && has_active_drag(app)) {
    drag_refine_style(it.extras().drag, style, *hitbox, window, app);
  } else if (hitbox) {
    apply_group_hover_style(style, it, window, app);
    if (it.hover_style && window.is_hitbox_hovered(hitbox->id)) style_refine_merging(style, *it.hover_style);
  }
  if (state) {
    ensure_cells(*state);
    const bool hovered = *state->hover_state->borrow();
    if (xlog::enabled(xlog::Level::Debug, kTarget)) XLOG_DEBUG(kTarget, std::string("is_hovered=") + (hovered ? "true" : "false"));
    // The recorded hover serves the phases that pass no hitbox: layout and prepaint thus see the
    // hover style as well, if it changes sizes.
    if (hovered && it.hover_style) style_refine_merging(style, *it.hover_style);
    const ClickedState clicked = *state->clicked_state->borrow();
    if (it.extras().group_active_style && clicked.group) style_refine(style, it.extras().group_active_style->style);
    if (it.active_style && clicked.element) style_refine(style, *it.active_style);
  }
  return style;
}

namespace {

// Runs body(style) with the style request_layout kept for this frame when it may be reused, else
// with one computed now; the state's cells exist either way. The computed style is a local of the
// branch that needs it: an optional one would be cleared at every call.
template <class Body>
decltype(auto) with_frame_style(const Interactivity& it, bool reuse, const Hitbox* hitbox,
                                InteractiveElementState* state, Window& window, App& app, Body&& body) {
  if (const Style* kept = reuse ? it.frame_style.get() : nullptr) {
    // compute_style would have created the cells; the tooltip code and the handlers are given the
    // state after this and share them.
    if (state) ensure_cells(*state);
    return body(*kept);
  }
  const Style computed = compute_style(it, hitbox, state, window, app);
  return body(computed);
}

// Runs phase(state, window) with the element's state opened under its id path, or with none for an
// element without an id: most elements have none, and they skip opening and handing back a slot.
template <class Phase>
auto with_phase_state(const Interactivity& it, Window& window, Phase&& phase) {
  using R = std::invoke_result_t<Phase&, InteractiveElementState*, Window&>;
  if (!it.element_id) return phase(nullptr, window);
  return window.with_optional_element_state<InteractiveElementState>(
      &window.element_id_stack(), [&](Window::ElementStateSlot<InteractiveElementState> slot, Window& w) {
        // The first frame of an id finds nothing stored and starts from an empty state. The state
        // is moved out for the phase and handed back with the result, so `phase` must not keep the
        // pointer.
        std::optional<InteractiveElementState> state =
            slot.state ? std::move(*slot.state) : InteractiveElementState{};
        R result = phase(&*state, w);
        return std::pair<R, std::optional<InteractiveElementState>>(std::move(result), std::move(state));
      });
}

}  // namespace

// First phase. It settles where the scroll offset lives and which style the frame may keep, then
// calls `layout` with the element's text style in force, so children laid out inside inherit it.
LayoutId interactivity_request_layout(Interactivity& it, Window& window, App& app,
                                      xstd::FunctionRef<LayoutId(const Style&, Window&)> layout) {
  log_phase("request_layout - unique_element_id: ", state_key(it, window));
  return with_phase_state(it, window, [&](InteractiveElementState* kept, Window& w) {
    // No press may turn into a click or another drag while a drag lasts.
    if (kept && has_active_drag(app)) {
      if (kept->pending_mouse_down) *kept->pending_mouse_down->borrow_mut() = std::nullopt;
      if (kept->clicked_state) *kept->clicked_state->borrow_mut() = ClickedState{};
    }
    focus_request_layout(it, kept, app);
    // A scroll handle's cell goes before the element's own. Without a handle the offset is kept in
    // the element state, so an element with neither a handle nor an id gets no scroll cell here.
    if (it.scroll_handle) {
      it.scroll_offset = it.scroll_handle->offset_cell();
    } else if (kept && (it.base_style.overflow.x == Overflow::Scroll || it.base_style.overflow.y == Overflow::Scroll)) {
      if (!kept->scroll_offset) kept->scroll_offset = new_offset_cell();
      it.scroll_offset = kept->scroll_offset;
    }
    // Cleared first, so that a style left from an earlier layout cannot be taken for this frame's.
    it.frame_style.clear();
    auto lay_out = [&](const Style& style) {
      log_text_style(style);
      return w.with_text_style(text_refinement(it, style), [&](Window& inner) { return layout(style, inner); });
    };
    if (reusable_style(it)) {
      // Without state styles the computed text refinement is the base style's, or none.
      const bool text_empty = !it.base_style.text || it.base_style.text->is_empty();
      return lay_out(it.frame_style.emplace([&] { return compute_style(it, nullptr, kept, w, app); }, text_empty));
    }
    const Style computed = compute_style(it, nullptr, kept, w, app);
    return lay_out(computed);
  });
}

// Second phase, run once the bounds are known. Returns the hitbox for the caller to pass on to
// interactivity_paint, or none when nothing about the element needs the pointer.
std::optional<Hitbox> interactivity_prepaint(
    Interactivity& it, Bounds<Pixels> bounds, Size<Pixels> content_size, Window& window, App& app,
    xstd::FunctionRef<void(const Style&, Point<Pixels>, const std::optional<Hitbox>&, Window&)> prepaint) {
  log_phase("prepaint, unique_element_id=", state_key(it, window));
  if (it.element_id && frame_inspection()) window.next_frame().inspected_elements.push_back({window.element_id_stack(), bounds});
  // Stored because both the clamping here and the scroll handler installed in paint work out their
  // limit from it.
  it.content_size = content_size;
  focus_prepaint(it, window);
  return with_phase_state(it, window, [&](InteractiveElementState* state, Window& w) {
    std::optional<Hitbox> hitbox;
    with_frame_style(it, true, nullptr, state, w, app, [&](const Style& style) {
      if (state) tooltip_prepaint(it, *state, w);
      w.with_text_style(text_refinement(it, style), [&](Window& w1) {
        w1.with_content_mask(overflow_mask(style, bounds, w1), [&](Window& w2) {
          // Inserted before `prepaint` runs, so the hitboxes of the children come after their
          // parent's.
          if (it.needs_hitbox(style)) hitbox = w2.insert_hitbox(bounds, it.hitbox_behavior);
          // Clamped before the children are placed, since `prepaint` receives the offset to place
          // them with.
          Point<Pixels> offset = clamp_scroll_offset(it, bounds, style, w2);
          prepaint(style, offset, hitbox, w2);
        });
      });
    });
    return hitbox;
  });
}

// Last phase. With the hitbox at hand the style can follow the pointer, so it is computed again
// unless the kept one may be reused.
void interactivity_paint(Interactivity& it, Bounds<Pixels> bounds, const std::optional<Hitbox>& hitbox, Window& window,
                         App& app, xstd::FunctionRef<void(const Style&, Window&)> paint) {
  log_phase("paint, unique_element_id=", state_key(it, window));
  with_phase_state(it, window, [&](InteractiveElementState* state, Window& w) {
    // Under a drag the cursor over a hitbox is the drag's.
    with_frame_style(it, !(hitbox && has_active_drag(app)), hitbox ? &*hitbox : nullptr, state, w, app,
                     [&](const Style& style) {
      log_text_style(style);
      register_group_hover(it, w, app);
      // A hidden element draws nothing, installs no handlers and does not paint its children. Its
      // group hover has been registered by then.
      if (style.display == Display::None || style.visibility == Visibility::Hidden) return;
      const std::optional<std::int64_t> tab_group = it.tab_group ? it.extras().tab_index : std::nullopt;
      paint_tab_stop(it, w);
      // The nesting sets what each setting covers: opacity takes in the box, its border and the
      // content, while the text style and the overflow mask apply to the content alone, so the
      // element's own border and shadows are not cut off by its mask.
      w.with_element_opacity(style.opacity, [&](Window& w0) {
        style_paint(style, bounds, w0, [&](Window& w1) {
          w1.with_text_style(text_refinement(it, style), [&](Window& w2) {
            w2.with_content_mask(overflow_mask(style, bounds, w2), [&](Window& w3) {
              with_tab_group(w3, tab_group, [&](Window& w4) {
                // The element's listeners go in before its children's: capture reaches the
                // element first, bubble reaches it after them.
                if (hitbox) {
                  // A drag's cursor holds for the whole window while it lasts.
                  if (const ActiveDrag* drag = active_drag(app)) {
                    if (drag->cursor_style) w4.set_window_cursor_style(*drag->cursor_style);
                  } else if (style.mouse_cursor) {
                    w4.set_cursor_style(*style.mouse_cursor, *hitbox);
                  }
                  if (it.extras().window_control) w4.insert_window_control_hitbox(*it.extras().window_control, *hitbox);
                  // Whether the element has the focus decides further down if keys may click it.
                  const bool focused = paint_focus_on_press(it, *hitbox, w4);
                  if (it.hover_style || it.base_style.mouse_cursor) install_hover_refresh(*hitbox, w4);
                  install_own_listeners(it, *hitbox, w4);
                  install_scroll_listener(it, *hitbox, bounds, style, w4);
                  if (it.extras_box) install_drag_listeners(it.extras_box->drag, *hitbox, w4, app);
                  if (state) install_state_listeners(it, *hitbox, *state, focused, w4, app);
                }
                // Outside the hitbox test, so key contexts and key listeners work for elements
                // that have neither a hitbox nor an id.
                paint_key_context(it, w4);
                with_group(it, hitbox, w4, app, [&](Window& w5) { paint(style, w5); });
              });
            });
          });
        });
      });
    });
    // with_phase_state stores the result in a pair, which cannot hold void; the value itself is
    // not used.
    return 0;
  });
}

// Paints from back to front: outer shadows, fill, inset shadows, content, border, outline.
void style_paint(const Style& style, Bounds<Pixels> bounds, Window& window, xstd::FunctionRef<void(Window&)> content) {
  const geometry::Corners<Pixels> radii = style_corner_radii(style, bounds, window.rem_size());
  // A drop shadow goes under its box (drawn later it would cover the box's own fill); an inset
  // shadow lies on the fill.
  std::vector<BoxShadow> outer, inset;
  for (const BoxShadow& shadow : style.box_shadow) (shadow.inset ? inset : outer).push_back(shadow);
  if (!outer.empty()) window.paint_shadows(bounds, radii, outer);
  if (style.background) {
    const Hsla* solid = std::get_if<Hsla>(&*style.background);
    // A solid fill that is fully transparent adds no quad. Other kinds of fill are painted without
    // looking at their alpha.
    if (!solid || solid->a > 0.0f) {
      PaintQuad quad;
      quad.bounds = bounds;
      quad.corner_radii = radii;
      quad.background = background_from_fill(*style.background);
      // The edge colour the shader blends against: the fill's own, or transparent white.
      quad.border_color = solid ? Hsla{solid->h, solid->s, solid->l, 0.0f} : Hsla{0.0f, 0.0f, 1.0f, 0.0f};
      window.paint_quad(quad);
    }
  }
  if (!inset.empty()) window.paint_shadows(bounds, radii, inset);
  content(window);
  // Comes after the content, so children that reach the edge do not cover the border.
  style_paint_border(style, bounds, radii, window);
  style_paint_outline(style, bounds, radii, window);
}

}  // namespace zazi
