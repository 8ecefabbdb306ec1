// The chat window's operations over a real store: what a failing store shows, the per-row writer,
// the creation guard, opening a conversation, attachments and the screen capture on a platform
// without one.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "engine_fixture.h"
#include "tovana_ai_chat/xai_chat/attachment/attachments.h"
#include "tovana_ai_chat/xai_chat/store_row_writes.h"
#include "tovana_ai_chat/xai_chat/thread/content_writes.h"
#include "tovana_ai_chat/xdb/message/create_message.h"
#include "xstd/str.h"

namespace tovana_ai_chat::testing {
namespace {

// Works on one stored conversation whose ids the helpers keep, so a case can change something
// through the window and then look up the same row in the store. The ids stay 0 until
// open_stored() has run, so a case that uses them calls it first.
class WindowOpsTest : public EngineTest {
 protected:
  // A stored conversation with one thread holding a user message with text and a reply, listed in
  // the sidebar and opened.
  void open_stored(bool temporary = false) {
    auto c = pool->acquire();
    conversation_id = *tovana_ai_chat::xdb::create_conversation(c->get(), std::nullopt, temporary);
    thread_id = *tovana_ai_chat::xdb::create_thread(c->get(), conversation_id, {});
    // Message content is stored as JSON, so the text hi has to be written with its quotes.
    user_id = *tovana_ai_chat::xdb::create_message(c->get(), thread_id, tovana_ai_chat::xdb::MessageRole::User, "\"hi\"");
    reply_id = *tovana_ai_chat::xdb::create_message(c->get(), thread_id, tovana_ai_chat::xdb::MessageRole::Assistant,
                                                    "\"hello\"");
    t.update([&](zazi::App& app) {
      ConversationPreview p;
      p.id = conversation_id;
      p.name = xstd::SharedString("Greeting");
      p.is_temporary = temporary;
      // The sidebar row has to be listed before the opening, as it would be for a click. Its name,
      // "Greeting", is given to this preview only and not to the stored row.
      window.read(app).conversation_preview_vec_entity.push(app, app.new_entity<ConversationPreview>([&](auto&) { return p; }));
      open_conversation_preview(app, window, conversation_id);
    });
    // Opening loads from the store asynchronously; the switch to tab 2 tells that the conversation
    // is on the page.
    ASSERT_TRUE(xruntime::testing::pump_until(t, [&] { return tab() == 2; }));
  }
  // 2 is the page of an open conversation. Cases set the tab to 1 first when they need to see
  // whether an operation switches the page.
  int tab() { return t.read(t.read(window).content_tab).tab; }
  // Every later update and deletion of these tables fails.
  void refuse_writes() {
    // Refuses writes inside SQLite, so the code under test meets a real failing statement. Inserts
    // and reads go on working. The triggers fire per row, so a statement that matches no row still
    // succeeds.
    auto c = pool->acquire();
    for (const char* table : {"conversations", "threads", "messages"}) {
      for (const char* op : {"UPDATE", "DELETE"}) {
        // Six triggers in all, with names such as refuse_UPDATE_threads. RAISE(ABORT) undoes the
        // statement and hands its caller an error.
        ASSERT_TRUE(c->get().execute_script(xstd::str("CREATE TRIGGER refuse_", op, "_", table, " BEFORE ", op, " ON ",
                                                      table, " BEGIN SELECT RAISE(ABORT, 'refused'); END;")));
      }
    }
  }
  // True once no row write is queued or under way. It is also true when nothing was ever queued,
  // so it only tells something after the change has been made.
  bool writes_done() {
    return t.update([](zazi::App& app) { return store_row_writes_pending(app) == 0; });
  }
  std::int64_t thread_id = 0, user_id = 0, reply_id = 0;
};

// Goes through the window's operations one after another with a store that refuses them. Each
// change shows on screen and stays there, and the refusal arrives later as a toast.
TEST_F(WindowOpsTest, AFailingStoreKeepsEachChangeAndSaysSo) {
  open_stored();
  refuse_writes();
  // Looks at the newest toast only, so each operation has to be waited for before the next one
  // starts. The ASSERT leaves just this lambda, so the case goes on with the next step after a
  // failure here.
  auto expect_toast = [&](const char* text) {
    ASSERT_TRUE(xruntime::testing::pump_until(t, [&] { return !toasts().empty() && toasts().back() == text; }))
        << ::testing::PrintToString(toasts());
  };
  t.update([&](zazi::App& app) { rename_conversation(app, window, conversation_id, xstd::SharedString("New name")); });
  // Read without pumping in between: the new name is on screen before the store has answered.
  EXPECT_EQ(t.read(t.read(window).conversation).name, xstd::SharedString("New name"));
  expect_toast("Unable to rename conversation");
  t.update([&](zazi::App& app) { change_conversation_is_pinned(app, window, conversation_id); });
  expect_toast("Unable to star conversation");
  t.update([&](zazi::App& app) { update_conversation_is_temporary(app, window, conversation_id, false); });
  expect_toast("Unable to save conversation");
  t.update([&](zazi::App& app) { change_bookmarked_message(app, window, thread_id, reply_id); });
  expect_toast("Unable to save bookmark");
  EXPECT_EQ(t.read(t.read(window).bookmarked_message_vec_entity.entity()).size(), 1u);  // kept
  bool saved = t.update([&](zazi::App& app) {
    return save_message_edits(app, window, thread_id, user_id, {{0, xstd::SharedString("edited")}});
  });
  // True means that the edit was accepted on screen; that the store refused it is only told by the
  // toast.
  EXPECT_TRUE(saved);
  expect_toast("Unable to save message");
  EXPECT_EQ(messages(0)[0].content, ai::Content::text(xstd::SharedString("edited")));
  t.update([&](zazi::App& app) { delete_message(app, window, thread_id, user_id); });
  expect_toast("Unable to delete message");
  // One of the two messages is left.
  EXPECT_EQ(messages(0).size(), 1u);  // gone from the thread all the same
  t.update([&](zazi::App& app) { delete_thread(app, window, thread_id); });
  expect_toast("Unable to delete thread");
  t.update([&](zazi::App& app) { delete_conversation(app, window, conversation_id); });
  expect_toast("Unable to delete conversation");
  // Eight operations and eight toasts: no refusal is reported twice or left out.
  EXPECT_EQ(toasts().size(), 8u);
  EXPECT_EQ(count("SELECT count(*) FROM messages"), 2);  // nothing reached the store
}

TEST_F(WindowOpsTest, AConversationThatCannotBeReadSaysSoAndKeepsThePage) {
  open_stored();
  std::int64_t other = 0;
  {
    auto c = pool->acquire();
    other = *tovana_ai_chat::xdb::create_conversation(c->get(), std::nullopt, false);
    // The conversation's own row can still be read, but its threads cannot, so the load fails
    // partway. The block gives the connection back to the pool before the window needs one.
    ASSERT_TRUE(c->get().execute_script("ALTER TABLE threads RENAME TO threads_gone;"));
  }
  t.update([&](zazi::App& app) {
    ConversationPreview p;
    p.id = other;
    window.read(app).conversation_preview_vec_entity.push(app, app.new_entity<ConversationPreview>([&](auto&) { return p; }));
    // Leaves the conversation page first, so that a switch back to tab 2 would be noticed.
    window.read(app).content_tab.update(app, [](AIChatContentTab& tab, auto&) { tab.tab = 1; });
    open_conversation_preview(app, window, other);
  });
  ASSERT_TRUE(xruntime::testing::pump_until(t, [&] { return !toasts().empty(); }));
  EXPECT_EQ(toasts(), (std::vector<std::string>{"Unable to open conversation"}));
  // The page only changes once a load has succeeded.
  EXPECT_EQ(tab(), 1);
}

TEST_F(WindowOpsTest, OneRowsWritesEndWithTheLastChangeInTwoWrites) {
  open_stored();
  {
    auto c = pool->acquire();
    // The trigger adds a row for every UPDATE that sets is_pinned, so the number of log rows is
    // the number of writes that reached the table.
    ASSERT_TRUE(c->get().execute_script(
        "CREATE TABLE pin_log(v); CREATE TRIGGER log_pin AFTER UPDATE OF is_pinned ON messages "
        "BEGIN INSERT INTO pin_log VALUES (NEW.is_pinned); END;"));
  }
  // Five toggles before the first write can come back: on, off, on, off, on.
  t.update([&](zazi::App& app) {
    // All five toggles happen in one update, so no answer from the store can be handled between
    // them.
    for (int i = 0; i < 5; ++i) change_bookmarked_message(app, window, thread_id, reply_id);
  });
  ASSERT_TRUE(xruntime::testing::pump_until(t, [&] { return writes_done(); }));
  // Two writes for five toggles: the first one's, and one more with the state the other four left
  // behind.
  EXPECT_EQ(count("SELECT count(*) FROM pin_log"), 2);
  // An odd number of toggles from unpinned ends pinned, so the last write has to carry "on".
  EXPECT_EQ(count("SELECT count(*) FROM messages WHERE is_pinned AND id = " + std::to_string(reply_id)), 1);
  // Thread settings: twenty slider steps, the row ends with the last, reasoning level included.
  {
    // A second log for the threads table. It counts updates of the temperature, which the slider
    // steps change.
    auto c = pool->acquire();
    ASSERT_TRUE(c->get().execute_script(
        "CREATE TABLE thread_log(v); CREATE TRIGGER log_thread AFTER UPDATE OF temperature ON threads "
        "BEGIN INSERT INTO thread_log VALUES (NEW.temperature); END;"));
  }
  t.update([&](zazi::App& app) {
    auto thread = find_open_thread(app, window.read(app), thread_id);
    for (int step = 1; step <= 20; ++step) {
      thread->update(app, [&](Thread& th, auto&) {
        // Computed in float and then widened. The expected value further down is computed the same
        // way, so the two can be compared exactly.
        th.settings.temperature = static_cast<double>(static_cast<float>(step) * 0.05f);
        th.settings.reasoning_effort = ai::ReasoningEffort::THREE;
      });
      // Asks for a write at each step, although just two of the twenty may reach the table.
      update_thread(app, thread->read(app));
    }
  });
  ASSERT_TRUE(xruntime::testing::pump_until(t, [&] { return writes_done(); }));
  EXPECT_EQ(count("SELECT count(*) FROM thread_log"), 2);
  auto c = pool->acquire();
  auto row = c->get().fetch_all("SELECT temperature, reasoning_effort FROM threads WHERE id = " + std::to_string(thread_id));
  ASSERT_TRUE(row && row->size() == 1);
  // 20.0f * 0.05f rounds to 1 in float, the value of the last step. A value from any earlier step
  // would be smaller.
  EXPECT_EQ(std::get<double>(row->front().at(0)), static_cast<double>(20.0f * 0.05f));
  // The reasoning level is stored by its name, and it has to travel in the same row write as the
  // temperature.
  EXPECT_EQ(std::get<std::string>(row->front().at(1)), "THREE");
}

TEST_F(WindowOpsTest, DeletingAMessageDropsItsBookmarkButNotAnAwaitedReply) {
  open_stored();
  t.update([&](zazi::App& app) { change_bookmarked_message(app, window, thread_id, user_id); });
  // The bookmark's write has to be over before the row is deleted, so that the deletion is the
  // only change still on its way to the store.
  ASSERT_TRUE(xruntime::testing::pump_until(t, [&] { return writes_done(); }));
  t.update([&](zazi::App& app) { delete_message(app, window, thread_id, user_id); });
  // No pumping before this check: the bookmark leaves the list in the same update as the message.
  EXPECT_TRUE(t.read(t.read(window).bookmarked_message_vec_entity.entity()).empty());
  // The row itself goes later, so the store has to be waited for.
  ASSERT_TRUE(xruntime::testing::pump_until(t, [&] { return count("SELECT count(*) FROM messages WHERE id = " + std::to_string(user_id)) == 0; }));
  // A reply still awaited has no content yet: its stream would write into it.
  t.update([&](zazi::App& app) {
    auto thread = find_open_thread(app, window.read(app), thread_id);
    auto reply = find_entity_by_id(app, thread->read(app).message_vec_entity.read(app), reply_id);
    // The stored reply is complete, so the state of an awaited one is made by hand: no content and
    // the status Awaiting.
    reply->update(app, [](Message& m, auto&) {
      m.content.reset();
      m.async_status = AsyncStatus::Awaiting;
    });
    // Has to do nothing, since the message is still awaited.
    delete_message(app, window, thread_id, reply_id);
  });
  EXPECT_EQ(messages(0).size(), 1u);
  // Once it failed without content, it goes.
  t.update([&](zazi::App& app) {
    auto thread = find_open_thread(app, window.read(app), thread_id);
    auto reply = find_entity_by_id(app, thread->read(app).message_vec_entity.read(app), reply_id);
    // The content is still missing; only the status changes. So it is the waiting, not the empty
    // content, that kept the message from being deleted.
    reply->update(app, [](Message& m, auto&) { m.async_status = AsyncStatus::Completed; });
    delete_message(app, window, thread_id, reply_id);
  });
  // The user message was deleted at the start, so the thread is empty now.
  EXPECT_TRUE(messages(0).empty());
}

TEST_F(WindowOpsTest, RenameAndEditReachTheStore) {
  open_stored();
  // The spaces around the name are there to show that it is not trimmed on its way to the sidebar
  // or the store.
  t.update([&](zazi::App& app) { rename_conversation(app, window, conversation_id, xstd::SharedString("  as typed ")); });
  // Renaming the open conversation also has to change its row in the sidebar, which is a separate
  // entity with its own copy of the name.
  auto preview = t.update([&](zazi::App& app) { return window.read(app).conversation_preview_vec_entity.read(app).front().read(app); });
  EXPECT_EQ(preview.name, xstd::SharedString("  as typed "));
  ASSERT_TRUE(xruntime::testing::pump_until(t, [&] { return writes_done(); }));
  EXPECT_EQ(count("SELECT count(*) FROM conversations WHERE name = '  as typed '"), 1);
  EXPECT_TRUE(t.update([&](zazi::App& app) {
    return save_message_edits(app, window, thread_id, reply_id, {{0, xstd::SharedString("better")}});
  }));
  ASSERT_TRUE(xruntime::testing::pump_until(t, [&] { return writes_done(); }));
  EXPECT_EQ(stored_contents(thread_id).at(1), "\"better\"");
  EXPECT_TRUE(server.requests().empty());  // nothing is sent again
  // No message in the thread has the id 999, so there is nothing to edit and the call returns
  // false.
  EXPECT_FALSE(t.update([&](zazi::App& app) { return save_message_edits(app, window, thread_id, 999, {}); }));
}

TEST_F(WindowOpsTest, ATemporaryConversationOpenedFromTheSidebarStaysTemporary) {
  // A temporary conversation of an earlier run: opening another deletes it.
  std::int64_t stale = 0;
  {
    auto c = pool->acquire();
    // Created before the opening, so that the opening finds it in the store. It is never listed in
    // the sidebar.
    stale = *tovana_ai_chat::xdb::create_conversation(c->get(), std::nullopt, true);
  }
  open_stored(true);
  EXPECT_TRUE(t.read(t.read(window).conversation).is_temporary);
  // The stored row was never given this name, so the open conversation takes it from the sidebar's
  // preview.
  EXPECT_EQ(t.read(t.read(window).conversation).name, xstd::SharedString("Greeting"));
  // The stale conversation may still be there when the page appears, so its deletion is waited
  // for.
  ASSERT_TRUE(xruntime::testing::pump_until(
      t, [&] { return count("SELECT count(*) FROM conversations WHERE id = " + std::to_string(stale)) == 0; }));
  // The opened conversation is temporary too, and has to be left out of that deletion.
  EXPECT_EQ(count("SELECT count(*) FROM conversations WHERE id = " + std::to_string(conversation_id)), 1);
  // Clicking it again does nothing: no load, no deletion.
  const std::uint64_t loads = t.read(window).load_generation;
  t.update([&](zazi::App& app) { open_conversation_preview(app, window, conversation_id); });
  EXPECT_EQ(t.read(window).load_generation, loads);
}

// "Save as permanent" on a sidebar row makes that row's conversation permanent; the open one only
// when it is that row.
TEST_F(WindowOpsTest, SaveAsPermanentChangesTheRowsConversationOnly) {
  // Opening deletes the temporary conversations it reads from the store, other than the one opened;
  // a conversation made before that read would go with them. The deletion of one of an earlier run
  // tells when the read is done.
  std::int64_t stale = 0;
  {
    auto c = pool->acquire();
    stale = *tovana_ai_chat::xdb::create_conversation(c->get(), std::nullopt, true);
  }
  open_stored(true);
  // Without this wait, `other`, which is temporary as well, could be created early enough to be
  // deleted with the stale one.
  ASSERT_TRUE(xruntime::testing::pump_until(
      t, [&] { return count("SELECT count(*) FROM conversations WHERE id = " + std::to_string(stale)) == 0; }));
  // Kept under its own name, to set it apart from `other` in the checks below.
  const std::int64_t open_id = conversation_id;
  std::int64_t other = 0;
  {
    auto c = pool->acquire();
    other = *tovana_ai_chat::xdb::create_conversation(c->get(), std::nullopt, true);
  }
  t.update([&](zazi::App& app) {
    ConversationPreview p;
    p.id = other;
    p.is_temporary = true;
    window.read(app).conversation_preview_vec_entity.push(app, app.new_entity<ConversationPreview>([&](auto&) { return p; }));
    // Names the row by its id while a different conversation is open. Acting on the open one
    // instead would turn the checks below around.
    update_conversation_is_temporary(app, window, other, false);
  });
  ASSERT_TRUE(xruntime::testing::pump_until(t, [&] { return writes_done(); }));
  EXPECT_TRUE(t.read(t.read(window).conversation).is_temporary) << "the open conversation stays temporary";
  // 1 for a temporary conversation, 0 for a permanent one and also 0 for a row that is gone. That
  // is another reason why the clean-up has to be over before `other` is made.
  const auto temporary = [&](std::int64_t id) {
    return count("SELECT count(*) FROM conversations WHERE is_temporary AND id = " + std::to_string(id));
  };
  EXPECT_EQ(temporary(other), 0);
  EXPECT_EQ(temporary(open_id), 1);
  const auto preview_temporary = [&](std::int64_t id) {
    // Returns nullopt when the sidebar has no such row, so a missing preview is not taken for a
    // permanent one.
    return t.update([&](zazi::App& app) -> std::optional<bool> {
      for (const auto& p : window.read(app).conversation_preview_vec_entity.read(app)) {
        if (p.read(app).id == id) return p.read(app).is_temporary;
      }
      return std::nullopt;
    });
  };
  EXPECT_EQ(preview_temporary(other), std::optional(false));
  EXPECT_EQ(preview_temporary(open_id), std::optional(true));
  // On the open conversation's own row both change.
  t.update([&](zazi::App& app) { update_conversation_is_temporary(app, window, open_id, false); });
  ASSERT_TRUE(xruntime::testing::pump_until(t, [&] { return writes_done(); }));
  EXPECT_FALSE(t.read(t.read(window).conversation).is_temporary);
  EXPECT_EQ(temporary(open_id), 0);
}

// Edit waits for the reply: Save is refused while the reply is awaited or streams in.
TEST_F(WindowOpsTest, EditsAreRefusedWhileTheReplyIsAwaitedOrStreaming) {
  open_stored();
  // Returns whether the edit was accepted. The text is the same in all three tries, so only the
  // reply's state decides.
  const auto edit = [&](std::int64_t id) {
    return t.update([&](zazi::App& app) { return save_message_edits(app, window, thread_id, id, {{0, xstd::SharedString("edited")}}); });
  };
  t.update([&](zazi::App& app) {
    auto list = window.read(app).conversation.read(app).thread_vec_entity.read(app)[0].read(app).message_vec_entity;
    // Index 1 is the reply; the user message comes first.
    list.read(app)[1].update(app, [](Message& m, auto&) { m.async_status = AsyncStatus::Awaiting; });
  });
  EXPECT_FALSE(edit(reply_id)) << "awaited";
  // A slot registered under the reply's id stands for a stream that is still writing its content,
  // without needing a server.
  auto slot = std::make_shared<ContentWriteSlot>(reply_id);
  t.update([&](zazi::App& app) {
    auto list = window.read(app).conversation.read(app).thread_vec_entity.read(app)[0].read(app).message_vec_entity;
    // The status goes back to Completed in the same update, so the slot alone has to cause the
    // next refusal.
    list.read(app)[1].update(app, [](Message& m, auto&) { m.async_status = AsyncStatus::Completed; });
    app.global<ChatEngine>().content_writes->add(slot);
  });
  EXPECT_FALSE(edit(reply_id)) << "streaming";
  // Neither of the refused edits may leave a trace on screen.
  EXPECT_EQ(messages(0)[1].content, ai::Content::text(xstd::SharedString("hello")));
  // Removal goes by the slot's address. The case's own shared_ptr keeps the slot alive until then.
  t.update([&](zazi::App& app) { app.global<ChatEngine>().content_writes->remove(slot.get()); });
  // With the status completed and the slot gone, the same edit is accepted and reaches the store.
  EXPECT_TRUE(edit(reply_id)) << "done";
  ASSERT_TRUE(xruntime::testing::pump_until(t, [&] { return writes_done(); }));
  EXPECT_EQ(stored_contents(thread_id).at(1), "\"edited\"");
}

TEST_F(WindowOpsTest, ASecondSendWhileTheFirstIsCreatingIsIgnored) {
  server.route("POST", "/v1/chat/completions", open_ai_reply({"ok"}));
  offer(provider(ai::ProviderKind::OpenAI), "gpt-5");
  t.update([&](zazi::App& app) {
    // There is no conversation yet, so the model is chosen on the transient thread, from which the
    // new one is made.
    window.read(app).transient_thread.update(app, [](TransientThread& tt, auto&) {
      tt.settings.provider_id = xstd::SharedString("open-ai");
      tt.settings.model_id = xstd::SharedString("gpt-5");
    });
  });
  type("once");
  // The four calls share one update, so the first creation cannot land before the other two starts
  // are tried.
  t.update([&](zazi::App& app) {
    start_conversation(app, window, models);
    // The guard is already up when start_conversation() returns, not only once the store has been
    // reached.
    EXPECT_TRUE(is_creating_conversation(app, window));
    start_conversation(app, window, models);                 // Enter again
    create_conversation_with_threads(app, window, 2);        // the title bar's new-thread button
  });
  ASSERT_TRUE(xruntime::testing::pump_until(t, [&] { return replies_done(1); }));
  // The conversation's title is asked for after the reply; it is the last request of the send.
  ASSERT_TRUE(xruntime::testing::pump_until(
      t, [&] { return t.read(t.read(window).conversation).name.has_value(); }));
  // One conversation with one thread: neither the second Enter nor the button for two threads left
  // a row.
  EXPECT_EQ(count("SELECT count(*) FROM conversations"), 1);
  EXPECT_EQ(count("SELECT count(*) FROM threads"), 1);
  // The guard has to come down again, or the creation below would be ignored as well.
  EXPECT_FALSE(t.update([&](zazi::App& app) { return is_creating_conversation(app, window); }));
  // Once it landed, the title bar's button creates two threads and opens them, sending nothing.
  t.update([&](zazi::App& app) { window.read(app).content_tab.update(app, [](AIChatContentTab& tab, auto&) { tab.tab = 1; }); });
  // Taken before the button is used, so that the comparison at the end covers the button alone.
  std::size_t sent = server.requests().size();
  t.update([&](zazi::App& app) { create_conversation_with_threads(app, window, 2); });
  ASSERT_TRUE(xruntime::testing::pump_until(t, [&] { return tab() == 2; }));
  // The thread of the first send plus the two new ones.
  EXPECT_EQ(count("SELECT count(*) FROM threads"), 3);
  EXPECT_EQ(server.requests().size(), sent);
}

// Works on the attachment list of the composer, which exists without a stored conversation, so its
// cases do not call open_stored().
class AttachmentsTest : public WindowOpsTest {
 protected:
  // Inside an update, where the test app is already borrowed.
  static zazi::VecEntity<FilePath> list(zazi::App& app, const zazi::Entity<AIChatWindowState>& window) {
    return window.read(app).transient_conversation.read(app).file_path_vec_entity;
  }
  // File names without their directories, in list order, so that a case can compare them with
  // plain strings.
  std::vector<std::string> names() {
    return t.update([&](zazi::App& app) {
      std::vector<std::string> out;
      for (const auto& f : list(app, window).read(app)) out.push_back(f.read(app).path.filename().string());
      return out;
    });
  }
  // Binary mode keeps the bytes as given. The stream is a temporary that closes at the end of its
  // statement, so the file is complete when the path is returned.
  std::filesystem::path file(const std::string& name, const std::string& bytes) {
    std::filesystem::path p = dir.file(name);
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  // Hands the paths over as a file dialog would and returns once they have been checked, so the
  // list and the toasts can be read right afterwards.
  void pick(std::vector<std::filesystem::path> paths) {
    // Shared with the coroutine: if the wait below times out, pick() returns while the task may
    // still run and set the flag.
    auto done = std::make_shared<bool>(false);
    t.update([&](zazi::App& app) {
      auto task = xcompute_file_paths(app, paths, list(app, window), window.read(app).toaster);
      // The task is moved on into finish(), whose parameters live in the coroutine's own frame, so
      // nothing depends on this lambda staying alive. Detached, it runs on without a handle.
      app.spawn([task = std::move(task), done](zazi::AsyncApp&) mutable { return finish(std::move(task), done); }).detach();
    });
    ASSERT_TRUE(xruntime::testing::pump_until(t, [&] { return *done; }));
  }
  // A plain function and not a coroutine lambda, because a lambda's captures are gone once the
  // lambda is destroyed, even if its body is still suspended.
  static zazi::Future<void> finish(zazi::Task<void> task, std::shared_ptr<bool> done) {
    co_await task;
    *done = true;
  }
};

TEST_F(AttachmentsTest, PickedFilesReplaceTheListAndEachRefusalIsNamed) {
  // The length is given because the bytes contain zeros, at which a string made from a plain
  // literal would end.
  std::string png("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16);
  auto a = file("a.png", png), b = file("notes.txt", "plain notes"), c = file("doc.pdf", "%PDF-1.7\n");
  // The literal is split because E is a hex digit: written together, the escape would run on into
  // the letters. The length again covers the zeros.
  auto elf = file("tool", std::string("\x7F" "ELF\x02\x01\x01\0\0\0\0\0", 12));
  pick({a, b, c});
  EXPECT_EQ(names(), (std::vector<std::string>{"a.png", "notes.txt", "doc.pdf"}));
  // Four: refused, the list kept.
  pick({a, b, c, b});
  // The paths are counted, not the different files: b is listed twice, which makes four. The whole
  // pick is refused instead of being cut to three.
  EXPECT_EQ(toasts(), (std::vector<std::string>{"Please select 3 files only"}));
  EXPECT_EQ(names().size(), 3u);
  // A PNG, an executable and a file that cannot be read: the PNG replaces the list.
  auto locked = file("locked.txt", "secret");
  ::chmod(locked.c_str(), 0);
  // Root can read a file whatever its mode, so a run as root uses a path that does not exist in
  // place of the locked file.
  bool root_reads_anything = ::access(locked.c_str(), R_OK) == 0;
  pick({a, elf, root_reads_anything ? std::filesystem::path(dir.file("missing.txt")) : locked});
  // One acceptable file is enough to replace the list; the refused ones beside it are only
  // reported.
  EXPECT_EQ(names(), (std::vector<std::string>{"a.png"}));
  EXPECT_EQ(toasts(), (std::vector<std::string>{"Please select 3 files only",
                                                "Please select supported files (jpg, png, pdf, plain text)",
                                                std::string("Unable to read ") + (root_reads_anything ? "missing.txt" : "locked.txt")}));
  // A named pipe is not read (it would never answer).
  std::filesystem::path fifo = dir.file("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  pick({fifo});
  // Nothing in this pick was accepted, and the list is empty afterwards. Picking too many files,
  // in contrast, keeps the old list.
  EXPECT_TRUE(names().empty());
  EXPECT_EQ(toasts().back(), "Unable to read pipe");
  // Chips: removal by index, a stale index does nothing.
  pick({a, b, c});
  t.update([&](zazi::App& app) {
    remove_attachment(app, list(app, window), 0);
    // After the first removal two files are left, so index 5 is out of range, as when a chip is
    // clicked that has already gone.
    remove_attachment(app, list(app, window), 5);
  });
  // Removing index 0 took a.png and kept the order of the others.
  EXPECT_EQ(names(), (std::vector<std::string>{"notes.txt", "doc.pdf"}));
}

TEST_F(AttachmentsTest, WithoutDialogsOrCaptureThePlatformSaysSo) {
  t.update([&](zazi::App& app) {
    // Both calls need something the test platform does not have. Each has to answer with a toast
    // of its own and leave the list alone.
    pick_attachment_files(app, list(app, window), window.read(app).toaster);
    screen_capture_click(app, 0, list(app, window), window.read(app).toaster);
  });
  ASSERT_TRUE(xruntime::testing::pump_until(t, [&] { return toasts().size() == 2; }));
  // The toasts come in the opposite order to the calls: the refused capture is shown before the
  // failed file dialog.
  EXPECT_EQ(toasts(), (std::vector<std::string>{"Screen capture is not supported on this platform",
                                                "Unable to open the file dialog"}));
  EXPECT_TRUE(names().empty());
}

}  // namespace
}  // namespace tovana_ai_chat::testing
