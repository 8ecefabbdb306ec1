/*
 * Opens a connection to the X server, sets up the extensions and parts that share it, and routes
 * its events. The constructor interns atoms first, because the property reads after it depend on
 * them, then builds the keyboard, input method and clipboard. Events then flow from process_events
 * through dispatch, which offers them in turn to the input method, XKB, RandR, the clipboard, the
 * root window, the XSETTINGS owner and at last the window they name. Changes of scale, settings or
 * monitors update the cached state first and are then passed to the live windows. Windows are held
 * weakly, so this code does not keep one alive.
 */
#include "zazi/platform/linux/x11_client.h"

#include <poll.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "xlog/log.h"
#include "xstd/str.h"
#include "zazi/executor/background_executor.h"
#include "zazi/platform/linux/x11_clipboard.h"
#include "zazi/platform/linux/x11_window.h"
#include "zazi/renderer/device_loss.h"

// GLib's SHA-1 (GLib is linked for the portals already) rather than a crypto library's: one
// library less to load before the first window.
#include <glib.h>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xcursor/Xcursor.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xresource.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xrandr.h>

namespace zazi {

namespace {

constexpr const char* kTarget = "zazi::platform::linux::platform";

// One row of the cursor table: names to try in the cursor theme, in order of preference, and a
// glyph of the core cursor font for when none of them loads. Unused name slots are null and
// cursor_for skips them.
struct CursorName {
  CursorStyle style;
  const char* theme_names[3];
  unsigned int font_shape;
};

// Theme names first (freedesktop names, then the traditional ones), then the core font cursor.
constexpr CursorName kCursorNames[] = {
    {CursorStyle::Arrow, {"default", "left_ptr", nullptr}, XC_left_ptr},
    {CursorStyle::IBeam, {"text", "xterm", nullptr}, XC_xterm},
    {CursorStyle::Crosshair, {"crosshair", "cross", nullptr}, XC_crosshair},
    {CursorStyle::ClosedHand, {"grabbing", "closedhand", nullptr}, XC_fleur},
    {CursorStyle::OpenHand, {"grab", "openhand", nullptr}, XC_hand1},
    {CursorStyle::PointingHand, {"pointer", "hand2", nullptr}, XC_hand2},
    {CursorStyle::ResizeLeft, {"w-resize", "left_side", nullptr}, XC_left_side},
    {CursorStyle::ResizeRight, {"e-resize", "right_side", nullptr}, XC_right_side},
    {CursorStyle::ResizeLeftRight, {"ew-resize", "sb_h_double_arrow", nullptr}, XC_sb_h_double_arrow},
    {CursorStyle::ResizeUp, {"n-resize", "top_side", nullptr}, XC_top_side},
    {CursorStyle::ResizeDown, {"s-resize", "bottom_side", nullptr}, XC_bottom_side},
    {CursorStyle::ResizeUpDown, {"ns-resize", "sb_v_double_arrow", nullptr}, XC_sb_v_double_arrow},
    {CursorStyle::ResizeUpLeftDownRight, {"nwse-resize", "bd_double_arrow", nullptr}, XC_top_left_corner},
    {CursorStyle::ResizeUpRightDownLeft, {"nesw-resize", "fd_double_arrow", nullptr}, XC_top_right_corner},
    {CursorStyle::ResizeColumn, {"col-resize", "sb_h_double_arrow", nullptr}, XC_sb_h_double_arrow},
    {CursorStyle::ResizeRow, {"row-resize", "sb_v_double_arrow", nullptr}, XC_sb_v_double_arrow},
    {CursorStyle::IBeamCursorForVerticalLayout, {"vertical-text", "xterm", nullptr}, XC_xterm},
    {CursorStyle::OperationNotAllowed, {"not-allowed", "crossed_circle", nullptr}, XC_X_cursor},
    {CursorStyle::DragLink, {"alias", "dnd-link", nullptr}, XC_hand2},
    {CursorStyle::DragCopy, {"copy", "dnd-copy", nullptr}, XC_left_ptr},
    {CursorStyle::ContextualMenu, {"context-menu", "left_ptr", nullptr}, XC_left_ptr},
};

// An 8-bit property whole: its size is asked first and at most `max_bytes` are read.
std::string property_text(Display* dpy, Window window, Atom property, Atom type,
                          unsigned long max_bytes = 1UL << 20) {
  // The first request asks for zero units, so the server sends no data and reports the full size
  // in after. A missing property or one that is not made of bytes gives an empty string.
  Atom actual = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string out;
  if (XGetWindowProperty(dpy, window, property, 0, 0, False, type, &actual, &format, &count, &after, &data) !=
      Success) {
    return out;
  }
  // Xlib may hand back a buffer even for a zero-length read, so it is freed before the pointer is
  // used again.
  if (data) XFree(data);
  data = nullptr;
  if (format != 8 || after == 0) return out;
  // Xlib counts the length in 32-bit units, so the byte count is rounded up: 10 bytes ask for (10
  // + 3) / 4 = 3 units, which covers 12.
  long length = static_cast<long>((std::min(after, max_bytes) + 3) / 4);
  if (XGetWindowProperty(dpy, window, property, 0, length, False, type, &actual, &format, &count, &after, &data) ==
          Success &&
      data != nullptr && format == 8) {
    // The property may have grown between the two requests and the length was rounded up, so the
    // copy is cut to max_bytes again.
    out.assign(reinterpret_cast<const char*>(data), std::min(count, max_bytes));
  }
  if (data) XFree(data);
  return out;
}

// Reads up to max 32-bit items of any type. The result is empty when the property is missing or
// has another format, so callers must check the size before indexing.
std::vector<long> property_cardinals(Display* dpy, Window window, Atom property, long max) {
  Atom actual = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<long> out;
  if (XGetWindowProperty(dpy, window, property, 0, max, False, AnyPropertyType, &actual, &format, &count, &after,
                         &data) == Success &&
      data != nullptr && format == 32) {
    // Xlib delivers format 32 data as an array of C longs, 8 bytes each on a 64-bit system,
    // although the wire carries 4. Reading it as 32-bit integers would give wrong values there.
    const auto* values = reinterpret_cast<const long*>(data);
    out.assign(values, values + count);
  }
  if (data) XFree(data);
  return out;
}

// Xlib's default handler ends the process on a protocol error. This one logs and returns, so a
// request naming a window another client has just destroyed does no more than fail. Errors arrive
// asynchronously, often well after the call that caused them.
int x_error_handler(Display* dpy, XErrorEvent* error) {
  char text[256] = {};
  XGetErrorText(dpy, error->error_code, text, sizeof text);
  XLOG_DEBUG(kTarget, xstd::str("X error: ", text, ", request ", static_cast<int>(error->request_code)));
  return 0;
}

}  // namespace

// --- displays ------------------------------------------------------------------------------------

DisplayUuid uuid_v5_dns(std::string_view name) {
  static constexpr std::uint8_t kDns[16] = {0x6b, 0xa7, 0xb8, 0x10, 0x9d, 0xad, 0x11, 0xd1,
                                            0x80, 0xb4, 0x00, 0xc0, 0x4f, 0xd4, 0x30, 0xc8};
  std::vector<std::uint8_t> input(kDns, kDns + 16);
  input.insert(input.end(), name.begin(), name.end());
  std::uint8_t digest[20];
  // In and out: GLib reads the buffer size from it and writes back the digest length.
  gsize length = sizeof digest;
  GChecksum* sha1 = g_checksum_new(G_CHECKSUM_SHA1);
  g_checksum_update(sha1, input.data(), static_cast<gssize>(input.size()));
  g_checksum_get_digest(sha1, digest, &length);
  g_checksum_free(sha1);
  DisplayUuid uuid{};
  // SHA-1 gives 20 bytes and a UUID holds 16, so the last four are dropped.
  std::memcpy(uuid.data(), digest, 16);
  // The high four bits become the version, 5, and the low four keep the hash: 0xab turns into
  // 0x5b.
  uuid[6] = static_cast<std::uint8_t>((uuid[6] & 0x0f) | 0x50);
  // The top two bits become the variant, binary 10, and the other six keep the hash: 0xff turns
  // into 0xbf.
  uuid[8] = static_cast<std::uint8_t>((uuid[8] & 0x3f) | 0x80);
  return uuid;
}

// Pixels per second divided by pixels per frame, blanking included. A dot clock of 148500000 with
// totals of 2200 by 1125 gives 148500000 / 2475000 = 60 Hz.
double mode_refresh_hz(std::uint64_t dot_clock, std::uint32_t h_total, std::uint32_t v_total) {
  std::uint64_t pixels = static_cast<std::uint64_t>(h_total) * static_cast<std::uint64_t>(v_total);
  if (dot_clock == 0 || pixels == 0) return 0.0;
  return static_cast<double>(dot_clock) / static_cast<double>(pixels);
}

// uuid_ is computed from name_, the member, since the parameter has been moved from by then. This
// relies on name_ being declared before uuid_ in the class. Displays with equal names get equal
// UUIDs.
X11Display::X11Display(DisplayId id, std::string name, geometry::Bounds<std::int32_t> physical,
                       geometry::Bounds<std::int32_t> work_area, float scale_factor, double refresh_hz, bool primary)
    : id_(id),
      name_(std::move(name)),
      uuid_(uuid_v5_dns(name_)),
      physical_(physical),
      work_area_(work_area),
      scale_factor_(scale_factor),
      refresh_hz_(refresh_hz),
      primary_(primary) {}

namespace {
// Device pixels to logical ones: origin and size are both divided by the scale, so a width of 3840
// at scale 1.5 becomes 2560. The scale must not be zero; scale_factor_from returns only positive
// values.
geometry::Bounds<geometry::Pixels> logical(const geometry::Bounds<std::int32_t>& b, float scale) {
  auto p = [scale](std::int32_t v) { return geometry::Pixels(static_cast<float>(v) / scale); };
  return {{p(b.origin.x), p(b.origin.y)}, {p(b.size.width), p(b.size.height)}};
}
}  // namespace

geometry::Bounds<geometry::Pixels> X11Display::bounds() const { return logical(physical_, scale_factor_); }
geometry::Bounds<geometry::Pixels> X11Display::visible_bounds() const { return logical(work_area_, scale_factor_); }

std::string X11Display::debug_string() const {
  return xstd::str("X11Display { name: \"", name_, "\", display_id: ", zazi::debug_string(id_),
                   ", scale_factor: ", scale_factor_, ", physical_bounds: (", physical_.origin.x, ", ",
                   physical_.origin.y, ", ", physical_.size.width, ", ", physical_.size.height,
                   "), refresh_hz: ", refresh_hz_, " }");
}

// A DPI that is missing, unparsable, not positive or not finite falls through to GDK_SCALE instead
// of failing. Either argument may be null.
float scale_factor_from(const char* resources, const char* gdk_scale) {
  if (resources != nullptr) {
    std::string_view text(resources);
    auto at = text.find("Xft.dpi:");
    if (at != std::string_view::npos) {
      // Skips the 8 characters of the key and stops at the end of the line. On a last line without
      // a newline find returns npos, the count becomes huge and substr clips it to the text.
      // strtod then skips the blanks before the number.
      std::string value(text.substr(at + 8, text.find('\n', at) - at - 8));
      char* end = nullptr;
      double dpi = std::strtod(value.c_str(), &end);
      // 96 DPI is scale 1, so 144 gives 1.5.
      if (end != value.c_str() && dpi > 0.0 && std::isfinite(dpi)) return static_cast<float>(dpi / 96.0);
    }
  }
  if (gdk_scale != nullptr) {
    char* end = nullptr;
    long scale = std::strtol(gdk_scale, &end, 10);
    // The whole string must be an integer from 1 to 16: "2" is taken, while "1.5" stops at the dot
    // and is refused.
    if (end != gdk_scale && *end == '\0' && scale >= 1 && scale <= 16) return static_cast<float>(scale);
  }
  return 1.0f;
}

// --- the client ----------------------------------------------------------------------------------

tl::expected<std::shared_ptr<X11Client>, Error> X11Client::open(ForegroundExecutor executor, const char* name,
                                                                const std::function<void(Display*)>& connected) {
  // Must come before any other Xlib call in the process for Xlib's locking to cover the
  // connection.
  XInitThreads();
  Display* dpy = XOpenDisplay(name);
  if (dpy == nullptr) {
    const char* shown = name ? name : std::getenv("DISPLAY");
    return tl::unexpected(Error(xstd::str("unable to open the X display ", shown ? shown : "(DISPLAY is not set)")));
  }
  // The handler is global to the process, not tied to this display. It is set before the
  // constructor sends its requests, so their errors are logged too.
  XSetErrorHandler(x_error_handler);
  if (connected) connected(dpy);
  // The constructor is private, which rules out make_shared. Shared ownership is required because
  // weak_from_this is used for the delayed tasks.
  auto client = std::shared_ptr<X11Client>(new X11Client(dpy, std::move(executor)));
  return client;
}

X11Client::X11Client(Display* dpy, ForegroundExecutor executor) : display_(dpy), executor_(std::move(executor)) {
  screen_ = DefaultScreen(display_);
  root_ = RootWindow(display_, screen_);
  intern_atoms();
  XSetWindowAttributes attributes{};
  attributes.event_mask = PropertyChangeMask;
  // The helper is InputOnly and is not mapped here, so nothing appears on screen. It selects
  // property changes because wait_for_event looks for PropertyNotify on it.
  helper_ = XCreateWindow(display_, root_, -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent, CWEventMask, &attributes);
  // StructureNotify brings the MANAGER message of a new XSETTINGS owner.
  XSelectInput(display_, root_, PropertyChangeMask | StructureNotifyMask);

  keyboard_ = std::make_unique<X11Keyboard>(XGetXCBConnection(display_));
  int opcode = 0, error_base = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
  if (XkbQueryExtension(display_, &opcode, &xkb_event_base_, &error_base, &major, &minor)) {
    XkbSelectEvents(display_, XkbUseCoreKbd, XkbNewKeyboardNotifyMask | XkbMapNotifyMask | XkbStateNotifyMask,
                    XkbNewKeyboardNotifyMask | XkbMapNotifyMask | XkbStateNotifyMask);
    Bool supported = False;
    // With detectable auto-repeat a held key sends repeated presses without a release between
    // them, so a release means the key really went up.
    XkbSetDetectableAutoRepeat(display_, True, &supported);
  }
  // Needs keyboard_ to exist, since the layout codes are handed to it.
  read_layout_codes();
  input_method_ = std::make_unique<X11InputMethod>(display_);
  int randr_error = 0;
  if (XRRQueryExtension(display_, &randr_event_base_, &randr_error)) {
    XRRSelectInput(display_, root_, RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
  }
  clipboard_ = std::make_unique<X11Clipboard>(*this);
  // No window is registered yet, so a scale other than 1 only fills the display list here; windows
  // opened later can read it from the client.
  read_resource_scale();
  read_settings();
  XFlush(display_);
}

// The parts holding on to the connection are reset by hand. Left to the implicit member
// destruction they would go after this body, when XCloseDisplay has already freed the display they
// use.
X11Client::~X11Client() {
  for (auto& [style, cursor] : cursors_) XFreeCursor(display_, cursor);
  clipboard_.reset();
  input_method_.reset();
  keyboard_.reset();
  if (helper_) XDestroyWindow(display_, helper_);
  XCloseDisplay(display_);
}

void X11Client::intern_atoms() {
  // The order must match the fields of X11Atoms one for one. The assertion below checks only the
  // count, so two swapped names would compile and silently give each field the other's atom.
  const char* names[] = {"WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_STATE", "WM_CHANGE_STATE", "_NET_WM_NAME",
                         "UTF8_STRING", "_NET_WM_STATE", "_NET_WM_STATE_MAXIMIZED_VERT",
                         "_NET_WM_STATE_MAXIMIZED_HORZ", "_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_HIDDEN",
                         "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_MOVERESIZE",
                         "_NET_ACTIVE_WINDOW", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL",
                         "_NET_WM_WINDOW_TYPE_UTILITY", "_NET_WM_PID", "_NET_WORKAREA", "_NET_SUPPORTING_WM_CHECK",
                         "_MOTIF_WM_HINTS", "_GTK_THEME_VARIANT", "CLIPBOARD", "TARGETS", "INCR",
                         "text/plain;charset=utf-8", "STRING", "image/png", "image/jpeg", "image/gif",
                         "image/svg+xml", "text/uri-list", "ZADI internal text hash", "ZADI internal metadata",
                         "XdndAware", "XdndEnter", "XdndPosition", "XdndStatus", "XdndLeave", "XdndDrop",
                         "XdndFinished", "XdndSelection", "XdndTypeList", "XdndActionCopy", "_ZAZI_SELECTION",
                         "_XSETTINGS_S0", "_XSETTINGS_SETTINGS", "_XKB_RULES_NAMES", "MANAGER"};
  constexpr std::size_t count = sizeof(names) / sizeof(names[0]);
  static_assert(count == sizeof(X11Atoms) / sizeof(Atom));
  Atom values[count] = {};
  // All names go in one batch instead of a round trip each. False means atoms the server does not
  // know yet are created.
  XInternAtoms(display_, const_cast<char**>(names), static_cast<int>(count), False, values);
  // Works because X11Atoms holds nothing but Atom fields, laid out like the array. A field of
  // another type would break the copy.
  std::memcpy(&atoms_, values, sizeof values);
}

// Splits the property at its NUL bytes and gives the third piece to the keyboard: a value of
// evdev, pc105, "us,de" and so on yields "us,de". A missing property yields a single empty piece,
// and the keyboard keeps the codes it had.
void X11Client::read_layout_codes() {
  std::string rules = property_text(display_, root_, atoms_.xkb_rules_names, XA_STRING);
  // rules \0 model \0 layouts \0 variants \0 options
  std::vector<std::string> parts;
  std::size_t start = 0;
  // Runs one step past the end so the last piece is kept even without a NUL after it.
  for (std::size_t i = 0; i <= rules.size(); ++i) {
    if (i == rules.size() || rules[i] == '\0') {
      parts.push_back(rules.substr(start, i - start));
      start = i + 1;
    }
  }
  if (parts.size() > 2) keyboard_->set_layout_codes(parts[2]);
}

void X11Client::read_resource_scale() {
  // The property, not XResourceManagerString: that is the copy taken when the display was opened.
  std::string resources = property_text(display_, root_, XA_RESOURCE_MANAGER, XA_STRING);
  float scale = scale_factor_from(resources.c_str(), std::getenv("GDK_SCALE"));
  if (scale == scale_factor_) return;
  XLOG_INFO(kTarget, xstd::str("scale factor ", scale_factor_, " -> ", scale));
  // Stored before the displays are read again, because read_displays builds each one with this
  // value. The windows hear of it last, when displays() already answers with the new scale.
  scale_factor_ = scale;
  refresh_displays();
  for (auto& core : windows()) core->set_scale_factor(scale);
}

// Property changes tell of new settings and StructureNotify brings the DestroyNotify when the
// owner goes away. dispatch relies on both.
void X11Client::watch_xsettings_owner() {
  Window owner = XGetSelectionOwner(display_, atoms_.xsettings_selection);
  if (owner == xsettings_owner_) return;
  xsettings_owner_ = owner;
  if (owner != None) XSelectInput(display_, owner, PropertyChangeMask | StructureNotifyMask);
}

// Can run again at any time. The defaults are restored first, so a setting that was removed, or an
// owner that left, does not leave the old value behind.
void X11Client::read_settings() {
  Window check_list = 0;
  auto check = property_cardinals(display_, root_, atoms_.net_supporting_wm_check, 1);
  if (!check.empty()) check_list = static_cast<Window>(check[0]);
  has_wm_ = check_list != 0;
  // XSETTINGS: the owner of _XSETTINGS_S0 keeps the settings in a property of its window. Without
  // an owner (or a setting) the defaults hold.
  double_click_time_ = std::chrono::milliseconds(500);
  double_click_distance_ = 4;
  watch_xsettings_owner();
  Window owner = xsettings_owner_;
  if (owner == None) return;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // The length is again in 32-bit units, so at most 64 KiB are read. The 12 bytes demanded are the
  // fixed header before the first setting.
  if (XGetWindowProperty(display_, owner, atoms_.xsettings_settings, 0, 16384, False, atoms_.xsettings_settings, &type,
                         &format, &count, &after, &data) != Success ||
      data == nullptr || format != 8 || count < 12) {
    if (data) XFree(data);
    return;
  }
  // Byte order, 3 pad, serial, count; then settings: type, pad, name length, name (padded to 4),
  // last-change serial, value. Every read stays inside the property.
  std::string_view bytes(reinterpret_cast<const char*>(data), count);
  bool big = bytes[0] != 0;
  auto u16 = [&](std::size_t at) -> std::uint32_t {
    auto b0 = static_cast<unsigned char>(bytes[at]), b1 = static_cast<unsigned char>(bytes[at + 1]);
    return big ? (b0 << 8 | b1) : (b1 << 8 | b0);
  };
  // Builds the value from its most significant byte down: index 0 to 3 for big-endian data, 3 to 0
  // for little-endian. The little-endian bytes 1, 0, 0, 0 thus give 1.
  auto u32 = [&](std::size_t at) -> std::uint32_t {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      auto b = static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(big ? i : 3 - i)]);
      v = v << 8 | b;
    }
    return v;
  };
  std::uint32_t n = u32(8);
  std::size_t at = 12;
  auto pad4 = [](std::size_t v) { return (v + 3) & ~std::size_t{3}; };
  // The count comes from another process, so the bytes left also end the loop.
  for (std::uint32_t i = 0; i < n && at + 8 <= bytes.size(); ++i) {
    auto kind = static_cast<unsigned char>(bytes[at]);
    std::size_t name_length = u16(at + 2);
    if (at + 4 + pad4(name_length) + 4 > bytes.size()) break;
    std::string_view name = bytes.substr(at + 4, name_length);
    // Moves to the value. Net/DoubleClickTime has 19 characters, padded to 20, so its value starts
    // 4 + 20 + 4 = 28 bytes after the start of the record. name stays usable, as it points into
    // the property.
    at += 4 + pad4(name_length) + 4;
    if (kind == 0) {  // integer
      if (at + 4 > bytes.size()) break;
      auto value = static_cast<std::int32_t>(u32(at));
      if (name == "Net/DoubleClickTime" && value > 0) double_click_time_ = std::chrono::milliseconds(value);
      if (name == "Net/DoubleClickDistance" && value >= 0) double_click_distance_ = value;
      at += 4;
    } else if (kind == 1) {  // string
      if (at + 4 > bytes.size()) break;
      std::size_t length = u32(at);
      // Refusing oversized lengths keeps the padding and the sum below from wrapping. If the step
      // still lands past the end, the loop condition stops the walk.
      if (length > bytes.size()) break;
      at += 4 + pad4(length);
    } else if (kind == 2) {  // colour
      at += 8;
    } else {
      // The size of an unknown kind is unknown, so the next record cannot be found. Settings read
      // before it stay in force.
      break;
    }
  }
  XFree(data);
}

