#pragma once
// What every themed overlay shares: an entity over one headless overlay entity (select and menu
// contents, dialog and drawer contents, toasts) holding the state cell the two share, the headless
// entity, and the dismiss relays between them — a DismissEvent of the themed entity goes to the
// headless one, whose exit's DismissCompletedEvent comes back out of the themed one, so whoever
// opened the themed entity hears it end. The relays last as long as the themed entity and hold
// both sides weakly; only the themed entity holds the headless one.
#include <array>
#include <concepts>
#include <utility>

#include "headless/components/popper/dismiss.h"
#include "headless/components/popper/popper_anchor.h"
#include "zazi/app/context.h"
#include "zazi/window/any_view.h"

namespace radix_themes {

template <class Headless, class StateCell>
struct OverlayWrapper {
  using HeadlessType = Headless;
  std::array<zazi::Subscription, 2> subscriptions;
  StateCell state;
  zazi::Entity<Headless> content;

  // The headless entity, drawn as the themed one's child view.
  zazi::AnyElement content_element() const { return zazi::AnyView::from(content).into_element(); }
};

// Creates Self (an OverlayWrapper) over `content`; its state is the headless entity's own cell.
template <class Self, class Headless>
zazi::Entity<Self> wrap_overlay(zazi::App& app, zazi::Entity<Headless> content) {
  auto state = app.read_entity(content).state;
  return app.new_entity<Self>([&](zazi::Context<Self>& cx) {
    Self self;
    self.subscriptions = headless::forward_dismiss_events(app, cx.entity(), content);
    self.state = std::move(state);
    self.content = std::move(content);
    return self;
  });
}

template <class W>
concept WrappedOverlay = requires(W& w) {
  typename W::HeadlessType;
  w.state->borrow_mut()->anchor;
  w.state->borrow()->focus_handle;
};

// The popper root's hooks. Opening shows the content anew: an entity kept by its owner and opened
// again starts out of its last exit.
template <WrappedOverlay W>
void popper_set_anchor(W& w, headless::PopperAnchorCell anchor) {
  auto s = w.state->borrow_mut();
  s->anchor = std::move(anchor);
  s->closing = false;
  if constexpr (requires { s->completion_sent; }) s->completion_sent = false;
}
template <WrappedOverlay W>
zazi::FocusHandle popper_focus_handle(const W& w) {
  return w.state->borrow()->focus_handle;
}

}  // namespace radix_themes
