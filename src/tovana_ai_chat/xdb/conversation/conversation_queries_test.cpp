/*
 * Exercises the conversation queries against a test database, checking both what they return and
 * what ends up in the columns. Rows are mostly made through create() and then read back by raw
 * SQL; typed() gives a value with its storage class, so NULL ("null:") and 0 are told apart. That
 * matters because the flags are written as 1 or NULL, not 0. Several checks count on ids rising by
 * one per insert within a fresh store.
 */
#include <gtest/gtest.h>

#include "tovana_ai_chat/xdb/conversation/create_conversation.h"
#include "tovana_ai_chat/xdb/conversation/delete_conversation.h"
#include "tovana_ai_chat/xdb/conversation/read_conversation_previews.h"
#include "tovana_ai_chat/xdb/conversation/read_temporary_conversations.h"
#include "tovana_ai_chat/xdb/conversation/update_conversation_is_pinned.h"
#include "tovana_ai_chat/xdb/conversation/update_conversation_is_temporary.h"
#include "tovana_ai_chat/xdb/conversation/update_conversation_name.h"
#include "tovana_ai_chat/xdb/conversation/update_conversation_provider_id.h"
#include "tovana_ai_chat/xdb/message/create_message.h"
#include "tovana_ai_chat/xdb/store_test_support.h"
#include "tovana_ai_chat/xdb/thread/create_thread.h"

namespace tovana_ai_chat::xdb {
namespace {

class ConversationQueries : public testing::StoreTest {
 protected:
  // A failed insert fails the test but yields -1 rather than dereferencing an error.
  std::int64_t create(std::optional<std::string> provider = "open-ai", bool temporary = false) {
    auto c = conn();
    auto id = create_conversation(c.get(), provider, temporary);
    EXPECT_TRUE(id) << id.error().message;
    return id.value_or(-1);
  }
  // Ids in the order the query returned them; the ordering tests depend on nothing being sorted
  // here.
  std::vector<std::int64_t> preview_ids() {
    auto previews = read_conversation_previews(*pool);
    EXPECT_TRUE(previews);
    std::vector<std::int64_t> ids;
    for (const auto& p : *previews) ids.push_back(p.id);
    return ids;
  }
};

TEST_F(ConversationQueries, CreateWritesTheProviderAndTheFlagTrueOrNull) {
  testing::LogCapture log;
  const auto a = create("open-ai", false);
  const auto b = create(std::nullopt, true);
  EXPECT_EQ(b, a + 1);
  EXPECT_EQ(typed("SELECT provider_id AS v FROM conversations WHERE id = " + std::to_string(a)), "text:open-ai");
  EXPECT_EQ(typed("SELECT is_temporary AS v FROM conversations WHERE id = " + std::to_string(a)), "null:");
  EXPECT_EQ(typed("SELECT provider_id AS v FROM conversations WHERE id = " + std::to_string(b)), "null:");
  EXPECT_EQ(typed("SELECT is_temporary AS v FROM conversations WHERE id = " + std::to_string(b)), "integer:1");
  EXPECT_TRUE(log.has("create_conversation, provider_id=Some(\"open-ai\")")) << log.all();
  EXPECT_TRUE(log.has("create_conversation, provider_id=None")) << log.all();
}

TEST_F(ConversationQueries, PreviewsListSavedConversationsNewestFirstAndTemporaryOnesApart) {
  testing::LogCapture log;
  const auto saved = create();
  const auto temp = create("x", true);
  const auto foreign_false = create();
  // create() does not write 0, so it is set by hand: the preview read has to treat 0 like NULL and
  // list the row.
  exec("UPDATE conversations SET is_temporary = FALSE WHERE id = " + std::to_string(foreign_false));
  const auto newest = create();
  EXPECT_EQ(preview_ids(), (std::vector<std::int64_t>{newest, foreign_false, saved}));
  auto temps = read_temporary_conversations(*pool);
  ASSERT_TRUE(temps);
  EXPECT_EQ(*temps, (std::vector<std::int64_t>{temp}));
  EXPECT_TRUE(log.has("read_conversation_previews"));
  EXPECT_TRUE(log.has("read_conversation_previews, rows.len=3"));
  EXPECT_TRUE(log.has("read_temporary_conversation_ids"));
  EXPECT_TRUE(log.has("rows.len=1"));

  // Saving as permanent writes NULL and brings it into the sidebar at its creation place.
  auto c = conn();
  ASSERT_TRUE(update_conversation_is_temporary(c.get(), temp, false));
  EXPECT_EQ(typed("SELECT is_temporary AS v FROM conversations WHERE id = " + std::to_string(temp)), "null:");
  // The creation order is saved, temp, foreign_false, newest; the list is that order reversed,
  // with temp no longer left out.
  EXPECT_EQ(preview_ids(), (std::vector<std::int64_t>{newest, foreign_false, temp, saved}));
  EXPECT_TRUE(read_temporary_conversations(*pool)->empty());
}

TEST_F(ConversationQueries, PreviewsAreOrderedByCreationTimeBeforeId) {
  const auto a = create();
  const auto b = create();
  // An older timestamp wins over a higher id: the order is by updated_at first.
  exec("UPDATE conversations SET updated_at = '2001-01-01 00:00:00' WHERE id = " + std::to_string(b));
  // By id alone b would come first.
  EXPECT_EQ(preview_ids(), (std::vector<std::int64_t>{a, b}));
}

TEST_F(ConversationQueries, TheSidebarReadStopsAtTheThousandNewest) {
  // One more row than the limit: ids 1 to 1001 are inserted, 1000 come back, and id 1 is the one
  // dropped.
  exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1001) "
       "INSERT INTO conversations (name) SELECT 'c' || i FROM n");
  auto ids = preview_ids();
  ASSERT_EQ(ids.size(), 1000u);
  EXPECT_EQ(ids.front(), 1001);
  EXPECT_EQ(ids.back(), 2);  // the oldest is not listed
}