void X11Client::send_client_message(Window target, Window window, Atom type, std::array<long, 5> data) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = type;
  e.xclient.format = 32;
  for (std::size_t i = 0; i < data.size(); ++i) e.xclient.data.l[i] = data[i];
  // With an empty mask the event goes to the client that created the target window. On the root,
  // the substructure masks bring it to the window manager instead.
  long mask = target == root_ ? SubstructureRedirectMask | SubstructureNotifyMask : NoEventMask;
  XSendEvent(display_, target, False, mask, &e);
  XFlush(display_);
}

namespace {

// The function is a by-value parameter, so it lives in the coroutine's own frame and outlasts the
// call that created it.
Future<void> recover_renderers_later(std::function<void()> recover) {
  recover();
  co_return;
}

}  // namespace

void X11Client::renderer_context_lost() {
  // Several windows may report the same loss. The flag folds their reports into one pass, which
  // then looks at every window.
  if (frame_pacing_recovers || recovery_scheduled_) return;
  recovery_scheduled_ = true;
  // Not inside the draw that found the loss: the window is in the middle of its frame.
  std::weak_ptr<X11Client> weak = weak_from_this();
  executor_
      .spawn(recover_renderers_later([weak] {
        if (auto client = weak.lock()) client->recover_renderers();
      }))
      .detach();
}

