#pragma once
// Delayed tooltips of interactive elements. An element keeps one ActiveTooltip cell across frames;
// a bubble-phase mouse move over it schedules the tooltip after kTooltipShowDelay; while drawing,
// the window asks the cell (tooltip_check_visible) whether a shown tooltip stays; a hoverable
// tooltip lingers kTooltipHideDelay after the mouse left both the element and the tooltip, so the
// user can move into it. The delays are main-thread tasks on the App's timers (the fake clock in
// tests); replacing or clearing the state drops its task, which cancels it.
//
// The cell is written over the view type the window shows (the window's AnyView) and reaches its
// window later only through `update`, which runs a closure in an update of that window.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <tl/expected.hpp>

#include "geometry/geometry.h"
#include "xstd/cell.h"
#include "zazi/app/app.h"
#include "zazi/input/dispatch_tree.h"

namespace zazi {

inline constexpr std::chrono::milliseconds kTooltipShowDelay{500};
inline constexpr std::chrono::milliseconds kTooltipHideDelay{500};

using TooltipBounds = geometry::Bounds<geometry::Pixels>;
using TooltipCheckVisible = std::shared_ptr<std::function<bool(const TooltipBounds&, Window&, App&)>>;

template <class View>
struct TooltipContent {
  View view;
  geometry::Point<geometry::Pixels> mouse_position;  // where the mouse was when it was built
  TooltipCheckVisible check_visible;
};

enum class TooltipPhase : std::uint8_t { PendingShow, Shown, PendingHide };

template <class View>
struct TooltipState {
  TooltipPhase phase = TooltipPhase::PendingShow;
  std::optional<TooltipContent<View>> content;  // Shown and PendingHide
  bool hoverable = false;
  std::optional<Task<void>> task;  // the show task (PendingShow) or the hide task (PendingHide)
};

template <class View>
using ActiveTooltipCell = xstd::RefCell<std::optional<TooltipState<View>>>;
template <class View>
using ActiveTooltip = std::shared_ptr<ActiveTooltipCell<View>>;

// What the element and its window supply.
template <class View>
struct TooltipEnv {
  // The tooltip to show and whether it is hoverable; none: no tooltip.
  std::function<std::optional<std::pair<View, bool>>(Window&, App&)> build;
  // No press pending on the element and its hitbox hovered.
  std::function<bool(Window&)> hover_test;
  // No press pending and the mouse inside the element's bounds (usable while drawing).
  std::function<bool(Window&)> prepaint_hover_test;
  std::function<geometry::Point<geometry::Pixels>(Window&)> mouse_position;
  std::function<void(Window&)> refresh;
  // Runs f in an update of the element's window; an error when the window or the App is gone.
  std::function<tl::expected<void, Error>(AsyncApp&, UniqueFunction<void(Window&, App&)>)> update;
};

template <class View>
bool tooltip_check_visible(const std::weak_ptr<ActiveTooltipCell<View>>& cell, const TooltipEnv<View>& env,
                           bool hoverable, const TooltipBounds& bounds, Window& window, App& app);

namespace detail {

inline bool bounds_contain(const TooltipBounds& b, geometry::Point<geometry::Pixels> p) {
  return b.origin.x.value <= p.x.value && p.x.value <= b.origin.x.value + b.size.width.value &&
         b.origin.y.value <= p.y.value && p.y.value <= b.origin.y.value + b.size.height.value;
}

// Replacing the state from inside its own task must not cancel the task that is running.
template <class View>
void replace_state(ActiveTooltipCell<View>& cell, std::optional<TooltipState<View>> next, bool from_own_task) {
  std::optional<TooltipState<View>> old;
  {
    auto state = cell.borrow_mut();
    old = std::exchange(*state, std::move(next));
  }
  if (from_own_task && old && old->task) std::move(*old->task).detach();
}

template <class View>
Future<void> tooltip_show_task(AsyncApp cx, std::weak_ptr<ActiveTooltipCell<View>> weak, TooltipEnv<View> env) {
  auto timer = cx.background_executor().timer(kTooltipShowDelay);
  co_await timer;
  auto done = env.update(cx, [weak, env](Window& window, App& app) {
    auto cell = weak.lock();
    if (!cell) return;
    std::optional<std::pair<View, bool>> built = env.build(window, app);  // the cell is not borrowed here
    std::optional<TooltipState<View>> next;
    if (built) {
      bool hoverable = built->second;
      auto check = std::make_shared<std::function<bool(const TooltipBounds&, Window&, App&)>>(
          [weak, env, hoverable](const TooltipBounds& bounds, Window& w, App& a) {
            return tooltip_check_visible<View>(weak, env, hoverable, bounds, w, a);
          });
      next = TooltipState<View>{TooltipPhase::Shown,
                                TooltipContent<View>{std::move(built->first), env.mouse_position(window), check},
                                hoverable, std::nullopt};
    }
    replace_state<View>(*cell, std::move(next), true);
    env.refresh(window);
  });
  (void)done;  // a closed window keeps the pending state; nothing to report
}

template <class View>
Future<void> tooltip_hide_task(AsyncApp cx, std::weak_ptr<ActiveTooltipCell<View>> weak, TooltipEnv<View> env) {
  auto timer = cx.background_executor().timer(kTooltipHideDelay);
  co_await timer;
  auto done = env.update(cx, [weak, env](Window& window, App&) {
    auto cell = weak.lock();
    if (!cell) return;
    bool had = cell->borrow()->has_value();
    replace_state<View>(*cell, std::nullopt, true);
    if (had) env.refresh(window);
  });
  (void)done;
}

}  // namespace detail

template <class View>
ActiveTooltip<View> make_active_tooltip() {
  return std::make_shared<ActiveTooltipCell<View>>();
}

// Every mouse move over the painted element, in both phases.
template <class View>
void tooltip_on_mouse_move(const ActiveTooltip<View>& cell, const TooltipEnv<View>& env, DispatchPhase phase,
                           Window& window, App& app) {
  std::optional<TooltipPhase> now;
  {
    auto state = cell->borrow();
    if (*state) now = (*state)->phase;
  }
  if (!now) {
    if (phase != DispatchPhase::Bubble || !env.hover_test(window)) return;
    std::weak_ptr<ActiveTooltipCell<View>> weak = cell;
    Task<void> task = app.spawn([weak, env](AsyncApp& cx) { return detail::tooltip_show_task<View>(cx, weak, env); });
    *cell->borrow_mut() = TooltipState<View>{TooltipPhase::PendingShow, std::nullopt, false, std::move(task)};
    return;
  }
  if (*now == TooltipPhase::PendingShow && !env.hover_test(window)) detail::replace_state<View>(*cell, std::nullopt, false);
}

// A press or scroll outside the painted tooltip hides a tooltip that is not hoverable.
template <class View>
void check_active_tooltip(const ActiveTooltip<View>& cell, const TooltipEnv<View>& env, Window& window) {
  bool clear = false;
  {
    auto state = cell->borrow();
    clear = *state && (*state)->phase == TooltipPhase::Shown && !(*state)->hoverable;
  }
  if (!clear) return;
  detail::replace_state<View>(*cell, std::nullopt, false);
  env.refresh(window);
}

// The content to request this frame: Shown or PendingHide only.
template <class View>
std::optional<TooltipContent<View>> tooltip_content(const ActiveTooltip<View>& cell) {
  auto state = cell->borrow();
  if (!*state || (*state)->phase == TooltipPhase::PendingShow) return std::nullopt;
  return (*state)->content;
}

template <class View>
bool tooltip_check_visible(const std::weak_ptr<ActiveTooltipCell<View>>& weak, const TooltipEnv<View>& env,
                           bool hoverable, const TooltipBounds& bounds, Window& window, App& app) {
  auto cell = weak.lock();
  if (!cell) return false;
  bool hovered = env.prepaint_hover_test(window) ||
                 (hoverable && detail::bounds_contain(bounds, env.mouse_position(window)));
  std::optional<TooltipPhase> now;
  std::optional<TooltipContent<View>> content;
  {
    auto state = cell->borrow();
    if (*state) {
      now = (*state)->phase;
      content = (*state)->content;
    }
  }
  if (now == TooltipPhase::Shown && !hovered) {
    if (hoverable) {
      Task<void> task = app.spawn([weak, env](AsyncApp& cx) { return detail::tooltip_hide_task<View>(cx, weak, env); });
      detail::replace_state<View>(*cell, TooltipState<View>{TooltipPhase::PendingHide, content, true, std::move(task)}, false);
    } else {
      detail::replace_state<View>(*cell, std::nullopt, false);
      env.refresh(window);
    }
  } else if (now == TooltipPhase::PendingHide && hovered) {
    detail::replace_state<View>(*cell, TooltipState<View>{TooltipPhase::Shown, content, true, std::nullopt}, false);
  }
  return cell->borrow()->has_value();
}

}  // namespace zazi
