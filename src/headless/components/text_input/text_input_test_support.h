/*
 * Drives one text component through real frames and records what it emits. The constructor opens
 * the window, installs the bindings and draws; that first draw creates the component, applies the
 * caller's setup and subscribes the log. After that, helpers change focus, state or input, mostly
 * drawing a frame before they return, and the readers look at the state cell the component shares
 * with its TextInput. Positions for mouse input come from the layout in that cell, so they are as
 * current as the last frame.
 */
#pragma once
// For the text inputs' window tests: a headless window holding one TextField or TextArea with the
// "TextInput" bindings installed, the events of the component and of its TextInput in one log,
// and input as the platform sends it (keys, typed text through the input handler, mouse, wheel).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "headless/components/text_area/text_area.h"
#include "headless/components/text_field/text_field.h"
#include "headless/components/text_input/text_input_actions.h"
#include "headless/components/text_input/text_input_element.h"
#include "zazi/elements/headless_test_window.h"
#include "zazi/window/key_dispatch.h"
#include "zazi/window/window_focus.h"

namespace headless::test {

using geometry::Pixels;
using zazi::test::HeadlessElementWindow;

template <class C>
zazi::Entity<C> new_component(zazi::Window& window, zazi::App& app) {
  // The branch not taken is discarded at compile time, so the entity of the other component never
  // has to convert to Entity<C>.
  if constexpr (std::is_same_v<C, TextArea>) {
    return new_text_area_entity(window, app);
  } else {
    return new_text_field_entity(window, app);
  }
}

inline std::string event_text(const TextInputEvent& e) {
  if (const auto* change = std::get_if<TextInputEvent::Change>(&e.kind)) return "Change(" + change->text.str() + ")";
  if (std::holds_alternative<TextInputEvent::Focus>(e.kind)) return "Focus";
  return "Blur";
}

template <class C>
class InputWindow {
 public:
  // `setup` runs on the state once, before the first frame; `wrap` places the component.
  explicit InputWindow(std::function<void(TextInputState&)> setup = {}, float width = 200.0f, float height = 100.0f,
                       std::function<zazi::Div(zazi::Div)> wrap = {})
      : setup_(std::move(setup)), wrap_(std::move(wrap)) {
    // The callback and both subscriptions keep `this`, so an InputWindow must stay at one address
    // for as long as its window lives.
    w = std::make_unique<HeadlessElementWindow>(
        [this](zazi::Window& window, zazi::App& app) {
          // Hiding removes the component from the tree, but the `component` handle still holds the
          // entity, so showing it again brings back the same text and selection.
          if (!shown) return zazi::into_element(zazi::div());
          // Creation needs a Window, so it waits for the first draw; later draws reuse the entity.
          // Setup comes before the subscriptions and before the component is placed in the tree.
          if (!component) {
            component = new_component<C>(window, app);
            const C& c = component->read(app);
            if (setup_) setup_(*c.shared_state->borrow_mut());
            // Both sources write to one log under different prefixes, so a test can check their
            // order as well as their content, as in "input Change(ab)" and "outer Change(ab)".
            subscriptions.push_back(app.subscribe(c.text_input, [this](const TextInputEvent& e, zazi::App&) {
              log.push_back("input " + event_text(e));
            }));
            subscriptions.push_back(app.subscribe(*component, [this](const TextInputEvent& e, zazi::App&) {
              log.push_back("outer " + event_text(e));
            }));
          }
          zazi::Div root = zazi::div().child(*component);
          if (wrap_) root = wrap_(std::move(root));
          return zazi::into_element(std::move(root));
        },
        width, height);
    w->app.t.update([](zazi::App& app) { zazi::bind_keys(app, text_input_key_bindings()); });
    // This draw sets `component`, which the helpers below dereference without a check.
    w->frame();
  }

  // The reference given to f is good only during the call, so f should return values, not
  // references into the state.
  template <class F>
  decltype(auto) state(F f) {
    return w->app.t.read(*component, [&](const C& c) { return f(*c.shared_state->borrow()); });
  }
  template <class F>
  void update_state(F f) {
    w->app.t.update([&](zazi::App& app) {
      f(*component->read(app).shared_state->borrow_mut());
      // The write goes straight through the cell, so the notify is what tells the app that the
      // component changed before the frame is drawn.
      app.notify(component->entity_id());
    });
    w->frame();
  }
  std::string text() {
    return state([](const TextInputState& s) { return s.text.str(); });
  }
  std::size_t caret() {
    return w->app.t.update([&](zazi::App& app) { return text_input_caret(*component->read(app).shared_state->borrow(), app); });
  }
  std::optional<ByteRange> selection() {
    return state([](const TextInputState& s) { return zizurez::text_selection_range(*s.selection->borrow()); });
  }
  std::optional<ByteRange> marked() {
    return state([](const TextInputState& s) { return s.marked_range; });
  }
  TextInputStateCell cell() {
    return w->app.t.read(*component, [](const C& c) { return c.shared_state; });
  }
  zazi::Entity<TextInput> input() {
    return w->app.t.read(*component, [](const C& c) { return c.text_input; });
  }

