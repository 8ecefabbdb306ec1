#pragma once
// The chat window's small controls: the round toolbar icon button, tooltips on buttons, the drawer
// frame's close and "Cancel" buttons and padding, and the popper roots that open a kit drawer or
// dialog from a trigger button.
#include <functional>
#include <optional>
#include <string_view>

#include "headless/components/popper/popper_root.h"
#include "tovana_ui/components/button.h"
#include "tovana_ui/components/dialog.h"
#include "tovana_ui/components/toggle_buttons.h"

namespace tovana_ai_chat {

// The themed icon button preset (size 3, ghost, gray, compact) as a kit button.
tovana_ui::Button icon_button_preset(std::string_view id);
// Fully round, ghost, the accent; the caller adds icon, tooltip and click.
tovana_ui::Button toolbar_icon_button(std::string_view id);
// The tooltip (a new tooltip view of the text at each showing), replacing one set before.
tovana_ui::Button button_with_tooltip(tovana_ui::Button button, xstd::SharedString text);
// Makes the button focusable and a tab stop with this index.
tovana_ui::Button button_with_tab_index(tovana_ui::Button button, std::int64_t index);

// "X": ghost, the X icon; a click dismisses the drawer.
tovana_ui::Button drawer_close_button(const zazi::WeakEntity<tovana_ui::DrawerContent>& drawer);
// "Cancel": surface, gray, labelled; a click dismisses the content (drawer or dialog).
tovana_ui::Button cancel_button(zazi::EntityId content);
void dismiss(zazi::App& app, zazi::EntityId content);

// A labelled button of the dialogs and drawers ("Save", "Delete").
tovana_ui::Button labelled_button(std::string_view id, std::string_view label, radix_themes::ColorRole role);

// The frame's title row (drawer or dialog title style) and the actions row at its end.
zazi::Div drawer_title_row(const zazi::App& app, xstd::SharedString title, const zazi::WeakEntity<tovana_ui::DrawerContent>& drawer);
zazi::Div actions_row(const zazi::App& app);

using DrawerBody = std::function<zazi::AnyElement(const zazi::WeakEntity<tovana_ui::DrawerContent>&, zazi::Window&, zazi::App&)>;
using DialogBody = std::function<zazi::AnyElement(const zazi::WeakEntity<tovana_ui::DialogContent>&, zazi::Window&, zazi::App&)>;
// A kit drawer with the 1.5 rem padding (and the size setting, 0 for the default) whose content
// is `body`, rebuilt every frame.
zazi::Entity<tovana_ui::DrawerContent> open_chat_drawer(zazi::App& app, DrawerBody body, std::uint8_t size = 0);
// A kit dialog 400 px wide whose content is `body`.
zazi::Entity<tovana_ui::DialogContent> open_chat_dialog(zazi::App& app, DialogBody body);

// The popper roots: the trigger button in a Div, the drawer or centre anchor, the content made at
// each opening.
zazi::AnyElement drawer_popper_root(std::string_view id, tovana_ui::Button trigger,
                                    std::function<std::optional<zazi::Entity<tovana_ui::DrawerContent>>(zazi::Window&, zazi::App&)> open);
zazi::AnyElement dialog_popper_root(std::string_view id, tovana_ui::Button trigger,
                                    std::function<std::optional<zazi::Entity<tovana_ui::DialogContent>>(zazi::Window&, zazi::App&)> open);

}  // namespace tovana_ai_chat
