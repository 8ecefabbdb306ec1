/*
 * Exercises the message queries on a store that holds one conversation with two empty threads.
 * Rows go in through the query functions or as raw SQL, and are checked both through the record
 * readers and through raw column reads that show the stored type. Many expected values are worked
 * out from ids that count up from 1 in insert order, so changing the order or number of inserts in
 * a case shifts them.
 */
#include <gtest/gtest.h>

#include "tovana_ai_chat/xdb/conversation/create_conversation.h"
#include "tovana_ai_chat/xdb/message/create_message.h"
#include "tovana_ai_chat/xdb/message/delete_message.h"
#include "tovana_ai_chat/xdb/message/read_messages.h"
#include "tovana_ai_chat/xdb/message/read_pinned_messages.h"
#include "tovana_ai_chat/xdb/message/update_message_content.h"
#include "tovana_ai_chat/xdb/message/update_message_is_pinned.h"
#include "tovana_ai_chat/xdb/store_test_support.h"
#include "tovana_ai_chat/xdb/thread/create_thread.h"

namespace tovana_ai_chat::xdb {
namespace {

class MessageQueries : public testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    auto c = conn();
    // The conversation has to exist before its threads, since threads.conversation_id is a foreign
    // key.
    auto conv = *create_conversation(c.get(), std::nullopt, false);
    a = *create_thread(c.get(), conv, ThreadSettings{});
    b = *create_thread(c.get(), conv, ThreadSettings{});
  }
  // Inserts `n` messages into `thread` in one statement; returns the first new id.
  void bulk(std::int64_t thread, int n) {
    // The recursive query counts from 1 to n, and each number becomes a JSON string with its
    // quotes: n = 3 gives "m1", "m2" and "m3". The first row comes out before the bound is tested,
    // so an n below 1 still inserts one message.
    exec("WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < " + std::to_string(n) +
         ") INSERT INTO messages (thread_id, role, content) SELECT " + std::to_string(thread) +
         ", 'User', '\"m' || i || '\"' FROM k");
  }
  static std::vector<std::int64_t> ids(const std::vector<MessageRecord>& ms) {
    std::vector<std::int64_t> out;
    for (const auto& m : ms) out.push_back(m.id);
    return out;
  }
  std::int64_t a = 0, b = 0;
};

TEST_F(MessageQueries, CreateAndReadBack) {
  auto c = conn();
  const auto user = *create_message(c.get(), a, MessageRole::User, "\"hello\"");
  const auto reply = *create_message(c.get(), a, MessageRole::Assistant, std::nullopt);
  // The raw read tells a NULL column from a stored JSON text; the record alone would not show how
  // the absence is kept.
  EXPECT_EQ(typed("SELECT content AS v FROM messages WHERE id = " + std::to_string(reply)), "null:");
  EXPECT_EQ(typed("SELECT role AS v FROM messages WHERE id = " + std::to_string(reply)), "text:Assistant");
  const std::int64_t thread_ids[] = {a};
  auto ms = *read_messages(c.get(), thread_ids);
  ASSERT_EQ(ms.size(), 2u);
  EXPECT_EQ(ms[0], (MessageRecord{user, a, MessageRole::User, "\"hello\"", std::nullopt}));
  EXPECT_EQ(ms[1], (MessageRecord{reply, a, MessageRole::Assistant, std::nullopt, std::nullopt}));
  EXPECT_FALSE(create_message(c.get(), 999, MessageRole::User, std::nullopt));  // no such thread
}

TEST_F(MessageQueries, ReadsTheNewestThousandOfEachThreadOldestFirst) {
  // Thread a is filled first and takes ids 1 to 1500, b takes 1501 to 1510. The newest thousand of
  // a therefore start at 1500 - 1000 + 1 = 501, and both threads together give 1000 + 10 rows.
  bulk(a, 1500);
  bulk(b, 10);
  auto c = conn();
  const std::int64_t both[] = {a, b};
  auto ms = *read_messages(c.get(), both);
  ASSERT_EQ(ms.size(), 1010u);
  std::vector<std::int64_t> of_a, of_b;
  for (const auto& m : ms) (m.thread_id == a ? of_a : of_b).push_back(m.id);
  ASSERT_EQ(of_a.size(), 1000u);
  EXPECT_EQ(of_a.front(), 501);  // the 500 oldest are left out, the newest never
  EXPECT_EQ(of_a.back(), 1500);
  EXPECT_EQ(of_b.size(), 10u);
  // The order holds across threads, not just within one; b has the highest ids, so its "m10" comes
  // last.
  EXPECT_TRUE(std::is_sorted(ms.begin(), ms.end(), [](const auto& x, const auto& y) { return x.id < y.id; }));
  EXPECT_EQ(ms.back().content, "\"m10\"");
}

