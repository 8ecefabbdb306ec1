/*
 * Runs the conversation operations end to end and checks their effects in the window, the
 * database, the files folder and the requests the vendor server received. Each test arranges state
 * through the fixture, starts an operation inside an app update and then pumps until its
 * background work shows. Effects expected at once are checked directly after the call, later ones
 * inside a pump condition. Where an operation has several late effects, the test waits for the
 * last one or for all of them before checking the rest.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine_fixture.h"

namespace tovana_ai_chat::testing {
namespace {

// The temperature of 0.3 is a marker: a test can look for it in the new thread and its row, and
// check that the composer has lost it.
void set_composer_model(zazi::TestApp& t, const zazi::Entity<AIChatWindowState>& window, const char* provider,
                        const char* model, bool temporary = false) {
  t.update([&](zazi::App& app) {
    const AIChatWindowState& w = window.read(app);
    w.transient_thread.update(app, [&](TransientThread& tt, auto&) {
      tt.settings.provider_id = xstd::SharedString(std::string_view(provider));
      tt.settings.model_id = xstd::SharedString(std::string_view(model));
      tt.settings.temperature = 0.3;
    });
    w.transient_conversation.update(app, [&](TransientConversation& tc, auto&) { tc.is_temporary = temporary; });
  });
}

// A failed query, an absent row and a NULL name all give std::nullopt, so this can be polled
// before the title exists.
std::optional<std::string> stored_name(EngineTest& e, std::int64_t id) {
  auto c = e.pool->acquire();
  auto rows = c->get().fetch_all("SELECT name FROM conversations WHERE id = " + std::to_string(id));
  if (!rows || rows->empty() || !std::holds_alternative<std::string>(rows->front().at(0))) return std::nullopt;
  return std::get<std::string>(rows->front().at(0));
}

TEST_F(EngineTest, StartingAConversationStreamsTheReplyAndTitlesIt) {
  // The same route answers the reply and then the title request.
  server.route("POST", "/v1/chat/completions", open_ai_reply({"Rust ", "ownership\\n", "explained"}));
  // The offered model id must match the one chosen in the composer below.
  offer(provider(ai::ProviderKind::OpenAI), "gpt-5");
  set_composer_model(t, window, "open-ai", "gpt-5");
  type("Explain ownership");
  t.update([&](zazi::App& app) { start_conversation(app, window, models); });
  std::int64_t id = 0;
  // The window and the store get the title separately, so both are awaited along with the reply.
  // The id test comes first, so no name is looked up before the conversation exists; the captured
  // `id` is used after the wait.
  ASSERT_TRUE(xruntime::testing::pump_until(t, [&] {
    id = t.read(t.read(window).conversation).id;
    return id != 0 && replies_done(1) && stored_name(*this, id).has_value() &&
           t.read(t.read(window).conversation).name.has_value();
  })) << ::testing::PrintToString(toasts());
  // The three deltas join to "Rust ownership", a line break and "explained"; the escaped \\n in
  // the second delta has been decoded.
  EXPECT_EQ(*messages(0)[1].content, ai::Content::text(xstd::SharedString("Rust ownership\nexplained")));
  EXPECT_EQ(stored_name(*this, id), "Rust ownership\nexplained");  // the full answer
  // The window's title drops the line break without putting a space in its place, while the stored
  // name above keeps it.
  EXPECT_EQ(t.read(t.read(window).conversation).name, xstd::SharedString("Rust ownershipexplained"));
  auto requests = server.requests();
  // Fatal, because the next check indexes the second request.
  ASSERT_EQ(requests.size(), 2u);
  // The title request carries the finished reply, not the user's question. The body is raw JSON,
  // so line breaks appear as a backslash and an n, which the literal spells as \\n.
  EXPECT_NE(requests[1].body.find("Summarize title with max 5 words without punctuation.\\nRust ownership\\nexplained"),
            std::string::npos);
  // The composer is cleared; provider and model stay; the conversation page shows.
  TransientThread tt = t.read(t.read(window).transient_thread);
  EXPECT_EQ(tt.settings.provider_id, xstd::SharedString("open-ai"));
  // 0.3 was set before the start, so an empty value shows that the composer's settings were reset.
  EXPECT_FALSE(tt.settings.temperature);
  EXPECT_EQ(t.read(t.read(window).content_tab).tab, 2);
  // The thread got the settings the store received.
  auto threads = t.update([&](zazi::App& app) { return window.read(app).conversation.read(app).thread_vec_entity.read(app).front().read(app); });
  EXPECT_EQ(threads.settings.temperature, 0.3);
  EXPECT_EQ(count("SELECT count(*) FROM threads WHERE conversation_id = " + std::to_string(id) + " AND temperature = 0.3"), 1);
  // The new conversation is expected at the front of the sidebar, under the window's form of the
  // title.
  auto previews = t.update([&](zazi::App& app) {
    auto list = window.read(app).conversation_preview_vec_entity.read(app);
    return list.front().read(app);
  });
  EXPECT_EQ(previews.id, id);
  EXPECT_EQ(previews.name, xstd::SharedString("Rust ownershipexplained"));
}

TEST_F(EngineTest, AFourthThreadIsRefused) {
  std::vector<std::pair<std::string, std::string>> three = {{"open-ai", "gpt-5"}, {"open-ai", "gpt-5"}, {"x-ai", "Grok3"}};
  // Two threads to begin with, so the third creation must succeed and the fourth must hit the
  // limit.
  open_conversation({{"open-ai", "gpt-5"}, {"x-ai", "Grok3"}});
  // open_conversation adds no sidebar entry, so one with the same id is pushed by hand.
  t.update([&](zazi::App& app) {
    ConversationPreview p;
    p.id = conversation_id;
    window.read(app).conversation_preview_vec_entity.push(app, app.new_entity<ConversationPreview>([&](auto&) { return p; }));
  });
  // Without a provider or model the thread is still created.
  auto third = await(t.update([&](zazi::App& app) { return create_thread(app, window, conversation_id, std::nullopt, std::nullopt); }));
  // The first operand says the task finished, the second that the creation succeeded.
  ASSERT_TRUE(third && *third);
  EXPECT_EQ(t.update([&](zazi::App& app) { return window.read(app).conversation.read(app).thread_vec_entity.len(app); }), 3u);
  auto fourth_result = await(t.update([&](zazi::App& app) {
    return create_thread(app, window, conversation_id, xstd::SharedString("open-ai"), std::nullopt);
  }));
  ASSERT_TRUE(fourth_result);
  ASSERT_FALSE(*fourth_result);
  // The caller's error and the toast are worded differently, so each is checked on its own.
  EXPECT_EQ(fourth_result->error().message(), "conversation should not have more than 3 threads");
  EXPECT_EQ(toasts(), (std::vector<std::string>{"Conversation is limited to a maximum of 3 threads"}));
  // Still three rows: the refusal left nothing behind in the store.
  EXPECT_EQ(count("SELECT count(*) FROM threads WHERE conversation_id = " + std::to_string(conversation_id)), 3);
  (void)three;
}

TEST_F(EngineTest, ImageThreadSavesThePictureInTheFilesFolder) {
  server.route("POST", "/v1/images/generations", vendor_server::load_transcript("images_gpt_image_1.json"));
  offer_image(provider(ai::ProviderKind::OpenAI), "gpt-image-1");
  auto ids = open_conversation({{"open-ai", "gpt-image-1"}});
  // Web search is switched on deliberately, so that the last check can show an image thread
  // ignores it.
  type("a red square", true);
  send();
  // The reply's content reaches the window and the row separately; the checks below read both, so
  // both are awaited.
  ASSERT_TRUE(xruntime::testing::pump_until(t, [&] {
    return replies_done(1) && messages(0)[1].content.has_value() && stored_contents(ids[0]).at(1).has_value();
  })) << ::testing::PrintToString(toasts());
  auto reply = messages(0)[1];
  const auto* parts = reply.content->as_parts();
  ASSERT_TRUE(parts);
  // The reply consists of the picture alone, with no text part beside it.
  ASSERT_EQ(parts->size(), 1u);
  const ai::File* file = parts->front().as_file();
  ASSERT_TRUE(file);
  EXPECT_EQ(file->file_type, ai::FileType::Png);
  EXPECT_FALSE(file->name);
  std::filesystem::path path(file->path.str());
  EXPECT_EQ(path.parent_path(), files_dir);
  EXPECT_EQ(path.extension(), ".png");
  EXPECT_EQ(path.stem().string().size(), 36u);
  // The row refers to the picture by file name, so the file on disk and the stored message must
  // agree.
  EXPECT_NE(stored_contents(ids[0]).at(1)->find(path.filename().string()), std::string::npos);
  // Only the prompt went to the image vendor: no web search request.
  for (const auto& r : server.requests()) EXPECT_NE(r.target.rfind("/html", 0), 0u);
}

// One running scenario in which each step builds on what the previous one left. Two threads with a
// prompt and a reply each give four messages and two files; deleting one prompt leaves three and
// one, deleting the second thread leaves one message and no file, and deleting the conversation
// leaves nothing. Reordering the steps changes the expected counts.
TEST_F(EngineTest, DeletesStarsBookmarksAndTemporaryConversations) {
  server.route("POST", "/v1/chat/completions", open_ai_reply({"done"}));
  offer(provider(ai::ProviderKind::OpenAI), "gpt-5");
  auto ids = open_conversation({{"open-ai", "gpt-5"}, {"open-ai", "gpt-5"}});
  std::filesystem::path note = std::filesystem::path(dir.file("a.txt"));
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // message is sent.
  std::ofstream(note) << "attached";
  type("with a file", false, {note});
  send();
  ASSERT_TRUE(xruntime::testing::pump_until(t, [&] { return replies_done(2); }));
  // The original lies outside `files_dir`, so only the engine's copies are counted.
  ASSERT_EQ(files().size(), 2u);  // one copy per thread
  // The window's messages carry their row ids, so these also work in SQL below.
  std::int64_t user0 = messages(0)[0].id, reply0 = messages(0)[1].id;

  // Bookmark, then delete the message: row first, then its file, bookmark dropped.
  t.update([&](zazi::App& app) { change_bookmarked_message(app, window, ids[0], reply0); });
  // The window shows the bookmark at once; the row's flag follows in the background and is awaited
  // on the next line.
  EXPECT_EQ(t.read(t.read(window).bookmarked_message_vec_entity.entity()).size(), 1u);
  ASSERT_TRUE(xruntime::testing::pump_until(t, [&] { return count("SELECT count(*) FROM messages WHERE is_pinned") == 1; }));
  t.update([&](zazi::App& app) { change_bookmarked_message(app, window, ids[0], user0); });
  // Deletes the message straight after bookmarking it, without waiting for the flag to be written.
  t.update([&](zazi::App& app) { delete_message(app, window, ids[0], user0); });
  // The file goes after the row, so once it is gone the row can be checked without another wait.
  ASSERT_TRUE(xruntime::testing::pump_until(t, [&] { return files().size() == 1; }));
  EXPECT_EQ(count("SELECT count(*) FROM messages WHERE id = " + std::to_string(user0)), 0);
  EXPECT_EQ(messages(0).size(), 1u);
  // The bookmark left is the one on the reply.
  EXPECT_EQ(t.read(t.read(window).bookmarked_message_vec_entity.entity()).size(), 1u);

  // Delete the second thread: its file goes, the resizable group is cleared.
  t.update([&](zazi::App& app) { delete_thread(app, window, ids[1]); });
  // The first thread's copy went with its message, so removing the second thread's copy empties
  // the folder.
  ASSERT_TRUE(xruntime::testing::pump_until(t, [&] { return files().empty(); }));
  EXPECT_EQ(count("SELECT count(*) FROM threads WHERE id = " + std::to_string(ids[1])), 0);

  // Star twice: TRUE then NULL.
  t.update([&](zazi::App& app) {
    ConversationPreview p;
    p.id = conversation_id;
    window.read(app).conversation_preview_vec_entity.push(app, app.new_entity<ConversationPreview>([&](auto&) { return p; }));
    change_conversation_is_pinned(app, window, conversation_id);
  });
  ASSERT_TRUE(xruntime::testing::pump_until(t, [&] { return count("SELECT count(*) FROM conversations WHERE is_pinned") == 1; }));
  t.update([&](zazi::App& app) { change_conversation_is_pinned(app, window, conversation_id); });
  // Tests for NULL on purpose: a stored 0 would also mean unstarred but would not be counted here.
  ASSERT_TRUE(xruntime::testing::pump_until(t, [&] { return count("SELECT count(*) FROM conversations WHERE is_pinned IS NULL") == 1; }));

  // Temporary conversations: the one opened is kept, the other deleted with its rows.
  std::int64_t other = 0, opened = 0;
  {
    // The block drops the connection handle before the deletion starts.
    auto c = pool->acquire();
    other = *tovana_ai_chat::xdb::create_conversation(c->get(), std::nullopt, true);
    opened = *tovana_ai_chat::xdb::create_conversation(c->get(), std::nullopt, true);
    // Gives the doomed conversation a thread, so the test can see that its child rows go too.
    tovana_ai_chat::xdb::create_thread(c->get(), other, {});
  }
  t.update([&](zazi::App& app) { delete_temporary_conversations(app, window, opened); });
  ASSERT_TRUE(xruntime::testing::pump_until(t, [&] { return count("SELECT count(*) FROM conversations WHERE id = " + std::to_string(other)) == 0; }));
  EXPECT_EQ(count("SELECT count(*) FROM conversations WHERE id = " + std::to_string(opened)), 1);
  EXPECT_EQ(count("SELECT count(*) FROM threads WHERE conversation_id = " + std::to_string(other)), 0);

  // Delete the conversation: the preview at once, the rows and the remaining bookmark after.
  t.update([&](zazi::App& app) { delete_conversation(app, window, conversation_id); });
  EXPECT_EQ(t.read(t.read(window).conversation_preview_vec_entity.entity()).size(), 0u);
  // The row and the bookmark disappear separately, so the wait covers both.
  ASSERT_TRUE(xruntime::testing::pump_until(t, [&] {
    return count("SELECT count(*) FROM conversations WHERE id = " + std::to_string(conversation_id)) == 0 &&
           t.read(t.read(window).bookmarked_message_vec_entity.entity()).empty();
  }));
  // The reply was the last message left, and it went with its conversation.
  EXPECT_EQ(count("SELECT count(*) FROM messages"), 0);
}

// The conversations have one and two threads, so the thread count also tells which load was
// applied.
TEST_F(EngineTest, OverlappingLoadsApplyOnlyTheNewest) {
  std::int64_t first = 0, second = 0;
  {
    auto c = pool->acquire();
    first = *tovana_ai_chat::xdb::create_conversation(c->get(), std::nullopt, false);
    second = *tovana_ai_chat::xdb::create_conversation(c->get(), std::nullopt, false);
    tovana_ai_chat::xdb::create_thread(c->get(), first, {});
    tovana_ai_chat::xdb::create_thread(c->get(), second, {});
    tovana_ai_chat::xdb::create_thread(c->get(), second, {});
  }
  // The sidebar must be filled first, since opening a conversation that it does not list has no
  // effect.
  auto loaded = t.update([&](zazi::App& app) { return read_conversation_preview_vec_entity(app, window); });
  std::move(loaded).detach();
  ASSERT_TRUE(xruntime::testing::pump_until(t, [&] { return t.read(t.read(window).conversation_preview_vec_entity.entity()).size() == 2; }));
  // Both loads start in one update, so the second is requested before the first can be applied.
  t.update([&](zazi::App& app) {
    std::move(read_conversation_thread_vec_entity(app, first, window)).detach();
    std::move(read_conversation_thread_vec_entity(app, second, window)).detach();
  });
  ASSERT_TRUE(xruntime::testing::pump_until(t, [&] { return t.read(t.read(window).conversation).id == second; }));
  // The right id alone does not prove that the older load was dropped, as it may just be late.
  // Draining the dispatcher, giving background threads 50 ms and draining again lets a stale
  // result land, which would change the id to `first` and the count to 1.
  t.run_until_parked();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  t.run_until_parked();
  EXPECT_EQ(t.read(t.read(window).conversation).id, second);
  EXPECT_EQ(t.update([&](zazi::App& app) { return window.read(app).conversation.read(app).thread_vec_entity.len(app); }), 2u);
  // Opening a conversation that is not in the sidebar does nothing.
  auto none = t.update([&](zazi::App& app) { return read_conversation_thread_vec_entity(app, 999, window); });
  // The task is already complete on return, with no pumping, so no load was started.
  EXPECT_TRUE(none.is_ready());
}

}  // namespace
}  // namespace tovana_ai_chat::testing
