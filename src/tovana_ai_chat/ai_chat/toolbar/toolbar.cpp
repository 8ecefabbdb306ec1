/*
 * Supplies the buttons, rows, content frames and popper roots from which the chat window's drawers
 * and dialogs are put together. A popper root pairs a trigger button with a callback that makes
 * the content entity; that callback typically calls one of the two open functions with a body that
 * draws the inside. The body receives a weak handle to its own frame, from which the close and
 * cancel buttons get what they need. Both buttons end in the same dismiss call, so closing works
 * alike for drawers and dialogs.
 */
#include "tovana_ai_chat/ai_chat/toolbar/toolbar.h"

#include "headless/events.h"
#include "tabler_icons/tabler_icon_element.h"
#include "tovana_ui/xtheme/theme.h"
#include "zazi/elements/component.h"

namespace tovana_ai_chat {

using radix_themes::ButtonVariant;
using radix_themes::ColorRole;

tovana_ui::Button icon_button_preset(std::string_view id) {
  return tovana_ui::Button{xstd::DefaultOption(radix_themes::icon_button_preset(id))};
}

tovana_ui::Button toolbar_icon_button(std::string_view id) {
  tovana_ui::Button b = tovana_ui::button_new(id);
  b->radius = radix_themes::RadiusChoice{radix_themes::RadiusKind::Full, 0.0f};
  b->variant = ButtonVariant::Ghost;
  b->role = ColorRole::Accent;
  return b;
}

tovana_ui::Button button_with_tooltip(tovana_ui::Button button, xstd::SharedString text) {
  return tovana_ui::button_with_tooltip_text(std::move(button), std::move(text));
}

// Takes the button by value and hands it back, so a caller must use the result: the argument has
// been moved from. The three settings belong together, since an index is of use only on an element
// that can take focus and is a tab stop.
tovana_ui::Button button_with_tab_index(tovana_ui::Button button, std::int64_t index) {
  zazi::Interactivity& it = button->base.interactivity;
  it.focusable = true;
  it.tab_stop = true;
  it.extras_mut().tab_index = index;
  return button;
}

// Needs just the entity id, which lets one function serve both drawers and dialogs. It emits the
// dismiss event for whoever subscribed to the content, then notifies the content's observers.
void dismiss(zazi::App& app, zazi::EntityId content) {
  app.emit<headless::DismissEvent>(content, {});
  app.notify(content);
}

tovana_ui::Button drawer_close_button(const zazi::WeakEntity<tovana_ui::DrawerContent>& drawer) {
  tovana_ui::Button b = tovana_ui::button_new("X");
  b->variant = ButtonVariant::Ghost;
  b->base.children.push_back(zazi::into_element(tabler_icons::tabler_icon(tabler_icons::TablerIcon::X)));
  // The handler lives inside the drawer's own content, so it captures the drawer weakly. A click
  // that arrives after the drawer is gone does nothing.
  b->base.interactivity.on_click([drawer](const zazi::ClickEvent&, zazi::Window&, zazi::App& app) {
    if (auto d = drawer.upgrade()) dismiss(app, d->entity_id());
  });
  return b;
}

tovana_ui::Button cancel_button(zazi::EntityId content) {
  tovana_ui::Button b = labelled_button("Cancel", "Cancel", ColorRole::Gray);
  b->variant = ButtonVariant::Surface;
  b->base.interactivity.on_click([content](const zazi::ClickEvent&, zazi::Window&, zazi::App& app) { dismiss(app, content); });
  return b;
}

// The label is copied into an owned string, so the view passed in need not outlive the call. The
// variant stays at the button's default; callers that want another one, as the cancel button does,
// set it on the result.
tovana_ui::Button labelled_button(std::string_view id, std::string_view label, ColorRole role) {
  tovana_ui::Button b = tovana_ui::button_new(id);
  b->role = role;
  b->base.children.push_back(zazi::into_element(xstd::SharedString(std::string(label))));
  return b;
}

zazi::Div drawer_title_row(const zazi::App& app, xstd::SharedString title, const zazi::WeakEntity<tovana_ui::DrawerContent>& drawer) {
  zazi::Div row = zazi::div().style([&](zazi::StyleRefinement& s) {
    // The title style is merged in first and the flex settings come after it, so the row layout
    // wins wherever both set the same field. Space-between then puts the title at one end and the
    // close button at the other.
    zazi::refine_style(s, tovana_ui::xstyle_drawer_title(app));
    s.display = zazi::Display::Flex;
    s.flex_direction = zazi::FlexDirection::Row;
    s.align_items = zazi::AlignItems::Center;
    s.justify_content = zazi::AlignContent::SpaceBetween;
  });
  return std::move(row).child(std::move(title)).child(zazi::component(drawer_close_button(drawer)));
}

// Children are packed against the end of the row in the order they are added, so the button added
// last sits outermost. The gap comes from the kit's space scale and follows the theme.
zazi::Div actions_row(const zazi::App& app) {
  const float gap = tovana_ui::kit_space_scale(tovana_ui::kit_theme_of(app))[1];
  return zazi::div().style([gap](zazi::StyleRefinement& s) {
    s.display = zazi::Display::Flex;
    s.flex_direction = zazi::FlexDirection::Row;
    s.justify_content = zazi::AlignContent::FlexEnd;
    s.gap.width = s.gap.height = zazi::DefiniteLength(geometry::Pixels(gap));
  });
}

// Creates the drawer first and fills its state afterwards, because the body needs a weak handle to
// the drawer that already exists.
zazi::Entity<tovana_ui::DrawerContent> open_chat_drawer(zazi::App& app, DrawerBody body, std::uint8_t size) {
  zazi::Entity<tovana_ui::DrawerContent> drawer = tovana_ui::new_kit_drawer_content(app);
  const zazi::WeakEntity<tovana_ui::DrawerContent> weak = drawer.downgrade();
  app.update_entity(drawer, [&](tovana_ui::DrawerContent& d, zazi::Context<tovana_ui::DrawerContent>&) {
    auto s = tovana_ui::kit_drawer_content_state_mut(d);
    s->style_fn = tovana_ui::drawer_padding_style(geometry::Rems(1.5f));
    // Zero leaves the size of the new drawer as the kit set it.
    if (size != 0) s->size = size;
    // The drawer stores this function, so the function must hold the drawer weakly; a strong
    // handle would form a cycle and the drawer would never be released. The body is moved in and
    // may be called many times, so anything that has to persist between calls must be made outside
    // it and captured.
    s->children = std::make_shared<const std::function<zazi::AnyElement(zazi::Window&, zazi::App&)>>(
        [weak, body = std::move(body)](zazi::Window& window, zazi::App& a) { return body(weak, window, a); });
  });
  return drawer;
}

// Follows the same steps as the drawer, including the weak handle that avoids a cycle, but sets a
// fixed width in place of padding and size.
zazi::Entity<tovana_ui::DialogContent> open_chat_dialog(zazi::App& app, DialogBody body) {
  zazi::Entity<tovana_ui::DialogContent> dialog = tovana_ui::new_kit_dialog_content(app);
  const zazi::WeakEntity<tovana_ui::DialogContent> weak = dialog.downgrade();
  app.update_entity(dialog, [&](tovana_ui::DialogContent& d, zazi::Context<tovana_ui::DialogContent>&) {
    auto s = tovana_ui::kit_dialog_content_state_mut(d);
    s->on_render = tovana_ui::dialog_width_style(geometry::Pixels(400));
    s->children = std::make_shared<const std::function<zazi::AnyElement(zazi::Window&, zazi::App&)>>(
        [weak, body = std::move(body)](zazi::Window& window, zazi::App& a) { return body(weak, window, a); });
  });
  return dialog;
}

// The callback may return nothing, for example when the state it needs has gone, so callers can
// decline to open. The id is copied into a string and need not outlive the call.
zazi::AnyElement drawer_popper_root(std::string_view id, tovana_ui::Button trigger,
                                    std::function<std::optional<zazi::Entity<tovana_ui::DrawerContent>>(zazi::Window&, zazi::App&)> open) {
  return zazi::into_element(headless::popper_root<tovana_ui::DrawerContent>(std::string(id))
                                .anchor(headless::drawer_popper_anchor())
                                .trigger(zazi::div().child(zazi::component(std::move(trigger))))
                                .content(std::move(open)));
}

zazi::AnyElement dialog_popper_root(std::string_view id, tovana_ui::Button trigger,
                                    std::function<std::optional<zazi::Entity<tovana_ui::DialogContent>>(zazi::Window&, zazi::App&)> open) {
  return zazi::into_element(headless::popper_root<tovana_ui::DialogContent>(std::string(id))
                                .anchor(headless::center_popper_anchor())
                                .trigger(zazi::div().child(zazi::component(std::move(trigger))))
                                .content(std::move(open)));
}

}  // namespace tovana_ai_chat
