// The rich text in a real X11 window: a drag with the server's pointer selects, ctrl+c typed on the
// server's keyboard copies the markdown source, and a second X client reads it from CLIPBOARD; the
// same client reads what a click on a radix code block's Copy button wrote.
#include <gmock/gmock.h>

#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "headless/components/rich_text/rich_text_test_support.h"
#include "radix_themes/components/rich_text/rich_text.h"
#include "radix_themes/test_support.h"
#include "x11_app_fixture.h"
#include "x11_readback.h"
#include "xtest_pointer.h"
#include <X11/Xlib.h>

namespace x11test {
namespace {

using geometry::Pixels;
using headless::test::column_x;
using headless::test::row_y;

// Another client on its own connection that asks for CLIPBOARD as UTF-8 text.
std::optional<std::string> read_clipboard_as_peer() {
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) return std::nullopt;
  ::Window window = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
  const Atom property = XInternAtom(dpy, "PEER_DATA", False);
  XConvertSelection(dpy, XInternAtom(dpy, "CLIPBOARD", False), XInternAtom(dpy, "UTF8_STRING", False), property,
                    window, CurrentTime);
  XSync(dpy, False);
  std::optional<std::string> text;
  for (int i = 0; i < 2500 && !text; ++i) {
    while (XPending(dpy) && !text) {
      XEvent e{};
      XNextEvent(dpy, &e);
      if (e.type != SelectionNotify) continue;
      text.emplace();
      if (e.xselection.property == None) break;
      Atom type = 0;
      int format = 0;
      unsigned long count = 0, after = 0;
      unsigned char* data = nullptr;
      XGetWindowProperty(dpy, window, property, 0, 1 << 20, True, AnyPropertyType, &type, &format, &count, &after,
                         &data);
      if (data) {
        text->assign(reinterpret_cast<const char*>(data), count);
        XFree(data);
      }
    }
    if (!text) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  XDestroyWindow(dpy, window);
  XCloseDisplay(dpy);
  return text;
}

class RichTextX11Test : public X11AppTest {
 protected:
  void SetUp() override {
    X11AppTest::SetUp();
    if (!platform_) return;
    if (!xtest_available(*platform_)) GTEST_SKIP() << "no XTest";
    start_frame_pacing(*platform_);
  }
  void TearDown() override {
    if (platform_) stop_frame_pacing(*platform_);
    X11AppTest::TearDown();
  }
  // A window at (20, 20) of `build`'s element, active; its handle and the X window.
  std::pair<zazi::AnyWindowHandle, std::uint64_t> open_active(
      std::function<zazi::AnyElement(zazi::Window&, zazi::App&)> build, float width, float height) {
    zazi::AnyWindowHandle handle = update([&](zazi::App& app) {
      auto builder = zazi::WindowBuilder::for_root<zazi::TestView>([&](zazi::Window&, zazi::App& app) {
        view_ = app.new_entity<zazi::TestView>([&](zazi::Context<zazi::TestView>&) { return zazi::TestView{build}; });
        return zazi::AnyView::from(*view_);
      });
      builder.window_bounds = zazi::WindowBounds::windowed({{Pixels(20), Pixels(20)}, {Pixels(width), Pixels(height)}});
      auto opened = zazi::open_window(app, std::move(builder));
      EXPECT_TRUE(opened) << (opened ? "" : opened.error().debug_text());
      return *opened;
    });
    settle(handle);
    const std::uint64_t raw = *in_window(handle, [](zazi::Window& w, zazi::App&) {
      w.activate();
      return w.platform_window().raw_handle();
    });
    EXPECT_TRUE(pump_until([&] { return *in_window(handle, [](zazi::Window& w, zazi::App&) { return w.is_active(); }); }));
    return {handle, raw};
  }
  // What another client reads from CLIPBOARD; none when it got no answer.
  std::optional<std::optional<std::string>> read_as_peer() {
    std::optional<std::optional<std::string>> read;
    std::thread peer([&] { read.emplace(read_clipboard_as_peer()); });
    pump_until([&] { return read.has_value(); });
    peer.join();
    return read;
  }
  void settle(zazi::AnyWindowHandle handle) {
    x11test::pump_until(*platform_, [] { return false; }, std::chrono::milliseconds(30));
    x11test::pump_until(*platform_, [&] {
      return !*in_window(handle, [](zazi::Window& w, zazi::App&) { return w.needs_present() || w.dirty(); });
    });
  }
};

TEST_F(RichTextX11Test, CtrlCCopiesTheSelectionsMarkdownForAnotherClient) {
  std::optional<zazi::Entity<headless::test::TestRichText>> rich;
  const std::string markdown = "one **two** three\n\nfour five";
  const auto [handle, raw] = open_active(
      [&](zazi::Window& window, zazi::App& a) {
        if (!rich) {
          headless::test::register_code_font(window);
          headless::test::install_syntax(a);
          headless::headless_init(a);
          rich = headless::new_rich_text<headless::RichTextNodes>(a, headless::SharedString(markdown),
                                                                   headless::markdown_to_rich_text(markdown),
                                                                   headless::test::window_test_renderers());
          rich->read(a).state->borrow_mut()->selectable = true;
        }
        return zazi::into_element(zazi::div()
                                      .style([](zazi::StyleRefinement& s) {
                                        s.size.width = geometry::Length(Pixels(300));
                                        s.size.height = geometry::Length(Pixels(100));
                                        s.text = headless::test::mono_text();
                                        s.background = zazi::Fill(zazi::Hsla{0, 0, 1, 1});
                                      })
                                      .child(*rich));
      },
      300, 100);

  xtest_move(*platform_, raw, static_cast<int>(column_x(0)), static_cast<int>(row_y(0)));
  settle(handle);
  xtest_left_button(*platform_, true);
  settle(handle);
  xtest_move(*platform_, raw, static_cast<int>(column_x(4)), static_cast<int>(row_y(1)));
  settle(handle);
  xtest_left_button(*platform_, false);
  settle(handle);
  xtest_chord(*platform_, {"Control_L", "c"});
  settle(handle);

  const auto read = read_as_peer();
  ASSERT_TRUE(read && *read) << "the peer got no answer";
  EXPECT_EQ(**read, "one **two** three\n\nfour");
}

TEST_F(RichTextX11Test, ACodeBlocksCopyButtonWritesItsTextForAnotherClient) {
  std::optional<zazi::Entity<radix_themes::RichText>> rich;
  const auto [handle, raw] = open_active(
      [&](zazi::Window& window, zazi::App& a) {
        if (!rich) {
          headless::test::register_code_font(window);
          headless::test::install_syntax(a);
          headless::headless_init(a);
          radix_themes::test::install(a, radix_themes::radix_default_theme());
          rich = radix_themes::radix_rich_text_new(a, headless::SharedString("```\nlet x = 1;\n```"));
        }
        return zazi::into_element(zazi::div()
                                      .style([](zazi::StyleRefinement& s) {
                                        s.size.width = geometry::Length(Pixels(300));
                                        s.size.height = geometry::Length(Pixels(100));
                                        s.background = zazi::Fill(zazi::Hsla{0, 0, 1, 1});
                                      })
                                      .child(*rich));
      },
      300, 100);
  // The button's middle: 1 px of border, 16 px of padding and half of its 32 px in from the right;
  // below the border and 8 px of padding, half of it down.
  xtest_move(*platform_, raw, 300 - 1 - 16 - 16, 1 + 8 + 16);
  settle(handle);
  xtest_left_button(*platform_, true);
  settle(handle);
  xtest_left_button(*platform_, false);
  settle(handle);

  const auto read = read_as_peer();
  ASSERT_TRUE(read && *read) << "the peer got no answer";
  EXPECT_EQ(**read, "let x = 1;");
}

}  // namespace
}  // namespace x11test
