#include "tovana_ai_chat/xai_chat/thread/reply_stream.h"

#include <gtest/gtest.h>

#include <deque>

#include "xruntime/io_runtime.h"
#include "xruntime/test_support.h"

namespace tovana_ai_chat {
namespace {

// A stream fed by the test: the items queued so far, then pending (or the end once closed).
// `dropped` tells when the reader let go of it (the connection would close).
struct Script {
  std::mutex mutex;
  std::deque<ai::StreamElement> items;
  bool closed = false;
  zazi::Waker waker;
  std::atomic<bool> dropped{false};
  std::atomic<int> polls{0};

  void push(std::vector<std::string> texts, bool close = false) {
    zazi::Waker w;
    {
      std::lock_guard lock(mutex);
      for (auto& t : texts) items.push_back(ai::ResponseStreamItem::text(std::move(t)));
      closed = closed || close;
      w = std::move(waker);
    }
    w.wake();
  }
};

class ScriptSource final : public ai::ResponseStreamSource {
 public:
  explicit ScriptSource(std::shared_ptr<Script> s) : s_(std::move(s)) {}
  ~ScriptSource() override { s_->dropped = true; }
  ai::StreamPoll poll_next(const zazi::Waker& waker) override {
    ++s_->polls;
    std::lock_guard lock(s_->mutex);
    if (!s_->items.empty()) {
      ai::StreamElement e = std::move(s_->items.front());
      s_->items.pop_front();
      return ai::StreamPoll::of(std::move(e));
    }
    if (s_->closed) return ai::StreamPoll::end();
    s_->waker = waker;
    return ai::StreamPoll::pending();
  }

 private:
  std::shared_ptr<Script> s_;
};

ai::ResponseStream stream_of(const std::shared_ptr<Script>& s) {
  return ai::ResponseStream(std::make_unique<ScriptSource>(s));
}

// The slot's next job: its content's text (absent: "none"), or "" when there is none.
std::string next_job(ContentWriteSlot& slot) {
  auto job = slot.poll_job(zazi::Waker());
  if (!job || !*job) return "";
  const auto& content = (*job)->content;
  return content ? content->as_text()->str() : "none";
}

template <class F>
bool eventually(F done) {
  for (int i = 0; i < 2000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

class ReplyStream : public ::testing::Test {
 protected:
  xruntime::IoRuntime runtime = xruntime::IoRuntime::create(2);
  std::shared_ptr<Script> script = std::make_shared<Script>();
  std::shared_ptr<ReplyHandOver> hand = std::make_shared<ReplyHandOver>();
  std::shared_ptr<ContentWriteSlot> slot = std::make_shared<ContentWriteSlot>(7);
};

// However many deltas arrived between two takes, the taker gets one text: the whole reply so far,
// the bytes the reader joined (not a copy per delta).
TEST_F(ReplyStream, DeltasBetweenTakesAreJoinedIntoOneText) {
  std::vector<std::string> many;
  std::string whole;
  for (int i = 0; i < 1000; ++i) {
    many.push_back(std::to_string(i) + " ");
    whole += many.back();
  }
  script->push(many);
  auto reader = runtime.spawn(read_reply(stream_of(script), hand, slot, false));
  ASSERT_TRUE(eventually([&] { return script->polls.load() > 1000; }));
  auto first = xruntime::testing::block_on(hand->take());
  ASSERT_TRUE(first.text);
  EXPECT_EQ(first.text->view(), whole);
  EXPECT_FALSE(first.ended);
  script->push({"x", "y", "z"}, true);
  ReplyTake last;
  std::string shown = first.text->str();
  std::size_t takes = 1;
  do {
    last = xruntime::testing::block_on(hand->take());
    if (last.text) shown = last.text->str();
    ++takes;
  } while (!last.ended);
  EXPECT_EQ(shown, whole + "xyz");
  EXPECT_LE(takes, 3u);
  EXPECT_FALSE(last.error);
  // The store's last job is the whole text, marked final.
  std::string stored, job;
  while (!(job = next_job(*slot)).empty()) stored = job;
  EXPECT_EQ(stored, whole + "xyz");
  EXPECT_TRUE(script->dropped);
  xruntime::testing::block_on(zazi::into_future(std::move(reader)));
}

// A cancel drops the stream at once, even while the taker is not taking, and nothing more goes
// to the store.
TEST_F(ReplyStream, ACancelDropsTheStreamAtOnceAndWritesNothingMore) {
  script->push({"Hel", "lo"});
  auto reader = runtime.spawn(read_reply(stream_of(script), hand, slot, false));
  ASSERT_TRUE(eventually([&] { return next_job(*slot) == "Hello"; }));
  EXPECT_FALSE(script->dropped);
  hand->cancel();
  ASSERT_TRUE(eventually([&] { return script->dropped.load(); }));
  xruntime::testing::block_on(zazi::into_future(std::move(reader)));
  EXPECT_EQ(next_job(*slot), "");
  EXPECT_TRUE(xruntime::testing::block_on(hand->take()).cancelled);
}

// A reader dropped before the end (the App went away) still hands the store what arrived.
TEST_F(ReplyStream, ADroppedReaderClosesTheStoreWithWhatArrived) {
  script->push({"Sec", "ond"});
  {
    auto reader = runtime.spawn(read_reply(stream_of(script), hand, slot, false));
    ASSERT_TRUE(eventually([&] { return next_job(*slot) == "Second"; }));
  }
  ASSERT_TRUE(eventually([&] { return script->dropped.load(); }));
  auto job = slot->poll_job(zazi::Waker());
  ASSERT_TRUE(job && *job);
  EXPECT_TRUE((*job)->last);
  EXPECT_EQ((*job)->content->as_text()->view(), "Second");
}

// The stream's error ends the reply after the text that came before it.
TEST_F(ReplyStream, AnErrorEndsTheReplyAfterItsText) {
  {
    std::lock_guard lock(script->mutex);
    script->items.push_back(ai::ResponseStreamItem::text("part"));
    script->items.push_back(tl::unexpected(ai::AppError(std::string(ai::kReplyCutShort))));
    script->items.push_back(ai::ResponseStreamItem::text(" never"));
  }
  auto reader = runtime.spawn(read_reply(stream_of(script), hand, slot, false));
  std::string shown, error;
  for (;;) {
    ReplyTake got = xruntime::testing::block_on(hand->take());
    if (got.text) shown = got.text->str();
    if (got.error) error = got.error->message();
    if (got.ended) break;
  }
  EXPECT_EQ(shown, "part");
  EXPECT_EQ(error, ai::kReplyCutShort);
  std::string stored, job;
  while (!(job = next_job(*slot)).empty()) stored = job;
  EXPECT_EQ(stored, "part");
  xruntime::testing::block_on(zazi::into_future(std::move(reader)));
}

}  // namespace
}  // namespace tovana_ai_chat
