// The text field on the headless window, keys through the library's bindings: typing, the
// composition, moves and selections by key and by mouse, deletions, the clipboard, undo, focus
// and blur, a disabled field, the wheel, and what a field does with text it cannot show.
#include <gmock/gmock.h>

#include "headless/components/text_input/text_input_layout.h"
#include "headless/components/text_input/text_input_test_support.h"
#include "zizurez/xtext/text_cursor_parental.h"
#include "zazi/app/test_app.h"
#include "zazi/renderer/image.h"

namespace headless {
namespace {

using test::FieldWindow;
using ::testing::ElementsAre;

// Without an item the clipboard stays as it is.
void clipboard(FieldWindow& t, std::optional<zazi::ClipboardItem> item) {
  if (item) t.w->app.t.platform().write_to_clipboard(std::move(*item));
}
// nullopt means that the clipboard holds no item, which is how a test sees that a copy wrote
// nothing.
std::optional<std::string> clipboard_text(FieldWindow& t) {
  auto item = t.w->app.t.platform().read_from_clipboard();
  if (!item) return std::nullopt;
  return item->text();
}

TEST(TextFieldWindow, TypedTextGoesInAtTheCaretAndEachEditIsHeardOnceFromEach) {
  FieldWindow t;
  t.focus();
  // Drops whatever gaining the focus logged, so that the comparison below sees edits alone.
  t.log.clear();
  // Each character is an edit of its own, so two letters make four log entries.
  t.type("ab");
  EXPECT_EQ(t.text(), "ab");
  EXPECT_EQ(t.caret(), 2u);
  // The input's subscribers hear each edit first, the field's exactly once after them.
  EXPECT_THAT(t.log, ElementsAre("input Change(a)", "outer Change(a)", "input Change(ab)", "outer Change(ab)"));
  t.key("left");
  t.type("X");
  EXPECT_EQ(t.text(), "aXb");
  EXPECT_EQ(t.caret(), 2u);
}

TEST(TextFieldWindow, ANewEditAfterAnUndoLeavesNothingToRedo) {
  FieldWindow t;
  t.focus();
  t.type("hello");
  t.key("ctrl-z");
  ASSERT_EQ(t.text(), "");
  // The pause closes the undo group of "hello". The "x" typed next is then a step of its own,
  // which the second ctrl-z can take back by itself.
  t.w->app.t.advance_clock(std::chrono::seconds(2));
  t.type("x");
  t.key("ctrl-y");
  EXPECT_EQ(t.text(), "x") << "the undone text is not put back at its old range";
  EXPECT_EQ(t.caret(), 1u);
  t.key("ctrl-z");
  EXPECT_EQ(t.text(), "");
  t.key("ctrl-y");
  EXPECT_EQ(t.text(), "x") << "what the new edit undid is redone";
}

TEST(TextFieldWindow, ACompositionIsMarkedThenCommittedAndUndoneInOneStep) {
  FieldWindow t;
  t.focus();
  t.type("abcd");
  t.key("left");
  t.key("left");
  ASSERT_EQ(t.caret(), 2u);
  t.w->app.t.advance_clock(std::chrono::seconds(2));  // the typing is a group of its own
  // No range is given and nothing is marked yet, so the text goes in at the caret: 2 bytes at byte
  // 2 are marked as 2 to 4.
  t.handler()->replace_and_mark_text_in_range(std::nullopt, "xy", std::nullopt);
  t.w->frame();
  EXPECT_EQ(t.text(), "abxycd");
  EXPECT_EQ(t.marked(), (ByteRange{2, 4}));
  EXPECT_EQ(t.selection(), (ByteRange{4, 4}));
  EXPECT_EQ(t.caret(), 4u) << "the caret is at the end of the composition";
  EXPECT_EQ(t.handler()->marked_text_range(), (zazi::Utf16Range{2, 4}));
  // Again without a range, but now there is marked text, and that is what gets replaced: "xyz"
  // takes the place of "xy" and the mark grows to 2 to 5.
  t.handler()->replace_and_mark_text_in_range(std::nullopt, "xyz", std::nullopt);
  EXPECT_EQ(t.text(), "abxyzcd");
  EXPECT_EQ(t.marked(), (ByteRange{2, 5}));
  // The commit replaces the marked "xyz" as well and ends the mark; one byte at 2 leaves the caret
  // at 3.
  t.handler()->replace_text_in_range(std::nullopt, "Z");
  t.w->frame();
  EXPECT_EQ(t.text(), "abZcd");
  EXPECT_FALSE(t.marked());
  EXPECT_EQ(t.caret(), 3u);
  // The undo skips the intermediate "xy" and "xyz" and goes straight back to the text before the
  // composition.
  t.key("ctrl-z");
  EXPECT_EQ(t.text(), "abcd") << "the whole composition is one undo step";
}

// Type "x", select all, then compose over the selection: the caret follows the composition (its
// end, or the end of the selection the input method gives), never inside a character.
TEST(TextFieldWindow, ACompositionPutsTheCaretAtItsEndOrTheSelectionItGives) {
  const std::string e_acute = "\xC3\xA9", smile = "\xF0\x9F\x98\x80";
  // selected counts UTF-16 units, while marked, selection and caret count bytes. The accented
  // letter is 1 unit and 2 bytes, so units 0 to 1 become bytes 0 to 2. The smile is 2 units and 4
  // bytes, so unit 1 falls inside its pair and is moved on to byte 4.
  struct Case {
    const char* name;
    std::string composed;
    std::optional<zazi::Utf16Range> selected;
    std::string text;
    ByteRange marked;
    ByteRange selection;
    std::size_t caret;
  } cases[] = {
      {"a two-byte character", e_acute, std::nullopt, e_acute, {0, 2}, {2, 2}, 2},
      {"a selection at its start", e_acute + "b", zazi::Utf16Range{0, 0}, e_acute + "b", {0, 3}, {0, 0}, 0},
      {"a selection over its first character", e_acute + "b", zazi::Utf16Range{0, 1}, e_acute + "b", {0, 3}, {0, 2}, 2},
      {"a selection inside a surrogate pair lands after it", smile + "b", zazi::Utf16Range{1, 1}, smile + "b", {0, 5},
       {4, 4}, 4},
  };
  for (const Case& c : cases) {
    FieldWindow t;
    t.focus();
    t.type("x");
    // With "x" selected the composition replaces it and starts at byte 0, so the expected ranges
    // need no offset.
    t.key("ctrl-a");
    t.handler()->replace_and_mark_text_in_range(std::nullopt, c.composed, c.selected);
    t.w->frame();
    EXPECT_EQ(t.text(), c.text) << c.name;
    EXPECT_EQ(t.marked(), c.marked) << c.name;
    EXPECT_EQ(t.selection(), c.selection) << c.name;
    EXPECT_EQ(t.caret(), c.caret) << c.name;
    // Cancelled, the composition leaves the caret where it began.
    t.handler()->replace_and_mark_text_in_range(std::nullopt, "", std::nullopt);
    t.w->frame();
    // The "x" that the composition replaced does not come back when it is cancelled.
    EXPECT_EQ(t.text(), "") << c.name;
    EXPECT_EQ(t.caret(), 0u) << c.name;
  }
}

// A masked field shows one "*" per character; a click on the k-th asterisk puts the caret before
// the k-th character, and what is typed there keeps the text UTF-8.
TEST(TextFieldWindow, AMaskedFieldMapsEachAsteriskToOneCharacter) {
  FieldWindow t([](TextInputState& s) { s.masked = true; });
  t.focus();
  // The literal is split before the "e" because a hex escape takes in every hex digit that
  // follows: "\x80e" would be read as a single escape.
  const std::string text = "a\xC3\xA9\xF0\x9F\x98\x80" "e\xCC\x81z";  // a, é, a smile, e + acute, z
  t.handler()->replace_text_in_range(std::nullopt, text);
  t.w->frame();
  EXPECT_EQ(t.state([](const TextInputState& s) { return xcompute_text(s).str(); }), "*****");
  // The characters take 1, 2, 4, 3 and 1 bytes, the e and its combining accent counting as one.
  // Five asterisks have six caret places; the last, 11, is the end of the text.
  const std::size_t starts[] = {0, 1, 3, 7, 10, 11};  // the text's index behind each asterisk
  for (std::size_t k = 0; k < std::size(starts); ++k) {
    t.press(k);
    t.release_at(t.point_at(k));
    EXPECT_EQ(t.caret(), starts[k]) << "asterisk " << k;
    // The platform is answered in UTF-16 units of the real text, not in asterisks: asterisk 3
    // stands at byte 7, which is unit 4 (1 + 1 + 2).
    EXPECT_EQ(t.handler()->character_index_for_point(t.point_at(k)),
              t.state([&](const TextInputState& s) { return utf8_to_utf16(s.text.view(), starts[k]); }))
        << "asterisk " << k;
  }
  t.press(1);
  t.release_at(t.point_at(1));
  // press and point_at take an index into the shown asterisks: 1 and 3 are the bytes 1 and 7 of
  // the text, with the accented letter and the smile between them.
  t.press(3, zazi::MouseButton::Left, 1, /*shift=*/true);
  t.release_at(t.point_at(3));
  EXPECT_EQ(t.selection(), (ByteRange{1, 7})) << "a shift click extends to a character's start";
  t.press(2);
  t.release_at(t.point_at(2));
  t.type("q");
  EXPECT_EQ(t.text(), "a\xC3\xA9q\xF0\x9F\x98\x80" "e\xCC\x81z");
  // The caret is drawn at its own asterisk: after "aé" and the typed "q", the fourth.
  EXPECT_EQ(t.state([](const TextInputState& s) { return xcompute_text(s).str(); }), "******");
  // A byte index into the real text: 1 for "a", 2 for the accented letter and 1 for "q". The line
  // boxes hold asterisks of one byte each, so the same place is index 3 there.
  EXPECT_EQ(t.caret(), 4u);
  const auto cursor = t.state([](const TextInputState& s) { return s.cursor; });
  const Pixels caret_x = t.w->app.t.read(cursor, [](const zizurez::TextCursor& c) { return c.position.x; });
  EXPECT_EQ(caret_x, t.state([](const TextInputState& s) {
    return zazi::line_boxes_position_for_utf8_ix(s.line_boxes, 3)->position.x;
  }));
}

TEST(TextFieldWindow, SelectingToAnIndexInsideACharacterStopsAtItsStart) {
  FieldWindow t;
  t.focus();
  t.handler()->replace_text_in_range(std::nullopt, "a\xC3\xA9" "b");
  t.w->frame();
  // Puts the anchor of the following selection at 0.
  t.key("home");
  const TextInputStateCell cell = t.cell();
  const zazi::EntityId owner = t.component->entity_id();
  // The accented letter covers bytes 1 and 2, so index 2 is inside it and the head goes back to 1.
  // Left at 2, a later edit could cut the character in two.
  t.w->app.t.update([&](zazi::App& app) { text_input_select_to(cell, 2, owner, app); });
  EXPECT_EQ(t.selection(), (ByteRange{0, 1}));
  EXPECT_EQ(t.caret(), 1u);
  t.w->app.t.update([&](zazi::App& app) { text_input_move_cursor_to(cell, 99, owner, app); });
  EXPECT_EQ(t.caret(), 4u) << "beyond the text: its end";
}

#ifndef NDEBUG
// The caret is set directly on its entity, to byte 1 of a 2-byte character, without the rounding
// that the input's own moves do. The empty update_state then leads to the check that ends the
// process. EXPECT_DEATH runs the block in a child process, so the window is built inside it, and
// with NDEBUG defined the test is not compiled.
TEST(TextFieldWindowDeathTest, ACaretLeftInsideACharacterStopsADebugBuild) {
  EXPECT_DEATH(
      {
        FieldWindow t;
        t.focus();
        t.handler()->replace_text_in_range(std::nullopt, "\xC3\xA9");
        const auto cursor = t.state([](const TextInputState& s) { return s.cursor; });
        t.w->app.t.update([&](zazi::App& app) { zizurez::set_text_cursor_state(app, cursor, 1); });
        t.update_state([](TextInputState&) {});
      },
      "text input off a character boundary after the last frame: the caret at 1 in a text of 2 bytes");
}
#endif

TEST(TextFieldWindow, ShiftAndWordMovesSelect) {
  FieldWindow t;
  t.focus();
  t.type("foo bar baz");
  t.key("shift-left");
  t.key("shift-left");
  // The anchor stays at 11 and the head, where the caret is, moves to 9; the range is given in
  // ascending order whichever way it was made.
  EXPECT_EQ(t.selection(), (ByteRange{9, 11}));
  EXPECT_EQ(t.caret(), 9u);
  t.key("home");
  EXPECT_FALSE(t.selection());
  EXPECT_EQ(t.caret(), 0u);
  t.key("shift-end");
  EXPECT_EQ(t.selection(), (ByteRange{0, 11}));
  t.key("right");
  EXPECT_EQ(t.caret(), 11u) << "right with a selection goes to its end";
}

TEST(TextFieldWindow, WordMovesAndDeletions) {
  FieldWindow t;
  t.focus();
  t.type("foo (bar)");
  // The letters of the two words are at 0 to 3 and 5 to 8. Moves to the left stop at a word's
  // start and moves to the right at its end, passing over the space and the brackets: 9, 5, 0,
  // then 3, 8.
  t.dispatch(text_input::AltLeft{});
  EXPECT_EQ(t.caret(), 5u);
  t.dispatch(text_input::AltLeft{});
  EXPECT_EQ(t.caret(), 0u);
  t.dispatch(text_input::AltRight{});
  EXPECT_EQ(t.caret(), 3u);
  t.dispatch(text_input::SelectAltRight{});
  EXPECT_EQ(t.selection(), (ByteRange{3, 8}));
  t.key("end");
  // ctrl-backspace runs the word deletion (the later binding) and not also a grapheme deletion.
  t.key("ctrl-backspace");
  // From 9 the deletion runs back to the word's start at 5, so the closing bracket goes together
  // with "bar".
  EXPECT_EQ(t.text(), "foo (");
  t.key("home");
  t.key("ctrl-delete");
  EXPECT_EQ(t.text(), " (");
  t.key("delete");
  EXPECT_EQ(t.text(), "(");
  t.key("end");
  t.key("backspace");
  EXPECT_EQ(t.text(), "");
}

TEST(TextFieldWindow, GraphemesAreOneStep) {
  FieldWindow t;
  t.focus();
  // "a" is 1 byte, the e with its combining accent 3, and the flag 8, being two regional
  // indicators of 4 bytes each: the steps are at 0, 1, 4 and 12.
  t.handler()->replace_text_in_range(std::nullopt, "ae\xCC\x81\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7");
  t.w->frame();
  ASSERT_EQ(t.caret(), 12u);
  t.key("left");
  EXPECT_EQ(t.caret(), 4u) << "a flag is one step";
  t.key("shift-left");
  EXPECT_EQ(t.selection(), (ByteRange{1, 4})) << "so is an accented letter";
  t.key("backspace");
  EXPECT_EQ(t.text(), "a\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7");
  t.key("end");
  t.key("backspace");
  EXPECT_EQ(t.text(), "a");
}

TEST(TextFieldWindow, ClicksPlaceTheCaretDoubleClicksSelectAWordShiftClicksExtend) {
  FieldWindow t;
  t.focus();
  t.type("hello world");
  t.press(2);
  t.release_at(t.point_at(2));
  EXPECT_EQ(t.caret(), 2u);
  EXPECT_FALSE(t.selection());
  // The third argument is the click count. Index 8 is inside "world", which runs from 6 to 11, and
  // the caret goes to the word's end rather than to the clicked place.
  t.press(8, zazi::MouseButton::Left, 2);
  t.release_at(t.point_at(8));
  EXPECT_EQ(t.selection(), (ByteRange{6, 11}));
  EXPECT_EQ(t.caret(), 11u);
  // A plain click drops the word selection and sets the anchor, 3, from which the shift click
  // extends.
  t.press(3);
  t.release_at(t.point_at(3));
  t.press(9, zazi::MouseButton::Left, 1, /*shift=*/true);
  t.release_at(t.point_at(9));
  EXPECT_EQ(t.selection(), (ByteRange{3, 9}));
  // A right press moves nothing and starts no selection.
  t.press(1, zazi::MouseButton::Right);
  EXPECT_EQ(t.selection(), (ByteRange{3, 9}));
  EXPECT_EQ(t.caret(), 9u);
}

TEST(TextFieldWindow, ADragSelectsAndGoesOnPastTheBounds) {
  FieldWindow t;
  t.focus();
  t.type("drag me along");
  // The press fixes the anchor at 2 until the release, so 2 is one end of each selection below.
  t.press(2);
  t.drag_to(t.point_at(7));
  EXPECT_EQ(t.selection(), (ByteRange{2, 7}));
  // Far right of the field and below it: the head goes to the end.
  t.drag_to({Pixels(500), Pixels(90)});
  EXPECT_EQ(t.selection(), (ByteRange{2, 13}));
  t.drag_to({Pixels(-40), Pixels(5)});
  EXPECT_EQ(t.selection(), (ByteRange{0, 2})) << "back across the anchor: the ends swap";
  t.release_at({Pixels(-40), Pixels(5)});  // outside the field: the drag still ends
  // Had the release outside the bounds been missed, this move would stretch the selection to 2 to
  // 9.
  t.drag_to(t.point_at(9));
  EXPECT_EQ(t.selection(), (ByteRange{0, 2})) << "no drag without a press";
}

TEST(TextFieldWindow, CopyCutAndPaste) {
  FieldWindow t;
  t.focus();
  t.type("hello world");
  t.key("ctrl-c");
  EXPECT_FALSE(clipboard_text(t)) << "no selection: nothing is written";
  t.key("ctrl-a");
  t.key("ctrl-c");
  EXPECT_EQ(clipboard_text(t), "hello world");
  t.key("home");
  t.key("shift-right");
  t.key("shift-left");  // a present but empty selection
  // If the cut wrote its empty text, the clipboard would lose "hello world", which the next check
  // reads.
  t.key("ctrl-x");
  EXPECT_EQ(clipboard_text(t), "hello world") << "an empty selection copies nothing";
  EXPECT_EQ(t.text(), "hello world");
  t.key("shift-end");
  t.key("ctrl-x");
  EXPECT_EQ(clipboard_text(t), "hello world");
  EXPECT_EQ(t.text(), "");
  clipboard(t, zazi::ClipboardItem::from_string("one\ntwo\r\nthree"));
  t.key("ctrl-v");
  // The "\r\n" counts as one break and gives one space: 3 + 1 + 3 + 1 + 5 = 13 bytes.
  EXPECT_EQ(t.text(), "one two three") << "a field pastes line breaks as spaces";
  EXPECT_EQ(t.caret(), 13u);
  t.key("ctrl-z");
  EXPECT_EQ(t.text(), "") << "the paste is one undo step";
  t.key("ctrl-y");
  EXPECT_EQ(t.text(), "one two three");
}

TEST(TextFieldWindow, BadInputIsMadeSafe) {
  FieldWindow t;
  t.focus();
  t.type("abc");
  // A range running backwards is taken in order; one beyond the text is clamped to it.
  t.handler()->replace_text_in_range(zazi::Utf16Range{3, 1}, "X");
  EXPECT_EQ(t.text(), "aX");
  t.handler()->replace_text_in_range(zazi::Utf16Range{50, 90}, "!");
  EXPECT_EQ(t.text(), "aX!");
  // text_for_range reports here which range it really answered for, once the ends are in order and
  // within the text.
  zazi::Utf16Range adjusted;
  EXPECT_EQ(t.handler()->text_for_range({2, 0}, adjusted), "aX");
  EXPECT_EQ(adjusted, (zazi::Utf16Range{0, 2}));
  EXPECT_EQ(t.handler()->text_for_range({0, 100}, adjusted), "aX!");
  EXPECT_EQ(adjusted, (zazi::Utf16Range{0, 3}));
  // Bytes that are not UTF-8, from the clipboard or the platform, become U+FFFD.
  t.key("ctrl-a");
  // The lone 0xFF and the 0xC3 with nothing after it each become a replacement character of 3
  // bytes, so the text is 1 + 3 + 1 + 3 = 8 bytes long.
  clipboard(t, zazi::ClipboardItem::from_string("o\xFFk\xC3"));
  t.key("ctrl-v");
  EXPECT_EQ(t.text(), "o\xEF\xBF\xBDk\xEF\xBF\xBD");
  // These two bytes begin one character and become a single U+FFFD, marked from 8 to 11. The
  // selection given with them runs backwards and past the composed text, and must do no harm.
  t.handler()->replace_and_mark_text_in_range(std::nullopt, "\xE2\x82", zazi::Utf16Range{5, 2});
  EXPECT_EQ(t.marked(), (ByteRange{8, 11}));
  t.handler()->unmark_text();
  // An item with no text pastes nothing: the selected text stays, and stays selected.
  const std::string before = t.text();
  t.key("ctrl-a");
  // The item holds an image and no text. Treating that as an empty string would delete the
  // selected text.
  clipboard(t, zazi::ClipboardItem{{zazi::ClipboardImage{zazi::ImageFormat::Png, {1, 2, 3}, 1}}});
  t.key("ctrl-v");
  EXPECT_EQ(t.text(), before);
  EXPECT_EQ(t.selection(), (ByteRange{0, before.size()}));
}

TEST(TextFieldWindow, TheSelectionIsReportedInUtf16AndNeverReversed) {
  FieldWindow t;
  t.focus();
  t.type("x");
  // The text is now "x", the accented letter and "a", which start at bytes 0, 1 and 3 but at
  // UTF-16 units 0, 1 and 2.
  t.handler()->replace_text_in_range(std::nullopt, "\xC3\xA9" "a");
  t.key("home");
  t.key("right");
  t.key("right");
  t.key("shift-left");
  EXPECT_EQ(t.selection(), (ByteRange{1, 3}));
  // The selection was made leftwards, from byte 3 to 1, yet it is reported in ascending order with
  // the reversed flag false.
  EXPECT_EQ(t.handler()->selected_text_range(), (zazi::SelectedTextRange{{1, 2}, false}));
  t.key("right");
  EXPECT_EQ(t.handler()->selected_text_range(), std::nullopt) << "a caret alone is no selection";
  // An empty range still has a box, with no width but with a height, so there is a place to report
  // for a bare caret.
  auto box = t.handler()->bounds_for_range({1, 1});
  ASSERT_TRUE(box);
  EXPECT_FLOAT_EQ(box->size.width.value, 0.0f);
  EXPECT_GT(box->size.height.value, 0.0f);
  EXPECT_EQ(t.handler()->character_index_for_point(t.point_at(3)), 2u);
}

TEST(TextFieldWindow, BlurClearsTheSelectionAndRefocusEmitsFocus) {
  FieldWindow t;
  t.focus();
  t.type("abc");
  t.key("ctrl-a");
  t.log.clear();
  t.blur();
  EXPECT_FALSE(t.selection());
  EXPECT_EQ(t.caret(), 3u) << "the caret stays";
  EXPECT_THAT(t.log, ElementsAre("input Blur", "outer Blur"));
  t.focus();
  t.log.clear();
  // The field keeps the focus while the window is inactive. The exact match below also shows that
  // this round trip logs no Blur.
  t.w->control().simulate_active(false);
  t.w->control().simulate_active(true);
  t.w->frame();
  EXPECT_THAT(t.log, ElementsAre("input Focus", "outer Focus")) << "reactivation while focused";
}

TEST(TextFieldWindow, EnterIsInertAndTheAreaKeysGoOn) {
  FieldWindow t;
  t.focus();
  t.type("ab");
  // key returns whether the key went on, so true means that nothing in the field stopped it.
  EXPECT_TRUE(t.key("enter"));
  EXPECT_TRUE(t.key("shift-enter")) << "no listener in a field: the key goes on";
  EXPECT_TRUE(t.key("up"));
  t.dispatch(text_input::Enter{});
  EXPECT_EQ(t.text(), "ab");
  EXPECT_EQ(t.caret(), 2u);
}

// The window replays a held prefix's key from inside its own update when the prefix times out:
// its character still reaches the field, once.
TEST(TextFieldWindow, AHeldPrefixThatTimesOutTypesItsCharacter) {
  FieldWindow t;
  t.focus();
  t.type("ab");
  // With a two-key binding in place, the first "q" could be the start of "q q" and is held back
  // instead of typed.
  t.w->app.t.update([](zazi::App& app) {
    std::vector<zazi::KeyBinding> b;
    b.push_back(zazi::key_binding_new("q q", text_input::SelectAll{}, "TextInput"));
    zazi::bind_keys(app, std::move(b));
  });
  // Sent directly rather than through type, so that the outcome can be read: a held key does not
  // propagate, and the text has not changed yet.
  zazi::InputOutcome held = t.w->control().simulate_input(zazi::KeyDownEvent{zazi::Keystroke{{}, "q", "q"}, false});
  EXPECT_FALSE(held.propagate);
  t.w->frame();
  EXPECT_EQ(t.text(), "ab");
  // Long enough for the prefix to time out with no second "q"; the held key is then replayed as
  // typed text.
  t.w->app.t.advance_clock(std::chrono::seconds(2));
  t.w->frame();
  EXPECT_EQ(t.text(), "abq");
  EXPECT_EQ(t.caret(), 3u);
}

TEST(TextFieldWindow, ADisabledFieldTakesNoKeysNorClicksButKeepsItsPaste) {
  FieldWindow t([](TextInputState& s) {
    s.text = xstd::SharedString("fixed");
    s.disabled = true;
  });
  t.focus();
  t.type("x");
  EXPECT_EQ(t.text(), "fixed");
  t.press(2);
  EXPECT_EQ(t.caret(), 0u);
  // Styles set before the pointer moved are not part of the check, so the loop starts at the count
  // taken here.
  std::size_t before = t.w->app.t.platform().cursor_styles().size();
  t.w->move(10, 10);
  for (std::size_t i = before; i < t.w->app.t.platform().cursor_styles().size(); ++i) {
    EXPECT_NE(t.w->app.t.platform().cursor_styles()[i], zazi::CursorStyle::IBeam);
  }
  // Key bindings can name this context, as the "q q" binding in the test above does; without it on
  // the stack such a binding does not match.
  bool has_context = t.w->with_window([](zazi::Window& window, zazi::App&) {
    auto stack = zazi::window_context_stack(window);
    for (const auto& context : stack) {
      if (context.contains("TextInput")) return true;
    }
    return false;
  }).value();
  EXPECT_FALSE(has_context);
  EXPECT_TRUE(t.w->with_window([](zazi::Window& window, zazi::App& app) {
    return zazi::window_is_action_available(window, text_input::Paste{}, app);
  }).value()) << "the paste listener stays";
  clipboard(t, zazi::ClipboardItem::from_string("more"));
  t.key("ctrl-v");
  EXPECT_EQ(t.text(), "fixed") << "and the edit step refuses it";
}

TEST(TextFieldWindow, TheWheelStopsOnlyWhenItScrolls) {
  // A field inside a scrolling container: a wheel the field cannot use reaches the container.
  FieldWindow t({}, 200, 100);
  t.focus();
  zazi::ScrollWheelEvent e = zazi::test::wheel_pixels(20, 10, -30);
  EXPECT_TRUE(t.w->control().simulate_input(e).propagate) << "nothing to scroll: the wheel goes on";
  t.type("a long line of text that runs past the right edge of the field");
  // The caret is at the end of the line, so this negative offset is also the furthest the text can
  // scroll, and the later checks use it as the limit.
  float x = t.state([](const TextInputState& s) { return s.scroll_handle.offset().x.value; });
  EXPECT_LT(x, 0.0f) << "typing past the edge scrolled";
  zazi::ScrollWheelEvent sideways;
  sideways.position = {Pixels(20), Pixels(10)};
  // A positive delta moves the text back towards its start: 40 pixels from the limit give x + 40.
  sideways.delta = zazi::ScrollDelta{geometry::Point<Pixels>{Pixels(40), Pixels(0)}};
  EXPECT_FALSE(t.w->control().simulate_input(sideways).propagate);
  EXPECT_FLOAT_EQ(t.state([](const TextInputState& s) { return s.scroll_handle.offset().x.value; }), x + 40.0f);
  // Of these 400 pixels 40 can be used, and a partly used wheel is still stopped. The same event
  // sent once more finds nothing left to scroll and goes on.
  sideways.delta = zazi::ScrollDelta{geometry::Point<Pixels>{Pixels(-400), Pixels(0)}};
  EXPECT_FALSE(t.w->control().simulate_input(sideways).propagate);
  EXPECT_FLOAT_EQ(t.state([](const TextInputState& s) { return s.scroll_handle.offset().x.value; }), x)
      << "no further than the line's end";
  EXPECT_TRUE(t.w->control().simulate_input(sideways).propagate) << "at the limit the wheel goes on";
}

TEST(TextFieldWindow, TypingPastTheEdgeKeepsTheCaretAtTheEdge) {
  FieldWindow t;
  t.focus();
  t.type("0123456789012345678901234567890123456789");
  // The caret's own width is taken off because the caret must fit inside the viewport, not start
  // at its edge.
  float right = t.state([](const TextInputState& s) {
    return s.bounds.origin.x.value + s.bounds.size.width.value - zizurez::kCaretWidth;
  });
  EXPECT_NEAR(t.point_at(40).x.value, right, 0.01f) << "the caret sits on the viewport's right edge";
  t.key("home");
  EXPECT_FLOAT_EQ(t.state([](const TextInputState& s) { return s.scroll_handle.offset().x.value; }), 0.0f);
}

TEST(TextFieldWindow, AFilterRefusesAndUndoRespectsIt) {
  FieldWindow t([](TextInputState& s) {
    // The filter is given the whole text that an edit would leave, not the typed piece. That is
    // how it can refuse a deletion: "12" may become "1", but "1" may not become "".
    s.filter = [](std::string_view text) {
      return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
    };
  });
  t.focus();
  t.type("1a2");
  EXPECT_EQ(t.text(), "12");
  // Keeps the deletion out of the typing's undo group, so that the first ctrl-z brings back the
  // "2" and no more.
  t.w->app.t.advance_clock(std::chrono::seconds(2));
  t.log.clear();
  t.key("backspace");
  t.key("backspace");
  EXPECT_EQ(t.text(), "1") << "the last digit stays";
  EXPECT_THAT(t.log, ElementsAre("input Change(1)", "outer Change(1)"));
  // Undoing the deletion works; undoing the first digit would empty the text and is refused,
  // leaving text and stacks as they were (so a redo cannot duplicate it).
  t.key("ctrl-z");
  EXPECT_EQ(t.text(), "12");
  std::size_t undo = t.state([](const TextInputState& s) { return s.history.undo_stack.size(); });
  t.key("ctrl-z");
  EXPECT_EQ(t.text(), "12");
  EXPECT_EQ(t.state([](const TextInputState& s) { return s.history.undo_stack.size(); }), undo);
  // The redo entry of the deletion has survived the refused undo, so "2" is removed again.
  t.key("ctrl-y");
  EXPECT_EQ(t.text(), "1");
}

TEST(TextFieldWindow, ADroppedFieldFreesItsInput) {
  FieldWindow t;
  // Weak handles do not keep their entities alive: upgrade gives nothing once the input and its
  // caret are gone. A cycle of strong handles between them would show up here.
  zazi::WeakEntity<TextInput> input = t.input().downgrade();
  zazi::WeakEntity<zizurez::TextCursor> caret =
      t.state([](const TextInputState& s) { return s.cursor.downgrade(); });
  // The subscriptions, the shown child and the component handle are let go one after the other.
  // The refresh then makes the window draw a frame without the field, replacing the last one,
  // which was built with it.
  t.subscriptions.clear();
  t.shown = false;
  t.component.reset();
  t.w->with_window([](zazi::Window& window, zazi::App&) { window.refresh(); });
  t.w->frame();
  EXPECT_FALSE(input.upgrade());
  EXPECT_FALSE(caret.upgrade());
}

TEST(TextFieldWindow, AnIdleWindowDrawsNoFrame) {
  FieldWindow t;
  auto dirty = [&] { return t.w->with_window([](zazi::Window& w, zazi::App&) { return w.dirty(); }).value(); };
  EXPECT_FALSE(dirty()) << "painting asks for no further frame";
  for (int i = 0; i < 3; ++i) {
    t.w->app.t.advance_clock(std::chrono::seconds(1));
    EXPECT_FALSE(dirty()) << "an unfocused field draws nothing on its own";
  }
  t.focus();
  t.w->frame();  // the focus listeners run after the frame that moved the focus: the caret shows
  EXPECT_FALSE(dirty());
  // 499 ms and then 1 ms place the first blink at exactly 500 ms after the focus.
  t.w->app.t.advance_clock(std::chrono::milliseconds(499));
  EXPECT_FALSE(dirty());
  t.w->app.t.advance_clock(std::chrono::milliseconds(1));
  EXPECT_TRUE(dirty()) << "a focused one draws its blink";
}

// A blink's frame renders nothing: it sets the caret's fill in the last frame, and its pixels are
// those of the same frame drawn whole. Blinks after a frame drawn whole patch again; a typed key,
// which moves the caret, draws whole.
TEST(TextFieldWindow, ABlinkChangesOnlyTheCaretsPixelsWithoutRenderingTheWindow) {
  // Counts how often the window's root is built, which is how a patched frame is told from a
  // rendered one: patching leaves the count alone.
  int renders = 0;
  FieldWindow t({}, 200.0f, 100.0f, [&](zazi::Div root) {
    ++renders;
    return std::move(root).child(zazi::div().child("beside the field"));
  });
  t.focus();
  t.type("ab");
  const auto cursor = t.state([](const TextInputState& s) { return s.cursor; });
  auto patched = [&] { return *t.w->with_window([](zazi::Window& w, zazi::App&) { return w.patched_frame_count(); }); };
  auto frame = [&] {
    auto image = t.w->control().read_frame();
    EXPECT_TRUE(image) << image.error().debug_text();
    return image ? *image : zazi::RgbaImage{};
  };
  // The caret's middle pixel: its colour while shown, the field's between blinks.
  auto caret_pixel = [&](const zazi::RgbaImage& image) {
    const auto [x, y] = t.w->app.t.read(cursor, [](const zizurez::TextCursor& c) {
      return std::pair(c.parent_position.x.value + c.position.x.value + 0.75f,
                       c.parent_position.y.value + c.position.y.value + c.height.value * 0.5f);
    });
    const std::uint8_t* p = image.pixel(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  auto shown = [&] { return t.w->app.t.read(cursor, [](const zizurez::TextCursor& c) { return c.visible || c.paused; }); };
  t.w->app.t.advance_clock(std::chrono::milliseconds(300));  // the typing's pause ends
  t.w->frame();
  for (int blink = 0; blink < 6; ++blink) {
    // Taken anew for each blink, because the forced frame at the end of every second one raises
    // the count.
    const int rendered = renders;
    const std::uint64_t patches = patched();
    const zazi::RgbaImage before = frame();
    const bool was_shown = shown();
    t.w->app.t.advance_clock(zizurez::kCaretBlinkInterval);
    t.w->frame();
    // Makes sure that the caret really changed phase, since the counts and pixels below say
    // nothing about a blink that did not happen.
    ASSERT_NE(shown(), was_shown) << "blink " << blink;
    EXPECT_EQ(renders, rendered) << "blink " << blink << ": the window rendered again";
    EXPECT_EQ(patched(), patches + 1) << "blink " << blink;
    const zazi::RgbaImage blinked = frame();
    EXPECT_NE(caret_pixel(blinked), caret_pixel(before)) << "blink " << blink << ": the caret's pixels did not change";
    if (blink % 2 == 1) {
      // The same frame drawn whole: the next blink patches what this one recorded.
      t.w->control().request_frame(zazi::FrameRequest{.forced = true});
      // With a tolerance of 0 the patched image must equal the whole drawing in each channel of
      // each pixel, the text beside the field included.
      const zazi::ImageDifference d = zazi::compare_images(blinked, frame(), 0);
      EXPECT_EQ(d.pixels_over_tolerance, 0u) << "blink " << blink << ": largest channel difference " << d.max_channel_difference;
      EXPECT_GT(renders, rendered);
    }
  }
  const int rendered = renders;
  t.type("c");
  EXPECT_GT(renders, rendered) << "a key that moves the caret draws the window";
  EXPECT_EQ(t.text(), "abc");
}

// In an inactive window a focused field's caret stands still, shown; it blinks again once the
// window is active.
TEST(TextFieldWindow, TheCaretStopsBlinkingShownWhileTheWindowIsInactive) {
  FieldWindow t;
  auto dirty = [&] { return t.w->with_window([](zazi::Window& w, zazi::App&) { return w.dirty(); }).value(); };
  const auto cursor = t.state([](const TextInputState& s) { return s.cursor; });
  // Three flags can keep the caret on screen, so one that is shown need not have visible set.
  auto shown = [&] {
    return t.w->app.t.read(cursor, [](const zizurez::TextCursor& c) { return c.visible || c.paused || c.held; });
  };
  t.focus();
  t.type("ab");
  for (bool visible_when_left : {false, true}) {
    t.w->frame();
    // Leave the window in either phase of the blink.
    while (shown() != visible_when_left) {
      // Steps of 100 ms are shorter than a blink's 500 ms phase, so the loop cannot jump over the
      // phase it waits for.
      t.w->app.t.advance_clock(std::chrono::milliseconds(100));
      t.w->frame();
    }
    t.w->control().simulate_active(false);
    // Leaving the window may itself ask for a redraw. A few frames are allowed for that before the
    // window has to be idle.
    for (int settle = 0; settle < 3 && dirty(); ++settle) t.w->frame();
    EXPECT_FALSE(dirty());
    // 8 steps of 250 ms make 2 seconds, the time of four blinks.
    for (int i = 0; i < 8; ++i) {
      t.w->app.t.advance_clock(std::chrono::milliseconds(250));
      EXPECT_FALSE(dirty()) << "no blink while inactive, " << 250 * (i + 1) << " ms";
      // In the pass that leaves while the caret is hidden, this also shows that leaving turned it
      // on.
      EXPECT_TRUE(shown());
    }
    t.w->control().simulate_active(true);
    t.w->frame();
    // One whole blink interval after the return, so the blinking starts afresh with the caret
    // shown.
    t.w->app.t.advance_clock(std::chrono::milliseconds(500));
    EXPECT_TRUE(dirty()) << "blinking again once active";
  }
}

}  // namespace
}  // namespace headless
