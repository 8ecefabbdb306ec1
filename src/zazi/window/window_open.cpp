/*
 * Opens a window from its builder and connects the platform window's events to it. The id is
 * reserved first, because the handle made from it is captured by the callbacks and pushed for the
 * root builder before the window has a slot. The root view is then built, the first frame drawn
 * and the window stored. Callbacks and work queued by Window::defer hold the handle instead of the
 * Window and look it up when they run.
 */
#include <source_location>

#include "xlog/log.h"
#include "zazi/app/system_window_tab.h"
#include "zazi/window/window_internal.h"

namespace zazi {

namespace {

constexpr geometry::Bounds<Pixels> kDefaultBounds{{Pixels(0.0f), Pixels(0.0f)}, {Pixels(1024.0f), Pixels(768.0f)}};

// The default argument is evaluated at the call site, and with_window passes its own caller's
// location on, so the log names the callback that failed, not a helper.
void log_failure(const Error& error, std::source_location at = std::source_location::current()) {
  xlog::log_error_at_location(at.file_name(), at.line(), error.debug_text());
}

// No bounds: the origin at 1024 × 768. Bounds that no display shows: centred on the primary one.
geometry::Bounds<Pixels> initial_bounds(App& app, const std::optional<WindowBounds>& requested) {
  if (!requested) return kDefaultBounds;
  geometry::Bounds<Pixels> b = requested->bounds;
  auto displays = app.platform()->displays();
  if (displays.empty()) return b;
  for (const auto& display : displays) {
    // Any overlap is enough. With a single display spanning x 0 to 1920, an 800 wide window at x
    // 1900 keeps its place; at x 2000 the primary display's default bounds replace the request,
    // size included.
    if (display && geometry::bounds_intersects(display->bounds(), b)) return b;
  }
  auto primary = app.platform()->primary_display();
  return primary ? primary->default_bounds() : b;
}

WindowParams window_params(App& app, const WindowBuilder& builder) {
  WindowParams params;
  params.titlebar = builder.titlebar;
  params.bounds = initial_bounds(app, builder.window_bounds);
  params.display_id = builder.display_id;
  params.is_visible = builder.is_visible;
  params.is_focused = builder.is_focused;
  params.kind = builder.window_kind;
  params.is_movable = builder.is_movable;
  params.is_resizable = builder.is_resizable;
  params.is_minimizable = builder.is_minimizable;
  params.is_movable_by_window_background = builder.is_movable_by_window_background;
  // Blurred counts as transparent too. Decorations, background and app id are not in the params;
  // open_window sets them once the platform window exists.
  params.transparent = builder.window_background != WindowBackgroundAppearance::Opaque;
  params.min_size = builder.min_window_size;
  return params;
}

// Every callback reaches the window through its handle; a late one fails at the look-up.
template <class F>
void with_window(const WeakApp& weak, AnyWindowHandle handle, F&& f,
                 std::source_location at = std::source_location::current()) {
  auto done = update_window(weak, handle, std::forward<F>(f));
  if (!done) log_failure(done.error(), at);
}

void register_callbacks(Window& window, App& app) {
  WeakApp weak = app.to_weak_app();
  AnyWindowHandle handle = window.handle_;
  PlatformWindow& pw = *window.platform_window_;

  pw.on_close([weak, handle] {
    with_window(weak, handle, [](Window& w, App&) { w.remove(); });
    // The tab is removed in an App update of its own, so this is tried even when the window
    // look-up above failed.
    auto done = weak.update([&](App& app) { remove_window_tab(app, handle.id); });
    if (!done) log_failure(done.error());
  });
  // The platform window is captured by reference: wake must not run once it is destroyed.
  window.invalidator_->borrow_mut()->wake = [&pw] { pw.invalidate(); };
  // The captured cells are shared with the window, so the callback can reach them without looking
  // the window up first.
  pw.on_request_frame([weak, handle, invalidator = window.invalidator_, needs_present = window.needs_present_,
                       active = window.active_, last_input = window.last_input_time_,
                       callbacks = window.next_frame_callbacks_](FrameRequest request) {
    window_request_frame(weak, handle, request, invalidator, needs_present, active, last_input, callbacks);
  });
  // The size and scale passed in are ignored; window_bounds_changed reads them from the platform
  // window again, together with the display.
  pw.on_resize([weak, handle](geometry::Size<Pixels>, float) {
    with_window(weak, handle, [](Window& w, App& a) { window_bounds_changed(w, a); });
  });
  pw.on_moved([weak, handle] { with_window(weak, handle, [](Window& w, App& a) { window_bounds_changed(w, a); }); });
  pw.on_appearance_changed([weak, handle] {
    with_window(weak, handle, [](Window& w, App& a) {
      // Stored before the observers run, so they see the new value; each one's return value
      // decides whether it stays subscribed.
      w.appearance_ = w.platform_window_->appearance();
      w.appearance_observers_.retain(UnitKey{}, [&](auto& callback) { return callback(w, a); });
    });
  });
  pw.on_active_status_change([weak, handle](bool active) {
    with_window(weak, handle, [active](Window& w, App& a) {
      *w.active_ = active;
      // Read afresh before the observers run: modifier keys may have changed while another window
      // had the keyboard.
      w.modifiers_ = w.platform_window_->modifiers();
      w.capslock_ = w.platform_window_->caps_lock();
      w.activation_observers_.retain(UnitKey{}, [&](auto& callback) { return callback(w, a); });
      if (active) {
        window_keep_hover(w);
      } else {
        window_end_hover(w, a);
      }
      window_bounds_changed(w, a);
      w.refresh();
      stamp_window_tabs(a, w.handle_.id, a.foreground_executor().dispatcher()->now());
    });
  });
  // The pointer entering and leaving keeps the hover cell current (cursor requests depend on it);
  // leaving ends every hover in the window.
  pw.on_hover_status_change([weak, handle, hovered = window.hovered_](bool is_hovered) {
    *hovered = is_hovered;
    // The cell above is written outside the update, so it is current even when the look-up fails.
    with_window(weak, handle, [is_hovered](Window& w, App& a) {
      if (is_hovered) {
        window_keep_hover(w);
      } else {
        window_end_hover(w, a);
      }
    });
  });
  pw.on_input([weak, handle](InputEvent event) -> InputOutcome {
    auto outcome = update_window(weak, handle, [&](Window& w, App& a) {
      return window_dispatch_event(w, std::move(event), a);
    });
    // A window that cannot be entered reports both flags false and, unlike with_window, logs
    // nothing.
    if (!outcome) return InputOutcome{false, false};
    return *outcome;
  });
  pw.on_hit_test_title_bar([weak, handle]() -> std::optional<TitleBarArea> {
    auto area = update_window(weak, handle, [](Window& w, App&) -> std::optional<TitleBarArea> {
      const auto& ids = w.mouse_hit_test_.ids;
      // Uses the stored hit test and the last rendered frame, without testing again. The first
      // listed control under the pointer wins; none gives nullopt.
      for (const WindowControlHitbox& entry : w.rendered_frame_.window_control_hitboxes) {
        if (std::find(ids.begin(), ids.end(), entry.hitbox.id) != ids.end()) return entry.area;
      }
      return std::nullopt;
    });
    if (!area) {
      log_failure(area.error());
      return std::nullopt;
    }
    return *area;
  });
  // A system with window tabs asks for these; the others drop them.
  pw.on_move_tab_to_new_window([weak, handle] {
    with_window(weak, handle, [](Window& w, App& a) { move_tab_to_new_group(a, w.handle_.id); });
  });
  pw.on_merge_all_windows([weak, handle] {
    with_window(weak, handle, [](Window& w, App& a) { merge_all_tab_groups(a, w.handle_.id); });
  });
  pw.on_select_next_tab([weak, handle] {
    with_window(weak, handle, [](Window& w, App& a) { select_next_tab(a, w.handle_.id); });
  });
  pw.on_select_previous_tab([weak, handle] {
    with_window(weak, handle, [](Window& w, App& a) { select_previous_tab(a, w.handle_.id); });
  });
  pw.on_toggle_tab_bar([weak, handle] {
    with_window(weak, handle, [](Window& w, App& a) { refresh_tab_flag(a, w.platform_window_->tab_bar_visible()); });
  });
}

}  // namespace

// Runs on resize, on move and on a change of active status. Nothing is compared with the old
// values, so a refresh is requested and the observers are called even when the bounds are the
// same. The fields are set first, so observers read the new ones.
void window_bounds_changed(Window& window, App& app) {
  window.scale_factor_ = window.platform_window_->scale_factor();
  window.viewport_size_ = window.platform_window_->content_size();
  auto display = window.platform_window_->display();
  window.display_id_ = display ? std::optional<DisplayId>(display->id()) : std::nullopt;
  window.refresh();
  window.bounds_observers_.retain(UnitKey{}, [&](auto& callback) { return callback(window, app); });
}

tl::expected<AnyWindowHandle, Error> open_window(App& app, WindowBuilder builder) {
  WindowLayerImpl& layer = WindowLayerImpl::of(app);
  if (xlog::enabled(xlog::Level::Debug, "zazi::app::app_manager")) {
    XLOG_DEBUG("zazi::app::app_manager", "window_builder=" + debug_string(builder));
  }
  WindowId id = app.window_ids()->reserve();
  AnyWindowHandle handle{id, builder.root_type};

  // On failure the reserved id is given back; nothing else has been set up yet.
  auto platform_window = app.platform()->open_window(window_params(app, builder));
  if (!platform_window) {
    app.window_ids()->release(id);
    return tl::unexpected(std::move(platform_window.error()));
  }

  auto window = std::make_unique<Window>();
  // This reference stays valid when the unique_ptr is moved into its slot at the end: only the
  // pointer moves, not the Window.
  Window& w = *window;
  w.handle_ = handle;
  w.platform_window_ = std::move(*platform_window);
  PlatformWindow& pw = *w.platform_window_;
  // The first window to open tells whether the system shows tab bars.
  auto& tabs = app.global_mut<SystemWindowTabController>();
  if (!tabs.platform_tabs_flag()) tabs.set_platform_tabs_flag(pw.tab_bar_visible());
  if (auto group = pw.tabbed_windows()) add_window_to_tab_group(app, id, std::move(*group));
  auto display = pw.display();
  w.display_id_ = display ? std::optional<DisplayId>(display->id()) : std::nullopt;
  w.sprite_atlas_ = pw.sprite_atlas();
  w.mouse_position_ = pw.mouse_position();
  w.modifiers_ = pw.modifiers();
  w.capslock_ = pw.caps_lock();
  w.viewport_size_ = pw.content_size();
  w.scale_factor_ = pw.scale_factor();
  w.appearance_ = pw.appearance();
  w.text_system_ = layer.text_system_;
  if (w.text_system_) w.line_box_cache_ = std::make_unique<LineBoxStateCache>(w.text_system_->platform());
  *w.active_ = pw.is_active();
  *w.hovered_ = pw.is_hovered();
  w.rem_size_ = builder.rem_size;
  if (builder.window_decorations) pw.request_decorations(*builder.window_decorations == WindowDecorations::Client);
  pw.set_background_appearance(builder.window_background);
  if (builder.app_id) pw.set_app_id(*builder.app_id);
  if (builder.window_bounds) {
    // The platform window is created at ordinary bounds and switched afterwards.
    if (builder.window_bounds->kind == WindowBoundsKind::Maximized) pw.zoom();
    if (builder.window_bounds->kind == WindowBoundsKind::Fullscreen) pw.toggle_fullscreen();
  }
  // The callbacks are in place before the root is built, but until the insert below, one that
  // looks the window up finds none and fails.
  register_callbacks(w, app);

  // The window is in no slot while its root view is built: updates through its handle fail.
  app.push_window_update(handle);
  AnyView root = builder.root_builder(w, app);
  // Unlike update_window, no flush is requested here after the pop.
  app.pop_window_update();
  w.root_ = std::move(root);
  w.appearance_ = pw.appearance();
  // Observers added by the root builder get a first call here, with the appearance just read
  // again.
  w.appearance_observers_.retain(UnitKey{}, [&](auto& callback) { return callback(w, app); });
  window_draw(w, app);
  element_arena_clear();
  layer.windows_.insert(id, std::move(window));
  return handle;
}

// ---- deferred work --------------------------------------------------------------------------------

void Window::defer(App& app, UniqueFunction<void(Window&, App&)> f) {
  // Keeps the handle rather than this, since the window may be gone when the work runs; f is then
  // dropped unrun and the failure logged.
  AnyWindowHandle handle = handle_;
  app.defer([handle, f = std::move(f)](App& app) mutable {
    auto done = update_window(app, handle, [&](Window& w, App& a) { f(w, a); });
    if (!done) log_failure(done.error());
  });
}

}  // namespace zazi