TEST_F(ConversationQueries, PreviewNamesAreShortenedAndNullNamesStayAbsent) {
  const auto a = create();
  const auto b = create();
  auto c = conn();
  // 65 characters: 60 x, a line break and "more". The preview keeps 50 and adds an ellipsis, the
  // three UTF-8 bytes e2 80 a6.
  ASSERT_TRUE(update_conversation_name(c.get(), a, std::string(60, 'x') + "\nmore"));
  auto previews = *read_conversation_previews(c.get());
  ASSERT_EQ(previews.size(), 2u);
  EXPECT_EQ(previews[0].id, b);
  // An unset name stays nullopt rather than becoming an empty string.
  EXPECT_EQ(previews[0].name, std::nullopt);
  EXPECT_EQ(previews[1].name, std::string(50, 'x') + "\xe2\x80\xa6");
  // The store keeps the full name.
  EXPECT_EQ(i64("SELECT length(name) FROM conversations WHERE id = " + std::to_string(a)), 65);
}

TEST_F(ConversationQueries, UpdatesWriteTheirColumnAndFlagsTrueOrNull) {
  const auto id = create();
  auto c = conn();
  const std::string where = " FROM conversations WHERE id = " + std::to_string(id);
  ASSERT_TRUE(update_conversation_is_pinned(c.get(), id, true));
  EXPECT_EQ(typed("SELECT is_pinned AS v" + where), "integer:1");
  ASSERT_TRUE(update_conversation_is_pinned(c.get(), id, false));
  EXPECT_EQ(typed("SELECT is_pinned AS v" + where), "null:");
  ASSERT_TRUE(update_conversation_provider_id(c.get(), id, "anthropic"));
  EXPECT_EQ(typed("SELECT provider_id AS v" + where), "text:anthropic");
  // The quote and the semicolon have to arrive as plain text; pasted into the statement, the quote
  // would end the literal early.
  ASSERT_TRUE(update_conversation_name(c.get(), id, "it's mine; DROP TABLE conversations"));
  EXPECT_EQ(typed("SELECT name AS v" + where), "text:it's mine; DROP TABLE conversations");
  // Unknown ids change nothing and are no error.
  EXPECT_TRUE(update_conversation_name(c.get(), 999, "x"));
  EXPECT_TRUE(update_conversation_is_pinned(c.get(), 999, true));
  EXPECT_TRUE(delete_conversation(c.get(), 999));
  // Neither the updates nor the delete for id 999 added or removed a row.
  EXPECT_EQ(i64("SELECT count(*) FROM conversations"), 1);
}

TEST_F(ConversationQueries, DeletingAConversationRemovesItsThreadsAndMessages) {
  testing::LogCapture log;
  const auto keep = create();
  const auto gone = create();
  auto c = conn();
  // Each conversation gets one thread with one message, so after deleting one of the two exactly
  // one of each must be left.
  for (auto conv : {keep, gone}) {
    auto t = *create_thread(c.get(), conv, ThreadSettings{});
    ASSERT_TRUE(create_message(c.get(), t, MessageRole::User, "\"hi\""));
  }
  ASSERT_TRUE(delete_conversation(c.get(), gone));
  EXPECT_TRUE(log.has("delete_conversation, conversation_id=" + std::to_string(gone)));
  EXPECT_EQ(i64("SELECT count(*) FROM threads"), 1);
  EXPECT_EQ(i64("SELECT count(*) FROM messages"), 1);
  // The surviving thread must be that of the conversation kept, which the counts alone do not
  // show.
  EXPECT_EQ(i64("SELECT conversation_id FROM threads"), keep);
  EXPECT_TRUE(delete_conversation(c.get(), gone));  // again: nothing to do
  // Ids are never reused after a deletion.
  EXPECT_EQ(create(), gone + 1);
}

TEST_F(ConversationQueries, AFailedStatementIsReturnedNotThrownOrLogged) {
  // With the tables gone, even a valid call fails inside SQLite, which makes the error path
  // reachable.
  exec("DROP TABLE messages; DROP TABLE threads; DROP TABLE conversations");
  auto c = conn();
  auto r = create_conversation(c.get(), std::nullopt, false);
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().message.find("no such table"), std::string::npos);
  // The read through the pool reports its failure in the result as well.
  EXPECT_FALSE(read_conversation_previews(*pool));
}

}  // namespace
}  // namespace tovana_ai_chat::xdb