namespace {

// The client is locked only after the wait, so a pending timer does not keep the connection open,
// and nothing happens if the client is gone by then. A key may have started the input method
// meanwhile, as dispatch also calls start.
Future<void> start_input_method_later(Task<void> wait, std::weak_ptr<X11Client> weak) {
  co_await wait;
  if (auto client = weak.lock()) client->input_method().start();
}

}  // namespace

// Only the first mapped window schedules the start; the flag is not cleared again.
void X11Client::window_mapped() {
  if (input_method_scheduled_ || input_method_->started()) return;
  input_method_scheduled_ = true;
  auto wait = BackgroundExecutor(executor_.dispatcher()).timer(input_method_delay);
  executor_.spawn(start_input_method_later(std::move(wait), weak_from_this())).detach();
}

void X11Client::recover_renderers() {
  // Cleared before the work, so a loss reported while renderers are being rebuilt schedules
  // another pass.
  recovery_scheduled_ = false;
  // The report meant for the frame pacing thread, which is not running: consumed here.
  (void)take_context_loss();
  auto cores = windows();
  for (auto& core : cores) {
    if (core->renderer && core->renderer->context_lost()) core->renderer->recover();
  }
  // The rebuilt atlases are empty: every window draws everything again.
  for (auto& core : cores) core->force_frame();
}

