#pragma once
// For tests: a styled toast over the headless one, as a kit toast is. Before each render it fills
// the parts the headless toast takes out (its text and close button); dismissal requests and
// completions pass between the two.
#include <array>
#include <functional>
#include <string>

#include "headless/components/popper/dismiss.h"
#include "headless/components/toaster/toast.h"
#include "zazi/window/any_view.h"

namespace headless::test {

struct StyledToast {
  zazi::Entity<Toast> inner;
  ToastStateCell state;  // the inner toast's
  std::string text;
  std::function<zazi::AnyElement()> close_button;  // empty: no close button
  std::array<zazi::Subscription, 2> forwarding;

  zazi::AnyElement render(zazi::Window&, zazi::Context<StyledToast>&) {
    {
      auto s = state->borrow_mut();
      s->children.push_back(zazi::into_element(xstd::SharedString(text)));
      if (close_button) s->close_button = close_button();
    }
    return zazi::AnyView::from(inner).into_element();
  }
};

inline const ToastStateCell& toast_state(const StyledToast& t) { return t.state; }

// A styled toast with its dismissal linked to the inner one; `setup` edits the shared state.
template <class F>
zazi::Entity<StyledToast> new_styled_toast(zazi::App& app, std::string text, std::function<zazi::AnyElement()> close,
                                           F setup) {
  zazi::Entity<Toast> inner = new_toast(app);
  ToastStateCell state = app.read_entity(inner).state;
  setup(*state->borrow_mut());
  zazi::Entity<StyledToast> outer = app.new_entity<StyledToast>([&](zazi::Context<StyledToast>&) {
    return StyledToast{inner, state, std::move(text), std::move(close), {}};
  });
  auto links = forward_dismiss_events(app, outer, inner);
  app.update_entity(outer, [&](StyledToast& t, zazi::Context<StyledToast>&) { t.forwarding = std::move(links); });
  return outer;
}

}  // namespace headless::test

XSTD_TYPE_NAME(headless::test::StyledToast, "headless::components::toaster::test_toast::StyledToast");
