#pragma once
// headless::TextField: the unstyled single-line text input. It wraps one TextInput, shares its
// state cell (owners read and set the text, the placeholder, the styles through it), offers the
// whole editing set on it, re-emits every TextInputEvent of the input as its own, and pastes with
// line breaks turned into spaces. Enter is not bound in it: an enclosing view may bind it.
//
//   auto field = headless::new_text_field_entity(window, app);
//   headless::text_field_state_mut(field.read(app))->placeholder = xstd::SharedString("Name");
//   cx.subscribe(field, [](Owner& o, auto, const headless::TextInputEvent& e, auto&) { ... });
#include "headless/components/text_input/text_input.h"
#include "zazi/elements/div.h"

namespace headless {

struct TextField {
  static constexpr std::string_view kLogTarget = "headless::components::text_field::text_field";

  TextInputStateCell shared_state;
  zazi::Entity<TextInput> text_input;
  zazi::Subscription text_input_subscription;

  zazi::Div render(zazi::Window& window, zazi::Context<TextField>& cx);
};

zazi::Entity<TextField> new_text_field_entity(zazi::Window& window, zazi::App& app);

inline xstd::Ref<TextInputState> text_field_state(const TextField& f) { return f.shared_state->borrow(); }
inline xstd::RefMut<TextInputState> text_field_state_mut(const TextField& f) { return f.shared_state->borrow_mut(); }
inline zazi::FocusHandle text_field_focus_handle(const TextField& f) { return f.shared_state->borrow()->focus_handle; }

}  // namespace headless

XSTD_TYPE_NAME(headless::TextField, "headless::components::text_field::text_field::TextField");
