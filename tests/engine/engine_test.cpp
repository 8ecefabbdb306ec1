/*
 * Runs the chat window end to end against a local scripted server and a real store, and compares
 * what the thread shows, what the rows hold and which requests the server recorded. The usual
 * order is to set the server's routes, offer providers with a model, open a conversation with one
 * thread per provider and model pair, then type and send. Replies arrive asynchronously, so the
 * checks wait until the test app has been pumped to a finished reply or another visible effect.
 * The later cases follow what a send gathers before it asks the model: typed links, search results
 * and attached files, and which addresses it may fetch from.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine_fixture.h"
#include "http_client/public_address.h"
#include "xlog/test_capture.h"

namespace tovana_ai_chat::testing {
namespace {

using std::chrono::seconds;

TEST_F(EngineTest, ThreeThreadsOnThreeVendorsStreamTheirReplies) {
  // All three vendors are pointed at this server and post to the same path, so one route serves
  // them. The four pieces join to "Hello, world".
  server.route("POST", "/v1/chat/completions", open_ai_reply({"Hel", "lo", ", wor", "ld"}));
  offer(provider(ai::ProviderKind::OpenAI), "gpt-5");
  offer(provider(ai::ProviderKind::XAI), "Grok3");
  // The nullopt is the missing API key. LM Studio has to answer without one, while the same
  // nullopt for OpenAI ends in a toast in MissingKeyIsOneToastAndNoReply.
  offer(provider(ai::ProviderKind::LMStudio, std::nullopt), "qwen/qwen3-8b@q4");
  auto ids = open_conversation({{"open-ai", "gpt-5"}, {"x-ai", "Grok3"}, {"lm-studio", "qwen/qwen3-8b@q4"}});
  // The catalogue's ids decide the match: look them up from the offered providers.
  ASSERT_EQ(ids.size(), 3u);
  type("  Hi there");
  send();
  ASSERT_TRUE(xruntime::testing::pump_until(t, [&] { return replies_done(3); })) << ::testing::PrintToString(toasts());
  for (std::size_t i = 0; i < 3; ++i) {
    auto m = messages(i);
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(*m[0].content, ai::Content::text(xstd::SharedString("  Hi there")));  // sent untrimmed
    EXPECT_EQ(*m[1].content, ai::Content::text(xstd::SharedString("Hello, world")));
    // Content is stored as JSON, and plain text becomes a JSON string, so the quotes belong to the
    // expected value.
    EXPECT_EQ(stored_contents(ids[i]), (std::vector<std::optional<std::string>>{"\"  Hi there\"", "\"Hello, world\""}));
  }
  EXPECT_TRUE(toasts().empty());
  // One send goes out once per thread.
  EXPECT_EQ(server.requests().size(), 3u);
  // The composer was emptied once the send started.
  EXPECT_FALSE(t.read(t.read(window).transient_conversation).message_content);
}

TEST_F(EngineTest, VendorErrorMidStreamKeepsTheTextReceived) {
  // The stream goes on after the error event with another delta and "[DONE]". Expecting exactly
  // "Hello" below shows that reading stops at the error: " never" must not be appended.
  server.route("POST", "/v1/chat/completions",
               open_ai_reply({"Hel", "lo"}, "data: {\"error\":{\"message\":\"boom\",\"type\":\"server_error\"}}\n\n" +
                                               sse_text_chunk(" never") + "data: [DONE]\n\n"));
  offer(provider(ai::ProviderKind::OpenAI), "gpt-5");
  auto ids = open_conversation({{"open-ai", "gpt-5"}});
  type("Hi");
  send();
  // Waits for the finished reply and for the toast, so that the checks do not depend on which of
  // them comes first.
  ASSERT_TRUE(xruntime::testing::pump_until(t, [&] { return replies_done(1) && !toasts().empty(); }));
  EXPECT_EQ(toasts(), (std::vector<std::string>{"boom"}));
  EXPECT_EQ(*messages(0)[1].content, ai::Content::text(xstd::SharedString("Hello")));
  EXPECT_EQ(stored_contents(ids[0]).at(1), "\"Hello\"");
}

// The whole request is content: its record is written at trace level only, before the ids.
TEST_F(EngineTest, TheRequestIsATraceRecordBeforeTheMessageIds) {
  server.route("POST", "/v1/chat/completions", open_ai_reply({"Hi"}));
  offer(provider(ai::ProviderKind::OpenAI), "gpt-5");
  open_conversation({{"open-ai", "gpt-5"}});
  const std::string target = "tovana_ai_chat::xai_chat::conversation::send_language_model_message";
  for (const char* level : {"debug", "trace"}) {
    SCOPED_TRACE(level);
    // A new capture for each level, so a record from the debug turn cannot satisfy a search in the
    // trace turn.
    xlog::testing::LogCapture logs(target + "=" + level);
    type("Hello");
    send();
    ASSERT_TRUE(xruntime::testing::pump_until(t, [&] { return logs.contains("response_stream completed"); }));
    std::string all = logs.all();
    std::size_t request = all.find("TRACE - request=LanguageModelRequest { model_id: \"gpt-5\", messages: [");
    std::size_t ids = all.find("DEBUG - user_message_id=");
    // Checked before the absence of the request: with an empty capture, the debug turn would
    // otherwise pass without having logged anything.
    ASSERT_NE(ids, std::string::npos);
    if (std::string_view(level) == "debug") {
      EXPECT_EQ(request, std::string::npos);
    } else {
      ASSERT_NE(request, std::string::npos) << all;
      // Offsets in the joined log stand for time: the smaller offset was written first.
      EXPECT_LT(request, ids);
      EXPECT_NE(all.find("RequestMessage { role: User, content: ", request), std::string::npos) << all;
    }
  }
}

TEST_F(EngineTest, MissingKeyIsOneToastAndNoReply) {
  offer(provider(ai::ProviderKind::OpenAI, std::nullopt), "gpt-5");
  auto ids = open_conversation({{"open-ai", "gpt-5"}});
  type("Hi");
  send();
  ASSERT_TRUE(xruntime::testing::pump_until(t, [&] { return replies_done(1); }));
  EXPECT_EQ(toasts(), (std::vector<std::string>{"Provide your OpenAI API key in settings to continue"}));
  // The reply's message exists but stays without content, and its stored row holds NULL, not an
  // empty JSON string.
  EXPECT_FALSE(messages(0)[1].content);
  EXPECT_EQ(stored_contents(ids[0]), (std::vector<std::optional<std::string>>{"\"Hi\"", std::nullopt}));
  // The key is checked before anything is sent, so the server sees no request at all.
  EXPECT_TRUE(server.requests().empty());
}

// Three sends are refused in turn, and the toasts pile up across them, which is why the last check
// lists all four. Nothing is offered to the engine in this case, so even "gpt-5" cannot be
// matched.
TEST_F(EngineTest, ComposerChecksKeepWhatWasTyped) {
  type("Hi");
  send();
  EXPECT_EQ(toasts(), (std::vector<std::string>{"Unable to find conversation"}));
  open_conversation({{"open-ai", "gpt-5"}, {"nobody", "none"}});
  type(" \n\t ");
  send();
  EXPECT_EQ(toasts().back(), "Please enter a message");
  type("keep me");
  send();  // neither thread has an offered model
  // The model toast comes once per thread, so the two threads give it twice.
  EXPECT_EQ(toasts(), (std::vector<std::string>{"Unable to find conversation", "Please enter a message",
                                                "Please select a model", "Please select a model"}));
  EXPECT_EQ(t.read(t.read(window).transient_conversation).message_content, xstd::SharedString("keep me"));
  EXPECT_TRUE(messages(0).empty());
}

// Follows one message through everything a send can add to it. The second argument of type() turns
// the web search on and the third lists the attachments.
TEST_F(EngineTest, TypedLinkWebSearchAndAttachmentReachTheStoreAndTheRequest) {
  server.route("POST", "/v1/chat/completions", open_ai_reply({"ok"}));
  auto page = [](std::string title, std::string body) {
    vendor_server::Reply r;
    r.content_type = "text/html; charset=utf-8";
    r.pieces = {"<html><head><title>" + title + "</title></head><body><p>" + body + "</p></body></html>"};
    r.chunked = false;
    return r;
  };
  std::string base = server.base_url();
  vendor_server::Reply results;
  results.content_type = "text/html";
  results.chunked = false;
  // The page holds an ad link and then four results. The ad is skipped and only the first three
  // results are taken, so /r4 never becomes a part.
  results.pieces = {"<html><body>"
                    "<a class=\"result__a\" href=\"https://duckduckgo.com/y.js?ad=1\">ad</a>"
                    "<a class=\"result__a\" href=\"" + base + "/r1\">one</a>"
                    "<a class=\"result__a\" href=\"" + base + "/r2\">two</a>"
                    "<a class=\"result__a\" href=\"" + base + "/r3\">three</a>"
                    "<a class=\"result__a\" href=\"" + base + "/r4\">four</a>"
                    "</body></html>"};
  server.route("GET", "/html", results);
  server.route("GET", "/typed", page("Typed", "typed page"));
  for (const char* r : {"/r1", "/r2", "/r3", "/r4"}) server.route("GET", r, page(r, std::string("result ") + r));
  offer(provider(ai::ProviderKind::OpenAI), "gpt-5");
  auto ids = open_conversation({{"open-ai", "gpt-5"}});
  std::filesystem::path note = std::filesystem::path(dir.file("note.md"));
  std::ofstream(note) << "# my notes";
  type("read " + base + "/typed please", true, {note});
  send();
  ASSERT_TRUE(xruntime::testing::pump_until(t, [&] { return replies_done(1); })) << ::testing::PrintToString(toasts());
  auto m = messages(0);
  // With something added, the content is a list of parts instead of plain text. The order is
  // fixed: typed text, typed links, search results, files.
  const auto* parts = m[0].content->as_parts();
  ASSERT_TRUE(parts);
  ASSERT_EQ(parts->size(), 6u);  // the text, the typed page, three results, the file
  EXPECT_EQ(parts->at(1).as_link()->url, xstd::SharedString(base + "/typed"));
  EXPECT_NE(parts->at(1).as_link()->content.view().find("typed page"), std::string_view::npos);
  EXPECT_EQ(parts->at(2).as_link()->url, xstd::SharedString(base + "/r1"));
  EXPECT_EQ(parts->at(4).as_link()->url, xstd::SharedString(base + "/r3"));
  const ai::File* file = parts->at(5).as_file();
  ASSERT_TRUE(file);
  EXPECT_EQ(file->name, xstd::SharedString("note.md"));
  // A Markdown file counts as plain text, which is what lets its content go into the request
  // below.
  EXPECT_EQ(file->file_type, ai::FileType::Txt);
  EXPECT_EQ(std::filesystem::path(file->path.str()).parent_path(), files_dir);
  EXPECT_TRUE(std::filesystem::exists(file->path.str()));
  // The search request carried the whole text, percent-encoded.
  bool searched = false;
  std::string chat_body;
  // The recorded requests mix the page fetches with the chat call; the POST is the chat call.
  for (const auto& r : server.requests()) {
    if (r.target.rfind("/html?q=read%20", 0) == 0) searched = true;
    if (r.method == "POST") chat_body = r.body;
  }
  EXPECT_TRUE(searched);
  EXPECT_NE(chat_body.find("Link url: " + base + "/r2"), std::string::npos);
  EXPECT_NE(chat_body.find("result /r2"), std::string::npos);
  // The body is searched as raw JSON, where a line break is a backslash and an n, hence the
  // doubled backslashes.
  EXPECT_NE(chat_body.find("File name: note.md:\\n\\nFile content: # my notes"), std::string::npos);
  auto stored = stored_contents(ids[0]);
  ASSERT_TRUE(stored.at(0));
  // The fetched page's text is stored with the message, not just its link.
  EXPECT_NE(stored[0]->find("typed page"), std::string::npos);
}

// A chat reply, and a search-results page whose one link points at "/secret" on the loopback server.
void search_results_link_to_secret(vendor_server::VendorServer& server) {
  server.route("POST", "/v1/chat/completions", open_ai_reply({"ok"}));
  vendor_server::Reply results;
  results.content_type = "text/html";
  results.chunked = false;
  results.pieces = {"<a class=\"result__a\" href=\"" + server.base_url() + "/secret\">x</a>"};
  server.route("GET", "/html", results);
}

TEST_F(EngineTest, SearchResultsOnPrivateAddressesAreNotFetched) {
  search_results_link_to_secret(server);
  // Puts the real name check in place before the send. The server listens on loopback, which that
  // check does not count as public, so the one search result must be dropped.
  t.update([&](zazi::App& app) { app.global_mut<ChatEngine>().web.is_public_host = http_client::host_resolves_to_public_addresses; });
  offer(provider(ai::ProviderKind::OpenAI), "gpt-5");
  open_conversation({{"open-ai", "gpt-5"}});
  type("what is new", true);
  send();
  ASSERT_TRUE(xruntime::testing::pump_until(t, [&] { return replies_done(1); }));
  for (const auto& r : server.requests()) EXPECT_NE(r.target, "/secret");
  // With its only result dropped the message gains no parts and stays plain text.
  EXPECT_EQ(*messages(0)[0].content, ai::Content::text(xstd::SharedString("what is new")));
}

// DNS rebinding: the name check answers "public" (as a name that resolved to a public address
// would), but the connection goes to loopback; the address connected to is checked too.
TEST_F(EngineTest, SearchResultWhoseNameRebindsToLoopbackIsNotFetched) {
  search_results_link_to_secret(server);
  t.update([&](zazi::App& app) {
    auto& web = app.global_mut<ChatEngine>().web;
    // Lets every name through, so that only the check of the connected address is left to stop the
    // fetch.
    web.is_public_host = [](const std::string&) { return true; };
    web.is_public_peer = [](const std::string& address) { return http_client::is_public_address(address); };
  });
  offer(provider(ai::ProviderKind::OpenAI), "gpt-5");
  open_conversation({{"open-ai", "gpt-5"}});
  type("what is new", true);
  send();
  ASSERT_TRUE(xruntime::testing::pump_until(t, [&] { return replies_done(1); }));
  // The request must never reach the server, whatever became of the connection.
  for (const auto& r : server.requests()) EXPECT_NE(r.target, "/secret");
}

}  // namespace
}  // namespace tovana_ai_chat::testing

namespace tovana_ai_chat::testing {
namespace {

TEST_F(EngineTest, TypedLinkIsFetchedAsTypedAndARedirectWithoutTargetGivesNothing) {
  server.route("POST", "/v1/chat/completions", open_ai_reply({"ok"}));
  vendor_server::Reply redirect;
  // A redirect status with no target set on the reply, so there is nowhere to go on to.
  redirect.status = 302;
  redirect.content_type = "text/html";
  redirect.chunked = false;
  redirect.pieces = {"moved"};
  server.route("GET", "/moved", redirect);
  // No host passes as public here, which would drop every search result. A link the user typed is
  // not held to this check.
  t.update([&](zazi::App& app) { app.global_mut<ChatEngine>().web.is_public_host = [](const std::string&) { return false; }; });
  offer(provider(ai::ProviderKind::OpenAI), "gpt-5");
  open_conversation({{"open-ai", "gpt-5"}});
  std::string base = server.base_url();
  type("look at " + base + "/typed-target and " + base + "/moved");
  vendor_server::Reply page;
  page.content_type = "text/plain";
  page.chunked = false;
  page.pieces = {"typed body"};
  // The route has to exist before send(), which is when the links in the text are followed.
  server.route("GET", "/typed-target", page);
  send();
  ASSERT_TRUE(xruntime::testing::pump_until(t, [&] { return replies_done(1); }));
  auto m = messages(0);
  const auto* parts = m[0].content->as_parts();
  ASSERT_TRUE(parts);
  // The typed link is fetched although no host counts as public; the 302 without a target gives no part.
  ASSERT_EQ(parts->size(), 2u);
  // A text/plain body becomes the link's content as it is. It is part 1 because part 0 is the
  // typed text.
  EXPECT_EQ(parts->at(1).as_link()->content, xstd::SharedString("typed body"));
}

}  // namespace
}  // namespace tovana_ai_chat::testing
