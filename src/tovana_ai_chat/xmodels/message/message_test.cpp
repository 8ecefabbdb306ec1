/*
 * Covers a message's life as a reply: text pieces are appended to each form of content, a long run
 * of pieces must stay cheap, and finishing a message inside a thread adds its text and completes
 * it. The thread tests need a test app because the messages there are entities that are created
 * and read through it.
 */
#include "tovana_ai_chat/xmodels/message/message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tovana_ai_chat/xmodels/thread/thread.h"
#include "zazi/app/test_app.h"

namespace tovana_ai_chat {
namespace {

ai::Part text(const char* t) { return ai::Part::text(xstd::SharedString(std::string_view(t))); }
ai::Part file() { return ai::Part::file(ai::File{xstd::SharedString("/f/a.png"), std::nullopt, ai::FileType::Png}); }
ai::Part link() { return ai::Part::link(ai::Link{xstd::SharedString("https://a"), xstd::SharedString("<p>")}); }

// Content and the pinned flag stay absent; the tests rely on that when they start from an
// unanswered message.
Message message(std::int64_t id, ai::MessageRole role, AsyncStatus status) {
  Message m;
  m.id = id;
  m.thread_id = 7;
  m.role = role;
  m.async_status = status;
  return m;
}

// Starting content, the pieces appended in order, and the content expected after the last one.
struct AppendCase {
  const char* name;
  std::optional<ai::Content> before;
  std::vector<const char*> pieces;
  ai::Content after;
};

class AppendText : public ::testing::TestWithParam<AppendCase> {};

TEST_P(AppendText, Joins) {
  // Starts from a copy of the case's content, so the shared parameter is not changed.
  Message m;
  m.content = GetParam().before;
  for (const char* p : GetParam().pieces) append_text(m, p);
  ASSERT_TRUE(m.content);
  EXPECT_EQ(*m.content, GetParam().after);
}

// Where a case has two pieces, the second shows that text added by the first is extended and no
// further part appears. The names serve as test suffixes, so they must be unique and free of
// spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, AppendText,
    ::testing::Values(
        AppendCase{"absent_becomes_text", std::nullopt, {"Hel"}, ai::Content::text(xstd::SharedString("Hel"))},
        AppendCase{"text_grows_without_separator", ai::Content::text(xstd::SharedString("a\n")), {"b", "c"},
                   ai::Content::text(xstd::SharedString("a\nbc"))},
        AppendCase{"after_file_part_new_text_then_grows", ai::Content::parts({file()}), {"x", "y"},
                   ai::Content::parts({file(), text("xy")})},
        AppendCase{"after_link_part_new_text", ai::Content::parts({text("q"), link()}), {"r"},
                   ai::Content::parts({text("q"), link(), text("r")})},
        AppendCase{"last_text_part_grows", ai::Content::parts({file(), text("a")}), {"b"},
                   ai::Content::parts({file(), text("ab")})},
        AppendCase{"empty_parts_gain_text", ai::Content::parts({}), {"z"}, ai::Content::parts({text("z")})}),
    [](const auto& info) { return std::string(info.param.name); });

// A streamed reply: 20,000 deltas with a copy of the content taken after each (as the store
// writer takes one). The text moves to a new buffer only when it doubles, and every copy keeps
// the text it had.
TEST(AppendText, DeltasGrowTheTextInPlaceAndCopiesKeepTheirText) {
  // Runs once for plain text and once for a list that starts with a file, where the first delta
  // creates the text part and the later ones extend it.
  for (bool in_parts : {false, true}) {
    SCOPED_TRACE(in_parts ? "last text part" : "text");
    Message m;
    if (in_parts) m.content = ai::Content::parts({file()});
    std::vector<ai::Content> copies;
    std::string expected;
    int moves = 0;
    const char* last = nullptr;
    for (int i = 0; i < 20'000; ++i) {
      // Five equal letters, cycling from a to z, so neighbouring deltas differ and a lost or
      // misplaced one shows up.
      std::string delta(5, static_cast<char>('a' + i % 26));
      append_text(m, delta);
      expected += delta;
      const xstd::SharedString* now = m.content->as_text() ? m.content->as_text() : m.content->as_parts()->back().as_text();
      ASSERT_NE(now, nullptr);
      // A changed data address means the text moved to another buffer; the first delta counts as a
      // move too, since `last` starts as null.
      if (now->data() != last) ++moves;
      last = now->data();
      // Taken at i = 0, 1000, up to 19000, which makes the 20 copies expected below.
      if (i % 1'000 == 0) copies.push_back(*m.content);
    }
    // The bound leaves slack for a different growth pattern, yet a new buffer for each delta would
    // give 20,000 moves and fail.
    EXPECT_LE(moves, 20);  // 100 KB by doubling from the first delta: 12
    ASSERT_EQ(copies.size(), 20u);
    for (std::size_t k = 0; k < copies.size(); ++k) {
      const xstd::SharedString* text = copies[k].as_text() ? copies[k].as_text() : copies[k].as_parts()->back().as_text();
      // Copy k was taken after k * 1000 + 1 deltas of 5 bytes: copy 2 holds 2001 * 5 = 10,005
      // bytes. A later append that wrote into a copy would change its length or its text.
      EXPECT_EQ(text->view(), std::string_view(expected).substr(0, (k * 1'000 + 1) * 5));
    }
  }
}

// Goes from absent to true, then back to false, and finally from an explicitly stored false to
// true.
TEST(ToggleFlag, AbsentAndFalseBecomeTrue) {
  std::optional<bool> f;
  EXPECT_TRUE(toggle_flag(f));
  EXPECT_FALSE(toggle_flag(f));
  f = false;
  EXPECT_TRUE(toggle_flag(f));
}

// Two messages share the thread, so the test can show that finishing one by id leaves the other as
// it was.
TEST(FinishMessage, AppendsCompletesAndIgnoresUnknownIds) {
  zazi::TestApp t;
  // The entity handles are returned along with the thread, so that the messages can be read after
  // the update ends.
  auto [thread, first, second] = t.update([](zazi::App& app) {
    Thread th = thread_from_settings(app, 7, 1, ThreadSettings{});
    auto a = app.new_entity<Message>([](auto&) { return message(1, ai::MessageRole::User, AsyncStatus::Ready); });
    auto b = app.new_entity<Message>(
        [](auto&) { return message(2, ai::MessageRole::Assistant, AsyncStatus::Awaiting); });
    th.message_vec_entity.push(app, a);
    th.message_vec_entity.push(app, b);
    return std::tuple{th, a, b};
  });
  t.update([&](zazi::App& app) {
    finish_message(app, thread, 2, "Hel");
    // The second call finds the message already completed and still appends, giving "Hello".
    finish_message(app, thread, 2, "lo");
    // No message has id 99; the call must return without touching either one.
    finish_message(app, thread, 99, "ignored");
  });
  Message b = t.read(second);
  EXPECT_EQ(*b.content, ai::Content::text(xstd::SharedString("Hello")));
  EXPECT_EQ(b.async_status, AsyncStatus::Completed);
  Message a = t.read(first);
  EXPECT_FALSE(a.content);
  EXPECT_EQ(a.async_status, AsyncStatus::Ready);
  t.update([&](zazi::App& app) {
    // The result is an optional within an optional: the outer one tells whether the message was
    // found, the inner one whether it has content. Id 99 gives no outer value, while id 1 gives an
    // outer value with nothing inside.
    auto copy = message_content_copy(app, thread, 2);
    ASSERT_TRUE(copy && *copy);
    EXPECT_EQ(**copy, ai::Content::text(xstd::SharedString("Hello")));
    EXPECT_FALSE(message_content_copy(app, thread, 99));
    auto none = message_content_copy(app, thread, 1);
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);
  });
}

// Pins the exact log text of a message without content; both absent fields print as None, and the
// role and status print as names.
TEST(DebugForms, ConversationLeavesThreadsOut) {
  Message m = message(3, ai::MessageRole::Assistant, AsyncStatus::Ready);
  m.thread_id = 4;
  EXPECT_EQ(debug_string(m),
            "Message { id: 3, thread_id: 4, role: Assistant, content: None, is_pinned: None, async_status: Ready }");
}

}  // namespace
}  // namespace tovana_ai_chat
