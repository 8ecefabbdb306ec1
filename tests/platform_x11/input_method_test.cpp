// A real XIM server under the test's X server: a Hangul input method, which composes syllables on
// the spot. Keys are injected with XTest; the focused element's input handler records the marked
// text with its caret (UTF-16 offsets) and the committed text, which comes in as typed text.
#include <gmock/gmock.h>

#include <cstdlib>

#include "x11_fixture.h"
#include "xim_server.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace x11test {
namespace {

struct ComposingHandler final : zazi::PlatformInputHandler {
  std::vector<std::string>* log;
  std::optional<zazi::Utf16Range> marked;
  explicit ComposingHandler(std::vector<std::string>* l) : log(l) {}
  std::optional<zazi::SelectedTextRange> selected_text_range() override {
    return zazi::SelectedTextRange{{0, 0}, false};
  }
  std::optional<std::string> text_for_range(zazi::Utf16Range, zazi::Utf16Range&) override { return std::nullopt; }
  std::optional<zazi::Utf16Range> marked_text_range() override { return marked; }
  void replace_text_in_range(std::optional<zazi::Utf16Range>, std::string_view text) override {
    log->push_back("text " + std::string(text));
    marked.reset();
  }
  void replace_and_mark_text_in_range(std::optional<zazi::Utf16Range>, std::string_view text,
                                      std::optional<zazi::Utf16Range> selected) override {
    std::string entry = "mark " + std::string(text);
    if (selected) entry += " @" + std::to_string(selected->start) + "-" + std::to_string(selected->end);
    log->push_back(entry);
    marked = text.empty() ? std::nullopt : std::optional(zazi::Utf16Range{0, 1});
  }
  void unmark_text() override { marked.reset(); }
  std::optional<geometry::Bounds<geometry::Pixels>> bounds_for_range(zazi::Utf16Range) override {
    return std::nullopt;
  }
  std::optional<std::size_t> character_index_for_point(geometry::Point<geometry::Pixels>) override {
    return std::nullopt;
  }
};

class InputMethodTest : public X11Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display (run under scripts/with-services)";
    if (!XimServer::installed()) GTEST_SKIP() << "no XIM server installed (scripts/setup installs nabi)";
    ::setenv("XMODIFIERS", XimServer::kModifiers, 1);
    if (!start_later_) start_server();
    X11Test::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (hold_input_method_) client().input_method_delay = std::chrono::hours(1);
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(dpy(), &event, &error, &major, &minor)) GTEST_SKIP() << "no XTest";
    window_ = &open(params(20, 20, 300, 200));
    window_->on_input([this](zazi::InputEvent e) {
      if (std::holds_alternative<zazi::KeyDownEvent>(e)) {
        log_.push_back("key " + std::get<zazi::KeyDownEvent>(e).keystroke.key);
      }
      return zazi::InputOutcome{};
    });
    window_->set_input_handler(std::make_unique<ComposingHandler>(&log_));
    window_->activate();
    ASSERT_TRUE(pump_until([&] { return window_->is_active(); }));
  }
  void TearDown() override {
    X11Test::TearDown();
    stop_server();
    ::unsetenv("XMODIFIERS");
  }

  void start_server() { ASSERT_TRUE(server_.start()) << "the XIM server did not start"; }
  void stop_server() { EXPECT_TRUE(server_.stop()); }

  KeyCode code(KeySym sym) { return XKeysymToKeycode(dpy(), sym); }
  // Presses the keys in order and releases them in reverse.
  void type(std::initializer_list<KeySym> syms) {
    std::vector<KeyCode> codes;
    for (KeySym s : syms) codes.push_back(code(s));
    for (KeyCode c : codes) XTestFakeKeyEvent(dpy(), c, True, CurrentTime);
    for (auto it = codes.rbegin(); it != codes.rend(); ++it) XTestFakeKeyEvent(dpy(), *it, False, CurrentTime);
    XSync(dpy(), False);
  }
  bool log_reaches(std::size_t size) {
    return pump_until([&] { return log_.size() >= size; }, std::chrono::seconds(10));
  }
  // Switches the server to Hangul (shift-space) and begins a syllable with ㄱ. The server asks for
  // the keys only once it has seen the switch, so the first jamo is typed until it is composed
  // (until then each one arrives as an ordinary key).
  void start_syllable() {
    type({XK_Shift_L, XK_space});
    log_.clear();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      // Each probe is waited for: the start of a composition, or an ordinary key and its text.
      std::size_t before = log_.size();
      type({XK_r});
      ASSERT_TRUE(log_reaches(before + 1)) << ::testing::PrintToString(log_);
      if (log_.back().rfind("mark ", 0) == 0) break;
      ASSERT_TRUE(log_reaches(before + 2)) << ::testing::PrintToString(log_);
    }
    EXPECT_EQ(log_.back(), "mark \u3131 @1-1");
    log_.clear();
  }

  bool start_later_ = false;
  bool hold_input_method_ = false;  // opened by the first key only
  XimServer server_;
  zazi::X11Window* window_ = nullptr;
  std::vector<std::string> log_;
};

