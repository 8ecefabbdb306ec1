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
#include "x11_paced_fixture.h"
#include "x11_readback.h"
#include "x11_text_peer.h"
#include "xtest_pointer.h"

namespace x11test {
namespace {

using geometry::Pixels;
using headless::test::column_x;
using headless::test::row_y;

class RichTextX11Test : public X11PacedAppTest {
 protected:
  // A window at (20, 20) of `build`'s element, active; its handle and the X window.
  std::pair<zazi::AnyWindowHandle, std::uint64_t> open_active(
      std::function<zazi::AnyElement(zazi::Window&, zazi::App&)> build, float width, float height) {
    zazi::AnyWindowHandle handle = open_view(std::move(build), {{Pixels(20), Pixels(20)}, {Pixels(width), Pixels(height)}});
    const std::uint64_t raw = *in_window(handle, [](zazi::Window& w, zazi::App&) {
      w.activate();
      return w.platform_window().raw_handle();
    });
    EXPECT_TRUE(pump_until([&] { return *in_window(handle, [](zazi::Window& w, zazi::App&) { return w.is_active(); }); }));
    return {handle, raw};
  }
  // What another client reads from CLIPBOARD; none when it got no answer.
  std::optional<std::optional<std::string>> read_as_peer() {
    TextPeer peer;
    std::optional<std::optional<std::string>> read;
    std::thread reader([&] { read.emplace(peer.read()); });
    pump_until([&] { return read.has_value(); }, std::chrono::seconds(10));
    reader.join();
    return read;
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