void X11Client::register_window(Window window, std::weak_ptr<X11WindowCore> core) {
  windows_[window] = std::move(core);
  if (on_windows_changed) on_windows_changed();
}

// A second call for the same window finds nothing to erase and runs no callback. Listeners of the
// change hear before the last-window callback, which may end the loop.
void X11Client::window_closed(Window window) {
  if (windows_.erase(window) == 0) return;
  if (on_windows_changed) on_windows_changed();
  if (windows_.empty() && on_last_window_closed) on_last_window_closed();
}

// Returns a snapshot of strong references, so callers can loop over it while handlers register or
// close windows. Entries whose window object is gone are skipped, so the result can be shorter
// than window_count().
std::vector<std::shared_ptr<X11WindowCore>> X11Client::windows() const {
  std::vector<std::shared_ptr<X11WindowCore>> out;
  for (const auto& [id, weak] : windows_) {
    if (auto core = weak.lock()) out.push_back(std::move(core));
  }
  return out;
}

// The queue must be emptied, not read once: events Xlib has already read no longer make the
// descriptor readable, and the run loop would sleep on them. The final flush sends what the
// handlers requested.
void X11Client::process_events() {
  while (XPending(display_) > 0) {
    XEvent event{};
    XNextEvent(display_, &event);
    dispatch(event);
  }
  XFlush(display_);
}

