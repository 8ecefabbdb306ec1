/*
 * Wraps the headless text field and text area in kit entities that share their input state, draw
 * through the radix versions and emit the input events again. The kit adds a read-only flag, which
 * the state's filter consults when an edit arrives. Setting text from code writes to the state
 * directly, then resets selection, scroll position and caret to suit the new text.
 */
#include "tovana_ui/components/text_field.h"

#include "headless/events.h"
#include "tovana_ui/xtheme/theme.h"
#include "zazi/window/any_view.h"

namespace tovana_ui {
namespace {

// A read-only input refuses every edit through its filter.
std::shared_ptr<bool> install_read_only_filter(const headless::TextInputStateCell& state) {
  // The kit entity owns the flag and the filter holds it only weakly, so the filter may outlive
  // the entity. Once the flag is gone, every edit is accepted. The filter returns true to accept
  // and ignores the text it is given.
  auto read_only = std::make_shared<bool>(false);
  state->borrow_mut()->filter = [flag = std::weak_ptr<bool>(read_only)](std::string_view) {
    auto held = flag.lock();
    return !held || !*held;
  };
  return read_only;
}

// Shared by both kits, which need only `state` and `read_only` members. The order matters: the
// mutable borrow must end with the inner block, because the lines after it borrow the same state
// again. The text is assigned without asking the filter, so code can fill a read-only input.
template <class Kit>
void set_text(Kit& kit, xstd::SharedString text, zazi::Context<Kit>& cx) {
  {
    auto s = kit.state->borrow_mut();
    s->text = std::move(text);
    // A composition over the old text means nothing in the new one.
    s->marked_range.reset();
    // The layout was measured for the old text and has to be worked out again.
    s->layout_valid = false;
  }
  // The old offset could lie beyond the end of a shorter text, so the view returns to the start.
  kit.state->borrow()->scroll_handle.set_offset({geometry::Pixels(0), geometry::Pixels(0)});
  kit_text_field_reset_selection(kit.state);
  kit_text_field_refresh_caret(kit.state, *kit.read_only, cx);
  cx.notify();
}

}  // namespace

zazi::Entity<TextField> new_kit_text_field(zazi::Window& window, zazi::App& app) {
  return app.new_entity<TextField>([&](zazi::Context<TextField>& cx) {
    zazi::Entity<headless::TextField> inner = headless::new_text_field_entity(window, app);
    headless::TextInputStateCell state = app.read_entity(inner).shared_state;
    zazi::Entity<radix_themes::TextField> themed = radix_themes::radix_text_field_new(inner, app);
    // The events come from the themed entity here, whereas the text area subscribes to its
    // headless one.
    zazi::Subscription forward = headless::subscribe_text_input_events(app, themed, cx.entity());
    std::shared_ptr<bool> read_only = install_read_only_filter(state);
    return TextField{std::move(state), std::move(themed), std::move(forward), std::move(read_only)};
  });
}

zazi::Entity<TextArea> new_kit_text_area(zazi::Window& window, zazi::App& app) {
  return app.new_entity<TextArea>([&](zazi::Context<TextArea>& cx) {
    zazi::Entity<headless::TextArea> inner = headless::new_text_area_entity(window, app);
    const headless::TextArea& area = app.read_entity(inner);
    // Options and state are copied out first, because `area` refers to an entity inside `app`, and
    // `app` is passed on for changes below.
    auto options = area.options;
    headless::TextInputStateCell state = area.shared_state;
    zazi::Entity<radix_themes::TextArea> themed = radix_themes::radix_text_area_new(inner, app);
    zazi::Subscription forward = headless::subscribe_text_input_events(app, inner, cx.entity());
    std::shared_ptr<bool> read_only = install_read_only_filter(state);
    return TextArea{std::move(options), std::move(state), std::move(themed), std::move(forward), std::move(read_only)};
  });
}

// These accessors return handles by value, so the borrow of the state ends with the statement and
// the caller may borrow it again.
zazi::Entity<zizurez::TextCursor> kit_text_field_cursor(const TextField& f) { return f.state->borrow()->cursor; }
zazi::Entity<zizurez::TextCursor> kit_text_area_cursor(const TextArea& a) { return a.state->borrow()->cursor; }
zizurez::TextSelectionCell kit_text_field_selection(const TextField& f) { return f.state->borrow()->selection; }
zizurez::TextSelectionCell kit_text_area_selection(const TextArea& a) { return a.state->borrow()->selection; }
zazi::FocusHandle kit_text_field_focus_handle(const TextField& f) { return f.state->borrow()->focus_handle; }
zazi::FocusHandle kit_text_area_focus_handle(const TextArea& a) { return a.state->borrow()->focus_handle; }

void kit_text_field_reset_selection(const headless::TextInputStateCell& state) {
  // Copying the cell out ends the borrow of the state before the selection itself is borrowed for
  // writing.
  zizurez::TextSelectionCell selection = state->borrow()->selection;
  zizurez::text_selection_reset(*selection->borrow_mut());
}

void kit_text_field_refresh_caret(const headless::TextInputStateCell& state, bool read_only, zazi::App& app) {
  // The cursor's handle is copied out, so the state is not borrowed while the update runs.
  const zazi::Entity<zizurez::TextCursor> cursor = state->borrow()->cursor;
  app.update_entity(cursor, [&](zizurez::TextCursor& c, zazi::Context<zizurez::TextCursor>& cx) {
    zizurez::text_cursor_reset(c);
    // Hidden first and shown again only for an editable input, so a read-only one is left without
    // a caret whatever it had before.
    c.visible = false;
    if (!read_only) zizurez::text_cursor_show(c, cx);
  });
}

void kit_text_field_set_text(TextField& f, xstd::SharedString text, zazi::Context<TextField>& cx) {
  set_text(f, std::move(text), cx);
}
void kit_text_area_set_text(TextArea& a, xstd::SharedString text, zazi::Context<TextArea>& cx) {
  set_text(a, std::move(text), cx);
}

bool kit_text_field_read_only(const TextField& f) { return *f.read_only; }
bool kit_text_area_read_only(const TextArea& a) { return *a.read_only; }
// The filter looks the flag up at each edit, so the change takes effect at once and the filter
// need not be installed again.
void kit_text_field_set_read_only(TextField& f, bool read_only, zazi::Context<TextField>& cx) {
  *f.read_only = read_only;
  cx.notify();
}
void kit_text_area_set_read_only(TextArea& a, bool read_only, zazi::Context<TextArea>& cx) {
  *a.read_only = read_only;
  cx.notify();
}

// The themed entity already shares the state, so nothing has to be copied into it before drawing.
zazi::AnyElement kit_text_field_render(TextField& f, zazi::Window&, zazi::Context<TextField>& cx) {
  if (is_shadcn(cx)) fatal_not_yet_implemented();
  return zazi::AnyView::from(f.themed).into_element();
}
zazi::AnyElement kit_text_area_render(TextArea& a, zazi::Window&, zazi::Context<TextArea>& cx) {
  if (is_shadcn(cx)) fatal_not_yet_implemented();
  return zazi::AnyView::from(a.themed).into_element();
}

zazi::AnyElement TextField::render(zazi::Window& window, zazi::Context<TextField>& cx) {
  return kit_text_field_render(*this, window, cx);
}
zazi::AnyElement TextArea::render(zazi::Window& window, zazi::Context<TextArea>& cx) {
  return kit_text_area_render(*this, window, cx);
}

}  // namespace tovana_ui
