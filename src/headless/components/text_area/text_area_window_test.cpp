// The text area on the headless window: line feeds by switch, row and page moves that keep a
// preferred x, row-wise selection, multi-line paste, wrapping and the wheel.
#include <gmock/gmock.h>

#include "headless/components/text_input/text_input_layout.h"
#include "headless/components/text_input/text_input_like.h"
#include "headless/components/text_input/text_input_test_support.h"

namespace headless {
namespace {

using test::AreaWindow;

// Three unwrapped paragraphs, the middle one short: "long line |number one" has its caret at 10.
const char* const kThreeLines = "long line number one\nab\nlong line number three";

// At a width of 400 each paragraph of kThreeLines stays on one row, so positions can be read off
// the string: the rows start at bytes 0, 21 and 24 and end at 20, 23 and 46.
AreaWindow three_lines() {
  return AreaWindow([](TextInputState& s) { s.rows = 3; }, 400, 120);
}

// Inserts the text at the caret and then clicks, so the preferred x starts from a known column.
// The frame comes first because the click's point is looked up in the laid-out text.
void put(AreaWindow& t, const char* text, std::size_t caret) {
  t.focus();
  t.handler()->replace_text_in_range(std::nullopt, text);
  t.w->frame();
  t.key("home");  // the first rows in view
  t.press(caret);
  t.release_at(t.point_at(caret));
}

TEST(TextAreaWindow, EnterKeysInsertALineFeedWhileTheirSwitchIsOn) {
  AreaWindow t;
  t.focus();
  t.type("ab");
  t.dispatch(text_input::Enter{});
  EXPECT_EQ(t.text(), "ab\n");
  t.key("shift-enter");
  EXPECT_EQ(t.text(), "ab\n\n");
  t.key("ctrl-enter");
  EXPECT_EQ(t.text(), "ab\n\n\n") << "the secondary enter";
  t.w->app.t.update([&](zazi::App& app) {
    auto options = text_area_options_mut(t.component->read(app));
    options->enter_inserts_newline = false;
    options->secondary_enter_inserts_newline = false;
  });
  // With both switches off, Enter and ctrl-enter insert nothing, while shift-enter still does: 2
  // letters and 4 line feeds put the caret at 6.
  t.dispatch(text_input::Enter{});
  t.key("ctrl-enter");
  EXPECT_EQ(t.text(), "ab\n\n\n");
  t.key("shift-enter");
  EXPECT_EQ(t.text(), "ab\n\n\n\n");
  EXPECT_EQ(t.caret(), 6u);
}

TEST(TextAreaWindow, RowMovesKeepThePreferredX) {
  AreaWindow t = three_lines();
  put(t, kThreeLines, 10);
  ASSERT_EQ(t.caret(), 10u);
  t.key("down");
  EXPECT_EQ(t.caret(), 23u) << "the short row's end";
  t.key("down");
  EXPECT_EQ(t.caret(), 34u) << "back at the column on the next long row";
  t.key("down");
  EXPECT_EQ(t.caret(), 34u) << "down on the last row stays on it at the preferred x";
  t.key("up");
  t.key("up");
  EXPECT_EQ(t.caret(), 10u);
  t.key("up");
  EXPECT_EQ(t.caret(), 0u) << "up from the first row goes to the start";
  // A left or right takes a new preferred x.
  t.press(22);
  // 22 lies between "a" and "b", so left goes to 21 and the preferred x becomes that of the row's
  // start. The earlier column, 10, would take down to 34 instead.
  t.release_at(t.point_at(22));
  t.key("left");
  t.key("down");
  EXPECT_EQ(t.caret(), 24u) << "at the row's start, where left put it";
}

TEST(TextAreaWindow, ASelectionMovesFromItsAnchorAndSelectingExtendsFromTheHead) {
  AreaWindow t = three_lines();
  put(t, kThreeLines, 10);
  t.key("shift-right");
  t.key("shift-right");
  ASSERT_EQ(t.selection(), (ByteRange{10, 12}));
  // The head is at 12, past the end of the short row, so it stops at 23; one row further it is at
  // 24 + 12 = 36.
  t.key("shift-down");
  EXPECT_EQ(t.selection(), (ByteRange{10, 23}));
  t.key("shift-down");
  EXPECT_EQ(t.selection(), (ByteRange{10, 36})) << "from the head, at the head's column";
  // The head goes from 36 to 23, to 12, and from the first row to 0. The anchor stays at 10, so
  // the range reads 0 to 10.
  t.key("shift-up");
  t.key("shift-up");
  t.key("shift-up");
  EXPECT_EQ(t.selection(), (ByteRange{0, 10})) << "across the anchor";
  // From the head, at 0, down would reach 21.
  t.key("down");
  EXPECT_FALSE(t.selection());
  EXPECT_EQ(t.caret(), 23u) << "down starts from the anchor (10), not the head";
}

TEST(TextAreaWindow, PagesMoveByTheVisibleRows) {
  AreaWindow t([](TextInputState& s) { s.rows = 2; }, 400, 120);
  // A row takes 3 bytes with its line feed, so the second column is at 1, 4, 7, 10 and 13, and a
  // page of two rows steps from 1 to 7 to 13.
  put(t, "r0\nr1\nr2\nr3\nr4", 1);
  t.key("pagedown");
  EXPECT_EQ(t.caret(), 7u) << "two rows down";
  t.key("pagedown");
  t.key("pagedown");
  EXPECT_EQ(t.caret(), 13u) << "clamped to the last row";
  t.key("pageup");
  EXPECT_EQ(t.caret(), 7u);
  t.key("pageup");
  t.key("pageup");
  EXPECT_EQ(t.caret(), 0u) << "from the first page to the start";
  // A page of no rows keeps the row at the preferred x (the second column survives every move
  // above), and goes to 0 on the first row.
  t.w->app.t.update([&](zazi::App& app) {
    auto s = t.component->read(app).shared_state->borrow();
    // The caret is at 0 by now, but the preferred x is still the second column's, which is why
    // index 6 goes to 7 within its row.
    Pixels x = app.read_entity(s->cursor).preferred_position_x;
    EXPECT_EQ(text_input_like::text_cursor_vertical_move(*s, 6, x, 0), 7u);
    EXPECT_EQ(text_input_like::text_cursor_vertical_move(*s, 1, x, 0), 0u);
  });
}

TEST(TextAreaWindow, OneRowGoesToTheStartEitherWay) {
  AreaWindow t;
  put(t, "single", 4);
  // The single row is first and last at once, and the start wins; on the last of several rows down
  // keeps the preferred x.
  t.key("down");
  EXPECT_EQ(t.caret(), 0u);
  put(t, "", 0);
  t.press(0);
  t.key("up");
  EXPECT_EQ(t.caret(), 0u);
}

TEST(TextAreaWindow, PasteKeepsLineBreaksAsLineFeeds) {
  AreaWindow t;
  t.focus();
  t.type("[]");
  t.key("left");
  t.w->app.t.platform().write_to_clipboard(zazi::ClipboardItem::from_string("a\r\nb\nc"));
  t.key("ctrl-v");
  // The pasted "\r\n" becomes one line feed, so 5 bytes go in and the caret moves from 1 to 6.
  EXPECT_EQ(t.text(), "[a\nb\nc]");
  EXPECT_EQ(t.caret(), 6u);
}

TEST(TextAreaWindow, LongParagraphsWrapAtTheWidth) {
  AreaWindow t([](TextInputState& s) { s.rows = 3; }, 120, 200);
  t.focus();
  t.handler()->replace_text_in_range(std::nullopt, "one two three four five six seven eight nine ten");
  t.w->frame();
  // line_count counts wrapped rows, while line_boxes has one entry per paragraph, and this text
  // has no line feed.
  std::size_t rows = t.state([](const TextInputState& s) { return s.line_count; });
  EXPECT_GT(rows, 2u);
  EXPECT_EQ(t.state([](const TextInputState& s) { return s.line_boxes.size(); }), 1u) << "one paragraph";
}

TEST(TextAreaWindow, TheWheelScrollsTheTextAndPassesAtItsLimit) {
  AreaWindow t([](TextInputState& s) { s.rows = 2; }, 200, 200);
  put(t, "1\n2\n3\n4\n5\n6\n7\n8", 0);
  t.key("home");
  zazi::ScrollWheelEvent up = zazi::test::wheel_pixels(20, 10, 30);
  EXPECT_TRUE(t.w->control().simulate_input(up).propagate) << "at the top: the wheel goes on";
  zazi::ScrollWheelEvent down = zazi::test::wheel_pixels(20, 10, -15);
  EXPECT_FALSE(t.w->control().simulate_input(down).propagate);
  t.w->frame();
  EXPECT_LT(t.state([](const TextInputState& s) { return s.scroll_handle.offset().y.value; }), 0.0f);
  EXPECT_EQ(t.caret(), 0u) << "the caret does not move";
}

TEST(TextAreaWindow, ADisabledAreaHasNoAreaActions) {
  AreaWindow t([](TextInputState& s) {
    s.text = xstd::SharedString("a\nb");
    s.disabled = true;
  });
  t.focus();
  // A disabled field keeps its paste listener; a disabled area offers neither of these actions.
  for (bool available : {t.w->with_window([](zazi::Window& w, zazi::App& app) {
                           return zazi::window_is_action_available(w, text_input::PageUp{}, app);
                         }).value(),
                         t.w->with_window([](zazi::Window& w, zazi::App& app) {
                           return zazi::window_is_action_available(w, text_input::Paste{}, app);
                         }).value()}) {
    EXPECT_FALSE(available);
  }
  t.dispatch(text_input::Enter{});
  EXPECT_EQ(t.text(), "a\nb");
}

}  // namespace
}  // namespace headless