void X11Client::handle_xkb_event(XEvent& event) {
  const auto* xkb = reinterpret_cast<const XkbEvent*>(&event);
  bool changed = false;
  // All XKB events share one event type and differ only in this field.
  switch (xkb->any.xkb_type) {
    case XkbNewKeyboardNotify:
    case XkbMapNotify:
      // The codes are refreshed before the reload, so the keyboard has the new ones when it
      // rebuilds its state.
      read_layout_codes();
      changed = keyboard_->reload();
      break;
    case XkbStateNotify:
      changed = keyboard_->set_group(static_cast<std::uint32_t>(xkb->state.group));
      break;
    default:
      break;
  }
  if (changed && on_keyboard_layout_change) {
    // The callback is taken out while it runs; one registered meanwhile is kept.
    auto callback = std::exchange(on_keyboard_layout_change, nullptr);
    callback();
    if (!on_keyboard_layout_change) on_keyboard_layout_change = std::move(callback);
  }
}

// The order of the steps matters, as a step that takes an event hides it from those after it. The
// timestamp is recorded before all of them, so even an event the input method swallows updates
// last_event_time().
void X11Client::dispatch(XEvent& event) {
  switch (event.type) {
    case KeyPress:
    case KeyRelease:
      last_time_ = event.xkey.time;
      break;
    case ButtonPress:
    case ButtonRelease:
      last_time_ = event.xbutton.time;
      break;
    case MotionNotify:
      last_time_ = event.xmotion.time;
      break;
    case PropertyNotify:
      last_time_ = event.xproperty.time;
      break;
    default:
      break;
  }
  // A key ahead of the delayed opening: the server, if any, is found first and takes this key, as
  // if it had been open all along.
  if (input_method_ && (event.type == KeyPress || event.type == KeyRelease)) input_method_->start();
  // The input method server sees every event first: keys it composes, its own transport.
  if (input_method_ && input_method_->filter(event)) return;
  if (xkb_event_base_ >= 0 && event.type == xkb_event_base_) {
    handle_xkb_event(event);
    return;
  }
  if (randr_event_base_ >= 0 &&
      (event.type == randr_event_base_ + RRScreenChangeNotify || event.type == randr_event_base_ + RRNotify)) {
    // Xlib caches the screen size and updates it only through this call. It comes first because
    // read_displays falls back on that cached size when there are no monitors.
    XRRUpdateConfiguration(&event);
    refresh_displays();
    return;
  }
  if (clipboard_->handle_event(event)) return;
  auto settings_changed = [this] {
    read_settings();
    for (auto& core : windows()) core->settings_changed();
  };
  if (event.xany.window == root_) {
    if (event.type == PropertyNotify) {
      Atom atom = event.xproperty.atom;
      if (atom == atoms_.net_supporting_wm_check) read_settings();
      if (atom == XA_RESOURCE_MANAGER) read_resource_scale();
      if (atom == atoms_.net_workarea) refresh_displays();
    } else if (event.type == ClientMessage && event.xclient.message_type == atoms_.manager &&
               static_cast<Atom>(event.xclient.data.l[1]) == atoms_.xsettings_selection) {
      settings_changed();
    }
    return;
  }
  // If one of this process's own windows held the selection, its events must still reach that
  // window, hence the last condition.
  if (xsettings_owner_ != None && event.xany.window == xsettings_owner_ && !windows_.contains(xsettings_owner_)) {
    if (event.type == PropertyNotify && event.xproperty.atom == atoms_.xsettings_settings) settings_changed();
    if (event.type == DestroyNotify) {
      // Forgotten before the settings are read again, so an owner that has already taken over is
      // watched even if it has the same id.
      xsettings_owner_ = None;
      settings_changed();
    }
    return;
  }
  auto it = windows_.find(event.xany.window);
  if (it == windows_.end()) return;
  // The locked pointer keeps the window alive while it handles the event, even if the handler
  // closes it and erases its entry. Events for windows not in the map, such as one just closed,
  // are dropped.
  if (auto core = it->second.lock()) core->handle_event(event);
}

