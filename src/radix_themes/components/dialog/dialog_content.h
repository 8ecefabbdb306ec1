#pragma once
// The radix dialog and drawer: entities over the headless dialog and drawer contents that give them
// the theme's panel on every render (the dialog also its centre margin, the drawer the window's
// size so that it spans the window as it resizes), and the text styles of what the kit shows
// inside them. Backdrop, placement and animation stay with the headless contents.
#include <cstdint>

#include "headless/components/dialog/dialog_content.h"
#include "radix_themes/components/overlay_wrapper.h"
#include "radix_themes/theme.h"

namespace radix_themes {

// Padding and radii by size: 0 space 3 and radius 4; 1 space 4 and radius 4; 2 space 5 and radius
// 5; 3 space 6 and radius 5. The theme's panel over shadow level 2.
void dialog_content_xstyle(zazi::StyleRefinement& s, std::uint8_t size, const Theme& theme);

struct DialogContent : OverlayWrapper<headless::DialogContent, std::shared_ptr<xstd::RefCell<headless::DialogContentState>>> {
  std::uint8_t size = 1;  // 0 to 3

  static zazi::Entity<DialogContent> create(zazi::App& app, zazi::Entity<headless::DialogContent> content);
  zazi::AnyElement render(zazi::Window& window, zazi::Context<DialogContent>& cx);
};

// Padding space 1 at size 0 and space 2 otherwise; the drawer's extent by size across its edge and
// the whole window along it; the theme's panel over shadow level 5.
zazi::StyleRefinement drawer_content_xstyle(headless::DrawerPlacement placement, std::uint8_t size,
                                            geometry::Size<geometry::Pixels> viewport, const Theme& theme);

struct DrawerContent : OverlayWrapper<headless::DrawerContent, std::shared_ptr<xstd::RefCell<headless::DrawerContentState>>> {
  static zazi::Entity<DrawerContent> create(zazi::App& app, zazi::Entity<headless::DrawerContent> content);
  zazi::AnyElement render(zazi::Window& window, zazi::Context<DrawerContent>& cx);
};

// Gray step 12 text: titles 20/28 px bold, a dialog paragraph 14/20 px, a form label 16/24 px
// medium; margins below from the space scale.
zazi::StyleRefinement radix_xstyle_dialog_title(const zazi::App& app);
zazi::StyleRefinement radix_xstyle_dialog_p(const zazi::App& app);
// The title row spreads its children to both ends.
zazi::StyleRefinement radix_xstyle_drawer_title(const zazi::App& app);
// Only a bottom margin: the text keeps the inherited look.
zazi::StyleRefinement radix_xstyle_drawer_p(const zazi::App& app);
zazi::StyleRefinement radix_xstyle_form_label(const zazi::App& app);

}  // namespace radix_themes

XSTD_TYPE_NAME(radix_themes::DialogContent, "radix_themes::components::dialog::dialog_content::dialog_content::DialogContent");
XSTD_TYPE_NAME(radix_themes::DrawerContent,
               "radix_themes::components::xdrawer::drawer_content::drawer_content::DrawerContent");