TEST_F(InputMethodTest, SyllablesAreMarkedOnTheSpotAndCommittedAsTypedText) {
  ASSERT_NO_FATAL_FAILURE(start_syllable());
  type({XK_k});  // 가
  type({XK_r});  // 각
  ASSERT_TRUE(log_reaches(2));
  EXPECT_THAT(log_, ::testing::ElementsAre("mark \uac00 @1-1", "mark \uac01 @1-1"));
  log_.clear();
  // The next vowel takes the last consonant: 가 is committed and 가 composed anew.
  type({XK_k});
  ASSERT_TRUE(log_reaches(3));
  EXPECT_THAT(log_, ::testing::ElementsAre("mark ", "text \uac00", "mark \uac00 @1-1"));
  log_.clear();
  // Space ends the syllable and is then typed itself.
  type({XK_space});
  ASSERT_TRUE(log_reaches(4));
  EXPECT_THAT(log_, ::testing::ElementsAre("mark ", "text \uac00", "key space", "text  "));
}

TEST_F(InputMethodTest, KeysTheServerPassesOnAreDispatchedAndTyped) {
  // Not in Hangul mode the server hands every key back.
  type({XK_a});
  ASSERT_TRUE(log_reaches(2));
  EXPECT_THAT(log_, ::testing::ElementsAre("key a", "text a"));
}

TEST_F(InputMethodTest, AServerThatGoesAwayEndsItsCompositionAndKeysGoToTheKeymap) {
  ASSERT_NO_FATAL_FAILURE(start_syllable());
  stop_server();
  ASSERT_TRUE(pump_until([&] { return !window_->core()->input_context->active(); }, std::chrono::seconds(5)));
  EXPECT_THAT(log_, ::testing::ElementsAre("text "));
  log_.clear();
  type({XK_k});
  ASSERT_TRUE(log_reaches(2));
  EXPECT_THAT(log_, ::testing::ElementsAre("key k", "text k"));
}

class LateInputMethodTest : public InputMethodTest {
 protected:
  LateInputMethodTest() { start_later_ = true; }
};

TEST_F(LateInputMethodTest, AServerStartedAfterTheWindowIsTakenUp) {
  ASSERT_FALSE(window_->core()->input_context->active());
  ASSERT_NO_FATAL_FAILURE(start_server());
  ASSERT_TRUE(pump_until([&] { return window_->core()->input_context->active(); }, std::chrono::seconds(5)));
  ASSERT_NO_FATAL_FAILURE(start_syllable());
  type({XK_k});
  ASSERT_TRUE(log_reaches(1));
  EXPECT_THAT(log_, ::testing::ElementsAre("mark \uac00 @1-1"));
}

// The input method opens a moment after the first frame; keys typed into the first frame's window
// before then open it at once and reach the server, or, without a server, the keymap.
class HeldInputMethodTest : public InputMethodTest {
 protected:
  HeldInputMethodTest() { hold_input_method_ = true; }
};

TEST_F(HeldInputMethodTest, TheFirstKeysOpenTheInputMethodAndAreComposed) {
  ASSERT_FALSE(client().input_method().started());
  ASSERT_FALSE(window_->core()->input_context->active());
  ASSERT_NO_FATAL_FAILURE(start_syllable());
  EXPECT_TRUE(window_->core()->input_context->active());
  type({XK_k});
  ASSERT_TRUE(log_reaches(1));
  EXPECT_THAT(log_, ::testing::ElementsAre("mark \uac00 @1-1"));
}

class HeldInputMethodWithoutServerTest : public InputMethodTest {
 protected:
  HeldInputMethodWithoutServerTest() {
    start_later_ = true;
    hold_input_method_ = true;
  }
};

TEST_F(HeldInputMethodWithoutServerTest, TheFirstKeyIsTypedThroughTheKeymap) {
  ASSERT_FALSE(client().input_method().started());
  type({XK_a});
  ASSERT_TRUE(log_reaches(2));
  EXPECT_THAT(log_, ::testing::ElementsAre("key a", "text a"));
  EXPECT_TRUE(client().input_method().started());
  EXPECT_FALSE(window_->core()->input_context->active());
}

}  // namespace
}  // namespace x11test
