#pragma once
// The kit's text inputs: TextField (one line) and TextArea (several lines). Each holds a second
// handle to its headless input's state, draws it through the radix field or area, and emits every
// TextInputEvent again from the kit entity, so screens subscribe to the kit entity alone. Owners
// set the placeholder and the option bytes through the state; they set the text with
// kit_text_field_set_text, which emits no Change.
//
//   auto search = new_kit_text_field(window, app);
//   kit_text_field_state_mut(search.read(app))->placeholder = xstd::SharedString("Search prompts…");
//   cx.subscribe(search, [](Owner& o, auto, const headless::TextInputEvent& e, auto& cx) { ... });
//
// A read-only input takes no typing, pasting or composition (its filter refuses every edit) and a
// text set by the program does not show its caret; it still selects and copies.
#include <memory>

#include "headless/components/text_area/text_area.h"
#include "headless/components/text_field/text_field.h"
#include "radix_themes/components/text_field/text_field.h"
#include "xstd/type_name.h"
#include "zizurez/xtext/text_cursor.h"

namespace tovana_ui {

struct TextField {
  headless::TextInputStateCell state;
  zazi::Entity<radix_themes::TextField> themed;
  zazi::Subscription subscription;
  std::shared_ptr<bool> read_only;

  zazi::AnyElement render(zazi::Window& window, zazi::Context<TextField>& cx);
};

struct TextArea {
  std::shared_ptr<xstd::RefCell<headless::TextAreaOptions>> area_state;
  headless::TextInputStateCell state;
  zazi::Entity<radix_themes::TextArea> themed;
  zazi::Subscription subscription;
  std::shared_ptr<bool> read_only;

  zazi::AnyElement render(zazi::Window& window, zazi::Context<TextArea>& cx);
};

// The headless input, the radix one over it, then the forwarding: for the field from the radix
// field, for the area from the headless area.
zazi::Entity<TextField> new_kit_text_field(zazi::Window& window, zazi::App& app);
zazi::Entity<TextArea> new_kit_text_area(zazi::Window& window, zazi::App& app);

inline xstd::Ref<headless::TextInputState> kit_text_field_state(const TextField& f) { return f.state->borrow(); }
inline xstd::RefMut<headless::TextInputState> kit_text_field_state_mut(const TextField& f) { return f.state->borrow_mut(); }
inline xstd::Ref<headless::TextInputState> kit_text_area_state(const TextArea& a) { return a.state->borrow(); }
inline xstd::RefMut<headless::TextInputState> kit_text_area_state_mut(const TextArea& a) { return a.state->borrow_mut(); }
inline xstd::RefMut<headless::TextAreaOptions> kit_text_area_options_mut(const TextArea& a) {
  return a.area_state->borrow_mut();
}

zazi::Entity<zizurez::TextCursor> kit_text_field_cursor(const TextField& f);
zazi::Entity<zizurez::TextCursor> kit_text_area_cursor(const TextArea& a);
zizurez::TextSelectionCell kit_text_field_selection(const TextField& f);
zizurez::TextSelectionCell kit_text_area_selection(const TextArea& a);
zazi::FocusHandle kit_text_field_focus_handle(const TextField& f);
zazi::FocusHandle kit_text_area_focus_handle(const TextArea& a);

// Replaces the text, scrolls back to the start, drops the selection (and any composition), resets
// the caret and, unless the input is read-only, shows it; redraws the kit entity. No Change.
void kit_text_field_set_text(TextField& f, xstd::SharedString text, zazi::Context<TextField>& cx);
void kit_text_area_set_text(TextArea& a, xstd::SharedString text, zazi::Context<TextArea>& cx);
// Nothing selected.
void kit_text_field_reset_selection(const headless::TextInputStateCell& state);
// The caret reset (no notification), then shown unless `read_only`.
void kit_text_field_refresh_caret(const headless::TextInputStateCell& state, bool read_only, zazi::App& app);

bool kit_text_field_read_only(const TextField& f);
bool kit_text_area_read_only(const TextArea& a);
void kit_text_field_set_read_only(TextField& f, bool read_only, zazi::Context<TextField>& cx);
void kit_text_area_set_read_only(TextArea& a, bool read_only, zazi::Context<TextArea>& cx);

// The radix field or area as a view; fatal "not yet implemented" under ShadcnUi.
zazi::AnyElement kit_text_field_render(TextField& f, zazi::Window& window, zazi::Context<TextField>& cx);
zazi::AnyElement kit_text_area_render(TextArea& a, zazi::Window& window, zazi::Context<TextArea>& cx);

}  // namespace tovana_ui

XSTD_TYPE_NAME(tovana_ui::TextField, "tovana_ui::components::text_field::text_field::TextField");
XSTD_TYPE_NAME(tovana_ui::TextArea, "tovana_ui::components::text_area::text_area::TextArea");
