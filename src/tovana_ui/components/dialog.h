#pragma once
// The kit's dialog and drawer contents (a centred modal box; a panel at a window edge), created by
// a popper root's content builder at each opening, with the text styles of what they show. Close a
// content by emitting DismissEvent from the kit entity (the backdrop and Escape close it too); it
// plays its 150 ms exit and then reports DismissCompletedEvent from the kit entity.
//
//   popper_root<DialogContent>("DeleteMessage").anchor(center_popper_anchor()).trigger(...)
//       .content([](Window&, App& app) {
//         auto dialog = new_kit_dialog_content(app);
//         app.update_entity(dialog, [](DialogContent& d, auto&) {
//           auto s = kit_dialog_content_state_mut(d);
//           s->on_render = dialog_width_style(geometry::Pixels(400));
//           s->children = ...;
//         });
//         return std::optional(dialog);
//       });
#include "headless/components/dialog/dialog_content.h"
#include "radix_themes/components/dialog/dialog_content.h"
#include "tovana_ui/components/overlay.h"
#include "xstd/type_name.h"

namespace tovana_ui {

struct DialogContent
    : KitOverlay<headless::DialogContent, radix_themes::DialogContent, std::shared_ptr<xstd::RefCell<headless::DialogContentState>>> {
  zazi::AnyElement render(zazi::Window& window, zazi::Context<DialogContent>& cx);
};
struct DrawerContent
    : KitOverlay<headless::DrawerContent, radix_themes::DrawerContent, std::shared_ptr<xstd::RefCell<headless::DrawerContentState>>> {
  zazi::AnyElement render(zazi::Window& window, zazi::Context<DrawerContent>& cx);
};

zazi::Entity<DialogContent> new_kit_dialog_content(zazi::App& app);
zazi::Entity<DrawerContent> new_kit_drawer_content(zazi::App& app);

inline xstd::RefMut<headless::DialogContentState> kit_dialog_content_state_mut(const DialogContent& d) {
  return d.state->borrow_mut();
}
inline xstd::RefMut<headless::DrawerContentState> kit_drawer_content_state_mut(const DrawerContent& d) {
  return d.state->borrow_mut();
}
zazi::FocusHandle kit_dialog_content_focus_handle(const DialogContent& d);
zazi::FocusHandle kit_drawer_content_focus_handle(const DrawerContent& d);
// Replaces the stored anchor (the popper root does so at each opening).
void kit_dialog_content_set_popper_anchor(DialogContent& d, headless::PopperAnchorCell anchor);
void kit_drawer_content_set_popper_anchor(DrawerContent& d, headless::PopperAnchorCell anchor);
zazi::AnyElement kit_dialog_content_render(DialogContent& d, zazi::Window& window, zazi::App& app);
zazi::AnyElement kit_drawer_content_render(DrawerContent& d, zazi::Window& window, zazi::App& app);

// A dialog's style function: its width (the application's dialogs are 400 px wide), set at every
// render before the dialog is placed.
std::shared_ptr<const std::function<void(headless::DialogContentState&, zazi::Window&, zazi::App&)>> dialog_width_style(
    geometry::DefiniteLength width);
// A drawer's style function: the same padding on all four sides (the application's drawers use
// 1.5 rem).
std::shared_ptr<const std::function<void(zazi::StyleRefinement&)>> drawer_padding_style(geometry::DefiniteLength padding);

// Text styles of dialogs and drawers; empty under ShadcnUi.
zazi::StyleRefinement xstyle_dialog_title(const zazi::App& app);
zazi::StyleRefinement xstyle_dialog_p(const zazi::App& app);
zazi::StyleRefinement xstyle_drawer_title(const zazi::App& app);
zazi::StyleRefinement xstyle_drawer_p(const zazi::App& app);

}  // namespace tovana_ui

XSTD_TYPE_NAME(tovana_ui::DialogContent, "tovana_ui::components::dialog::dialog_content::DialogContent");
XSTD_TYPE_NAME(tovana_ui::DrawerContent, "tovana_ui::components::drawer::drawer_content::DrawerContent");
