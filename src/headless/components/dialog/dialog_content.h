#pragma once
// DialogContent and DrawerContent: the two modal overlay views. Each draws a dimmed backdrop and
// its content at its anchor (the application centres dialogs and puts drawers at a window edge),
// slides and fades in over 150 ms, and on a dismissal (Escape, a backdrop click, or the owner's
// DismissEvent) plays the 150 ms exit while the backdrop fades out, then reports
// DismissCompletedEvent.
#include <functional>
#include <memory>
#include <optional>

#include "headless/components/drawer/drawer_placement.h"
#include "headless/components/popper/popper_anchor.h"
#include "xstd/type_name.h"
#include "zazi/app/context.h"
#include "zazi/elements/div.h"
#include "zazi/input/focus.h"

namespace headless {

using ContentChildren = std::shared_ptr<const std::function<zazi::AnyElement(zazi::Window&, zazi::App&)>>;

struct DialogContentState {
  explicit DialogContentState(zazi::FocusHandle focus) : focus_handle(std::move(focus)) {}
  zazi::StyleRefinement style;
  std::optional<geometry::Pixels> center_px;
  geometry::DefiniteLength center_width = geometry::Pixels(0.0f);
  zazi::FocusHandle focus_handle;
  PopperAnchorCell anchor = new_popper_anchor_cell();
  ContentChildren children;
  std::shared_ptr<const std::function<void(DialogContentState&, zazi::Window&, zazi::App&)>> on_render;
  bool closing = false;
};

struct DrawerContentState {
  explicit DrawerContentState(zazi::FocusHandle focus) : focus_handle(std::move(focus)) {}
  zazi::StyleRefinement style;
  zazi::FocusHandle focus_handle;
  PopperAnchorCell anchor = new_popper_anchor_cell();
  geometry::Size<geometry::Pixels> content_size{};
  ContentChildren children;
  std::shared_ptr<const std::function<void(zazi::StyleRefinement&)>> style_fn;
  bool closing = false;
  DrawerPlacement placement = DrawerPlacement::Right;
  std::uint8_t size = 1;
};

struct DialogContent {
  std::shared_ptr<xstd::RefCell<DialogContentState>> state;
  zazi::Subscription own_dismiss;
  zazi::AnyElement render(zazi::Window& window, zazi::Context<DialogContent>& cx);
};

struct DrawerContent {
  std::shared_ptr<xstd::RefCell<DrawerContentState>> state;
  zazi::Subscription own_dismiss;
  zazi::AnyElement render(zazi::Window& window, zazi::Context<DrawerContent>& cx);
};

zazi::Entity<DialogContent> new_dialog_content(zazi::App& app);
zazi::Entity<DrawerContent> new_drawer_content(zazi::App& app);

inline xstd::RefMut<DialogContentState> dialog_content_state_mut(const DialogContent& d) { return d.state->borrow_mut(); }
inline xstd::RefMut<DrawerContentState> drawer_content_state_mut(const DrawerContent& d) { return d.state->borrow_mut(); }

// Escape: "cancel", DismissEvent, and a redraw.
void dialog_content_cancel(DialogContent& dialog, zazi::Context<DialogContent>& cx);
void drawer_content_cancel(DrawerContent& drawer, zazi::Context<DrawerContent>& cx);

void popper_set_anchor(DialogContent& dialog, PopperAnchorCell anchor);
void popper_set_anchor(DrawerContent& drawer, PopperAnchorCell anchor);
zazi::FocusHandle popper_focus_handle(const DialogContent& dialog);
zazi::FocusHandle popper_focus_handle(const DrawerContent& drawer);

}  // namespace headless

XSTD_TYPE_NAME(headless::DialogContent, "headless::components::dialog::dialog_content::dialog_content::DialogContent");
XSTD_TYPE_NAME(headless::DrawerContent, "headless::components::drawer::drawer_content::drawer_content::DrawerContent");
