/*
 * Keeps the open windows by id and controls how updates enter them. An update marks its window as
 * being updated, runs the closure, then flushes effects and runs the pending-window step, which
 * opens queued builders and releases the windows flagged as removed. A window is therefore not
 * destroyed under the closure that closed it. The entities read by each window's last draw are
 * remembered here too, and withdrawn from the App when the window goes.
 */
#include "zazi/window/window_layer.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "xlog/log.h"
#include "zazi/window/key_dispatch.h"
#include "zazi/window/window_internal.h"
#include "zazi/window/window_focus.h"

namespace zazi {

namespace {

constexpr const char* kManagerTarget = "zazi::app::app_manager";

std::string_view kind_name(WindowKind kind) {
  switch (kind) {
    case WindowKind::Normal: return "Normal";
    case WindowKind::PopUp: return "PopUp";
    case WindowKind::Floating: return "Floating";
  }
  return "Normal";
}
std::string_view background_name(WindowBackgroundAppearance b) {
  switch (b) {
    case WindowBackgroundAppearance::Opaque: return "Opaque";
    case WindowBackgroundAppearance::Transparent: return "Transparent";
    case WindowBackgroundAppearance::Blurred: return "Blurred";
  }
  return "Opaque";
}
std::string bool_text(bool b) { return b ? "true" : "false"; }

// std::to_string gives six decimals; trailing zeros go, but one digit stays after the point: 800
// becomes 800.000000, then 800. and finally 800.0, while 0.5 ends as 0.5.
std::string float_text(float v) {
  std::string s = std::to_string(v);
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s += '0';
  return s;
}

}  // namespace

std::string debug_string(const WindowBuilder& b) {
  std::string out = "WindowBuilder { window_bounds: ";
  out += b.window_bounds ? "Some(" + debug_string(*b.window_bounds) + ")" : "None";
  out += ", is_focused: " + bool_text(b.is_focused);
  out += ", is_visible: " + bool_text(b.is_visible);
  out += ", window_kind: " + std::string(kind_name(b.window_kind));
  out += ", is_movable: " + bool_text(b.is_movable);
  out += ", is_movable_by_window_background: " + bool_text(b.is_movable_by_window_background);
  out += ", is_resizable: " + bool_text(b.is_resizable);
  out += ", is_minimizable: " + bool_text(b.is_minimizable);
  out += ", display_id: " + (b.display_id ? "Some(" + debug_string(*b.display_id) + ")" : std::string("None"));
  out += ", window_background: " + std::string(background_name(b.window_background));
  out += ", min_window_size: ";
  out += b.min_window_size ? "Some(Size { width: " + float_text(b.min_window_size->width.value) +
                                 ", height: " + float_text(b.min_window_size->height.value) + " })"
                           : std::string("None");
  out += ", window_decorations: ";
  out += b.window_decorations ? (*b.window_decorations == WindowDecorations::Server ? "Some(Server)" : "Some(Client)")
                              : std::string("None");
  out += " }";
  return out;
}

// ---- the layer -----------------------------------------------------------------------------------

WindowLayerImpl::WindowLayerImpl(std::shared_ptr<TextSystem> text_system) : text_system_(std::move(text_system)) {}
WindowLayerImpl::~WindowLayerImpl() = default;

// Stops the program when no layer is installed or the App holds some other WindowLayer;
// has_window_layer asks without that effect.
WindowLayerImpl& WindowLayerImpl::of(App& app) {
  auto* layer = dynamic_cast<WindowLayerImpl*>(app.window_layer());
  if (!layer) xstd::fatal("the window layer is not installed");
  return *layer;
}

void WindowLayerImpl::release_dropped_focus_handles(App& app) {
  if (focus_sweep_) focus_sweep_(app);
}

void WindowLayerImpl::refresh_windows(App&) {
  windows_.for_each([](WindowId, std::unique_ptr<Window>& window) {
    if (window) window->refresh();
  });
}

void WindowLayerImpl::process_pending_windows(App& app) {
  if (processing_) return;  // an update inside this step ends here; the outer step goes on
  processing_ = true;
  std::vector<WindowBuilder> local;
  while (!pending_.empty()) {
    // Taking from the back reverses the queue: A, B, C open as C, B, A. The batch is moved out
    // first, so a builder queued while these open goes into pending_ and waits for a later call
    // instead of changing the vector being walked.
    local.push_back(std::move(pending_.back()));
    pending_.pop_back();
  }
  for (WindowBuilder& builder : local) {
    auto opened = open_window(app, std::move(builder));
    if (!opened) XLOG_ERROR(kManagerTarget, opened.error().debug_text());
  }
  std::vector<WindowId> removed;
  windows_.for_each([&](WindowId id, std::unique_ptr<Window>& window) {
    // Ids are gathered first, so no slot is removed during the walk. A window still being updated
    // further up the stack is passed over, because that closure holds a reference to it; it is
    // left for a later call.
    if (window && window->removed_ && !updating_.contains(id)) removed.push_back(id);
  });
  for (WindowId id : removed) {
    // Out of its slot before the observers run, so an update through the handle fails from here
    // on, while the Window itself lives until the reset below and the observers can still read it.
    std::optional<std::unique_ptr<Window>> taken = windows_.remove(id);
    if (!taken || !*taken) continue;
    app.window_ids()->release(id);
    forget_accessed(app, id);
    std::unique_ptr<Window> window = std::move(*taken);
    closed_observers_.retain(UnitKey{}, [&](auto& callback) {
      callback(*window, app);
      return true;
    });
    window.reset();
  }
  processing_ = false;
}

void WindowLayerImpl::drop_all_windows(App& app) {
  pending_.clear();
  // The windows leave their slots before any is destroyed, so a look-up by id during their
  // destruction finds none.
  std::vector<std::unique_ptr<Window>> all = windows_.take_all();
  for (auto& window : all) {
    if (window) forget_accessed(app, window->handle_.id);
  }
  app.window_ids()->release_all();
  all.clear();
  active_drag_.reset();  // its preview has no window left to show in
}

Window* WindowLayerImpl::find_by_raw_handle(std::uint64_t raw_window) {
  Window* found = nullptr;
  windows_.for_each([&](WindowId, std::unique_ptr<Window>& window) {
    if (!found && window && window->platform_window_ && window->platform_window_->window_handle().window == raw_window)
      found = window.get();
  });
  return found;
}

// True means the update ran, not that something handled the action; a window already being updated
// gives false as well.
bool WindowLayerImpl::dispatch_action_in_window(App& app, std::uint64_t raw_window, const Action& action) {
  Window* window = find_by_raw_handle(raw_window);
  if (!window) return false;
  return update_window(app, window->handle(), [&](Window& w, App& a) { window_dispatch_action(w, action, a); })
      .has_value();
}

bool WindowLayerImpl::is_action_available_in_window(App& app, std::uint64_t raw_window, const Action& action) {
  Window* window = find_by_raw_handle(raw_window);
  if (!window) return false;
  auto available =
      update_window(app, window->handle(), [&](Window& w, App& a) { return window_is_action_available(w, action, a); });
  // The outer expected fails when the window could not be entered; the bool inside is the actual
  // answer. Either can make the result false.
  return available && *available;
}

tl::expected<void, Error> WindowLayerImpl::activate_window(App& app, AnyWindowHandle handle) {
  return update_window(app, handle, [](Window& w, App&) { w.platform_window_->activate(); });
}

void WindowLayerImpl::drop_pending_keystrokes(App&) {
  // Dropping the record also drops its time-out task.
  windows_.for_each([](WindowId, std::unique_ptr<Window>& window) {
    if (window) window->input_.pending_input.reset();
  });
}

void WindowLayerImpl::record_entities_accessed(App& app, Window& window, const EntityIdSet& accessed) {
  WindowId id = window.handle_.id;
  // The first draw creates an empty set here. The App is handed the old and the new set together,
  // so the old one may be overwritten only after the call: with {1, 2} before and {2, 3} now, it
  // gets both, and {2, 3} is kept for the next draw.
  EntityIdSet& previous = accessed_by_window_[id];
  app.record_rendered_entities(id, window.invalidator_, previous, accessed);
  // Assigned, not cleared and refilled: the set keeps its nodes for the next frame's entities,
  // which are mostly the same number again.
  previous = accessed;
}

void WindowLayerImpl::forget_accessed(App& app, WindowId id) {
  auto it = accessed_by_window_.find(id);
  if (it == accessed_by_window_.end()) return;
  // A null invalidator and an empty new set: no entity counts as read by this window any more. The
  // record is then erased, so a second call does nothing.
  app.record_rendered_entities(id, nullptr, it->second, {});
  accessed_by_window_.erase(it);
}

Window* WindowLayerImpl::find(WindowId id) {
  std::unique_ptr<Window>* slot = windows_.get(id);
  return slot && *slot ? slot->get() : nullptr;
}

// ---- public operations -------------------------------------------------------------------------

void install_window_layer(App& app, std::shared_ptr<TextSystem> text_system) {
  if (app.window_layer()) xstd::fatal("the window layer is installed twice");
  auto layer = std::make_unique<WindowLayerImpl>(std::move(text_system));
  layer->focus_sweep_ = window_release_dropped_focus;
  app.set_window_layer(std::move(layer));
}

bool has_window_layer(const App& app) { return dynamic_cast<WindowLayerImpl*>(app.window_layer()) != nullptr; }

void push_pending_window(App& app, WindowBuilder builder) {
  WindowLayerImpl::of(app).pending_.push_back(std::move(builder));
}

std::vector<AnyWindowHandle> window_handles(App& app) {
  std::vector<AnyWindowHandle> out;
  WindowLayerImpl::of(app).windows_.for_each([&](WindowId, std::unique_ptr<Window>& window) {
    if (window) out.push_back(window->handle_);
  });
  return out;
}

Subscription add_window_closed_observer(App& app, UniqueFunction<void(Window&, App&)> callback) {
  auto [subscription, activate] = WindowLayerImpl::of(app).closed_observers_.insert(UnitKey{}, std::move(callback));
  activate();
  return std::move(subscription);
}

namespace detail {

tl::expected<void, Error> update_window_erased(App& app, AnyWindowHandle handle,
                                               const std::function<void(Window&, App&)>& f) {
  WindowLayerImpl& layer = WindowLayerImpl::of(app);
  // Pushed and popped even when the window is not found, so the two calls stay paired.
  app.push_window_update(handle);
  Window* window = layer.find(handle.id);
  // A window is never handed out twice at once.
  bool found = window && window->handle_ == handle && !layer.updating_.contains(handle.id);
  if (found) {
    layer.updating_.insert(handle.id);
    f(*window, app);
    // Unmarked before the flush and the pending-window step: deferred work may then enter this
    // window again, and one closed by f can be released. If A's closure updates B, A stays marked
    // while B's update ends, so A is not released there.
    layer.updating_.erase(handle.id);
  }
  app.pop_window_update();
  app.flush_effects();
  app.process_pending_windows();
  // The result was settled before f ran; the Window may already be destroyed here, so its pointer
  // must not be used.
  if (!found) return tl::unexpected(Error(kWindowReleased));
  return {};
}

}  // namespace detail

}  // namespace zazi
