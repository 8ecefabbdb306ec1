/*
 * Binds the shared overlay templates to the two content types, so dialog and drawer differ here
 * just in their type arguments and in the headless constructor handed over at creation. A window's
 * render call goes from the member function through the free render function into the common
 * overlay renderer, which needs no window. The style builders return shared, immutable closures
 * that own a copy of their value, and the text styles choose by the theme kind at the moment of
 * the call.
 */
#include "tovana_ui/components/dialog.h"

namespace tovana_ui {
zazi::Entity<DialogContent> new_kit_dialog_content(zazi::App& app) {
  return new_kit_overlay<DialogContent, radix_themes::DialogContent>(app, &headless::new_dialog_content);
}
zazi::Entity<DrawerContent> new_kit_drawer_content(zazi::App& app) {
  return new_kit_overlay<DrawerContent, radix_themes::DrawerContent>(app, &headless::new_drawer_content);
}

zazi::FocusHandle kit_dialog_content_focus_handle(const DialogContent& d) { return popper_focus_handle(d); }
zazi::FocusHandle kit_drawer_content_focus_handle(const DrawerContent& d) { return popper_focus_handle(d); }
void kit_dialog_content_set_popper_anchor(DialogContent& d, headless::PopperAnchorCell anchor) {
  popper_set_anchor(d, std::move(anchor));
}
void kit_drawer_content_set_popper_anchor(DrawerContent& d, headless::PopperAnchorCell anchor) {
  popper_set_anchor(d, std::move(anchor));
}

zazi::AnyElement kit_dialog_content_render(DialogContent& d, zazi::Window&, zazi::App& app) { return render_kit_overlay(d, app); }
zazi::AnyElement kit_drawer_content_render(DrawerContent& d, zazi::Window&, zazi::App& app) { return render_kit_overlay(d, app); }
zazi::AnyElement DialogContent::render(zazi::Window& window, zazi::Context<DialogContent>& cx) {
  // The context is passed where an App reference is expected, so code that holds just an App can
  // draw through the same function.
  return kit_dialog_content_render(*this, window, cx);
}
zazi::AnyElement DrawerContent::render(zazi::Window& window, zazi::Context<DrawerContent>& cx) {
  return kit_drawer_content_render(*this, window, cx);
}

std::shared_ptr<const std::function<void(headless::DialogContentState&, zazi::Window&, zazi::App&)>> dialog_width_style(
    geometry::DefiniteLength width) {
  // The width is captured by value, so the closure stays valid after the caller's argument is
  // gone. It writes one field of the state and leaves the others as they were.
  return std::make_shared<const std::function<void(headless::DialogContentState&, zazi::Window&, zazi::App&)>>(
      [width](headless::DialogContentState& s, zazi::Window&, zazi::App&) { s.center_width = width; });
}

std::shared_ptr<const std::function<void(zazi::StyleRefinement&)>> drawer_padding_style(geometry::DefiniteLength padding) {
  return std::make_shared<const std::function<void(zazi::StyleRefinement&)>>([padding](zazi::StyleRefinement& s) {
    // Overwrites all four sides, including any padding set on the refinement before this runs.
    s.padding.top = s.padding.right = s.padding.bottom = s.padding.left = padding;
  });
}

zazi::StyleRefinement xstyle_dialog_title(const zazi::App& app) {
  // The theme kind is asked at each call, so a caller that keeps the result across a theme switch
  // holds the old style and has to ask again.
  return is_shadcn(app) ? zazi::StyleRefinement{} : radix_themes::radix_xstyle_dialog_title(app);
}
zazi::StyleRefinement xstyle_dialog_p(const zazi::App& app) {
  return is_shadcn(app) ? zazi::StyleRefinement{} : radix_themes::radix_xstyle_dialog_p(app);
}
zazi::StyleRefinement xstyle_drawer_title(const zazi::App& app) {
  return is_shadcn(app) ? zazi::StyleRefinement{} : radix_themes::radix_xstyle_drawer_title(app);
}
zazi::StyleRefinement xstyle_drawer_p(const zazi::App& app) {
  return is_shadcn(app) ? zazi::StyleRefinement{} : radix_themes::radix_xstyle_drawer_p(app);
}

}  // namespace tovana_ui
