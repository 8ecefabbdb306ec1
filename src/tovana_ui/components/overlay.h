#pragma once
// What the kit's dialog and drawer contents share: the kit entity over a headless content drawn by
// its radix wrapper, holding the state cell the three share, the radix entity (which keeps the
// headless one) and the dismissal bridge with the headless content: a DismissEvent of the kit entity
// goes in, the headless exit's DismissCompletedEvent comes out of the kit entity, where the popper
// root that opened it waits. The bridge holds both sides weakly.
#include <array>
#include <string>

#include "headless/components/popper/dismiss.h"
#include "headless/components/popper/popper_anchor.h"
#include "tovana_ui/xtheme/theme.h"
#include "xlog/log.h"
#include "zazi/app/context.h"
#include "zazi/window/any_view.h"

namespace tovana_ui {

template <class Headless, class Themed, class Cell>
struct KitOverlay {
  using HeadlessType = Headless;
  std::array<zazi::Subscription, 2> subscriptions;
  Cell state;
  zazi::Entity<Themed> themed;
};

// Builds Self (a KitOverlay) in the order the layers depend on: the headless content, its state,
// the radix content over it, then the bridge.
template <class Self, class Themed, class Headless>
zazi::Entity<Self> new_kit_overlay(zazi::App& app, zazi::Entity<Headless> (*make_headless)(zazi::App&)) {
  return app.new_entity<Self>([&](zazi::Context<Self>& cx) {
    zazi::Entity<Headless> inner = make_headless(app);
    Self self;
    self.state = app.read_entity(inner).state;
    self.themed = Themed::create(app, inner);
    self.subscriptions = headless::forward_dismiss_events(app, cx.entity(), inner);
    return self;
  });
}

// The popper root's hooks (the root itself logs the anchor it hands over).
template <class H, class T, class C>
void popper_set_anchor(KitOverlay<H, T, C>& overlay, headless::PopperAnchorCell anchor) {
  overlay.state->borrow_mut()->anchor = std::move(anchor);
}
template <class H, class T, class C>
zazi::FocusHandle popper_focus_handle(const KitOverlay<H, T, C>& overlay) {
  return overlay.state->borrow()->focus_handle;
}

// The radix content as the view; the shadcn family has none.
template <class H, class T, class C>
zazi::AnyElement render_kit_overlay(const KitOverlay<H, T, C>& overlay, const zazi::App& app) {
  if (is_shadcn(app)) fatal_not_yet_implemented();
  return zazi::AnyView::from(overlay.themed).into_element();
}

}  // namespace tovana_ui
