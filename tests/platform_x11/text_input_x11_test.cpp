// The text inputs in real windows under Xvfb: a Hangul syllable composed with a real XIM server
// (nabi) and committed into a TextField, and text copied to and pasted from another X client on
// its own connection (line breaks of other systems included), with the keys pressed through XTest.
#include <gmock/gmock.h>

#include <cstdlib>
#include <thread>

#include "headless/components/text_area/text_area.h"
#include "headless/components/text_field/text_field.h"
#include "headless/components/text_input/text_input_actions.h"
#include "x11_app_fixture.h"
#include "x11_readback.h"
#include "x11_text_peer.h"
#include "xim_server.h"
#include "xtest_pointer.h"
#include "zazi/window/window_focus.h"

namespace x11test {
namespace {

using namespace zazi;
using geometry::Pixels;

class TextInputX11Test : public X11AppTest {
 protected:
  void SetUp() override {
    if (with_input_method_) {
      if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display (run under scripts/with-services)";
      if (!XimServer::installed()) GTEST_SKIP() << "no XIM server installed (scripts/setup installs nabi)";
      // Read when the platform opens its connection.
      ::setenv("XMODIFIERS", XimServer::kModifiers, 1);
      ASSERT_TRUE(server_.start()) << "the XIM server did not start";
    }
    X11AppTest::SetUp();
    if (!platform_) return;
    if (!xtest_available(*platform_)) GTEST_SKIP() << "no XTest";
    // Without the pacing thread no frame is drawn and the window never settles.
    start_frame_pacing(*platform_);
    update([](App& app) { bind_keys(app, headless::text_input_key_bindings()); });
    handle_ = open_view(
        [this](Window& window, App& app) {
          if (!field_) {
            field_ = headless::new_text_field_entity(window, app);
            area_ = headless::new_text_area_entity(window, app);
            area_->read(app).shared_state->borrow_mut()->rows = 3;
          }
          return into_element(div().child(*field_).child(*area_));
        },
        {{Pixels(20), Pixels(20)}, {Pixels(300), Pixels(120)}});
    raw_ = *in_window(handle_, [](Window& w, App&) { return w.platform_window().raw_handle(); });
    in_window(handle_, [](Window& w, App&) { w.activate(); });
    ASSERT_TRUE(pump_until([&] { return *in_window(handle_, [](Window& w, App&) { return w.is_active(); }); }));
  }
  void TearDown() override {
    if (platform_) stop_frame_pacing(*platform_);
    X11AppTest::TearDown();
    if (with_input_method_) {
      server_.stop();
      ::unsetenv("XMODIFIERS");
    }
  }

  template <class C>
  void focus(const Entity<C>& input) {
    FocusId id = update([&](App& app) { return input.read(app).shared_state->borrow()->focus_handle.id(); });
    in_window(handle_, [&](Window& w, App&) { window_focus(w, id); });
    settle(handle_);
  }
  template <class C>
  std::string text(const Entity<C>& input) {
    return update([&](App& app) { return input.read(app).shared_state->borrow()->text.str(); });
  }
  template <class C>
  bool composing(const Entity<C>& input) {
    return update([&](App& app) { return input.read(app).shared_state->borrow()->marked_range.has_value(); });
  }
  template <class C>
  void set_text(const Entity<C>& input, std::string value) {
    update([&](App& app) {
      const C& c = input.read(app);
      c.shared_state->borrow_mut()->text = xstd::SharedString(std::move(value));
      app.notify(input.entity_id());
    });
    settle(handle_);
  }
  void keys(std::initializer_list<const char*> syms) {
    xtest_chord(*platform_, syms);
    settle(handle_);
  }
  // Runs `body` (a blocking X client) on another thread while this one pumps the application.
  template <class F>
  auto while_pumping(F body) {
    std::optional<decltype(body())> result;
    std::thread t([&] { result.emplace(body()); });
    pump_until([&] { return result.has_value(); }, std::chrono::seconds(10));
    t.join();
    return std::move(*result);
  }

  bool with_input_method_ = false;
  XimServer server_;
  AnyWindowHandle handle_;
  std::uint64_t raw_ = 0;
  std::optional<Entity<headless::TextField>> field_;
  std::optional<Entity<headless::TextArea>> area_;
};

TEST_F(TextInputX11Test, TextCopiedFromAFieldIsReadByAnotherClient) {
  focus(*field_);
  keys({"h"});
  keys({"i"});
  ASSERT_EQ(text(*field_), "hi") << "typed through the keymap";
  keys({"Control_L", "a"});
  keys({"Control_L", "c"});
  TextPeer peer;
  EXPECT_EQ(while_pumping([&] { return peer.read(); }), "hi");
}

TEST_F(TextInputX11Test, TextOfAnotherClientIsPastedWithItsLineBreaks) {
  TextPeer peer;
  peer.serve("one\r\ntwo\rthree");
  focus(*field_);
  keys({"Control_L", "v"});
  EXPECT_EQ(text(*field_), "one two three") << "a field pastes line breaks as spaces";
  focus(*area_);
  keys({"Control_L", "v"});
  EXPECT_EQ(text(*area_), "one\ntwo\nthree") << "an area as line feeds";
  peer.stop();
}

class TextInputInputMethodX11Test : public TextInputX11Test {
 protected:
  TextInputInputMethodX11Test() { with_input_method_ = true; }
};

TEST_F(TextInputInputMethodX11Test, AHangulSyllableIsComposedOnTheSpotAndCommitted) {
  focus(*field_);
  keys({"Shift_L", "space"});  // the server's switch to Hangul
  // The server asks for the keys only once it has seen the switch: until then a jamo key types
  // its letter, which is taken back before the next try.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!composing(*field_) && std::chrono::steady_clock::now() < deadline) {
    set_text(*field_, "");
    keys({"r"});
    pump_until([&] { return composing(*field_) || !text(*field_).empty(); });
  }
  ASSERT_TRUE(composing(*field_)) << "no composition started";
  EXPECT_EQ(text(*field_), "\u3131");
  keys({"k"});
  ASSERT_TRUE(pump_until([&] { return text(*field_) == "\uac00"; })) << text(*field_);
  EXPECT_TRUE(composing(*field_));
  keys({"space"});  // ends the syllable, then types the space itself
  ASSERT_TRUE(pump_until([&] { return text(*field_) == "\uac00 "; })) << text(*field_);
  EXPECT_FALSE(composing(*field_));
}

}  // namespace
}  // namespace x11test