  void focus() {
    zazi::FocusId id = state([](const TextInputState& s) { return s.focus_handle.id(); });
    w->with_window([&](zazi::Window& window, zazi::App&) { zazi::window_focus(window, id); });
    w->frame();
  }
  void blur() {
    w->with_window([](zazi::Window& window, zazi::App&) { zazi::window_blur(window); });
    w->frame();
  }
  bool focused() {
    zazi::FocusId id = state([](const TextInputState& s) { return s.focus_handle.id(); });
    return *w->with_window([&](zazi::Window& window, zazi::App&) { return zazi::window_is_focused(window, id); });
  }

  // A bound keystroke ("ctrl-backspace"); answers whether it went on unhandled.
  bool key(std::string_view keystroke) {
    // The keystroke must parse: the result is dereferenced unchecked.
    zazi::InputOutcome outcome = w->control().simulate_input(zazi::KeyDownEvent{*zazi::keystroke_parse(keystroke), false});
    w->frame();
    return outcome.propagate;
  }
  // Each character as a key that types it, going to the input handler when no binding takes it.
  void type(std::string_view text) {
    // Goes byte by byte, so the text must be ASCII; a two-byte UTF-8 character would be sent as
    // two broken halves.
    for (char c : text) {
      std::string ch(1, c);
      zazi::Keystroke k{{}, ch, ch};
      zazi::InputOutcome outcome = w->control().simulate_input(zazi::KeyDownEvent{k, false});
      // Without a handler the character is dropped. The handler is fetched anew for each character
      // because a frame is drawn in between.
      if (outcome.propagate && handler()) handler()->replace_text_in_range(std::nullopt, ch);
      w->frame();
    }
  }
  // An action to the focused element, as a binding would dispatch it.
  void dispatch(const zazi::Action& action) {
    w->with_window([&](zazi::Window& window, zazi::App& app) { zazi::window_dispatch_action(window, action, app); });
    w->frame();
  }
  zazi::PlatformInputHandler* handler() { return w->control().input_handler.get(); }

  // The window point of a byte index, at the middle of its row.
  geometry::Point<Pixels> point_at(std::size_t ix) {
    return state([&](const TextInputState& s) {
      // An index with no position falls back to zeros, which gives the scrolled origin of the
      // bounds. Otherwise the scroll offset is added to the row's place: bounds at y 5, offset -20
      // and a row at 40 of height 20 give 5 - 20 + 40 + 10 = 35.
      auto found = zazi::line_boxes_position_for_utf8_ix(s.line_boxes, ix).value_or(zazi::PositionHeight{});
      geometry::Point<Pixels> offset = s.scroll_handle.offset();
      return geometry::Point<Pixels>{s.bounds.origin.x + offset.x + found.position.x,
                                     s.bounds.origin.y + offset.y + found.position.y + found.height * 0.5f};
    });
  }
  // Leaves the button down: a drag selection is press, then drag_to, then release_at. Two clicks
  // select a word, and shift extends the selection.
  void press(std::size_t ix, zazi::MouseButton button = zazi::MouseButton::Left, std::uint32_t clicks = 1,
             bool shift = false) {
    zazi::MouseDownEvent e;
    e.button = button;
    e.position = point_at(ix);
    e.click_count = clicks;
    e.modifiers.shift = shift;
    w->send(e);
  }
  void release_at(geometry::Point<Pixels> p) {
    zazi::MouseUpEvent e;
    e.position = p;
    w->send(e);
  }
  void drag_to(geometry::Point<Pixels> p) {
    zazi::MouseMoveEvent e;
    e.position = p;
    // Marks the move as a drag with the left button held, not a plain hover.
    e.pressed_button = zazi::MouseButton::Left;
    w->send(e);
  }

  // Declared first and so destroyed last: the subscriptions and the entity handle are released
  // while the app inside the window still exists.
  std::unique_ptr<HeadlessElementWindow> w;
  bool shown = true;  // false: the window draws an empty root
  std::optional<zazi::Entity<C>> component;
  std::vector<std::string> log;
  std::vector<zazi::Subscription> subscriptions;

 private:
  // Called once, when the component is created, while wrap_ is called on every draw that shows it.
  std::function<void(TextInputState&)> setup_;
  std::function<zazi::Div(zazi::Div)> wrap_;
};

using FieldWindow = InputWindow<TextField>;
using AreaWindow = InputWindow<TextArea>;

}  // namespace headless::test