// Takes selection requests and property events, plus selection answers to the helper window; other
// types stay queued for process_events. Handlers can run inside the wait through dispatch, so a
// caller must not be halfway through a change they depend on.
bool X11Client::wait_for_event(std::chrono::milliseconds timeout, const std::function<bool(const XEvent&)>& match,
                               XEvent& out) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    // Requests of other clients to this process's selections are answered while it waits, so
    // two processes waiting on each other still finish.
    XEvent event{};
    while (XCheckTypedEvent(display_, SelectionRequest, &event)) clipboard_->handle_event(event);
    while (XCheckTypedWindowEvent(display_, helper_, PropertyNotify, &event) ||
           XCheckTypedWindowEvent(display_, helper_, SelectionNotify, &event)) {
      if (match(event)) {
        out = event;
        return true;
      }
      clipboard_->handle_event(event);
    }
    // INCR sends to other windows wait on property deletions there.
    while (XCheckTypedEvent(display_, PropertyNotify, &event)) {
      if (match(event)) {
        out = event;
        return true;
      }
      if (!clipboard_->handle_event(event)) dispatch(event);
    }
    auto now = std::chrono::steady_clock::now();
    // Tested after the queue was searched, so even a zero timeout finds an event that is already
    // there.
    if (now >= deadline) return false;
    // Requests still in the output buffer must leave before the sleep, or the server would never
    // send the answer being waited for.
    XFlush(display_);
    pollfd fd{ConnectionNumber(display_), POLLIN, 0};
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
    // A remainder under a millisecond is cut to 0, and poll would return at once and spin; waiting
    // at least 1 ms avoids that. An interrupted poll just goes round again.
    if (::poll(&fd, 1, static_cast<int>(std::max<long long>(1, left))) < 0 && errno != EINTR) return false;
    // Reads what arrived into the queue without blocking.
    XEventsQueued(display_, QueuedAfterReading);
  }
}