TEST_F(MessageQueries, NoThreadIdsGiveNoMessagesAndRepeatedIdsNoDuplicates) {
  testing::LogCapture log;
  bulk(a, 3);
  EXPECT_TRUE(read_messages(*pool, std::span<const std::int64_t>{})->empty());
  // The second a is dropped before the query is built, otherwise its three messages would come
  // back twice; 777 matches no row and adds nothing.
  const std::int64_t twice[] = {a, a, 777};
  EXPECT_EQ(read_messages(*pool, twice)->size(), 3u);
  const std::int64_t ids47[] = {4, 7};
  ASSERT_TRUE(read_messages(*pool, ids47));
  // The id list is logged by the overload that takes a pool, the row count by the connection
  // overload it calls.
  EXPECT_TRUE(log.has("read_messages_by_thread_ids, thread_ids=[4, 7]")) << log.all();
  EXPECT_TRUE(log.has("rows.len=0"));
}

TEST_F(MessageQueries, PinsAreTrueOrNullAndThePinnedReadStopsAtAThousand) {
  testing::LogCapture log;
  bulk(a, 1100);
  // Pins ids 51 to 1100, which is 1050 rows. Unpinning 160 and pinning 1 keeps the count at 1050,
  // so the limit of 1000 takes effect and the result starts 1, 51, 52.
  exec("UPDATE messages SET is_pinned = TRUE WHERE id > 50");
  auto c = conn();
  ASSERT_TRUE(update_message_is_pinned(c.get(), 160, false));
  EXPECT_EQ(typed("SELECT is_pinned AS v FROM messages WHERE id = 160"), "null:");
  ASSERT_TRUE(update_message_is_pinned(c.get(), 1, true));
  EXPECT_EQ(typed("SELECT is_pinned AS v FROM messages WHERE id = 1"), "integer:1");
  auto pinned = *read_pinned_messages(*pool);
  ASSERT_EQ(pinned.size(), 1000u);
  EXPECT_EQ(pinned.front().id, 1);
  EXPECT_EQ(pinned[1].id, 51);
  EXPECT_EQ(pinned.front().is_pinned, true);
  EXPECT_TRUE(log.has("read_pinned_messages"));
  EXPECT_TRUE(log.has("rows.len=1000"));
  const std::int64_t one[] = {a};
  auto all = *read_messages(c.get(), one);
  EXPECT_EQ(all.front().id, 101);
  // The newest 1000 of 1100 messages start at id 101, so id 160 stands at index 160 - 101 = 59.
  EXPECT_EQ(all[59].id, 160);
  EXPECT_EQ(all[59].is_pinned, std::nullopt);  // unpinned reads absent, not false
}

TEST_F(MessageQueries, ContentUpdatesAndDeletes) {
  testing::LogCapture log;
  auto c = conn();
  const auto id = *create_message(c.get(), a, MessageRole::Assistant, std::nullopt);
  // The apostrophe and the double quotes come back unchanged because the text is bound as a
  // parameter and never becomes part of the SQL.
  ASSERT_TRUE(update_message_content(c.get(), id, "[{\"type\":\"text\",\"text\":\"it's\"}]"));
  EXPECT_EQ(typed("SELECT content AS v FROM messages WHERE id = " + std::to_string(id)),
            "text:[{\"type\":\"text\",\"text\":\"it's\"}]");
  ASSERT_TRUE(update_message_content(c.get(), id, std::nullopt));
  EXPECT_EQ(typed("SELECT content AS v FROM messages WHERE id = " + std::to_string(id)), "null:");
  ASSERT_TRUE(delete_message(c.get(), id));
  EXPECT_TRUE(log.has("delete_message, message_id=" + std::to_string(id)));
  EXPECT_EQ(i64("SELECT count(*) FROM messages"), 0);
  EXPECT_TRUE(update_message_content(c.get(), id, "\"late\""));  // no row: success, nothing written
  EXPECT_TRUE(update_message_is_pinned(c.get(), id, true));
  EXPECT_TRUE(delete_message(c.get(), id));
}

TEST_F(MessageQueries, RowsWrittenByOtherToolsReadLeniently) {
  // The declared column types do not stop SQLite from storing these values. An unknown role reads
  // as User, content that is not JSON is handed on as it is, and a blob as content or a text as
  // the pin flag reads as absent. Only a stored FALSE gives a pin value of false.
  exec("INSERT INTO messages (thread_id, role, content, is_pinned) VALUES (" + std::to_string(a) +
       ", 'system', 'hello', FALSE), (" + std::to_string(a) + ", 'Assistant', x'00', 'yes')");
  const std::int64_t one[] = {a};
  auto ms = *read_messages(*pool, one);
  ASSERT_EQ(ms.size(), 2u);
  EXPECT_EQ(ms[0].role, MessageRole::User);
  EXPECT_EQ(ms[0].content, "hello");
  EXPECT_EQ(ms[0].is_pinned, false);
  EXPECT_EQ(ms[1].role, MessageRole::Assistant);
  EXPECT_EQ(ms[1].content, std::nullopt);
  EXPECT_EQ(ms[1].is_pinned, std::nullopt);
}

}  // namespace
}  // namespace tovana_ai_chat::xdb
