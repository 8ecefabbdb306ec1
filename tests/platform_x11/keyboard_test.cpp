// Keyboard input injected with XTest: key names, modifiers and typed text for a table of keys, on the
// US layout and on a German one set with setxkbmap (AltGr, dead keys).
#include <gmock/gmock.h>

#include <cstdlib>

#include "x11_fixture.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace x11test {
namespace {

// Checks what a window reports for injected key presses along two paths at once: the input events
// given to its on_input callback and the text calls made on its input handler. The fixture opens
// and activates one window per test and records both paths as strings in events_ and text_. A test
// presses keysyms with chord, which also pumps the event loop, then compares the logs with strings
// built by mods and down. The logs keep growing until clear is called. The keyboard layout belongs
// to the whole server, so TearDown puts the US one back.
struct RecordingHandler final : zazi::PlatformInputHandler {
  // Borrowed, not owned: the fixture passes the address of its text_, so that vector must outlive
  // the handler.
  std::vector<std::string>* log;
  std::optional<zazi::Utf16Range> marked;
  explicit RecordingHandler(std::vector<std::string>* l) : log(l) {}
  std::optional<zazi::SelectedTextRange> selected_text_range() override {
    // The handler holds no document, so it reports an empty selection at offset 0 whatever was
    // typed.
    return zazi::SelectedTextRange{{0, 0}, false};
  }
  std::optional<std::string> text_for_range(zazi::Utf16Range, zazi::Utf16Range&) override { return std::nullopt; }
  std::optional<zazi::Utf16Range> marked_text_range() override { return marked; }
  // The range is ignored. Committing text also ends any pending mark, so after a dead key is
  // completed marked_text_range answers nullopt again.
  void replace_text_in_range(std::optional<zazi::Utf16Range>, std::string_view text) override {
    log->push_back("text " + std::string(text));
    marked.reset();
  }
  void replace_and_mark_text_in_range(std::optional<zazi::Utf16Range>, std::string_view text,
                                      std::optional<zazi::Utf16Range>) override {
    log->push_back("mark " + std::string(text));
    // The length is fixed, not measured: one UTF-16 unit, which fits the single "^" this suite
    // marks.
    marked = zazi::Utf16Range{0, 1};
  }
  void unmark_text() override { marked.reset(); }
  std::optional<geometry::Bounds<geometry::Pixels>> bounds_for_range(zazi::Utf16Range) override { return std::nullopt; }
  std::optional<std::size_t> character_index_for_point(geometry::Point<geometry::Pixels>) override {
    return std::nullopt;
  }
};

class KeyboardTest : public X11Test {
 protected:
  void SetUp() override {
    X11Test::SetUp();
    // A skip in the base SetUp returns only from that function, so without this check the code
    // below would go on without a usable fixture.
    if (IsSkipped()) return;
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(dpy(), &event, &error, &major, &minor)) GTEST_SKIP() << "no XTest";
    window_ = &open(params(20, 20, 300, 200));
    window_->on_input([this](zazi::InputEvent e) {
      // Pointer motion is left out because some tests compare the whole event list exactly.
      if (!std::holds_alternative<zazi::MouseMoveEvent>(e)) events_.push_back(zazi::debug_string(e));
      return zazi::InputOutcome{};
    });
    window_->set_input_handler(std::make_unique<RecordingHandler>(&text_));
    window_->activate();
    // XTest keys go to whichever window has the focus, so nothing may be injected before this one
    // is active.
    ASSERT_TRUE(pump_until([&] { return window_->is_active(); }));
  }
  void TearDown() override {
    if (layout_changed_) set_layout("us");
    X11Test::TearDown();
  }

  // Any layout other than "us" raises layout_changed_, and a return to "us" lowers it. A failed
  // assert leaves only this function, with the flag as it was.
  void set_layout(const char* layout) {
    std::string command = std::string("setxkbmap ") + layout;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    layout_changed_ = std::string(layout) != "us";
    pump_for(std::chrono::milliseconds(100));
  }

  // Finds the physical key that carries the symbol in the current layout, without any modifier it
  // may need; a chord has to name Shift or AltGr itself.
  KeyCode code(KeySym sym) { return XKeysymToKeycode(dpy(), sym); }
  void key(KeyCode k, bool down) {
    XTestFakeKeyEvent(dpy(), k, down ? True : False, CurrentTime);
    // The server has handled this key before the next one is sent.
    XSync(dpy(), False);
  }
  // Presses the keys in order and releases them in reverse, then collects what arrived.
  void chord(std::initializer_list<KeySym> syms) { chord(std::vector<KeySym>(syms)); }
  void chord(const std::vector<KeySym>& syms) {
    std::vector<KeyCode> codes;
    for (KeySym s : syms) codes.push_back(code(s));
    for (KeyCode c : codes) key(c, true);
    // With {Shift, b}, b goes up while Shift is still held, so its KeyUp still reports shift and
    // the modifier change comes last.
    for (auto it = codes.rbegin(); it != codes.rend(); ++it) key(*it, false);
    // The wait is a fixed time, not a condition, because some chords are expected to produce no
    // text and there would be nothing to wait for.
    pump_for(std::chrono::milliseconds(40));
  }
  std::vector<std::string> key_downs() const {
    std::vector<std::string> out;
    for (const auto& e : events_) {
      // Searching backwards from position 0 can match only there, so this is a starts-with test.
      if (e.rfind("KeyDown", 0) == 0) out.push_back(e);
    }
    return out;
  }
  // Empties the vectors in place, so the handler's pointer to text_ stays valid. A mark held by
  // the handler is not touched.
  void clear() {
    events_.clear();
    text_.clear();
  }

  zazi::X11Window* window_ = nullptr;
  std::vector<std::string> events_;
  std::vector<std::string> text_;
  bool layout_changed_ = false;
};

