/*
 * Carries an element's focus and key settings from its Interactivity into the window. The
 * registrations fill the extras while a view renders; request_layout then gives a focusable
 * element a handle if it tracks none, and prepaint, styling and paint read that handle from the
 * extras, doing nothing for focus when it is absent. Key listeners are stored already wrapped in
 * the window's general event signature, so painting only has to hand them over. That hand-over
 * empties the lists, so registrations have to be made again for the next frame.
 */
#include "zazi/elements/focus.h"

#include <utility>

#include "xstd/fatal.h"
#include "zazi/window/window_focus.h"

namespace zazi {

// Reached from the on_action template when the action's type id differs from the registered one.
// It must not return, because the code after that check casts the action to the expected type
// without testing it again.
void detail::fatal_action_type() { xstd::fatal("called `Option::unwrap()` on a `None` value: action of another type"); }

void on_key_down(Interactivity& it, std::function<void(const KeyDownEvent&, Window&, App&)> listener) {
  // Key-down and key-up listeners both go to window_on_key_event, which takes any InputEvent, so
  // each wrapper has to pick out its own event type and ignore the rest.
  it.extras_mut().key_down_listeners.push_back(std::make_shared<std::function<void(const InputEvent&, DispatchPhase, Window&, App&)>>(
      [listener = std::move(listener)](const InputEvent& event, DispatchPhase phase, Window& w, App& app) {
        // The listener's signature has no phase, so the capture pass is dropped here; otherwise
        // one key press could run it twice.
        if (phase != DispatchPhase::Bubble) return;
        if (const auto* down = std::get_if<KeyDownEvent>(&event)) listener(*down, w, app);
      }));
}

void on_key_up(Interactivity& it, std::function<void(const KeyUpEvent&, DispatchPhase, Window&, App&)> listener) {
  it.extras_mut().key_up_listeners.push_back(std::make_shared<std::function<void(const InputEvent&, DispatchPhase, Window&, App&)>>(
      [listener = std::move(listener)](const InputEvent& event, DispatchPhase phase, Window& w, App& app) {
        // Unlike key-downs, the phase is passed on, so a listener that should act once per release
        // has to test it itself.
        if (const auto* up = std::get_if<KeyUpEvent>(&event)) listener(*up, phase, w, app);
      }));
}

void on_modifiers_changed(Interactivity& it,
                          std::function<void(const ModifiersChangedEvent&, Window&, App&)> listener) {
  it.extras_mut().modifiers_changed_listeners.push_back(
      std::make_shared<std::function<void(const ModifiersChangedEvent&, Window&, App&)>>(std::move(listener)));
}

void set_key_context(Interactivity& it, std::string_view text) { it.extras_mut().key_context = key_context_parse(text); }

void track_focus(Interactivity& it, const FocusHandle& handle) {
  // Setting the handle here also makes focus_request_layout return early, so the element's own
  // tab_stop and tab_index are not written to a handle supplied from outside.
  it.focusable = true;
  it.extras_mut().focus_handle = handle;
}

void focus_request_layout(Interactivity& it, InteractiveElementState* state, App& app) {
  // A handle that is already tracked wins over one from the state. Without a state there is
  // nowhere to keep a handle between frames, so none is made.
  if (!it.focusable || it.extras().focus_handle || !state) return;
  // Created once and then reused from the state. A new handle each frame would have a new id, and
  // the window's focused id would no longer match the element.
  if (!state->focus_handle) state->focus_handle = new_focus_handle(app);
  // The state keeps its handle for later frames while the copy, with the same id, goes into the
  // extras, where the later phases look for it.
  FocusHandle copy = *state->focus_handle;
  copy.set_tab_stop(it.tab_stop);
  InteractivityExtras& x = it.extras_mut();
  // Without a tab index on the element, the handle keeps the index it already has.
  if (x.tab_index) copy.set_tab_index(*x.tab_index);
  x.focus_handle = std::move(copy);
}

void focus_prepaint(const Interactivity& it, Window& window) {
  if (const auto& handle = it.extras().focus_handle) window_make_focusable(window, handle->id());
}

void apply_focus_styles(Style& style, const Interactivity& it, const Window& window) {
  const InteractivityExtras& x = it.extras();
  if (!x.focus_handle) return;
  const std::optional<FocusId>& focused = window.input_.focus;
  // The first test covers the element being focused itself. Otherwise the dispatch tree of
  // rendered_frame_ is asked, with the focused id as the first argument; swapping the two ids
  // would ask the reverse question.
  if (x.in_focus_style && focused &&
      (*focused == x.focus_handle->id() ||
       window.rendered_frame_.input.dispatch_tree.focus_contains(*focused, x.focus_handle->id())))
    style_refine(style, *x.in_focus_style);
  // Applied last so that it overrides the in-focus style: if both set a background, the focused
  // element shows this one. With nothing focused, the empty optional compares unequal to the id.
  if (it.focus_style && focused == x.focus_handle->id()) style_refine(style, *it.focus_style);
}

void paint_tab_stop(const Interactivity& it, Window& window) {
  if (const auto& handle = it.extras().focus_handle) window_tab_stops(window).insert(*handle);
}

bool paint_focus_on_press(const Interactivity& it, const Hitbox& hitbox, Window& window) {
  const auto& handle = it.extras().focus_handle;
  if (!handle) return false;
  // Read while painting, so the answer describes the focus before any press handled by the
  // listener below.
  const bool focused = window_is_focused(window, handle->id());
  // The listener runs after this function has returned, so it holds the id and hitbox by value,
  // not references into the element.
  window.on_mouse_event<MouseDownEvent>([id = handle->id(), hitbox](const MouseDownEvent&, DispatchPhase phase,
                                                                             Window& w, App&) {
    if (phase != DispatchPhase::Bubble || !w.is_hitbox_hovered(hitbox.id) || w.default_prevented()) return;
    window_focus(w, id);
    w.prevent_default();
  });
  return focused;
}

void paint_key_context(Interactivity& it, Window& window) {
  // Most elements have no key context and no key or action listeners: they leave at once.
  if (!it.extras_box) return;
  InteractivityExtras& x = *it.extras_box;
  if (!x.key_context && x.key_down_listeners.empty() && x.key_up_listeners.empty() &&
      x.modifiers_changed_listeners.empty() && x.action_listeners.empty()) {
    return;
  }
  if (x.key_context) window_set_key_context(window, *x.key_context);
  // std::exchange leaves each list empty, so painting the same Interactivity twice can't register
  // a listener twice. The key context is not taken out this way.
  for (auto& l : std::exchange(x.key_down_listeners, {})) window_on_key_event(window, std::move(l));
  for (auto& l : std::exchange(x.key_up_listeners, {})) window_on_key_event(window, std::move(l));
  for (auto& l : std::exchange(x.modifiers_changed_listeners, {})) window_on_modifiers_changed(window, std::move(l));
  for (auto& [type, l] : std::exchange(x.action_listeners, {})) window_on_action(window, type, std::move(l));
}

void paint_keyboard_click(const BoxedVector<ClickListener>& clicks, const Hitbox& hitbox, Window& window) {
  std::vector<KeyboardClickListener> keyboard;
  keyboard.reserve(clicks.size());
  // Each click listener is captured by copy, so the wrapper doesn't depend on `clicks` still
  // existing when a key is released. The event is built with its first two members defaulted and
  // the keyboard event last, which lets one listener serve mouse and keyboard clicks.
  for (const ClickListener& click : clicks)
    keyboard.push_back(std::make_shared<std::function<void(const KeyboardClickEvent&, Window&, App&)>>(
        [click](const KeyboardClickEvent& e, Window& w, App& app) { (*click)(ClickEvent{{}, {}, e}, w, app); }));
  window_on_key_event(window, keyboard_click_listener(std::move(keyboard), hitbox.bounds));
}

}  // namespace zazi
