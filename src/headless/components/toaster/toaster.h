#pragma once
// Toaster: the window's stack of toasts. It shows the newest five in one corner, dismisses each
// toast with a timeout when it runs out, and removes a toast once its exit run has ended. T is the
// toast entity type; it offers `toast_state(const T&)` (its shared ToastState), starts its own
// dismissal on DismissEvent and reports DismissCompletedEvent at the end of its exit.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "headless/components/toaster/toast.h"
#include "headless/components/toaster/toaster_list.h"
#include "headless/events.h"
#include "xlog/log.h"
#include "zazi/app/weak_app.h"
#include "zazi/elements/positioned_overlay.h"
#include "zazi/window/any_view.h"

namespace headless {

enum class ToasterPlacement : std::uint8_t {
  TopLeft = 0,
  TopCenter = 1,
  TopRight = 2,
  BottomRight = 3,
  BottomCenter = 4,
  BottomLeft = 5,
};

inline constexpr std::string_view kToasterTarget = "headless::components::toaster::toaster::toaster";

template <class T>
struct Toaster {
  std::vector<zazi::Entity<T>> toast_entities;  // oldest first
  ToasterPlacement placement = ToasterPlacement::TopRight;
  // The title bar its window draws at the top: the stack keeps below it, leaving every caption
  // control in reach.
  geometry::Pixels title_bar_height{0.0f};

  zazi::AnyElement render(zazi::Window& window, zazi::Context<Toaster>& cx);
};

namespace toaster_detail {
zazi::Div toaster_frame(ToasterPlacement placement, geometry::Pixels title_bar_height, zazi::Window& window);
std::string debug_id(const zazi::ElementId& id);
std::string debug_timeout(const std::optional<std::chrono::nanoseconds>& timeout);

// Holds the toast weakly: one removed earlier is gone by the time the timer fires.
template <class T>
zazi::Future<void> toast_dismiss_timer(zazi::AsyncApp cx, zazi::ElementId id, zazi::WeakEntity<T> toast,
                                       std::chrono::nanoseconds timeout) {
  auto timer = cx.background_executor().timer(timeout);
  co_await timer;
  XLOG_DEBUG(kToasterTarget, "dismiss, toast_id=" + debug_id(id));
  auto done = cx.update([&](zazi::App& app) {
    auto strong = toast.upgrade();
    if (!strong) return;
    app.update_entity(*strong, [](T&, zazi::Context<T>& tcx) {
      tcx.template emit<DismissEvent>({});
      tcx.notify();
    });
  });
  (void)done;  // a released App has nothing left to dismiss
}
}  // namespace toaster_detail

template <class T>
zazi::Entity<Toaster<T>> new_toaster(zazi::App& app, ToasterPlacement placement) {
  return app.new_entity<Toaster<T>>([&](zazi::Context<Toaster<T>>&) { return Toaster<T>{{}, placement}; });
}

// Takes over `toast`. The dismiss timer and the removal subscription hold the toast and the
// toaster weakly; the subscription ends with its first completion.
template <class T>
void toaster_add_toast(Toaster<T>& toaster, zazi::Context<Toaster<T>>& cx, zazi::Entity<T> toast) {
  zazi::ElementId id;
  std::optional<std::chrono::nanoseconds> timeout;
  {
    const ToastStateCell& cell = toast_state(cx.app().read_entity(toast));
    auto s = cell->borrow();
    id = s->toast_id;
    timeout = s->timeout;
  }
  XLOG_DEBUG(kToasterTarget, "toast_id=" + toaster_detail::debug_id(id) + ", timeout=" + toaster_detail::debug_timeout(timeout));
  if (timeout) {
    cx.app()
        .spawn([id, weak_toast = toast.downgrade(), t = *timeout](zazi::AsyncApp& a) {
          return toaster_detail::toast_dismiss_timer<T>(a, id, weak_toast, t);
        })
        .detach();
  }
  toaster.toast_entities.push_back(toast);
  cx.notify();
  zazi::WeakEntity<Toaster<T>> weak = cx.weak_entity();
  cx.app()
      .template subscribe_to<DismissCompletedEvent>(
          toast, [id, weak](zazi::Entity<T>, const DismissCompletedEvent&, zazi::App& app) {
            XLOG_DEBUG(kToasterTarget, "on_dismiss, toast_id=" + toaster_detail::debug_id(id));
            if (auto strong = weak.upgrade()) {
              app.update_entity(*strong, [&](Toaster<T>& t, zazi::Context<Toaster<T>>& tcx) {
                remove_toasts_with_id(
                    t.toast_entities,
                    [&](const zazi::Entity<T>& e) { return toast_state(tcx.app().read_entity(e))->borrow()->toast_id; }, id);
              });
            }
            return false;
          })
      .detach();
  // A toast dismissed while it is not among the five shown goes at once, without an exit run: it
  // would otherwise wait, dismissed, until it showed again.
  cx.app()
      .template subscribe_to<DismissEvent>(toast, [weak](zazi::Entity<T> dismissed, const DismissEvent&, zazi::App& app) {
        auto strong = weak.upgrade();
        if (!strong) return false;
        app.update_entity(*strong, [&](Toaster<T>& t, zazi::Context<Toaster<T>>& tcx) {
          const auto shown = shown_toasts(std::span<const zazi::Entity<T>>(t.toast_entities));
          if (std::find(shown.begin(), shown.end(), dismissed) != shown.end()) return;
          if (std::erase(t.toast_entities, dismissed) > 0) tcx.notify();
        });
        return true;
      })
      .detach();
}

template <class T>
zazi::AnyElement Toaster<T>::render(zazi::Window& window, zazi::Context<Toaster>& cx) {
  const std::vector<zazi::Entity<T>> all = toast_entities;
  const auto shown = shown_toasts(std::span<const zazi::Entity<T>>(all));
  XLOG_DEBUG(kToasterTarget, "toast_entities.len=" + std::to_string(shown.size()));
  zazi::Div inner = zazi::div().style([](zazi::StyleRefinement& s) {
    s.display = zazi::Display::Flex;
    s.flex_direction = zazi::FlexDirection::Column;
    s.gap = {geometry::Rems(0.75f), geometry::Rems(0.75f)};
  });
  // Each toast under its own id: its animation state must not be another toast's.
  for (const zazi::Entity<T>& toast : shown) {
    zazi::ElementId id = toast_state(cx.app().read_entity(toast))->borrow()->toast_id;
    inner.children.push_back(zazi::into_element(zazi::div().with_id(std::move(id)).child(zazi::AnyView::from(toast).into_element())));
  }
  zazi::PositionedOverlay overlay;
  overlay.placement.anchor_position = geometry::Point<geometry::Pixels>{};
  overlay.placement.fit.kind = zazi::OverlayFitKind::SnapToWindow;
  return zazi::into_element(std::move(overlay).child(toaster_detail::toaster_frame(placement, title_bar_height, window).child(std::move(inner))));
}

}  // namespace headless

template <class T>
struct xstd::TypeName<headless::Toaster<T>> {
  static constexpr std::string_view value = "headless::components::toaster::toaster::Toaster";
};