// The result must match zazi::debug_string character for character, since the tests compare whole
// strings. The function modifier is fixed at false.
std::string mods(bool control, bool alt, bool shift, bool platform) {
  auto b = [](bool v) { return v ? "true" : "false"; };
  return std::string("Modifiers { control: ") + b(control) + ", alt: " + b(alt) + ", shift: " + b(shift) +
         ", platform: " + b(platform) + ", function: false }";
}

// An empty key_char prints None, while "a" prints Some("a"). The event is written as a first
// press, never a repeat.
std::string down(const std::string& modifiers, std::string_view key, std::optional<std::string_view> key_char) {
  return "KeyDown { keystroke: Keystroke { modifiers: " + modifiers + ", key: \"" + std::string(key) +
         "\", key_char: " + (key_char ? "Some(\"" + std::string(*key_char) + "\")" : std::string("None")) +
         " }, is_repeat: false }";
}

struct KeyCase {
  const char* name;
  std::vector<KeySym> keys;
  std::string key_down;
  // The complete list of handler calls expected; an empty list demands that nothing was typed.
  std::vector<std::string> text;
};

TEST_F(KeyboardTest, UsLayoutKeysGiveTheirNamesModifiersAndText) {
  const std::string none = mods(false, false, false, false);
  // Shift stays in the modifiers for a letter (key "a", text "A") but is dropped where the key
  // name is already the shifted character, as with "!". Alt and super keep a key_char yet type
  // nothing. Space is the reverse: no key_char, but a typed space, hence "text " followed by one
  // more blank.
  const std::vector<KeyCase> cases = {
      {"letter", {XK_a}, down(none, "a", "a"), {"text a"}},
      {"shifted letter keeps shift", {XK_Shift_L, XK_a}, down(mods(false, false, true, false), "a", "A"), {"text A"}},
      {"shifted digit is the character", {XK_Shift_L, XK_1}, down(none, "!", "!"), {"text !"}},
      {"control letter types nothing", {XK_Control_L, XK_a}, down(mods(true, false, false, false), "a", std::nullopt), {}},
      {"alt letter", {XK_Alt_L, XK_x}, down(mods(false, true, false, false), "x", "x"), {}},
      {"super is the platform key", {XK_Super_L, XK_k}, down(mods(false, false, false, true), "k", "k"), {}},
      {"enter", {XK_Return}, down(none, "enter", std::nullopt), {}},
      {"space has no key_char", {XK_space}, down(none, "space", std::nullopt), {"text  "}},
      {"function key", {XK_F5}, down(none, "f5", std::nullopt), {}},
      {"page down", {XK_Next}, down(none, "pagedown", std::nullopt), {}},
      {"escape", {XK_Escape}, down(none, "escape", std::nullopt), {}},
      {"punctuation", {XK_slash}, down(none, "/", "/"), {"text /"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clear();
    chord(c.keys);
    auto downs = key_downs();
    // A chord of two keys still gives one KeyDown, because a modifier reports ModifiersChanged
    // instead. The assert also guards downs[0] below.
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0], c.key_down);
    EXPECT_EQ(text_, c.text);
  }
}

TEST_F(KeyboardTest, ModifierKeysReportChangesOnceAndKeyUpFollows) {
  chord({XK_Shift_L, XK_b});
  std::vector<std::string> expected = {
      "ModifiersChanged { modifiers: " + mods(false, false, true, false) + ", caps_lock: false }",
      down(mods(false, false, true, false), "b", "B"),
      "KeyUp { keystroke: Keystroke { modifiers: " + mods(false, false, true, false) +
          ", key: \"b\", key_char: Some(\"B\") } }",
      "ModifiersChanged { modifiers: " + mods(false, false, false, false) + ", caps_lock: false }",
  };
  EXPECT_EQ(events_, expected);
}

TEST_F(KeyboardTest, AConsumedKeyTypesNothing) {
  // Unlike the default outcome returned in SetUp, this one keeps the key from reaching the input
  // handler as text.
  window_->on_input([](zazi::InputEvent) { return zazi::InputOutcome{false, false}; });
  chord({XK_q});
  EXPECT_TRUE(text_.empty());
}

TEST_F(KeyboardTest, GermanLayoutWithAltGrAndDeadKeysAndALayoutChange) {
  int changes = 0;
  platform_->on_keyboard_layout_change([&] { ++changes; });
  set_layout("de");
  // The notice may already have arrived while set_layout was pumping, so the test waits on the
  // count, and accepts more than one notice.
  ASSERT_TRUE(pump_until([&] { return changes > 0; }));
  EXPECT_EQ(platform_->keyboard_layout().id, "de");
  const std::string none = mods(false, false, false, false);

  clear();
  chord({XK_z});  // the German z sits where the US y is
  EXPECT_THAT(key_downs(), ::testing::ElementsAre(down(none, "z", "z")));
  EXPECT_THAT(text_, ::testing::ElementsAre("text z"));

  // AltGr is neither control nor alt; the key is the plain q, the text is @.
  clear();
  chord({XK_ISO_Level3_Shift, XK_q});
  EXPECT_THAT(key_downs(), ::testing::ElementsAre(down(none, "q", "@")));
  EXPECT_THAT(text_, ::testing::ElementsAre("text @"));

  // A dead circumflex marks its character; the next key completes it without being dispatched.
  clear();
  chord({XK_dead_circumflex});
  // The logs are not cleared between the two chords, so the checks below see the whole sequence.
  chord({XK_e});
  EXPECT_THAT(text_, ::testing::ElementsAre("mark ^", "text \u00ea"));
  EXPECT_EQ(key_downs().size(), 1u);
}

}  // namespace
}  // namespace x11test
