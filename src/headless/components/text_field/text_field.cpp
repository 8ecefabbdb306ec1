/*
 * Builds a text field around one input and renders it. Field and input hold the same state cell,
 * so no text is copied between them, and what the input emits comes out again as the field's own
 * event.
 */
#include "headless/components/text_field/text_field.h"

#include "headless/components/text_input/text_input_element.h"
#include "headless/components/text_input/text_input_render.h"

namespace headless {

zazi::Entity<TextField> new_text_field_entity(zazi::Window& window, zazi::App& app) {
  return app.new_entity<TextField>([&](zazi::Context<TextField>& cx) {
    zazi::Entity<TextInput> input = new_text_input_entity(window, cx);
    TextInputStateCell state = cx->read_entity(input).state;
    // Stored in the field below, so the subscription is held as long as the field exists.
    zazi::Subscription forward = subscribe_text_input_events(cx, input, cx.entity());
    return TextField{std::move(state), std::move(input), std::move(forward)};
  });
}

zazi::Div TextField::render(zazi::Window& window, zazi::Context<TextField>& cx) {
  // The mutable borrow ends with this statement, so the next one can borrow the same cell.
  xcompute_text_style_from_window(*shared_state->borrow_mut(), window);
  zazi::Div div = xrender_text_input<TextField>(*shared_state->borrow(), cx);
  div = std::move(div).child(TextInputElement{geometry::auto_length(), text_input});
  // Also while disabled: the edit step refuses the text then.
  zazi::on_action<text_input::Paste>(
      div.interactivity,
      zazi::weak_listener<TextField, text_input::Paste>(
          cx.weak_entity(), [](TextField& f, const text_input::Paste&, zazi::Window& w, zazi::Context<TextField>& c) {
            text_input_like::paste(text_input_editor(f, c), true, w, c.app());
          }));
  return div;
}

}  // namespace headless
