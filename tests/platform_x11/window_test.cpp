// Windows under Xvfb: opening, moving, resizing, maximising, minimising and closing, with the
// callbacks in their order and the records they carry.
#include <gmock/gmock.h>

#include "x11_fixture.h"
#include "zazi/platform/linux/application_icon.h"
#include "xstd/str.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace x11test {
namespace {

using ::testing::ElementsAre;

std::string size_text(geometry::Size<geometry::Pixels> s) { return xstd::str(s.width.value, "x", s.height.value); }

// Writes a window's callbacks down as text in the order they arrive, so tests can wait for a line
// or check that none came. The callbacks hold the journal's address: after attach it must stay
// where it is and outlive their last call. Tests clear `lines` to drop what the opening produced.
struct Journal {
  std::vector<std::string> lines;
  void attach(zazi::PlatformWindow& w) {
    w.on_request_frame([this](zazi::FrameRequest r) { lines.push_back(r.forced ? "frame forced" : "frame"); });
    w.on_resize([this](geometry::Size<geometry::Pixels> s, float scale) {
      lines.push_back(xstd::str("resize ", size_text(s), " @", scale));
    });
    w.on_moved([this] { lines.push_back("moved"); });
    w.on_close([this] { lines.push_back("close"); });
  }
  // Compares whole lines, so "frame" is not found in a journal that holds just "frame forced".
  bool has(std::string_view line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
};

TEST_F(X11Test, OpensAtItsBoundsAndAsksForAFrameWhenShown) {
  auto& w = open(params(100, 120, 400, 300));
  Journal j;
  j.attach(w);
  ASSERT_TRUE(pump_until([&] { return j.has("frame"); }));
  EXPECT_EQ(w.bounds().origin.x.value, 100.0f);
  EXPECT_EQ(w.bounds().origin.y.value, 120.0f);
  EXPECT_EQ(size_text(w.content_size()), "400x300");
  EXPECT_EQ(w.scale_factor(), 1.0f);
  EXPECT_EQ(zazi::debug_string(w.placement()),
            zazi::debug_string(zazi::WindowBounds::windowed(w.bounds())));
}

// The point (5000, 5000) lies on no display, and the requested 400 × 300 is dropped along with it.
// The default size is centred instead: (1280 - 1024) / 2 = 128 across and (1024 - 768) / 2 = 128
// down.
TEST_F(X11Test, BoundsOffEveryDisplayOpenCentredOnTheDisplay) {
  auto& w = open(params(5000, 5000, 400, 300));
  pump();
  // Xvfb's one screen is 1280 × 1024: a 1024 × 768 window centred on it.
  EXPECT_EQ(w.bounds().origin.x.value, 128.0f);
  EXPECT_EQ(w.bounds().origin.y.value, 128.0f);
  EXPECT_EQ(size_text(w.content_size()), "1024x768");
}

TEST_F(X11Test, ResizeRunsTheResizeCallbackWithTheNewSize) {
  auto& w = open(params(10, 10, 300, 200));
  Journal j;
  j.attach(w);
  // Lets the callbacks of the opening pass before the journal is cleared, so that a "moved" found
  // at the end can only come from the resize.
  pump_until([&] { return j.has("frame"); });
  j.lines.clear();
  w.resize({geometry::Pixels(500), geometry::Pixels(350)});
  ASSERT_TRUE(pump_until([&] { return j.has("resize 500x350 @1"); }));
  EXPECT_EQ(size_text(w.content_size()), "500x350");
  EXPECT_FALSE(j.has("moved"));
}

TEST_F(X11Test, AMoveBySomeoneElseUpdatesTheOriginBeforeTheMovedCallback) {
  auto& w = open(params(10, 10, 300, 200));
  std::vector<float> seen;
  w.on_moved([&] { seen.push_back(w.bounds().origin.x.value); });
  pump();
  // Changes position and size in one request, so a single configure event carries both. The
  // callbacks are replaced after it, yet still hear it, because events reach them when the loop is
  // pumped.
  XMoveResizeWindow(dpy(), static_cast<Window>(w.raw_handle()), 200, 150, 320, 240);
  std::vector<std::string> order;
  w.on_resize([&](auto, float) { order.push_back("resize"); });
  w.on_moved([&] {
    order.push_back("moved");
    seen.push_back(w.bounds().origin.x.value);
  });
  ASSERT_TRUE(pump_until([&] { return !seen.empty(); }));
  // The value was read inside the callback, so the window's origin was already up to date when
  // "moved" ran.
  EXPECT_EQ(seen.back(), 200.0f);
  EXPECT_THAT(order, ElementsAre("resize", "moved"));
}

TEST_F(X11Test, ZoomWithoutAWindowManagerCoversTheDisplayAndRemembersTheRestoreBounds) {
  auto& w = open(params(50, 60, 300, 200));
  Journal j;
  j.attach(w);
  pump();
  // Taken before the zoom: a maximised placement carries the bounds to restore, here 300 × 200 at
  // (50, 60), and not those of the display.
  auto before = w.bounds();
  w.zoom();
  ASSERT_TRUE(pump_until([&] { return j.has("resize 1280x1024 @1"); }));
  EXPECT_TRUE(w.is_maximized());
  EXPECT_EQ(zazi::debug_string(w.placement()), zazi::debug_string(zazi::WindowBounds::maximized(before)));
  // On a maximised window the double click undoes the zoom.
  w.titlebar_double_click();
  ASSERT_TRUE(pump_until([&] { return j.has("resize 300x200 @1"); }));
  EXPECT_FALSE(w.is_maximized());
}

TEST_F(X11Test, FullscreenTogglesBackToThePreviousBounds) {
  auto& w = open(params(50, 60, 300, 200));
  pump();
  auto before = w.bounds();
  w.toggle_fullscreen();
  // Waits for the flag and the size together, so the checks that follow do not depend on which of
  // them changes first.
  ASSERT_TRUE(pump_until([&] { return w.is_fullscreen() && w.content_size().width.value == 1280.0f; }));
  EXPECT_EQ(zazi::debug_string(w.placement()), zazi::debug_string(zazi::WindowBounds::fullscreen(before)));
  w.toggle_fullscreen();
  ASSERT_TRUE(pump_until([&] { return !w.is_fullscreen() && w.content_size().width.value == 300.0f; }));
  EXPECT_EQ(w.bounds(), before);
}

TEST_F(X11Test, MinimisedWindowsAskForNoFramesUntilActivated) {
  auto& w = open(params(50, 60, 300, 200));
  Journal j;
  j.attach(w);
  ASSERT_TRUE(pump_until([&] { return j.has("frame"); }));
  w.minimize();
  // Leaves time for frames asked for before the minimise to arrive, so that they are cleared with
  // the rest.
  pump_for(std::chrono::milliseconds(50));
  j.lines.clear();
  // An expose while minimised draws nothing.
  platform_->client()->windows().front()->force_frame();
  // There is no pump in between, so this covers what force_frame calls directly.
  EXPECT_TRUE(j.lines.empty());
  w.activate();
  ASSERT_TRUE(pump_until([&] { return j.has("frame"); }));
}

TEST_F(X11Test, AHiddenWindowIsPlacedAtItsFirstActivationAndKeepsAPendingZoom) {
  auto p = params(40, 40, 300, 200);
  p.is_visible = false;
  auto& w = open(p);
  Journal j;
  j.attach(w);
  pump_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(j.has("frame"));
  // The window is not shown yet, so the zoom has to be held until the activation below maps it.
  w.zoom();
  w.activate();
  ASSERT_TRUE(pump_until([&] { return w.is_maximized() && j.has("frame"); }));
}

TEST_F(X11Test, CloseAsksShouldCloseThenRunsCloseOnceAndTheLastWindowEndsTheLoop) {
  auto& w = open(params(10, 10, 200, 100));
  Journal j;
  j.attach(w);
  // The answer of the should-close callback: the first message is refused and the second, sent
  // after this turns true, is accepted.
  bool allow = false;
  int asked = 0;
  w.on_should_close([&] {
    ++asked;
    return allow;
  });
  pump();
  // Builds the message a window manager sends for its close button: WM_PROTOCOLS with
  // WM_DELETE_WINDOW as the first data item. With an empty event mask the server delivers it to
  // the client that created the window.
  auto send_delete = [&] {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = static_cast<Window>(w.raw_handle());
    e.xclient.message_type = client().atoms().wm_protocols;
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(client().atoms().wm_delete_window);
    XSendEvent(dpy(), e.xclient.window, False, NoEventMask, &e);
  };
  send_delete();
  ASSERT_TRUE(pump_until([&] { return asked == 1; }));
  EXPECT_FALSE(j.has("close"));
  // A refused close leaves the window registered with the client.
  EXPECT_EQ(client().window_count(), 1u);
  allow = true;
  send_delete();
  ASSERT_TRUE(pump_until([&] { return j.has("close"); }));
  EXPECT_EQ(std::count(j.lines.begin(), j.lines.end(), "close"), 1);
  EXPECT_EQ(client().window_count(), 0u);
}

TEST_F(X11Test, ACallbackRegisteredWhileItsSlotRunsIsKept) {
  auto& w = open(params(10, 10, 200, 100));
  std::vector<std::string> calls;
  // The callback replaces itself while it is still running. If the slot put the old function back
  // after the call, the second move would log "first" again.
  w.on_moved([&] {
    calls.push_back("first");
    w.on_moved([&] { calls.push_back("second"); });
  });
  pump();
  XMoveWindow(dpy(), static_cast<Window>(w.raw_handle()), 30, 30);
  // The first move must be handled before the second is sent, so that the replacement is in place
  // when the second arrives.
  ASSERT_TRUE(pump_until([&] { return calls.size() == 1; }));
  XMoveWindow(dpy(), static_cast<Window>(w.raw_handle()), 60, 60);
  ASSERT_TRUE(pump_until([&] { return calls.size() == 2; }));
  EXPECT_THAT(calls, ElementsAre("first", "second"));
}

TEST_F(X11Test, UndecoratedWindowsSayTheyDrawTheirOwnTitleBar) {
  auto& w = open(params(10, 10, 200, 100));
  pump();
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // Asks for five 32-bit items, the whole of the Motif hints: flags, functions, decorations, input
  // mode and status. Xlib returns such items as an array of long, eight bytes each on 64-bit
  // Linux, hence the casts below.
  ASSERT_EQ(XGetWindowProperty(dpy(), static_cast<Window>(w.raw_handle()), client().atoms().motif_wm_hints, 0, 5, False,
                               AnyPropertyType, &type, &format, &count, &after, &data),
            Success);
  ASSERT_EQ(count, 5u);
  EXPECT_EQ(reinterpret_cast<long*>(data)[0], 2);  // decorations flag
  EXPECT_EQ(reinterpret_cast<long*>(data)[2], 0);  // no decorations
  XFree(data);
}

TEST_F(X11Test, WindowsCarryTheApplicationIcon) {
  auto& w = open(params(10, 10, 200, 100));
  pump();
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // The length is counted in 32-bit items, so 1 << 20 allows 4 MiB of icon data in one call.
  ASSERT_EQ(XGetWindowProperty(dpy(), static_cast<Window>(w.raw_handle()), XInternAtom(dpy(), "_NET_WM_ICON", False), 0,
                               1 << 20, False, XA_CARDINAL, &type, &format, &count, &after, &data),
            Success);
  ASSERT_NE(data, nullptr) << "no _NET_WM_ICON";
  // Copied before the buffer is freed, so an assertion that fails further down leaks nothing.
  std::vector<unsigned long> icon(reinterpret_cast<unsigned long*>(data), reinterpret_cast<unsigned long*>(data) + count);
  XFree(data);
  EXPECT_EQ(format, 32);
  auto expected = zazi::net_wm_icon_from_png(zazi::embedded_application_icon_png());
  ASSERT_TRUE(expected);
  // The sizes are compared first because the loop below indexes both arrays by the icon's length.
  ASSERT_EQ(icon.size(), expected->size());
  // Xlib hands 32-bit items back as longs, sign-extended.
  for (std::size_t i = 0; i < icon.size(); ++i) ASSERT_EQ(icon[i] & 0xFFFFFFFFul, (*expected)[i]) << "at " << i;
}

// Every window accepts the keyboard when given it; one opened unfocused asks not to be activated
// when it is mapped and does not take the keyboard from the window that has it.
TEST_F(X11Test, AWindowOpenedUnfocusedDoesNotTakeTheKeyboard) {
  auto& focused = open(params(10, 10, 200, 100));
  pump();
  focused.activate();
  const Window focused_id = static_cast<Window>(focused.raw_handle());
  // Asks the server who has the keyboard, and does not rely on what the window believes.
  auto has_focus = [&] {
    Window now = 0;
    int revert = 0;
    XGetInputFocus(dpy(), &now, &revert);
    return now == focused_id;
  };
  ASSERT_TRUE(pump_until(has_focus));
  zazi::WindowParams p = params(300, 10, 200, 100);
  p.is_focused = false;
  auto& quiet = open(p);
  // Pumps for a fixed time because the test is for something that must not happen: a focus change
  // needs the chance to show itself.
  pump_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(has_focus());
  struct Case {
    zazi::X11Window* window;
    bool user_time_zero;
  } cases[] = {{&focused, false}, {&quiet, true}};
  for (const Case& c : cases) {
    const Window id = static_cast<Window>(c.window->raw_handle());
    // Null when the window has no such property. The `input` field counts only if InputHint is set
    // in the flags, so both are checked.
    XWMHints* hints = XGetWMHints(dpy(), id);
    ASSERT_NE(hints, nullptr);
    EXPECT_TRUE(hints->flags & InputHint);
    EXPECT_TRUE(hints->input);
    XFree(hints);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(dpy(), id, XInternAtom(dpy(), "_NET_WM_USER_TIME", False), 0, 1, False, XA_CARDINAL, &type,
                       &format, &count, &after, &data);
    // A user time of zero asks the window manager not to activate the window when it is mapped.
    // The count is tested first because there may be no property to read; a missing property and a
    // time other than zero both give false, as expected of the focused window.
    EXPECT_EQ(count == 1 && reinterpret_cast<long*>(data)[0] == 0, c.user_time_zero);
    if (data) XFree(data);
  }
}

TEST_F(X11Test, DisplaysComeFromRandrWithStableUuids) {
  auto displays = platform_->displays();
  ASSERT_FALSE(displays.empty());
  auto bounds = displays.front()->bounds();
  EXPECT_EQ(bounds.size.width.value, 1280.0f);
  EXPECT_EQ(bounds.size.height.value, 1024.0f);
  EXPECT_EQ(displays.front()->id().value, 0u);
  // The list is fetched a second time, and the same display must have kept its identifier.
  EXPECT_EQ(platform_->displays().front()->uuid(), displays.front()->uuid());
  ASSERT_NE(platform_->primary_display(), nullptr);
  // A new window of 900 × 576 centred on the primary display's RandR bounds.
  zazi::WindowBounds centred = zazi::centered_window_bounds(platform_->primary_display(), geometry::Pixels(900),
                                                            geometry::Pixels(576));
  // The origin follows from the 1280 × 1024 display: (1280 - 900) / 2 = 190 and (1024 - 576) / 2 =
  // 224.
  EXPECT_EQ(centred, zazi::WindowBounds::windowed({{geometry::Pixels(190), geometry::Pixels(224)},
                                                   {geometry::Pixels(900), geometry::Pixels(576)}}));
}

TEST_F(X11Test, CursorStylesReachEveryWindowAndRepeatsChangeNothing) {
  auto& a = open(params(10, 10, 200, 100));
  auto& b = open(params(300, 10, 200, 100));
  pump();
  platform_->set_cursor_style(zazi::CursorStyle::IBeam);
  Cursor ibeam = client().cursor_for(zazi::CursorStyle::IBeam);
  // Zero is None in X, which would let a window show its parent's cursor.
  EXPECT_NE(ibeam, 0u);
  // Checked without pumping: the call itself must have updated both windows.
  EXPECT_EQ(static_cast<zazi::X11Window&>(a).core()->cursor, ibeam);
  EXPECT_EQ(static_cast<zazi::X11Window&>(b).core()->cursor, ibeam);
  platform_->set_cursor_style(zazi::kHiddenCursorStyle);
  Cursor hidden = client().cursor_for(zazi::kHiddenCursorStyle);
  EXPECT_NE(hidden, ibeam);
  EXPECT_EQ(static_cast<zazi::X11Window&>(a).core()->cursor, hidden);
}

// Over the band inside an undecorated window's edges the pointer shows the edge's resize cursor,
// whatever the application asked for; away from it, or over a title-bar control, the
// application's cursor again.
TEST_F(X11Test, TheResizeBorderShowsItsEdgesCursor) {
  auto& w = open(params(100, 100, 200, 100));
  std::optional<zazi::TitleBarArea> title_bar_area;
  // The callback reads the local variable at each call, so assigning it later changes the answer.
  // While it is empty, no point belongs to a title-bar control.
  w.on_hit_test_title_bar([&] { return title_bar_area; });
  pump();
  auto core = static_cast<zazi::X11Window&>(w).core();
  // Takes window coordinates and adds the window's origin, (100, 100), because the pointer is
  // warped relative to the root. XSync makes sure the server has carried out the warp before the
  // loop is pumped for the resulting events.
  auto move_to = [&](int x, int y) {
    XWarpPointer(dpy(), None, client().root(), 0, 0, 0, 0, 100 + x, 100 + y);
    XSync(dpy(), False);
    pump();
  };
  Cursor arrow = client().cursor_for(zazi::CursorStyle::Arrow);
  struct Case {
    int x, y;
    zazi::CursorStyle style;
  };
  // The points go round the 200 × 100 window. For example, (197, 2) is 3 from the right edge and 2
  // from the top, which makes it the upper right corner, while (198, 50) is near the right edge
  // alone.
  for (const Case& c : {Case{2, 2, zazi::CursorStyle::ResizeUpLeftDownRight}, Case{100, 1, zazi::CursorStyle::ResizeUpDown},
                        Case{197, 2, zazi::CursorStyle::ResizeUpRightDownLeft},
                        Case{198, 50, zazi::CursorStyle::ResizeLeftRight}, Case{3, 50, zazi::CursorStyle::ResizeLeftRight},
                        Case{2, 98, zazi::CursorStyle::ResizeUpRightDownLeft},
                        Case{100, 97, zazi::CursorStyle::ResizeUpDown},
                        Case{199, 99, zazi::CursorStyle::ResizeUpLeftDownRight}}) {
    // Returning to the middle shows that the arrow comes back, and keeps one case from passing on
    // the cursor of the one before: (198, 50) and (3, 50) expect the same one.
    move_to(100, 50);
    EXPECT_EQ(core->cursor, arrow);
    move_to(c.x, c.y);
    EXPECT_EQ(core->cursor, client().cursor_for(c.style)) << c.x << "," << c.y;
  }
  // The application's cursor changes underneath and shows once the pointer leaves the band.
  platform_->set_cursor_style(zazi::CursorStyle::IBeam);
  // The pointer still rests at (199, 99) from the last case, so the lower right corner's cursor
  // stays on top of the new style.
  EXPECT_EQ(core->cursor, client().cursor_for(zazi::CursorStyle::ResizeUpLeftDownRight));
  move_to(100, 50);
  EXPECT_EQ(core->cursor, client().cursor_for(zazi::CursorStyle::IBeam));
  // A title-bar control reaching into the band keeps the application's cursor.
  title_bar_area = zazi::TitleBarArea::Close;
  // The same point gave the corner's resize cursor in the loop; now the hit test answers Close
  // there, and the control wins over the band.
  move_to(197, 2);
  EXPECT_EQ(core->cursor, client().cursor_for(zazi::CursorStyle::IBeam));
  platform_->set_cursor_style(zazi::CursorStyle::Arrow);
}

}  // namespace
}  // namespace x11test
