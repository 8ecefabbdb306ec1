#pragma once
// Opening windows and reaching them. The window layer is installed on the App once; it keeps the
// windows by id, opens the builders queued during an update when the update ends, releases closed
// windows (calling the window-closed observers), refreshes every window on request, and drops all
// windows without observers when the App quits.
//
//   install_window_layer(app, text_system);
//   auto handle = open_window(app, WindowBuilder::for_root<Root>(
//       [](Window& window, App& app) { return AnyView::from(app.new_entity<Root>(...)); }));
//   update_window(app, *handle, [](Window& window, App& app) { window.refresh(); });
//
// update_window fails with "window is released" when the handle's window is gone (or is already
// being updated further up the stack); the closure is then dropped unrun. Every update ends with the
// App's flush and its pending-window step, so a window closed inside it is gone when it returns.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <tl/expected.hpp>

#include "zazi/app/app.h"
#include "zazi/future/error.h"
#include "zazi/platform/platform_window.h"
#include "zazi/text/text_system.h"
#include "zazi/window/any_view.h"
#include "zazi/window/window.h"

namespace zazi {

inline constexpr const char* kWindowReleased = "window is released";

enum class WindowDecorations : std::uint8_t { Server = 0, Client = 1 };

struct WindowBuilder {
  std::optional<TitleBarOptions> titlebar = TitleBarOptions{};
  std::optional<WindowBounds> window_bounds;
  std::optional<DisplayId> display_id;
  std::optional<geometry::Size<Pixels>> min_window_size;
  Pixels rem_size{16.0f};
  bool is_focused = true;
  bool is_visible = true;
  bool is_movable = true;
  bool is_resizable = true;
  bool is_minimizable = true;
  bool is_movable_by_window_background = false;
  WindowKind window_kind = WindowKind::Normal;
  WindowBackgroundAppearance window_background = WindowBackgroundAppearance::Opaque;
  std::optional<WindowDecorations> window_decorations;
  std::optional<std::string> app_id;  // handed to the platform window
  UniqueFunction<AnyView(Window&, App&)> root_builder;
  TypeId root_type;

  template <class V, class F>
  static WindowBuilder for_root(F build) {
    WindowBuilder builder;
    builder.root_builder = UniqueFunction<AnyView(Window&, App&)>(std::move(build));
    builder.root_type = type_id<V>();
    return builder;
  }
  WindowBuilder with_window_bounds(WindowBounds bounds) && {
    window_bounds = bounds;
    return std::move(*this);
  }
  WindowBuilder with_display_id(DisplayId id) && {
    display_id = id;
    return std::move(*this);
  }
  WindowBuilder with_titlebar(std::optional<TitleBarOptions> options) && {
    titlebar = std::move(options);
    return std::move(*this);
  }
  WindowBuilder with_resizable(bool value) && {
    is_resizable = value;
    return std::move(*this);
  }
  WindowBuilder with_minimizable(bool value) && {
    is_minimizable = value;
    return std::move(*this);
  }
  WindowBuilder with_min_window_size(geometry::Size<Pixels> size) && {
    min_window_size = size;
    return std::move(*this);
  }
};

// "WindowBuilder { window_bounds: None, is_focused: true, ... }"
std::string debug_string(const WindowBuilder& builder);

// Installs the window layer (once; a second call replaces nothing and stops the program).
void install_window_layer(App& app, std::shared_ptr<TextSystem> text_system);
bool has_window_layer(const App& app);

// Opens, builds the root view and draws the first frame before it returns.
tl::expected<AnyWindowHandle, Error> open_window(App& app, WindowBuilder builder);
// Opened when the current update ends (builders queued in one update open in reverse order).
void push_pending_window(App& app, WindowBuilder builder);

// The open windows, lowest slot first.
std::vector<AnyWindowHandle> window_handles(App& app);

// Prompts of every window are built by `builder` in the window from now on, without asking the
// platform first; an empty builder restores the default (the platform's prompt, else the
// framework's own in-window prompt).
void set_prompt_builder(App& app, PromptBuilder builder);

// callback(Window&, App&) for every window the App releases; active at once.
Subscription add_window_closed_observer(App& app, UniqueFunction<void(Window&, App&)> callback);

namespace detail {
tl::expected<void, Error> update_window_erased(App& app, AnyWindowHandle handle,
                                               const std::function<void(Window&, App&)>& f);
}

template <class F>
auto update_window(App& app, AnyWindowHandle handle, F&& f) -> tl::expected<std::invoke_result_t<F&, Window&, App&>, Error> {
  using R = std::invoke_result_t<F&, Window&, App&>;
  if constexpr (std::is_void_v<R>) {
    return detail::update_window_erased(app, handle, [&](Window& w, App& a) { f(w, a); });
  } else {
    std::optional<R> result;
    auto done = detail::update_window_erased(app, handle, [&](Window& w, App& a) { result.emplace(f(w, a)); });
    if (!done) return tl::unexpected(std::move(done.error()));
    return std::move(*result);
  }
}

// From outside the App (callbacks, tasks): "app was released" when the App is gone.
template <class F>
auto update_window(const WeakApp& weak, AnyWindowHandle handle, F&& f)
    -> tl::expected<std::invoke_result_t<F&, Window&, App&>, Error> {
  auto cell = weak.upgrade();
  if (!cell) return tl::unexpected(std::move(cell.error()));
  auto app = (*cell)->borrow_mut();
  return update_window(*app, handle, std::forward<F>(f));
}

}  // namespace zazi
