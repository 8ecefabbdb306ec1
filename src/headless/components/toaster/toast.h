#pragma once
// Toast: an unstyled timed notice. Its look and content live in a ToastState shared with whoever
// styles it; its render builds the row (icon, a text column of at most three lines, and, for a
// toast without a timeout, a close button) inside a 150 ms entry run. A DismissEvent from the toast
// marks it dismissed; the next render starts the exit run, whose end reports
// DismissCompletedEvent.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "xstd/type_name.h"
#include "zazi/app/context.h"
#include "zazi/elements/div.h"
#include "zazi/elements/svg.h"

namespace headless {

struct ToastState {
  // Taken out at every render: a styler sets them again before each render that shows them.
  zazi::Children children;
  std::optional<zazi::AnyElement> close_button;
  std::optional<zazi::Svg> icon;
  zazi::StyleRefinement style;
  std::optional<std::chrono::nanoseconds> timeout;
  zazi::ElementId toast_id;  // a fresh random version-4 UUID
  std::function<zazi::Div(zazi::Div, zazi::App&)> refine_root;
  bool dismissed = false;
};

using ToastStateCell = std::shared_ptr<xstd::RefCell<ToastState>>;

struct Toast {
  ToastStateCell state;
  zazi::Subscription own_dismiss;

  zazi::AnyElement render(zazi::Window& window, zazi::Context<Toast>& cx);
};

zazi::Entity<Toast> new_toast(zazi::App& app);
inline const ToastStateCell& toast_state(const Toast& toast) { return toast.state; }

// A random version-4 UUID as an element id.
zazi::ElementId new_uuid_element_id();

}  // namespace headless

XSTD_TYPE_NAME(headless::Toast, "headless::components::toaster::toast::toast::Toast");
