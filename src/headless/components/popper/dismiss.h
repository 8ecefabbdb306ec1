#pragma once
// The overlays' dismissal: DismissEvent asks a content to close, the content runs its exit and
// emits DismissCompletedEvent, and whoever showed it then takes it away. Contents stacked on each
// other (a kit content over the headless one over a themed one) pass the request inwards and the
// completion outwards, so the opener listens to the outermost only.
#include <array>
#include <string_view>

#include "headless/events.h"
#include "xlog/log.h"
#include "zazi/app/context.h"

namespace headless {

// While both live: every DismissEvent of `a` is emitted again from `b`, every DismissCompletedEvent
// of `b` again from `a`. Both subscriptions hold their target weakly, so a pair kept by one of its
// own members frees with it.
template <class A, class B>
std::array<zazi::Subscription, 2> forward_dismiss_events(zazi::App& app, const zazi::Entity<A>& a,
                                                         const zazi::Entity<B>& b) {
  return {app.forward_event<DismissEvent>(a, b), app.forward_event<DismissCompletedEvent>(b, a)};
}

// A content's hold on its own DismissEvent: logs "on dismiss event" under `target` and runs
// `close` on the content. Held weakly on both sides; ends with the content.
template <class T, class F>
zazi::Subscription subscribe_own_dismiss(zazi::Context<T>& cx, std::string_view target, F close) {
  return cx.template subscribe_to<DismissEvent>(
      cx.entity(), [target, close = std::move(close)](T& self, auto&&, const DismissEvent&, zazi::Context<T>&) {
        XLOG_DEBUG(target, "on dismiss event");
        close(self);
      });
}

// The click listener of a content's backdrop: asks the content to close and redraws it. Logs
// "on click".
void popper_backdrop_on_click(zazi::EntityId content, zazi::App& app);

}  // namespace headless
