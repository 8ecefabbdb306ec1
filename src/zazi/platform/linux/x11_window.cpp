/*
 * Runs one top-level X11 window: events come in through handle_event(), update the state in
 * X11WindowCore and go on to the framework through callback slots. X11Window is the handle the
 * framework owns; it forwards to the core, which is shared so that it can outlive the handle while
 * a task or callback still runs. Under a window manager, maximise and fullscreen are only
 * requested, and the flags follow when the property change arrives; without one, the core sets
 * flags, property and geometry itself. Geometry is kept in logical pixels and converted with the
 * scale factor at the X boundary. Once `destroyed` is set, most operations do nothing.
 */
#include "zazi/platform/linux/x11_window.h"

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "xlog/log.h"
#include "xstd/str.h"
#include "zazi/future/task.h"
#include "zazi/platform/linux/x11_clipboard.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>

namespace zazi {

namespace {

constexpr const char* kTarget = "zazi::platform::linux::window";

// _NET_WM_MOVERESIZE directions.
constexpr long kMoveResizeTopLeft = 0, kMoveResizeTop = 1, kMoveResizeTopRight = 2, kMoveResizeRight = 3,
               kMoveResizeBottomRight = 4, kMoveResizeBottom = 5, kMoveResizeBottomLeft = 6, kMoveResizeLeft = 7,
               kMoveResizeMove = 8;
constexpr long kNetWmStateRemove = 0, kNetWmStateAdd = 1;
constexpr int kResizeBorder = 5;  // device pixels inside the window's edge that resize it

// Takes the callback out of its slot for the length of the call, so a callback that installs a new
// one does not destroy the function being run. It is put back only if the slot is still empty; a
// replacement wins. A nested call for the same slot finds it empty and gets nullopt, as if no
// callback were set. `keep` holds the core alive if the callback drops the window, so the core
// must be owned by a shared_ptr.
template <class Result, class Fn, class... Args>
std::optional<Result> run_slot(X11WindowCore& core, Fn WindowCallbacks::*slot, Args&&... args) {
  auto keep = core.shared_from_this();
  Fn callback = std::exchange(core.callbacks.*slot, nullptr);
  if (!callback) return std::nullopt;
  if constexpr (std::is_void_v<Result>) {
    callback(std::forward<Args>(args)...);
    if (!(core.callbacks.*slot)) core.callbacks.*slot = std::move(callback);
    return std::optional<Result>{};
  } else {
    Result result = callback(std::forward<Args>(args)...);
    if (!(core.callbacks.*slot)) core.callbacks.*slot = std::move(callback);
    return result;
  }
}

// The same take-out and put-back for callbacks without a result; returns whether one was there to
// run.
template <class Fn, class... Args>
bool run_void_slot(X11WindowCore& core, Fn WindowCallbacks::*slot, Args&&... args) {
  auto keep = core.shared_from_this();
  Fn callback = std::exchange(core.callbacks.*slot, nullptr);
  if (!callback) return false;
  callback(std::forward<Args>(args)...);
  if (!(core.callbacks.*slot)) core.callbacks.*slot = std::move(callback);
  return true;
}

// Takes the body by value, so the coroutine owns the function and its captures instead of
// referring to a caller that has returned.
Future<void> run_later(std::function<void()> body) {
  body();
  co_return;
}

// Puts work outside the current call. Nobody waits for the detached task, so the body has to check
// for itself whether the window still lives.
void spawn_on_main(const ForegroundExecutor& executor, std::function<void()> body) {
  executor.spawn(run_later(std::move(body))).detach();
}

// Buttons 4 to 7 are the wheel and are dealt with before this is asked. Other numbers give
// nullopt, and the event is dropped.
std::optional<MouseButton> button_for(unsigned int x_button) {
  switch (x_button) {
    case Button1:
      return MouseButton::Left;
    case Button2:
      return MouseButton::Middle;
    case Button3:
      return MouseButton::Right;
    case 8:
      return MouseButton::Back;
    case 9:
      return MouseButton::Forward;
    default:
      return std::nullopt;
  }
}

// Goes to the root window, where the window manager listens. One message can carry two states, so
// both maximise axes change together; the 1 marks a request from an application.
void send_net_wm_state(X11Client& client, Window window, long action, Atom first, Atom second) {
  client.send_client_message(client.root(), window, client.atoms().net_wm_state,
                             {action, static_cast<long>(first), static_cast<long>(second), 1, 0});
}

// Writes the property directly, as is done when no window manager keeps it. It replaces the whole
// list, and with both flags false it leaves an empty one.
void write_net_wm_state(X11Client& client, Window window, bool maximized, bool fullscreen) {
  // Xlib takes format 32 data as an array of long, also where long has 64 bits.
  std::vector<long> atoms;
  if (maximized) {
    atoms.push_back(static_cast<long>(client.atoms().net_wm_state_maximized_vert));
    atoms.push_back(static_cast<long>(client.atoms().net_wm_state_maximized_horz));
  }
  if (fullscreen) atoms.push_back(static_cast<long>(client.atoms().net_wm_state_fullscreen));
  XChangeProperty(client.display(), window, client.atoms().net_wm_state, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
}

}  // namespace

std::uint32_t ClickTracker::update(MouseButton button, geometry::Point<std::int32_t> position,
                                   std::chrono::steady_clock::time_point now) {
  // Each click is compared with the one before it, not with the first. With a limit of 400 ms and
  // a tolerance of 5, clicks at 0 ms (10,10), 300 ms (13,12) and 600 ms (13,12) count 1, 2, 3. The
  // time must be below the limit, while the distance may equal the tolerance.
  bool same = button == last_button && now - last_click < double_click_time &&
              std::abs(position.x - last_position.x) <= tolerance &&
              std::abs(position.y - last_position.y) <= tolerance;
  current_count = same ? current_count + 1 : 1;
  last_click = now;
  last_position = position;
  last_button = button;
  return current_count;
}

// Takes over a native window that already exists. A window without title bar options counts as one
// that hides its title bar, just like one with a transparent bar.
X11WindowCore::X11WindowCore(std::shared_ptr<X11Client> client_, Window window_, const WindowParams& params,
                             std::shared_ptr<X11Display> display_, float scale, WindowAppearance appearance_)
    : client(std::move(client_)),
      window(window_),
      display(std::move(display_)),
      min_size(params.min_size),
      scale_factor(scale),
      appearance(appearance_),
      hide_title_bar(!params.titlebar || params.titlebar->appears_transparent),
      is_movable(params.is_movable),
      is_resizable(params.is_resizable) {
  click_tracker.double_click_time = client->double_click_time();
  click_tracker.tolerance = client->double_click_distance();
  click_tracker.last_click = std::chrono::steady_clock::now();
}

X11WindowCore::~X11WindowCore() = default;

// Rounds each value to the nearest device pixel: at scale 1.5, 101 becomes 151.5 and then 152.
// Sizes are at least 1, because X refuses a window with a zero side.
geometry::Bounds<std::int32_t> X11WindowCore::to_device(geometry::Bounds<geometry::Pixels> b) const {
  auto r = [this](geometry::Pixels p) { return static_cast<std::int32_t>(std::lround(p.value * scale_factor)); };
  return {{r(b.origin.x), r(b.origin.y)}, {std::max(1, r(b.size.width)), std::max(1, r(b.size.height))}};
}

// Divides without rounding, so going to device pixels and back need not give the same number: 101
// becomes 152 at scale 1.5, and 152 comes back as 101.33.
geometry::Point<geometry::Pixels> X11WindowCore::to_logical(int x, int y) const {
  return {geometry::Pixels(static_cast<float>(x) / scale_factor), geometry::Pixels(static_cast<float>(y) / scale_factor)};
}

void X11WindowCore::move_resize_device(geometry::Bounds<std::int32_t> b) {
  XMoveResizeWindow(client->display(), window, b.origin.x, b.origin.y, static_cast<unsigned>(b.size.width),
                    static_cast<unsigned>(b.size.height));
}

void X11WindowCore::set_theme_variant() {
  // Depends on the order of the enumeration: values 0 and 1 mean light, higher ones dark.
  const char* variant = static_cast<std::uint8_t>(appearance) > 1 ? "dark" : "light";
  XChangeProperty(client->display(), window, client->atoms().gtk_theme_variant, client->atoms().utf8_string, 8,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(variant),
                  static_cast<int>(std::strlen(variant)));
}

// Without a callback the outcome is a default one. `had_callback` lets the caller tell that from a
// callback that returned the same values.
InputOutcome X11WindowCore::run_input(InputEvent event, bool* had_callback) {
  auto outcome = run_slot<InputOutcome>(*this, &WindowCallbacks::input, std::move(event));
  if (had_callback) *had_callback = outcome.has_value();
  return outcome.value_or(InputOutcome{});
}

void X11WindowCore::run_hover(bool on) {
  // Motion events call this too, so only real changes may reach the callback.
  if (hovered == on) return;
  hovered = on;
  run_void_slot(*this, &WindowCallbacks::hover_status_change, on);
}

void X11WindowCore::paint(bool forced) {
  if (minimized) return;
  run_void_slot(*this, &WindowCallbacks::request_frame, FrameRequest{forced, forced});
}

void X11WindowCore::force_frame() { paint(true); }

void X11WindowCore::request_frame() { paint(false); }

void X11WindowCore::handle_event(XEvent& event) {
  // A callback below may close the window and drop its other owners; this reference keeps the
  // members valid until the switch is done.
  auto keep = shared_from_this();
  switch (event.type) {
    case Expose:
      // The server dropped what the window showed: the last frame must be presented again.
      if (event.xexpose.count == 0 && !minimized) {
        // `count` is the number of exposures still to follow, so a batch of three asks for one
        // frame, at the last. The renderer is told first, so that it knows of the loss when the
        // frame is drawn.
        if (renderer) renderer->contents_lost();
        run_void_slot(*this, &WindowCallbacks::request_frame, FrameRequest{true, false});
      }
      break;
    case GraphicsExpose:
      // A scroll moved pixels within the window that the server did not have (another window
      // covered them): what the window shows is not the frame.
      if (event.xgraphicsexpose.count == 0 && !minimized) {
        if (renderer) renderer->contents_lost();
        run_void_slot(*this, &WindowCallbacks::request_frame, FrameRequest{true, false});
      }
      break;
    case ConfigureNotify:
      handle_configure(event.xconfigure);
      break;
    case MapNotify:
      mapped = true;
      ever_mapped = true;
      if (minimized) {
        minimized = false;
        // The optional is engaged while the window is minimised, even if the function parked in it
        // is empty.
        if (minimized_request_frame) {
          // The callback registered while minimised, if any, gives way to the parked one.
          callbacks.request_frame = std::move(*minimized_request_frame);
          minimized_request_frame.reset();
        }
      }
      paint(false);
      client->window_mapped();
      break;
    case UnmapNotify:
      mapped = false;
      if (!destroyed && ever_mapped) {
        // An unmap counts as minimising only for a window that has been shown and is not being
        // destroyed. Taking the frame callback out of its slot stops frames until MapNotify puts
        // it back.
        minimized = true;
        // Nothing is drawn while minimised.
        minimized_request_frame = std::exchange(callbacks.request_frame, nullptr);
      }
      break;
    case PropertyNotify:
      handle_property(event.xproperty);
      break;
    case ClientMessage:
      handle_client_message(event.xclient);
      break;
    case FocusIn:
    case FocusOut:
      // These details mean that focus moved between the window and a child, or only follows the
      // pointer; the window's own focus is unchanged.
      if (event.xfocus.detail != NotifyPointer && event.xfocus.detail != NotifyInferior) {
        handle_focus(event.type == FocusIn);
      }
      break;
    case EnterNotify:
      if (event.xcrossing.detail != NotifyInferior) run_hover(true);
      break;
    case LeaveNotify:
      // Leaving for a child is still inside the window, and a leave caused by a grab does not mean
      // the pointer moved away.
      if (event.xcrossing.detail != NotifyInferior && event.xcrossing.mode == NotifyNormal) {
        run_hover(false);
        // Forgets the edge before the cursor is chosen, so the application's cursor is set again.
        border_edge.reset();
        show_cursor();
      }
      break;
    case MotionNotify:
      handle_motion(event.xmotion);
      break;
    case ButtonPress:
    case ButtonRelease:
      handle_button(event.xbutton, event.type == ButtonPress);
      break;
    case KeyPress:
    case KeyRelease:
      // A key without keycode is the input method's commit.
      if (event.xkey.keycode == 0) {
        if (event.type == KeyPress) commit_text(event);
        break;
      }
      handle_key(event.xkey, event.type == KeyPress);
      break;
    case DestroyNotify:
      // For a window that something else destroyed. After destroy() the flag is already set, so
      // the close callback does not run a second time.
      if (event.xdestroywindow.window == window && !destroyed) {
        destroyed = true;
        input_context.reset();
        run_void_slot(*this, &WindowCallbacks::close);
        // run_void_slot() puts the callback back after the call; clearing it here releases what it
        // captured.
        callbacks.close = nullptr;
        client->window_closed(window);
      }
      break;
    default:
      break;
  }
}

void X11WindowCore::handle_configure(const XConfigureEvent& e) {
  if (e.window != window || destroyed) return;
  int x = e.x, y = e.y;
  // A real event gives the position relative to the parent, which may be the window manager's
  // frame; a synthetic one already gives root coordinates. Only the first kind is translated.
  if (!e.send_event) {
    Window child = 0;
    XTranslateCoordinates(client->display(), window, client->root(), 0, 0, &x, &y, &child);
  }
  auto new_size = geometry::Size<geometry::Pixels>{geometry::Pixels(static_cast<float>(std::max(e.width, 1)) / scale_factor),
                                                   geometry::Pixels(static_cast<float>(std::max(e.height, 1)) / scale_factor)};
  auto new_origin = to_logical(x, y);
  // A scale change can leave the logical size equal: 800 at scale 1 becomes 1600 device pixels at
  // scale 2, which is 800 again. The flag makes that count as a resize. It stands first so that it
  // is cleared even when the sizes differ.
  bool resized = std::exchange(scale_resize_pending, false) || new_size != logical_size;
  bool moved = new_origin != origin;
  if (resized) {
    logical_size = new_size;
    if (renderer) {
      if (auto r = renderer->resize({std::max(e.width, 1), std::max(e.height, 1)}); !r) {
        xlog::log_error_at_location(__FILE__, __LINE__, r.error().debug_text());
      }
    }
  }
  if (moved) {
    origin = new_origin;
    // The display follows the window once its centre leaves it.
    geometry::Point<std::int32_t> centre{x + e.width / 2, y + e.height / 2};
    const auto& pb = display->physical_bounds();
    bool inside = centre.x >= pb.origin.x && centre.x <= pb.origin.x + pb.size.width && centre.y >= pb.origin.y &&
                  centre.y <= pb.origin.y + pb.size.height;
    if (!inside) {
      // If no display holds the centre, the window keeps the one it had.
      if (auto other = client->display_at(centre)) display = std::move(other);
    }
  }
  // Must follow the updates above. While maximised or fullscreen, the last windowed bounds are
  // kept as the ones to return to.
  if (!maximized && !fullscreen) restore_bounds = {origin, logical_size};
  // Runs after all fields are updated, so a callback that asks for bounds, scale or display sees
  // the new values.
  if (resized) run_void_slot(*this, &WindowCallbacks::resize, logical_size, scale_factor);
  if (moved) run_void_slot(*this, &WindowCallbacks::moved);
}

void X11WindowCore::write_size_hints(geometry::Size<std::int32_t> device_size) {
  if (!min_size && is_resizable) return;
  XSizeHints* hints = XAllocSizeHints();
  long supplied = 0;
  // Reads the existing hints first, so that the position, size and gravity set in open() survive
  // the write.
  XGetWMNormalHints(client->display(), window, hints, &supplied);
  if (min_size) {
    hints->flags |= PMinSize;
    hints->min_width = geometry::saturating_i32(min_size->width.value * scale_factor);
    hints->min_height = geometry::saturating_i32(min_size->height.value * scale_factor);
  }
  // Equal minimum and maximum make the size fixed. This comes second and so overrides min_size for
  // a window that cannot be resized.
  if (!is_resizable) {
    hints->flags |= PMinSize | PMaxSize;
    hints->min_width = hints->max_width = device_size.width;
    hints->min_height = hints->max_height = device_size.height;
  }
  XSetWMNormalHints(client->display(), window, hints);
  XFree(hints);
}

void X11WindowCore::set_scale_factor(float scale) {
  // Written as a negated comparison so that NaN is refused along with zero and negative values.
  if (destroyed || !(scale > 0.0f) || scale == scale_factor) return;
  auto keep = shared_from_this();
  float old = scale_factor;
  // Has to be computed before scale_factor changes, since to_device() uses it.
  geometry::Bounds<std::int32_t> device = to_device({origin, logical_size});
  scale_factor = scale;
  auto scaled = [&](std::int32_t v) {
    // Scales by the ratio of new to old: 800 device pixels going from 1 to 1.5 become 1200.
    return std::max(1, static_cast<std::int32_t>(std::lround(static_cast<float>(v) * scale / old)));
  };
  // A window not yet shown keeps its size here in device pixels; it would otherwise open at the
  // old scale. The position is left alone.
  if (initial_placement) {
    auto& size = initial_placement->device_bounds.size;
    size = {scaled(size.width), scaled(size.height)};
  }
  // Maximised and fullscreen windows keep covering their area; a windowed one keeps its logical size.
  geometry::Size<std::int32_t> target = device.size;
  if (!maximized && !fullscreen) target = {scaled(device.size.width), scaled(device.size.height)};
  // Sent before the resize: the old hints of a fixed-size window would still demand the old size.
  write_size_hints(target);
  if (target != device.size) {
    // The rest happens in handle_configure() once the server confirms the new size; this flag
    // makes it report a resize there.
    scale_resize_pending = true;
    XResizeWindow(client->display(), window, static_cast<unsigned>(target.width), static_cast<unsigned>(target.height));
    XFlush(client->display());
    return;
  }
  // The device size stays: only the logical geometry changes, and no ConfigureNotify will say so.
  logical_size = {geometry::Pixels(static_cast<float>(device.size.width) / scale),
                  geometry::Pixels(static_cast<float>(device.size.height) / scale)};
  auto new_origin = to_logical(device.origin.x, device.origin.y);
  bool moved = new_origin != origin;
  origin = new_origin;
  if (!maximized && !fullscreen) restore_bounds = {origin, logical_size};
  run_void_slot(*this, &WindowCallbacks::resize, logical_size, scale_factor);
  if (moved) run_void_slot(*this, &WindowCallbacks::moved);
}

void X11WindowCore::displays_changed() {
  if (destroyed) return;
  for (auto& fresh : client->displays()) {
    // Displays are compared by uuid because the list may hold new objects for the same monitor.
    if (fresh->uuid() == display->uuid()) {
      display = fresh;
      return;
    }
  }
  // Its display is gone: a maximised or fullscreen window no longer fits anything, so it is shown
  // normally again, at its windowed bounds.
  geometry::Bounds<geometry::Pixels> placed = show_normally();
  // Uses the returned bounds, not the current ones, because a window manager may not have acted on
  // the request yet.
  auto device = to_device(placed);
  geometry::Point<std::int32_t> centre{device.origin.x + device.size.width / 2, device.origin.y + device.size.height / 2};
  if (auto other = client->display_at(centre)) {
    display = std::move(other);
    return;
  }
  XLOG_ERROR(kTarget, "No monitor detected!");
}

void X11WindowCore::settings_changed() {
  click_tracker.double_click_time = client->double_click_time();
  click_tracker.tolerance = client->double_click_distance();
}

void X11WindowCore::handle_property(const XPropertyEvent& e) {
  const auto& atoms = client->atoms();
  // Without a window manager the property holds only what this code wrote, and the flags are
  // already right.
  if (e.atom != atoms.net_wm_state || !client->has_window_manager()) return;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // Reads at most 64 units of 32 bits, that is 64 states.
  if (XGetWindowProperty(client->display(), window, atoms.net_wm_state, 0, 64, False, XA_ATOM, &type, &format, &count,
                         &after, &data) != Success) {
    return;
  }
  bool max_v = false, max_h = false, full = false, hidden = false;
  if (data != nullptr && format == 32) {
    const auto* list = reinterpret_cast<const long*>(data);
    for (unsigned long i = 0; i < count; ++i) {
      auto atom = static_cast<Atom>(list[i]);
      max_v |= atom == atoms.net_wm_state_maximized_vert;
      max_h |= atom == atoms.net_wm_state_maximized_horz;
      full |= atom == atoms.net_wm_state_fullscreen;
      hidden |= atom == atoms.net_wm_state_hidden;
    }
  }
  if (data) XFree(data);
  // Both axes are needed; a window stretched in one direction only is still treated as windowed.
  maximized = max_v && max_h;
  // Saved only on entering fullscreen, so later property changes do not replace the bounds to
  // return to.
  if (full && !fullscreen) fullscreen_restore_bounds = restore_bounds;
  fullscreen = full;
  (void)hidden;
}

void X11WindowCore::handle_focus(bool in) {
  if (focused == in) return;
  focused = in;
  if (input_context) input_context->set_focus(in);
  // The active-status callback runs after the event, as a task.
  std::weak_ptr<X11WindowCore> weak = weak_from_this();
  // Holds the core weakly: if the window is gone when the task runs, the report is dropped. The
  // value is captured as it was at the event, not read later.
  spawn_on_main(client->executor(), [weak, in] {
    if (auto core = weak.lock()) run_void_slot(*core, &WindowCallbacks::active_status_change, in);
  });
}

void X11WindowCore::handle_client_message(const XClientMessageEvent& e) {
  const auto& atoms = client->atoms();
  if (e.message_type == atoms.wm_protocols && e.format == 32) {
    // Other protocol messages end here and are not taken for drag and drop.
    if (static_cast<Atom>(e.data.l[0]) == atoms.wm_delete_window) handle_close_request();
    return;
  }
  handle_dnd_message(e);
}

void X11WindowCore::handle_close_request() {
  // No callback means the window may close; only an explicit false keeps it open.
  auto allowed = run_slot<bool>(*this, &WindowCallbacks::should_close);
  if (allowed.has_value() && !*allowed) return;
  destroy();
}

void X11WindowCore::destroy() {
  if (destroyed) return;
  // Set before anything else, so that a close callback calling back in, or the DestroyNotify that
  // follows, finds nothing left to do.
  destroyed = true;
  auto keep = shared_from_this();
  // The input context is tied to the window, so it is released while the window still exists.
  input_context.reset();
  XDestroyWindow(client->display(), window);
  XFlush(client->display());
  run_void_slot(*this, &WindowCallbacks::close);
  callbacks.close = nullptr;
  client->window_closed(window);
}

// Opposite edges share a cursor, since both resize along the same line. Left and right fall to the
// default.
CursorStyle resize_cursor_style(std::uint8_t edge) {
  switch (edge) {
    case kMoveResizeTopLeft:
    case kMoveResizeBottomRight:
      return CursorStyle::ResizeUpLeftDownRight;
    case kMoveResizeTopRight:
    case kMoveResizeBottomLeft:
      return CursorStyle::ResizeUpRightDownLeft;
    case kMoveResizeTop:
    case kMoveResizeBottom:
      return CursorStyle::ResizeUpDown;
    default:
      return CursorStyle::ResizeLeftRight;
  }
}

std::optional<std::uint8_t> X11WindowCore::resize_edge_at(int x, int y) const {
  // Only a window that draws its own title bar has these inner borders, and only while its size is
  // free to change.
  if (!is_resizable || maximized || fullscreen || !hide_title_bar) return std::nullopt;
  int w = static_cast<int>(std::lround(logical_size.width.value * scale_factor));
  int h = static_cast<int>(std::lround(logical_size.height.value * scale_factor));
  // For a window 800 wide, the left band is x = 0 to 4 and the right one starts at 795. Negative
  // positions count as left or top.
  bool left = x < kResizeBorder, right = x >= w - kResizeBorder, top = y < kResizeBorder,
       bottom = y >= h - kResizeBorder;
  // Corners are tested first; otherwise a point in two bands would resize in one direction only.
  if (top && left) return kMoveResizeTopLeft;
  if (top && right) return kMoveResizeTopRight;
  if (bottom && left) return kMoveResizeBottomLeft;
  if (bottom && right) return kMoveResizeBottomRight;
  if (top) return kMoveResizeTop;
  if (bottom) return kMoveResizeBottom;
  if (left) return kMoveResizeLeft;
  if (right) return kMoveResizeRight;
  return std::nullopt;
}

void X11WindowCore::start_move_resize(int x_root, int y_root, long direction, int button) {
  if (!client->has_window_manager()) return;
  // The window manager takes the pointer from here.
  XUngrabPointer(client->display(), CurrentTime);
  // The window manager needs the grab released first, because the press gave it to this client.
  // The message carries the pointer's root position, the direction, the button and a 1 for a
  // request from an application.
  client->send_client_message(client->root(), window, client->atoms().net_wm_moveresize,
                              {x_root, y_root, direction, button, 1});
}

void X11WindowCore::update_border_cursor(int x, int y) {
  std::optional<std::uint8_t> edge = resize_edge_at(x, y);
  // The framework's title-bar controls may reach into the band; there a press is theirs.
  if (edge && run_slot<std::optional<TitleBarArea>>(*this, &WindowCallbacks::hit_test_title_bar).value_or(std::nullopt)) {
    edge.reset();
  }
  // Motion events arrive constantly; the cursor is touched only when the edge changes.
  if (edge == border_edge) return;
  border_edge = edge;
  show_cursor();
}

void X11WindowCore::handle_motion(const XMotionEvent& e) {
  // Motion proves that the pointer is inside, even if the matching EnterNotify was filtered out.
  run_hover(true);
  update_border_cursor(e.x, e.y);
  std::optional<MouseButton> pressed;
  // One button is reported, with left before right before middle. The X state mask has no bits for
  // back and forward, so those are looked up in the set kept by handle_button().
  if (e.state & Button1Mask) {
    pressed = MouseButton::Left;
  } else if (e.state & Button3Mask) {
    pressed = MouseButton::Right;
  } else if (e.state & Button2Mask) {
    pressed = MouseButton::Middle;
  } else if (buttons_down.count(MouseButton::Back)) {
    pressed = MouseButton::Back;
  } else if (buttons_down.count(MouseButton::Forward)) {
    pressed = MouseButton::Forward;
  }
  run_input(MouseMoveEvent{to_logical(e.x, e.y), pressed, X11Keyboard::modifiers_for_mask(e.state)});
}

void X11WindowCore::handle_button(const XButtonEvent& e, bool press) {
  client->keyboard();
  Modifiers modifiers = X11Keyboard::modifiers_for_mask(e.state);
  auto position = to_logical(e.x, e.y);
  if (e.button >= 4 && e.button <= 7) {
    // Each notch arrives as a press and a release; counting both would scroll twice as far.
    if (!press) return;
    // One notch is the system's lines (vertical) or characters (horizontal): three.
    constexpr float kAmount = 3.0f;
    // Shift turns the vertical wheel sideways: button 5 gives y = -3, and with Shift x = -3.
    float x = 0.0f, y = 0.0f;
    switch (e.button) {
      case 4:
        (modifiers.shift ? x : y) = kAmount;
        break;
      case 5:
        (modifiers.shift ? x : y) = -kAmount;
        break;
      case 6:
        x = kAmount;
        break;
      default:
        x = -kAmount;
        break;
    }
    ScrollWheelEvent wheel{position, ScrollDelta{geometry::Point<float>{x, y}}, modifiers, TouchPhase::Moved};
    run_input(wheel);
    return;
  }
  auto button = button_for(e.button);
  if (!button) return;
  if (press) {
    buttons_down.insert(*button);
    // Resize borders of an undecorated window belong to the window manager.
    if (*button == MouseButton::Left && is_movable) {
      // A press handed to the window manager here reaches neither the click tracker nor the input
      // callback.
      if (auto edge = resize_edge_at(e.x, e.y)) {
        std::optional<TitleBarArea> area = run_slot<std::optional<TitleBarArea>>(
                                               *this, &WindowCallbacks::hit_test_title_bar)
                                               .value_or(std::nullopt);
        if (!area) {
          start_move_resize(e.x_root, e.y_root, *edge, 1);
          return;
        }
      }
    }
    // Counts in device pixels, the unit of the raw event position.
    auto count = click_tracker.update(*button, {e.x, e.y}, std::chrono::steady_clock::now());
    bool had_callback = false;
    auto outcome = run_input(MouseDownEvent{*button, position, modifiers, count, false}, &had_callback);
    // Without a callback the press is not consumed, and the title bar still works.
    bool consumed = had_callback && (!outcome.propagate || outcome.suppress_default);
    // The title bar gets what is left over: an unconsumed left press on a movable window that
    // draws its own bar and is not fullscreen.
    if (consumed || *button != MouseButton::Left || !is_movable || !hide_title_bar || fullscreen) return;
    auto area = run_slot<std::optional<TitleBarArea>>(*this, &WindowCallbacks::hit_test_title_bar).value_or(std::nullopt);
    if (!area) return;
    if (*area == TitleBarArea::Drag) {
      // Exactly two: a third quick click starts a move instead of toggling back.
      if (count == 2) {
        set_maximized(!maximized);
      } else {
        start_move_resize(e.x_root, e.y_root, kMoveResizeMove, 1);
      }
      return;
    }
    // Close, maximise and minimise act on release, so the pressed area is only remembered here.
    caption_pressed = area;
    return;
  }
  buttons_down.erase(*button);
  run_input(MouseUpEvent{*button, position, modifiers, click_tracker.current_count});
  // Cleared by the release of whichever button comes first, so another button's release in between
  // cancels the action.
  auto pressed = std::exchange(caption_pressed, std::nullopt);
  if (!pressed || *button != MouseButton::Left) return;
  auto area = run_slot<std::optional<TitleBarArea>>(*this, &WindowCallbacks::hit_test_title_bar).value_or(std::nullopt);
  // Moving to another area before letting go cancels the action.
  if (area != pressed) return;
  switch (*pressed) {
    case TitleBarArea::Close:
      handle_close_request();
      break;
    case TitleBarArea::Maximize:
      set_maximized(!maximized);
      break;
    case TitleBarArea::Minimize:
      set_minimized();
      break;
    case TitleBarArea::Drag:
      break;
  }
}

void X11WindowCore::handle_key(XKeyEvent& e, bool press) {
  X11Keyboard& keyboard = client->keyboard();
  if (!keyboard.valid()) return;
  auto keycode = e.keycode;
  bool repeat = false;
  if (press) {
    // insert() fails if the key is already down, so a second press with no release between is a
    // repeat.
    repeat = !keys_down.insert(keycode).second;
  } else {
    keys_down.erase(keycode);
  }
  if (keyboard.is_modifier_key(keycode)) {
    // The event's state describes the modifiers before this key took effect, so the mask that
    // results has to be worked out.
    std::uint32_t mask = keyboard.mask_after(keycode, e.state, press);
    Modifiers modifiers = X11Keyboard::modifiers_for_mask(mask);
    bool caps = X11Keyboard::caps_lock_for_mask(mask);
    // Compared with the last report, so a key that leaves the result as it was sends nothing.
    if (last_reported_modifiers == modifiers && last_reported_caps_lock == caps) return;
    last_reported_modifiers = modifiers;
    last_reported_caps_lock = caps;
    run_input(ModifiersChangedEvent{modifiers, caps});
    return;
  }
  auto keystroke = keyboard.keystroke(keycode, e.state);
  if (!press) {
    if (keystroke) run_input(KeyUpEvent{std::move(*keystroke)});
    return;
  }
  // While a composition is marked, keys go to it and are not dispatched.
  bool composing = false;
  if (input_handler) {
    // The handler is taken out for the call, like the callbacks in run_slot(), and put back unless
    // a new one was set meanwhile.
    auto handler = std::move(input_handler);
    composing = handler->marked_text_range().has_value();
    if (!input_handler) input_handler = std::move(handler);
  }
  bool propagate = true;
  if (!composing && keystroke) {
    bool had_callback = false;
    auto outcome = run_input(KeyDownEvent{std::move(*keystroke), repeat}, &had_callback);
    // With no input callback the key goes on to text input. During a composition this is skipped,
    // and `propagate` keeps its initial true.
    propagate = !had_callback || outcome.propagate;
  } else if (!composing) {
    propagate = true;
  }
  if (!propagate) return;
  Modifiers modifiers = X11Keyboard::modifiers_for_mask(e.state);
  // Together with Alt, Control or the platform key a press is a shortcut and types nothing. Shift
  // is not listed because it is part of typing.
  if (modifiers.alt || modifiers.control || modifiers.platform) return;
  TypedText typed = keyboard.typed_text(keycode, e.state);
  if (typed.kind == TypedText::Kind::Nothing || !input_handler) return;
  auto handler = std::move(input_handler);
  if (typed.kind == TypedText::Kind::DeadKey) {
    // A dead key shows its accent as marked text. The next key then finds a composition under way
    // and is not dispatched as a key event.
    handler->replace_and_mark_text_in_range(std::nullopt, typed.text, std::nullopt);
  } else {
    handler->replace_text_in_range(std::nullopt, typed.text);
  }
  // A handler installed meanwhile gives way to the one that ran.
  input_handler = std::move(handler);
}

void X11WindowCore::appearance_changed(WindowAppearance new_appearance) {
  if (new_appearance == appearance) return;
  appearance = new_appearance;
  run_void_slot(*this, &WindowCallbacks::appearance_changed);
  // Updates the hint on the window itself, so a frame drawn by the window manager can follow the
  // theme.
  set_theme_variant();
}

void X11WindowCore::apply_cursor(Cursor new_cursor) {
  // Remembered even while a resize cursor is showing; it comes into view once the pointer leaves
  // the border.
  app_cursor = new_cursor;
  show_cursor();
}

void X11WindowCore::show_cursor() {
  // The resize cursor takes precedence as long as the pointer is on an edge.
  Cursor wanted = border_edge ? client->cursor_for(resize_cursor_style(*border_edge)) : app_cursor;
  if (destroyed || wanted == cursor) return;
  cursor = wanted;
  XDefineCursor(client->display(), window, cursor);
}

void X11WindowCore::deliver_file_drop(FileDropEvent event) { run_input(std::move(event)); }

void X11WindowCore::set_maximized(bool on) {
  if (fullscreen) return;
  if (client->has_window_manager()) {
    // Only a request: `maximized` stays as it is until handle_property() sees the state change.
    send_net_wm_state(*client, window, on ? kNetWmStateAdd : kNetWmStateRemove, client->atoms().net_wm_state_maximized_vert,
                      client->atoms().net_wm_state_maximized_horz);
    XFlush(client->display());
    return;
  }
  // Without a window manager the window covers the visible part of its display itself.
  if (on == maximized) return;
  // Has to be saved before the window moves; after that, the current bounds are those of the
  // maximised window.
  if (on) restore_bounds = {origin, logical_size};
  maximized = on;
  write_net_wm_state(*client, window, maximized, fullscreen);
  move_resize_device(on ? to_device(display->visible_bounds()) : to_device(restore_bounds));
  XFlush(client->display());
}

void X11WindowCore::set_fullscreen(bool on) {
  if (on == fullscreen) return;
  if (client->has_window_manager()) {
    send_net_wm_state(*client, window, on ? kNetWmStateAdd : kNetWmStateRemove, client->atoms().net_wm_state_fullscreen, 0);
    XFlush(client->display());
    return;
  }
  // Coming from maximised, the current bounds are not the windowed ones, so those kept in
  // restore_bounds are used.
  if (on) fullscreen_restore_bounds = maximized ? restore_bounds : geometry::Bounds<geometry::Pixels>{origin, logical_size};
  fullscreen = on;
  write_net_wm_state(*client, window, maximized, fullscreen);
  if (on) {
    move_resize_device(display->physical_bounds());
  } else {
    // A window that was maximised before goes back to the visible area, not to its windowed
    // bounds.
    move_resize_device(to_device(maximized ? display->visible_bounds() : fullscreen_restore_bounds.value_or(restore_bounds)));
  }
  XFlush(client->display());
}

geometry::Bounds<geometry::Pixels> X11WindowCore::show_normally() {
  if (!maximized && !fullscreen) return {origin, logical_size};
  // Fullscreen has its own saved bounds; restore_bounds stands in if none were stored.
  geometry::Bounds<geometry::Pixels> windowed = fullscreen ? fullscreen_restore_bounds.value_or(restore_bounds) : restore_bounds;
  if (client->has_window_manager()) {
    // Fullscreen and maximised can hold together, so each is taken off with its own message.
    if (fullscreen) send_net_wm_state(*client, window, kNetWmStateRemove, client->atoms().net_wm_state_fullscreen, 0);
    if (maximized) {
      send_net_wm_state(*client, window, kNetWmStateRemove, client->atoms().net_wm_state_maximized_vert,
                        client->atoms().net_wm_state_maximized_horz);
    }
  } else {
    maximized = false;
    fullscreen = false;
    write_net_wm_state(*client, window, maximized, fullscreen);
    move_resize_device(to_device(windowed));
  }
  XFlush(client->display());
  // Under a window manager these bounds are still to come, and the flags change only with its
  // answer.
  return windowed;
}

void X11WindowCore::set_minimized() {
  if (client->has_window_manager()) {
    // Neither branch sets `minimized`; that happens when UnmapNotify arrives.
    XIconifyWindow(client->display(), window, client->screen());
  } else {
    XUnmapWindow(client->display(), window);
  }
  XFlush(client->display());
}

void X11WindowCore::apply_initial_placement() {
  // The exchange makes this happen once; later calls find nothing and return.
  auto placement = std::exchange(initial_placement, std::nullopt);
  if (!placement) return;
  move_resize_device(placement->device_bounds);
  XMapRaised(client->display(), window);
  // Asked for after mapping, since a window manager acts on state messages for windows it already
  // manages.
  if (placement->open == InitialPlacement::Open::Maximized) set_maximized(true);
  if (placement->open == InitialPlacement::Open::Fullscreen) set_fullscreen(true);
}

void X11WindowCore::show_and_activate() {
  if (destroyed) return;
  apply_initial_placement();
  // `mapped` turns true only with MapNotify, not with the request.
  if (minimized || !mapped) XMapRaised(client->display(), window);
  if (client->has_window_manager()) {
    // The time of the last user event lets the window manager judge whether the activation is the
    // user's wish or may be refused.
    client->send_client_message(client->root(), window, client->atoms().net_active_window,
                                {1, static_cast<long>(client->last_event_time()), 0, 0, 0});
  } else {
    XRaiseWindow(client->display(), window);
    // Focus can only go to a viewable window; the map above is asynchronous.
    XWindowAttributes attributes{};
    XSync(client->display(), False);
    if (XGetWindowAttributes(client->display(), window, &attributes) && attributes.map_state == IsViewable) {
      XSetInputFocus(client->display(), window, RevertToParent, CurrentTime);
    }
  }
  XFlush(client->display());
}

// --- X11Window ---------------------------------------------------------------------------------

tl::expected<std::unique_ptr<X11Window>, Error> X11Window::open(std::shared_ptr<X11Client> client,
                                                                const WindowParams& params,
                                                                WindowAppearance appearance) {
  Display* dpy = client->display();
  const auto& atoms = client->atoms();
  std::shared_ptr<X11Display> display;
  if (params.display_id) display = client->display_with_id(*params.display_id);
  // A display that went away since its id was stored gives way to the primary one.
  if (!display) display = client->primary_display();
  if (!display) return tl::unexpected(Error("no display is connected"));
  float scale = client->scale_factor();

  // The requested bounds when their centre lies on the chosen display, else 1024 × 768 centred on it.
  auto requested = params.bounds;
  // At scale 2, an origin of 100 and a width of 800 give a centre at (100 + 400) × 2 = 1000.
  geometry::Point<std::int32_t> centre{
      static_cast<std::int32_t>((requested.origin.x.value + requested.size.width.value * 0.5f) * scale),
      static_cast<std::int32_t>((requested.origin.y.value + requested.size.height.value * 0.5f) * scale)};
  auto on = client->display_at(centre);
  if (!on || on->uuid() != display->uuid()) requested = display->default_bounds();

  XVisualInfo visual_info{};
  Visual* visual = DefaultVisual(dpy, client->screen());
  int depth = DefaultDepth(dpy, client->screen());
  XSetWindowAttributes attributes{};
  // The border pixel must be given: a window whose depth differs from its parent's cannot inherit
  // the border and would be refused.
  unsigned long mask = CWEventMask | CWBitGravity | CWBackPixel | CWBorderPixel;
  // Depth 32 leaves room for alpha. If the server has no such visual, the window opens with the
  // default one and is opaque.
  if (params.transparent && XMatchVisualInfo(dpy, client->screen(), 32, TrueColor, &visual_info)) {
    visual = visual_info.visual;
    depth = 32;
    // A visual other than the root's needs a colormap of its own kind.
    attributes.colormap = XCreateColormap(dpy, client->root(), visual, AllocNone);
    mask |= CWColormap;
  }
  attributes.event_mask = ExposureMask | StructureNotifyMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                          ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask |
                          FocusChangeMask | PropertyChangeMask;
  // Keeps the old contents at the top-left during a resize; the default would discard them.
  attributes.bit_gravity = NorthWestGravity;
  attributes.background_pixel = 0;
  attributes.border_pixel = 0;

  auto core_for_size = [&] {
    // The same rounding as to_device(), repeated because no core exists yet.
    auto r = [scale](geometry::Pixels p) { return static_cast<std::int32_t>(std::lround(p.value * scale)); };
    return geometry::Bounds<std::int32_t>{{r(requested.origin.x), r(requested.origin.y)},
                                          {std::max(1, r(requested.size.width)), std::max(1, r(requested.size.height))}};
  };
  auto device = core_for_size();
  Window window = XCreateWindow(dpy, client->root(), device.origin.x, device.origin.y,
                                static_cast<unsigned>(device.size.width), static_cast<unsigned>(device.size.height), 0,
                                depth, InputOutput, visual, mask, &attributes);
  if (window == 0) return tl::unexpected(Error("unable to create the X window"));

  auto core = std::make_shared<X11WindowCore>(client, window, params, display, scale, appearance);
  core->origin = requested.origin;
  // Derived from the rounded device size, so a first ConfigureNotify of that size compares equal
  // and reports no resize.
  core->logical_size = {geometry::Pixels(static_cast<float>(device.size.width) / scale),
                        geometry::Pixels(static_cast<float>(device.size.height) / scale)};
  core->restore_bounds = {core->origin, core->logical_size};

  // Without this protocol a window manager closes the window by cutting the client's connection.
  Atom protocols[] = {atoms.wm_delete_window};
  XSetWMProtocols(dpy, window, protocols, 1);
  std::string title = params.titlebar && params.titlebar->title ? *params.titlebar->title : std::string();
  // The title is written twice: as UTF-8 for current window managers and through XStoreName for
  // those that read only the older property.
  XChangeProperty(dpy, window, atoms.net_wm_name, atoms.utf8_string, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
  XStoreName(dpy, window, title.c_str());
  XClassHint class_hint{const_cast<char*>("tovana-ai-chat"), const_cast<char*>("Tovana-AI-Chat")};
  XSetClassHint(dpy, window, &class_hint);
  if (!client->application_icon.empty()) {
    XChangeProperty(dpy, window, XInternAtom(dpy, "_NET_WM_ICON", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(client->application_icon.data()),
                    static_cast<int>(client->application_icon.size()));
  }
  // The window takes the keyboard when the user gives it; one opened unfocused also asks the
  // window manager not to activate it when it is mapped (a user time of 0).
  XWMHints* wm_hints = XAllocWMHints();
  wm_hints->flags = InputHint | StateHint;
  wm_hints->input = True;
  wm_hints->initial_state = NormalState;
  XSetWMHints(dpy, window, wm_hints);
  XFree(wm_hints);
  if (!params.is_focused) {
    long user_time = 0;
    XChangeProperty(dpy, window, XInternAtom(dpy, "_NET_WM_USER_TIME", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&user_time), 1);
  }
  long pid = static_cast<long>(::getpid());
  XChangeProperty(dpy, window, atoms.net_wm_pid, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&pid), 1);
  if (core->hide_title_bar) {
    // Motif hints: flags = decorations, decorations = none; the framework draws the title bar.
    long hints[5] = {2, 0, 0, 0, 0};
    XChangeProperty(dpy, window, atoms.motif_wm_hints, atoms.motif_wm_hints, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(hints), 5);
  }
  long type = static_cast<long>(params.kind == WindowKind::PopUp ? atoms.net_wm_window_type_utility
                                                                 : atoms.net_wm_window_type_normal);
  XChangeProperty(dpy, window, atoms.net_wm_window_type, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&type), 1);
  // Before mapping, the initial state is set as a property, which the window manager reads when it
  // takes the window over.
  std::vector<long> states;
  if (params.kind == WindowKind::Floating) states.push_back(static_cast<long>(atoms.net_wm_state_above));
  if (params.kind == WindowKind::PopUp) states.push_back(static_cast<long>(atoms.net_wm_state_skip_taskbar));
  if (!states.empty()) {
    XChangeProperty(dpy, window, atoms.net_wm_state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(states.data()), static_cast<int>(states.size()));
  }
  XSizeHints* size_hints = XAllocSizeHints();
  size_hints->flags = PPosition | PSize | PWinGravity;
  size_hints->x = device.origin.x;
  size_hints->y = device.origin.y;
  size_hints->width = device.size.width;
  size_hints->height = device.size.height;
  // Static gravity makes the position mean the window's own corner, not that of a frame around it.
  size_hints->win_gravity = StaticGravity;
  XSetWMNormalHints(dpy, window, size_hints);
  XFree(size_hints);
  // Must come after the write above, because it reads those hints back and adds its limits to
  // them.
  core->write_size_hints(device.size);
  long xdnd_version = 5;
  XChangeProperty(dpy, window, atoms.xdnd_aware, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&xdnd_version), 1);
  core->set_theme_variant();
  Cursor cursor = client->cursor_for(client->cursor_style());
  // Both fields start with the cursor defined below, so show_cursor() sends nothing until one is
  // really different.
  core->cursor = cursor;
  core->app_cursor = cursor;
  XDefineCursor(dpy, window, cursor);

