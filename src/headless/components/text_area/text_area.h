#pragma once
// headless::TextArea: the unstyled multi-line text input. Like the TextField it wraps one
// TextInput and shares its state cell; it wraps its text at its width, shows the rows its limits
// allow (with a scrollbar over the rest), moves the caret by rows and pages keeping a preferred x,
// pastes text as it is, and inserts a line feed for each enter key whose switch is on.
//
//   auto area = headless::new_text_area_entity(window, app);
//   { auto s = headless::text_area_state_mut(area.read(app)); s->max_rows = 5; }
//   headless::text_area_options_mut(area.read(app))->enter_inserts_newline = false;
#include "headless/components/text_input/text_input.h"
#include "zazi/elements/div.h"

namespace headless {

struct TextAreaOptions {
  bool enter_inserts_newline = true;
  bool secondary_enter_inserts_newline = true;
  bool shift_enter_inserts_newline = true;
};

struct TextArea {
  static constexpr std::string_view kLogTarget = "headless::components::text_area::text_area";

  TextInputStateCell shared_state;
  std::shared_ptr<xstd::RefCell<TextAreaOptions>> options;
  zazi::Entity<TextInput> text_input;
  zazi::Subscription text_input_subscription;

  zazi::Div render(zazi::Window& window, zazi::Context<TextArea>& cx);
};

zazi::Entity<TextArea> new_text_area_entity(zazi::Window& window, zazi::App& app);

inline xstd::Ref<TextInputState> text_area_state(const TextArea& a) { return a.shared_state->borrow(); }
inline xstd::RefMut<TextInputState> text_area_state_mut(const TextArea& a) { return a.shared_state->borrow_mut(); }
inline xstd::RefMut<TextAreaOptions> text_area_options_mut(const TextArea& a) { return a.options->borrow_mut(); }
inline zazi::FocusHandle text_area_focus_handle(const TextArea& a) { return a.shared_state->borrow()->focus_handle; }

}  // namespace headless

XSTD_TYPE_NAME(headless::TextArea, "headless::components::text_area::text_area::TextArea");
