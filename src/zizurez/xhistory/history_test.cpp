/*
 * Drives the undo and redo stacks with made-up instants, so that group boundaries can be hit to
 * the millisecond without waiting. A small typing helper pushes one insertion per call, and the
 * answered groups are flattened to strings, which compares their members and their order at once.
 * The tests go from grouping through undo, redo and the size limit to the ranges of a single item,
 * which needs no history.
 */
#include "zizurez/xhistory/history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zizurez/xhistory/text_input_history_item.h"

namespace zizurez {
namespace {

using namespace std::chrono_literals;
using Item = TextInputHistoryItem;

// Pushes insertions of single letters at the given times after the history's creation.
struct Typing {
  // Must stay declared before h: members are initialized in declaration order, and h takes this as
  // the instant of its previous push.
  HistoryInstant t0{};
  History<Item> h = history_new<Item>(t0);
  std::size_t at = 0;
  void type(const std::string& letter, std::chrono::milliseconds when) {
    // An insertion replaces nothing, so its old range is empty and its old text is "".
    history_push(h, text_input_history_item({at, at}, "", letter), t0 + when);
    ++at;
  }
};

// Joins the new texts in the order given; "none" keeps an empty stack apart from a group whose
// texts are empty.
std::string texts(const std::optional<std::vector<Item>>& items) {
  if (!items) return "none";
  std::string s;
  for (const Item& i : *items) s += i.new_text;
  return s;
}

TEST(History, PushesCloserThanTheIntervalShareAGroup) {
  struct Case {
    const char* name;
    std::vector<std::chrono::milliseconds> times;  // of the letters a, b, c, ...
    std::vector<std::string> undo_steps;           // what each undo takes, newest first
  };
  // In the second row c comes 1100 ms after b, so the group id rises from 0 to 1 and the first
  // undo takes c alone.
  const std::vector<Case> cases = {
      {"quick typing is one step", {100ms, 400ms, 900ms}, {"cba"}},
      {"a pause over a second splits", {100ms, 500ms, 1600ms}, {"c", "ba"}},
      // The interval is strict: exactly one second later still joins the group.
      {"exactly one second joins", {0ms, 1000ms, 2000ms}, {"cba"}},
      {"a hair over one second splits", {0ms, 1001ms}, {"b", "a"}},
      // Measured from the previous push, not from the start of the group.
      {"ten seconds of steady typing", {900ms, 1800ms, 2700ms, 3600ms, 4500ms, 5400ms, 6300ms, 7200ms, 8100ms, 9000ms,
                                        9900ms},
       {"kjihgfedcba"}},
  };
  for (const Case& c : cases) {
    Typing t;
    for (std::size_t i = 0; i < c.times.size(); ++i) t.type(std::string(1, char('a' + i)), c.times[i]);
    for (const std::string& expected : c.undo_steps) EXPECT_EQ(texts(history_undo_step(t.h)), expected) << c.name;
    // One undo more than listed must find nothing, which proves that the expected steps used up
    // the whole stack.
    EXPECT_EQ(texts(history_undo_step(t.h)), "none") << c.name;
  }
}

TEST(History, WithoutAnIntervalEveryPushIsAGroup) {
  Typing t;
  // Both pushes below carry the same instant, so only the missing interval can separate them.
  t.h.group_interval.reset();
  t.type("a", 0ms);
  t.type("b", 0ms);
  EXPECT_EQ(texts(history_undo_step(t.h)), "b");
  EXPECT_EQ(texts(history_undo_step(t.h)), "a");
}

TEST(History, UndoAndRedoMoveWholeGroupsInEditOrder) {
  Typing t;
  // The push at 0 ms is not more than a second after creation, so a and b stay in group 0; c
  // follows b by 1400 ms and opens group 1.
  t.type("a", 0ms);
  t.type("b", 100ms);
  t.type("c", 1500ms);
  // Peeking moves nothing.
  EXPECT_EQ(texts(history_undo_group(t.h)), "c");
  EXPECT_EQ(t.h.undo_stack.size(), 3u);
  EXPECT_EQ(texts(history_undo_step(t.h)), "c");
  EXPECT_EQ(texts(history_undo_step(t.h)), "ba") << "undo answers newest first";
  EXPECT_TRUE(t.h.undo_stack.empty());
  // The redo stack holds both groups in edit order, the last undone on top.
  ASSERT_EQ(t.h.redo_stack.size(), 3u);
  EXPECT_EQ(t.h.redo_stack[0].new_text, "c");
  EXPECT_EQ(t.h.redo_stack[1].new_text, "a");
  EXPECT_EQ(t.h.redo_stack[2].new_text, "b");
  EXPECT_EQ(texts(history_redo_group(t.h)), "ab");
  EXPECT_EQ(texts(history_redo_step(t.h)), "ab") << "redo answers oldest first";
  EXPECT_EQ(texts(history_redo_step(t.h)), "c");
  EXPECT_EQ(texts(history_redo_step(t.h)), "none");
  // Back where it was, in the same order and with the same groups.
  ASSERT_EQ(t.h.undo_stack.size(), 3u);
  EXPECT_EQ(t.h.undo_stack[0].new_text, "a");
  EXPECT_EQ(t.h.undo_stack[2].new_text, "c");
  // The ids travel with the items, so a redone group can be undone as a whole again.
  EXPECT_EQ(t.h.undo_stack[0].group_id, t.h.undo_stack[1].group_id);
  EXPECT_NE(t.h.undo_stack[1].group_id, t.h.undo_stack[2].group_id);
}

TEST(History, APushAfterAnUndoClearsTheRedoStack) {
  Typing t;
  t.type("a", 0ms);
  t.type("b", 5000ms);
  ASSERT_TRUE(history_undo_step(t.h));
  ASSERT_TRUE(history_undo_step(t.h));
  ASSERT_EQ(t.h.redo_stack.size(), 2u);
  // The push must empty the redo stack although two separate groups were waiting on it.
  t.type("x", 9000ms);
  EXPECT_TRUE(t.h.redo_stack.empty());
  EXPECT_EQ(texts(history_redo_step(t.h)), "none");
  EXPECT_EQ(texts(history_undo_group(t.h)), "x");
}

TEST(History, TheUndoStackKeepsTheNewestThousand) {
  Typing t;
  t.h.group_interval.reset();
  // Item 0 is dropped when the last push finds 1000 items already stored, which leaves 1 to 1000.
  for (std::size_t i = 0; i < kHistoryMaxUndo + 1; ++i) t.type(std::to_string(i), 0ms);
  ASSERT_EQ(t.h.undo_stack.size(), kHistoryMaxUndo);
  EXPECT_EQ(t.h.undo_stack.front().new_text, "1") << "the 1001st push removed the oldest";
  // Without an interval each group holds one item, so it takes a thousand undos to empty the
  // stack.
  for (std::size_t i = 0; i < kHistoryMaxUndo; ++i) ASSERT_TRUE(history_undo_step(t.h));
  EXPECT_FALSE(history_undo_step(t.h));
  EXPECT_TRUE(t.h.undo_stack.empty());
  EXPECT_EQ(t.h.redo_stack.size(), kHistoryMaxUndo);
}

TEST(History, AnItemKnowsBothRanges) {
  Item deletion = text_input_history_item({2, 5}, "llo", "");
  EXPECT_EQ(deletion.new_range, (ByteRange{2, 2}));
  Item replacement = text_input_history_item({1, 2}, "é", "xyz");
  // The end follows from the new text alone: 1 + 3 bytes = 4.
  EXPECT_EQ(replacement.new_range, (ByteRange{1, 4}));
}

}  // namespace
}  // namespace zizurez
