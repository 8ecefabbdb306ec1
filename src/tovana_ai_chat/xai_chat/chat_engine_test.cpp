/*
 * Installs the engine in two Apps, changes something through one and checks that the other does
 * not see it. The cases cover the streaming marks, the content writes closed at quit and the toast
 * presenter. The fixture sets up both Apps before each test, so no state carries over between
 * tests.
 */
#include "tovana_ai_chat/xai_chat/chat_engine.h"

#include <gtest/gtest.h>

#include "tovana_ai_chat/xai_chat/ai_chat_window_state/ai_chat_window_state.h"
#include "tovana_ai_chat/xai_chat/operations.h"
#include "tovana_ai_chat/xai_chat/thread/content_writes.h"
#include "xlog/log.h"
#include "zazi/app/test_app.h"

namespace tovana_ai_chat {
namespace {

// Two Apps in one process, each with the engine installed from the same value: what one App's
// engine holds (streaming marks, replies being written, the toast presenter) never shows in the
// other.
class TwoApps : public ::testing::Test {
 protected:
  void SetUp() override {
    xlog::init("off", "never");
    // The shared pointers in this value are still null and each App installs a copy; the
    // registries the tests reach come from install_chat_engine.
    ChatEngine engine;
    for (zazi::TestApp* t : {&first, &second}) {
      t->update([&](zazi::App& app) { install_chat_engine(app, engine); });
    }
  }
  zazi::TestApp first, second;
};

TEST_F(TwoApps, StreamingMarksBelongToOneApp) {
  auto marks = first.with_app([](zazi::App& app) { return app.global<ChatEngine>().streaming; });
  // The count goes 1, 2, 1, so the conversation still streams after one of its two sends ended;
  // the last -1 below brings it to 0.
  marks->add(7, 1);
  marks->add(7, 1);
  marks->add(7, -1);
  EXPECT_TRUE(first.with_app([](zazi::App& app) { return conversation_is_streaming(app, 7); }));
  EXPECT_FALSE(second.with_app([](zazi::App& app) { return conversation_is_streaming(app, 7); }));
  marks->add(7, -1);
  EXPECT_FALSE(first.with_app([](zazi::App& app) { return conversation_is_streaming(app, 7); }));
  // Without an engine nothing streams.
  zazi::TestApp bare;
  EXPECT_FALSE(bare.with_app([](zazi::App& app) { return conversation_is_streaming(app, 7); }));
}

TEST_F(TwoApps, QuittingOneAppClosesOnlyItsOwnReplies) {
  auto slot = std::make_shared<ContentWriteSlot>(1);
  first.with_app([&](zazi::App& app) { app.global<ChatEngine>().content_writes->add(slot); });
  // This content is taken and finished before any App quits. The slot then has nothing left to
  // write, so a job that shows up later can only come from closing it.
  slot->put(ai::Content::text(xstd::SharedString("shown")));
  auto taken = slot->poll_job(zazi::Waker());
  ASSERT_TRUE(taken && *taken);
  slot->finish_job((*taken)->version, std::nullopt);

  // The order matters: the App that does not hold the slot quits first, while the slot can still
  // be seen to be open.
  second.update([](zazi::App& app) { app.shutdown(); });
  EXPECT_FALSE(slot->poll_job(zazi::Waker()));  // still open: nothing to write

  first.update([](zazi::App& app) { app.shutdown(); });
  // Closing yields one more job, marked as the last, although the newest content had already been
  // written.
  auto last = slot->poll_job(zazi::Waker());
  ASSERT_TRUE(last && *last);
  EXPECT_TRUE((*last)->last);
}

TEST_F(TwoApps, AToastPresenterServesOnlyItsApp) {
  std::vector<std::string> presented;
  first.update([&](zazi::App& app) {
    set_toast_presenter(app, [&](zazi::App&, const zazi::Entity<Toaster>&, const ToastRequest& request) {
      presented.push_back(request.text);
    });
  });
  // Returns the toaster's own list after the call: empty when a presenter took the request,
  // holding the text when the App has none.
  auto show = [](zazi::TestApp& t, const char* text) {
    return t.update([&](zazi::App& app) {
      auto toaster = app.new_entity<Toaster>([](auto&) { return Toaster{}; });
      show_toast(app, toaster, text);
      return toaster.read(app).toasts;
    });
  };
  EXPECT_TRUE(show(first, "one").empty());
  EXPECT_EQ(show(second, "two"), std::vector<std::string>{"two"});
  // Only "one" arrives here; "two" was shown in the App without a presenter.
  EXPECT_EQ(presented, std::vector<std::string>{"one"});
}

}  // namespace
}  // namespace tovana_ai_chat