// read_displays never returns an empty list, so an empty cache means it was not read yet.
std::vector<std::shared_ptr<X11Display>> X11Client::displays() {
  if (displays_.empty()) displays_ = read_displays();
  return displays_;
}

// Puts new objects in the cache rather than changing the old ones: a display someone still holds
// keeps its old values.
void X11Client::refresh_displays() {
  displays_ = read_displays();
  for (auto& core : windows()) core->displays_changed();
}

std::vector<std::shared_ptr<X11Display>> X11Client::read_displays() {
  std::vector<std::shared_ptr<X11Display>> out;
  auto work = property_cardinals(display_, root_, atoms_.net_workarea, 4);
  int count = 0;
  XRRMonitorInfo* monitors = XRRGetMonitors(display_, root_, True, &count);
  // The Current variant returns what the server already knows, without a slow probe of the
  // outputs.
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display_, root_);
  for (int i = 0; i < count; ++i) {
    const XRRMonitorInfo& m = monitors[i];
    char* name = XGetAtomName(display_, m.name);
    std::string output_name = name ? name : xstd::str("monitor-", i);
    if (name) XFree(name);
    double refresh = 0.0;
    // The rate is that of the monitor's first output. It stays 0 when there is none, when it
    // drives no CRTC or when the mode is not listed.
    if (resources != nullptr && m.noutput > 0) {
      if (XRROutputInfo* output = XRRGetOutputInfo(display_, resources, m.outputs[0])) {
        if (output->crtc != 0) {
          if (XRRCrtcInfo* crtc = XRRGetCrtcInfo(display_, resources, output->crtc)) {
            for (int k = 0; k < resources->nmode; ++k) {
              const XRRModeInfo& mode = resources->modes[k];
              if (mode.id == crtc->mode) refresh = mode_refresh_hz(mode.dotClock, mode.hTotal, mode.vTotal);
            }
            XRRFreeCrtcInfo(crtc);
          }
        }
        XRRFreeOutputInfo(output);
      }
    }
    geometry::Bounds<std::int32_t> physical{{m.x, m.y}, {m.width, m.height}};
    geometry::Bounds<std::int32_t> area = physical;
    if (work.size() == 4) {
      // The work area covers the whole screen: its intersection with the monitor.
      auto left = std::max<long>(m.x, work[0]), top = std::max<long>(m.y, work[1]);
      auto right = std::min<long>(m.x + m.width, work[0] + work[2]);
      auto bottom = std::min<long>(m.y + m.height, work[1] + work[3]);
      if (right > left && bottom > top) {
        area = {{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top)},
                {static_cast<std::int32_t>(right - left), static_cast<std::int32_t>(bottom - top)}};
      }
    }
    // The id is the position in the list, which display_with_id uses as an index, so an id may
    // name another monitor after a refresh.
    out.push_back(std::make_shared<X11Display>(DisplayId{static_cast<std::uint32_t>(i)}, std::move(output_name), physical,
                                               area, scale_factor_, refresh, m.primary != 0));
  }
  if (resources) XRRFreeScreenResources(resources);
  if (monitors) XRRFreeMonitors(monitors);
  if (out.empty()) {
    // No RandR monitors: the whole screen is one display.
    geometry::Bounds<std::int32_t> screen{{0, 0}, {DisplayWidth(display_, screen_), DisplayHeight(display_, screen_)}};
    out.push_back(std::make_shared<X11Display>(DisplayId{0}, "screen", screen, screen, scale_factor_, 0.0, true));
  }
  return out;
}