  // Without a factory the window has no renderer; draw() then returns at once, and atlas and GPU
  // queries give empty answers.
  if (client->renderer_factory) {
    auto renderer = client->renderer_factory(dpy, window, device.size, params.transparent);
    if (!renderer) {
      // The core does not destroy the native window in its destructor, and this one is not
      // registered yet, so it is removed here.
      XDestroyWindow(dpy, window);
      return tl::unexpected(std::move(renderer.error()).context("Creating renderer"));
    }
    core->renderer = std::move(*renderer);
    // Reported on the renderer's thread; handled on the main thread, if the window still lives.
    // The window's core is not held there: its last owner must not be the renderer's own thread.
    core->renderer->on_failed_frame([weak = std::weak_ptr<X11WindowCore>(core), weak_client = std::weak_ptr<X11Client>(client),
                                     window, dispatcher = client->executor().dispatcher()](Error error, bool lost) {
      // A parked pacing thread wakes for the loss report without waiting for the main thread (the
      // client outlives the renderer, whose end waits for this).
      if (auto c = weak_client.lock(); lost && c && c->on_frame_wanted) c->on_frame_wanted(window);
      auto handle = [weak, error = std::move(error)] {
        if (auto alive = weak.lock(); alive && !alive->destroyed) alive->frame_failed(error);
      };
      spawn_with([dispatcher](Runnable runnable) { dispatcher->dispatch_on_main_thread(std::move(runnable)); },
                 run_later(std::move(handle)))
          .detach();
    });
  }

