#include "tovana_ai_chat/xai_chat/thread/content_writes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tovana_ai_chat/xai_chat/chat_engine.h"
#include "tovana_ai_chat/xdb/conversation/create_conversation.h"
#include "tovana_ai_chat/xdb/message/create_message.h"
#include "tovana_ai_chat/xdb/store_test_support.h"
#include "tovana_ai_chat/xdb/thread/create_thread.h"
#include "xruntime/io_runtime.h"
#include "xruntime/test_support.h"
#include "xstd/allocation_test_support.h"

namespace tovana_ai_chat {
namespace {

ai::Content text(const std::string& s) { return ai::Content::text(xstd::SharedString(s)); }

class ContentWrites : public xdb::testing::StoreTest {
 protected:
  std::int64_t message() {
    auto c = conn();
    auto conv = xdb::create_conversation(c.get(), std::nullopt, false);
    auto thread = xdb::create_thread(c.get(), *conv, {});
    return *xdb::create_message(c.get(), *thread, xdb::MessageRole::Assistant, std::nullopt);
  }
  std::string stored(std::int64_t id) { return typed("SELECT content AS v FROM messages WHERE id = " + std::to_string(id)); }
  xdb::MainDb store{std::filesystem::path(path)};
  std::shared_ptr<ContentWriteRegistry> registry = std::make_shared<ContentWriteRegistry>();
};

TEST_F(ContentWrites, OneWriteInFlightThenTheNewestThenTheFinal) {
  std::int64_t id = message();
  auto slot = std::make_shared<ContentWriteSlot>(id);
  // The writer takes the first version; later versions pile up while it is busy and only the
  // newest is written next.
  slot->put(text("a"));
  auto first = slot->poll_job(zazi::Waker());
  ASSERT_TRUE(first && *first);
  EXPECT_EQ((*first)->version, 1u);
  slot->put(text("ab"));
  slot->put(text("abc"));
  ASSERT_TRUE(write_message_content(*pool, id, (*first)->content));
  slot->finish_job((*first)->version, std::nullopt);
  EXPECT_EQ(stored(id), "text:\"a\"");
  auto second = slot->poll_job(zazi::Waker());
  ASSERT_TRUE(second && *second);
  EXPECT_EQ((*second)->version, 3u);
  EXPECT_EQ(*(*second)->content, text("abc"));
  slot->finish_job(3, std::nullopt);
  // Nothing new: the writer waits.
  EXPECT_FALSE(slot->poll_job(zazi::Waker()));
  slot->close(text("abcd"));
  auto last = slot->poll_job(zazi::Waker());
  ASSERT_TRUE(last && *last);
  EXPECT_TRUE((*last)->last);
  EXPECT_EQ(*(*last)->content, text("abcd"));
}

TEST_F(ContentWrites, WriterOnTheRuntimeEndsWithTheFinalContent) {
  std::int64_t id = message();
  auto runtime = xruntime::IoRuntime::create(2);
  auto slot = std::make_shared<ContentWriteSlot>(id);
  auto writer = runtime.spawn(run_content_writer(slot, store, registry));
  for (int i = 1; i <= 500; ++i) slot->put(text(std::string(static_cast<std::size_t>(i), 'x')));
  slot->close(text("final"));
  auto result = xruntime::testing::block_on(zazi::into_future(std::move(writer)));
  EXPECT_TRUE(result);
  EXPECT_EQ(stored(id), "text:\"final\"");
  EXPECT_EQ(slot->written_version(), 501u);
}

zazi::Future<void> close_store(xdb::MainDb store, std::atomic<bool>* closed) {
  auto closing = store.close();
  co_await closing;
  closed->store(true);
}

// Quitting closes the store while replies may still stream: the close waits for each writer that
// was spawned, which writes the final content it is handed first.
TEST_F(ContentWrites, ClosingTheStoreWaitsForTheWriterToEnd) {
  std::int64_t id = message();
  auto runtime = xruntime::IoRuntime::create(2);
  auto slot = std::make_shared<ContentWriteSlot>(id);
  auto writer = runtime.spawn(run_content_writer(slot, store, registry));
  slot->put(text("part"));
  std::atomic<bool> closed{false};
  auto close = runtime.spawn(close_store(store, &closed));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(closed.load());
  slot->close(text("final"));
  EXPECT_TRUE(xruntime::testing::block_on(zazi::into_future(std::move(writer))));
  xruntime::testing::block_on(zazi::into_future(std::move(close)));
  EXPECT_TRUE(closed.load());
  EXPECT_TRUE(xruntime::testing::block_on(store.pool())->is_closed());
  EXPECT_EQ(stored(id), "text:\"final\"");
}

using Clock = std::chrono::steady_clock;

// A reply that grows for a second and a half to megabytes: each write rewrites the whole content, so writes
// one after another would take all of the time; paced, they take their share, and the store ends
// with the whole reply.
TEST_F(ContentWrites, WritingStaysWithinItsShareOfTheTimeAsTheContentGrows) {
  std::int64_t id = message();
  auto runtime = xruntime::IoRuntime::create(2);
  auto slot = std::make_shared<ContentWriteSlot>(id);
  auto writer = runtime.spawn(run_content_writer(slot, store, registry));
  xstd::SharedString reply;
  const std::string delta(2048, 'x');
  const Clock::time_point began = Clock::now();
  while (Clock::now() - began < std::chrono::milliseconds(1500)) {
    reply.append(delta);
    slot->put(ai::Content::text(reply));
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const double spent = std::chrono::duration<double>(slot->write_time()).count();
  const double elapsed = std::chrono::duration<double>(Clock::now() - began).count();
  slot->close(ai::Content::text(reply));
  EXPECT_TRUE(xruntime::testing::block_on(zazi::into_future(std::move(writer))));
  // The share, and the last write, whose pause had not run yet (tens of ms under load).
  EXPECT_LE(spent / elapsed, 3 * kContentWriteShare) << spent << " s of writes in " << elapsed << " s";
  const std::string stored_reply = stored(id);
  EXPECT_EQ(stored_reply.size(), reply.size() + 7);  // text:"..."
  EXPECT_TRUE(stored_reply == "text:\"" + std::string(reply.view()) + "\"");
}

// A quit while the writer pauses after a long write: the newest content is written at once, not
// after the pause.
TEST_F(ContentWrites, AQuitDuringThePauseWritesTheNewestAtOnce) {
  std::int64_t id = message();
  auto runtime = xruntime::IoRuntime::create(2);
  auto slot = std::make_shared<ContentWriteSlot>(id);
  // A share of a thousandth: the pause after a write is 999 times its length.
  auto writer = runtime.spawn(run_content_writer(slot, store, registry, 0.001));
  const std::string big(1 << 20, 'y');
  slot->put(text(big));
  while (slot->written_version() < 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const auto pause = slot->write_time() * 999;
  slot->put(text(big + "a"));
  const Clock::time_point quit = Clock::now();
  slot->close_with_latest();
  EXPECT_TRUE(xruntime::testing::block_on(zazi::into_future(std::move(writer))));
  const auto took = Clock::now() - quit;
  EXPECT_LT(took, pause / 4) << std::chrono::duration<double>(took).count() << " s, the pause "
                             << std::chrono::duration<double>(pause).count() << " s";
  EXPECT_TRUE(stored(id) == "text:\"" + big + "a\"");
}

TEST_F(ContentWrites, FailedWriteIsReportedAndEndsTheWriter) {
  std::int64_t id = message();
  auto runtime = xruntime::IoRuntime::create(1);
  auto slot = std::make_shared<ContentWriteSlot>(id);
  exec("DROP TABLE messages");
  auto writer = runtime.spawn(run_content_writer(slot, store, registry));
  slot->put(text("x"));
  auto result = xruntime::testing::block_on(zazi::into_future(std::move(writer)));
  EXPECT_FALSE(result);
  EXPECT_TRUE(slot->error());
}

TEST_F(ContentWrites, AbsentContentAndInMemoryPartsAreStoredAsNull) {
  std::int64_t id = message();
  ASSERT_TRUE(write_message_content(*pool, id, text("t")));
  ASSERT_TRUE(write_message_content(*pool, id, std::nullopt));
  EXPECT_EQ(stored(id), "null:");
  ASSERT_TRUE(write_message_content(*pool, id, ai::Content::parts({ai::Part::base64_file(xstd::SharedString("AA=="))})));
  EXPECT_EQ(stored(id), "null:");
}

// A long reply's write holds its JSON text and the row the store builds of it, no copy of either
// beside them: every write of a 10 MB reply would otherwise add tens of megabytes to the
// program's peak. The text needs escapes (a table's line feeds), so its JSON is longer than it.
TEST_F(ContentWrites, ALongReplyIsWrittenWithoutCopiesOfItsText) {
#if !defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the heap is watched under the sanitizers only";
#endif
  std::int64_t id = message();
  std::string table = "| # | name |\n|---|---|\n";
  for (int row = 0; table.size() < (std::size_t{8} << 20); ++row) table += "| " + std::to_string(row) + " | cell **b** |\n";
  const ai::Content content = text(table);
  const std::size_t before = xstd::testing::peak_allocated([] {});
  const std::size_t peak = xstd::testing::peak_allocated([&] { ASSERT_TRUE(write_message_content(*pool, id, content)); });
  EXPECT_LT(peak - before, 3 * table.size());
  auto json = ai::content_to_json(content);
  ASSERT_TRUE(json);
  EXPECT_EQ(stored(id), "text:" + *json);
}

}  // namespace
}  // namespace tovana_ai_chat