// When no monitor is marked primary the first one stands in for it.
std::shared_ptr<X11Display> X11Client::primary_display() {
  auto all = displays();
  for (auto& d : all) {
    if (d->is_primary()) return d;
  }
  return all.empty() ? nullptr : all.front();
}

std::shared_ptr<X11Display> X11Client::display_with_id(DisplayId id) {
  auto all = displays();
  return id.value < all.size() ? all[id.value] : nullptr;
}

// Where monitors overlap, as when mirrored, the first in the list wins.
std::shared_ptr<X11Display> X11Client::display_at(geometry::Point<std::int32_t> p) {
  for (auto& d : displays()) {
    const auto& b = d->physical_bounds();
    if (p.x >= b.origin.x && p.x <= b.origin.x + b.size.width && p.y >= b.origin.y && p.y <= b.origin.y + b.size.height) {
      return d;
    }
  }
  return nullptr;
}

// Results are cached per style, a failed load included, so a missing cursor is logged once rather
// than at each use. The cursors belong to this client, whose destructor frees them.
Cursor X11Client::cursor_for(CursorStyle style) {
  if (auto it = cursors_.find(style); it != cursors_.end()) return it->second;
  Cursor cursor = 0;
  if (style == kHiddenCursorStyle) {
    // A hidden cursor is an empty one.
    char bits = 0;
    // One pixmap serves as both shape and mask. Its single bit is clear, so the mask shows no
    // pixel; the cursor does not need the pixmap after creation.
    Pixmap pixmap = XCreateBitmapFromData(display_, root_, &bits, 1, 1);
    XColor black{};
    cursor = XCreatePixmapCursor(display_, pixmap, pixmap, &black, &black, 0, 0);
    XFreePixmap(display_, pixmap);
  } else {
    for (const auto& entry : kCursorNames) {
      if (entry.style != style) continue;
      for (const char* name : entry.theme_names) {
        // The first name that loads wins, as later ones are tried only while cursor is 0. For
        // IBeam that is "text", then "xterm", then the font's XC_xterm.
        if (name != nullptr && cursor == 0) cursor = XcursorLibraryLoadCursor(display_, name);
      }
      if (cursor == 0) cursor = XCreateFontCursor(display_, entry.font_shape);
    }
  }
  if (cursor == 0) XLOG_ERROR(kTarget, xstd::str("unable to load the cursor ", debug_name(style)));
  cursors_[style] = cursor;
  return cursor;
}

void X11Client::set_cursor_style(CursorStyle style) {
  Cursor cursor = cursor_for(style);
  Cursor current = cursor_for(cursor_style_);
  cursor_style_ = style;
  // Nothing is sent when the server cursor stays the same, so repeated calls with one style cost
  // only two lookups once it is loaded.
  if (cursor == current) return;
  for (auto& core : windows()) core->apply_cursor(cursor);
  XFlush(display_);
}

}  // namespace zazi
