/*
 * Builds the layer under an overlay's content and turns clicks on it into a request to close. The
 * click handler emits a dismiss event on the content's entity and notifies it. Rendering sends the
 * Div through the shared renderer global, then fixes its size and pointer blocking, and wraps it
 * in an opacity animation placed at the window's origin. The global has to be set before the first
 * backdrop is rendered.
 */
#include "headless/components/popper/popper_backdrop.h"

#include "headless/components/popper/dismiss.h"
#include "zazi/elements/animable_element.h"
#include "zazi/elements/positioned_overlay.h"

namespace headless {

void popper_backdrop_on_click(zazi::EntityId content, zazi::App& app) {
  XLOG_DEBUG("headless::components::popper::popper_backdrop::popper_backdrop", "on click");
  app.emit<DismissEvent>(content, DismissEvent{});
  // The content acts on the request at its next frame; ask for it.
  app.notify(content);
}

PopperBackdrop popper_backdrop_for(zazi::EntityId content) {
  PopperBackdrop b;
  b.interactivity.element_id = zazi::ElementId("PopperBackdrop");
  // Captures the content's id and not an entity handle, so a backdrop does not keep its content
  // alive.
  b.interactivity.on_click(
      [content](const zazi::ClickEvent&, zazi::Window&, zazi::App& app) { popper_backdrop_on_click(content, app); });
  return b;
}

zazi::AnyElement render_popper_backdrop(PopperBackdrop backdrop, zazi::Window& window, zazi::App& app) {
  zazi::Div div;
  div.interactivity = std::move(backdrop.interactivity);
  // headless_init installs the renderer; a program that skipped it stops here, naming the global.
  div = app.global<PopperElements>().render(std::move(div), window, app);
  // Set after the custom renderer has run, so a themed Div cannot undo the pointer blocking or the
  // full-window size.
  div.interactivity.hitbox_behavior = zazi::HitboxBehavior::BlockMouse;
  const auto viewport = window.viewport_size();
  div.interactivity.base_style.size.width = geometry::Length(viewport.width);
  div.interactivity.base_style.size.height = geometry::Length(viewport.height);
  const BackdropState state = backdrop.state;
  // States whose values differ in parity get different animation ids, so going from one to the
  // other starts a new run instead of continuing a finished one.
  const auto closing_bit = static_cast<std::uint64_t>(static_cast<std::uint8_t>(state) % 2);
  auto animated = zazi::with_animation(
      std::move(div), zazi::ElementId::from(zazi::ElementIdNamedInteger{"PopperBackdrop", closing_bit}),
      zazi::animation_new().with_duration_ms(kOverlayAnimation.count()),
      [state](zazi::Div d, float t, zazi::Window&, zazi::App&) { return popper_backdrop_opacity(std::move(d), t, state); });
  zazi::PositionedOverlay overlay;
  overlay.placement.anchor_position = geometry::Point<geometry::Pixels>{};
  return zazi::into_element(std::move(overlay).child(std::move(animated)));
}

PopperElements::PopperElements()
    : cell_(std::make_shared<xstd::RefCell<PopperFrameRenderer>>(
          std::make_shared<const std::function<zazi::Div(zazi::Div, zazi::Window&, zazi::App&)>>(
              [](zazi::Div d, zazi::Window&, zazi::App&) { return d; }))) {}

// Copies of this object share the cell, so a new renderer reaches them too.
void PopperElements::set_render(PopperFrameRenderer render) { *cell_->borrow_mut() = std::move(render); }

zazi::Div PopperElements::render(zazi::Div backdrop, zazi::Window& window, zazi::App& app) const {
  // The pointer is copied out so that the borrow ends before the call. A renderer that itself
  // calls set_render would otherwise meet a cell still borrowed.
  PopperFrameRenderer render = *cell_->borrow();
  return (*render)(std::move(backdrop), window, app);
}

}  // namespace headless