  // Comes before mapping, so the events that mapping causes can be matched to this core.
  client->register_window(window, core);
  core->attach_input_context();
  if (params.is_visible) {
    XMapRaised(dpy, window);
    // Asks for the position again after the map, because a window manager may have placed the
    // window elsewhere.
    XMoveWindow(dpy, window, device.origin.x, device.origin.y);
  } else {
    // A hidden window stays unmapped with its placement stored; show_and_activate() applies it.
    core->initial_placement = X11WindowCore::InitialPlacement{device, X11WindowCore::InitialPlacement::Open::Windowed};
  }
  XFlush(dpy);
  return std::make_unique<X11Window>(std::move(core));
}

X11Window::~X11Window() {
  // The native window goes on the next turn of the loop, never inside the code that dropped it.
  auto core = core_;
  // The task owns the core, so it lives until destroy() has run even though this handle is gone.
  spawn_on_main(core->client->executor(), [core] { core->destroy(); });
}

RawWindowHandle X11Window::window_handle() const {
  XWindowAttributes attributes{};
  std::uint64_t visual = 0;
  // A destroyed window is not queried; the handle then carries a visual of 0.
  if (!core_->destroyed && XGetWindowAttributes(core_->client->display(), core_->window, &attributes)) {
    visual = XVisualIDFromVisual(attributes.visual);
  }
  return {core_->window, visual};
}

RawDisplayHandle X11Window::display_handle() const { return {core_->client->display(), core_->client->screen()}; }

geometry::Bounds<geometry::Pixels> X11Window::bounds() const { return {core_->origin, core_->logical_size}; }

// A window that is both fullscreen and maximised counts as fullscreen, in keeping with the order
// of tests in placement().
bool X11Window::is_maximized() const { return !core_->fullscreen && core_->maximized; }

WindowBounds X11Window::placement() const {
  if (core_->fullscreen) return WindowBounds::fullscreen(core_->fullscreen_restore_bounds.value_or(core_->restore_bounds));
  if (core_->maximized) return WindowBounds::maximized(core_->restore_bounds);
  return WindowBounds::windowed({core_->origin, core_->logical_size});
}

geometry::Size<geometry::Pixels> X11Window::content_size() const { return core_->logical_size; }

void X11Window::resize(geometry::Size<geometry::Pixels> size) {
  // Converted now, with the scale of the moment of the call. The origin is needed only for the
  // conversion; the task uses the size alone.
  auto device = core_->to_device({core_->origin, size});
  std::weak_ptr<X11WindowCore> weak = core_;
  spawn_on_main(core_->client->executor(), [weak, device] {
    auto core = weak.lock();
    if (!core || core->destroyed) return;
    XResizeWindow(core->client->display(), core->window, static_cast<unsigned>(device.size.width),
                  static_cast<unsigned>(device.size.height));
    XFlush(core->client->display());
  });
}

float X11Window::scale_factor() const { return core_->scale_factor; }
WindowAppearance X11Window::appearance() const { return core_->appearance; }
std::shared_ptr<PlatformDisplay> X11Window::display() const { return core_->display; }

geometry::Point<geometry::Pixels> X11Window::mouse_position() const {
  Window root = 0, child = 0;
  int root_x = 0, root_y = 0, x = 0, y = 0;
  unsigned int mask = 0;
  // The query also fails when the pointer is on another X screen; the answer is then the origin.
  if (core_->destroyed ||
      !XQueryPointer(core_->client->display(), core_->window, &root, &child, &root_x, &root_y, &x, &y, &mask)) {
    XLOG_ERROR(kTarget, "unable to get cursor position");
    return {};
  }
  return core_->to_logical(x, y);
}

Modifiers X11Window::modifiers() const {
  Window root = 0, child = 0;
  int root_x = 0, root_y = 0, x = 0, y = 0;
  unsigned int mask = 0;
  // Asks through the root window, so the answer does not depend on this window still existing.
  XQueryPointer(core_->client->display(), core_->client->root(), &root, &child, &root_x, &root_y, &x, &y, &mask);
  return X11Keyboard::modifiers_for_mask(mask);
}

bool X11Window::caps_lock() const {
  unsigned int state = 0;
  XkbGetIndicatorState(core_->client->display(), XkbUseCoreKbd, &state);
  // Reads the keyboard's indicator lights; the lowest one is Caps Lock.
  return (state & 0x1u) != 0;
}

void X11Window::set_input_handler(std::unique_ptr<PlatformInputHandler> handler) {
  core_->input_handler = std::move(handler);
}

std::unique_ptr<PlatformInputHandler> X11Window::take_input_handler() { return std::move(core_->input_handler); }

std::optional<PromptAnswer> X11Window::prompt(PromptLevel, std::string_view, std::optional<std::string_view>,
                                              const std::vector<PromptButton>&) {
  // There is no system message box here: the framework shows its own prompt.
  return std::nullopt;
}

void X11Window::activate() {
  auto core = core_;
  spawn_on_main(core->client->executor(), [core] { core->show_and_activate(); });
}

bool X11Window::is_active() const { return core_->focused; }
bool X11Window::is_hovered() const { return core_->hovered; }

void X11Window::set_title(std::string_view title) {
  if (core_->destroyed) return;
  Display* dpy = core_->client->display();
  std::string text(title);
  XChangeProperty(dpy, core_->window, core_->client->atoms().net_wm_name, core_->client->atoms().utf8_string, 8,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  XStoreName(dpy, core_->window, text.c_str());
  XFlush(dpy);
}

// Transparency comes from the window's visual, chosen when it opened; blur is the compositor's.
void X11Window::set_background_appearance(WindowBackgroundAppearance) {}

void X11Window::minimize() { core_->set_minimized(); }

void X11Window::zoom() {
  // Before the window is first shown, the wish is only stored. zoom() and toggle_fullscreen()
  // write the same field, so the later call decides.
  if (core_->initial_placement) {
    core_->initial_placement->open = X11WindowCore::InitialPlacement::Open::Maximized;
    return;
  }
  if (!core_->mapped) return;
  core_->set_maximized(true);
}

void X11Window::toggle_fullscreen() {
  if (core_->initial_placement) {
    core_->initial_placement->open = X11WindowCore::InitialPlacement::Open::Fullscreen;
    return;
  }
  if (!core_->mapped) return;
  std::weak_ptr<X11WindowCore> weak = core_;
  spawn_on_main(core_->client->executor(), [weak] {
    auto core = weak.lock();
    if (!core) {
      XLOG_ERROR(kTarget, "Unable to toggle fullscreen: window has been dropped");
      return;
    }
    // The state is read when the task runs, not when the toggle was called.
    core->set_fullscreen(!core->fullscreen);
  });
}

bool X11Window::is_fullscreen() const { return core_->fullscreen; }

void X11Window::on_request_frame(std::function<void(FrameRequest)> callback) {
  // While minimised, a new callback goes to the parked place, so it draws nothing until the window
  // is mapped again.
  if (core_->minimized_request_frame) {
    core_->minimized_request_frame = std::move(callback);
  } else {
    core_->callbacks.request_frame = std::move(callback);
  }
}
void X11Window::on_input(std::function<InputOutcome(InputEvent)> callback) { core_->callbacks.input = std::move(callback); }
void X11Window::on_active_status_change(std::function<void(bool)> callback) {
  core_->callbacks.active_status_change = std::move(callback);
}
void X11Window::on_hover_status_change(std::function<void(bool)> callback) {
  core_->callbacks.hover_status_change = std::move(callback);
}
void X11Window::on_resize(std::function<void(geometry::Size<geometry::Pixels>, float)> callback) {
  core_->callbacks.resize = std::move(callback);
}
void X11Window::on_moved(std::function<void()> callback) { core_->callbacks.moved = std::move(callback); }
void X11Window::on_should_close(std::function<bool()> callback) { core_->callbacks.should_close = std::move(callback); }
void X11Window::on_hit_test_title_bar(std::function<std::optional<TitleBarArea>()> callback) {
  core_->callbacks.hit_test_title_bar = std::move(callback);
}
void X11Window::on_close(std::function<void()> callback) { core_->callbacks.close = std::move(callback); }
void X11Window::on_appearance_changed(std::function<void()> callback) {
  core_->callbacks.appearance_changed = std::move(callback);
}

void X11Window::draw(const Scene& scene) {
  if (!core_->renderer) return;
  // A drawing error returned here takes the same path as one reported from the renderer's thread.
  if (auto r = core_->renderer->draw(scene); !r) core_->frame_failed(r.error());
}

void X11WindowCore::frame_failed(const Error& error) {
  xlog::log_error_at_location(__FILE__, __LINE__, error.debug_text());
  // Other errors end with the log entry; a lost context is passed to the client, which is shared
  // by its windows.
  if (renderer && renderer->context_lost()) {
    client->renderer_context_lost();
    invalidate();  // wakes a parked pacing thread, which takes the report
  }
}

void X11WindowCore::invalidate() {
  // Names the window only by its id, and does nothing once the window is destroyed or when nobody
  // set the hook.
  if (!destroyed && client->on_frame_wanted) client->on_frame_wanted(window);
}

void X11Window::invalidate() { core_->invalidate(); }

std::shared_ptr<PlatformAtlas> X11Window::sprite_atlas() {
  return core_->renderer ? core_->renderer->sprite_atlas() : nullptr;
}

std::optional<GpuSpecs> X11Window::gpu_info() {
  if (!core_->renderer) return std::nullopt;
  auto specs = core_->renderer->gpu_info();
  if (!specs) {
    xlog::log_error_at_location(__FILE__, __LINE__, specs.error().debug_text());
    return std::nullopt;
  }
  return *specs;
}

void X11Window::titlebar_double_click() { core_->set_maximized(!core_->maximized); }

void X11Window::show_window_menu(geometry::Point<geometry::Pixels>) {}

void X11Window::start_window_move() {
  Window root = 0, child = 0;
  int root_x = 0, root_y = 0, x = 0, y = 0;
  unsigned int mask = 0;
  // There is no button event at hand here, so the root position comes from a query, and the left
  // button is given as the one that started the move.
  XQueryPointer(core_->client->display(), core_->window, &root, &child, &root_x, &root_y, &x, &y, &mask);
  core_->start_move_resize(root_x, root_y, kMoveResizeMove, 1);
}

std::uint64_t X11Window::raw_handle() const { return core_->window; }

}  // namespace zazi
