// The program end to end, as a user meets it: the Debug build started as a child on fresh data
// and configuration folders, its LM Studio server a loopback fake, driven through the X server's
// own pointer and keyboard (XTest) and watched through its test inspector; afterwards the store is
// read with the sqlite3 shell and the files with plain reads.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "program.h"
#include "vendor_server.h"
#include "x11_user.h"
#include "xjson/json.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::HasSubstr;
using testing::Not;

constexpr const char* kTitle = "Tovana AI Chat";
constexpr const char* kModel = "openai/gpt-oss-20b";
constexpr const char* kConversationTitle = "Friendly Greeting Exchange";
constexpr const char* kTitlePrompt = "Summarize title with max 5 words without punctuation.\\n";
// What the fake's chat reply says once all its pieces are in.
constexpr const char* kReplyMarkdown =
    "Here is **bold text** and another **bold run**.\n\nA code block:\n\n```python\ndef greet(name):\n"
    "    return f\"Hello, {name}!\"\n```\n\nThat is all.";

std::string all_text(const std::vector<TextRun>& runs) {
  std::string out;
  for (const TextRun& r : runs) out += r.text;
  return out;
}

bool has_run(const std::vector<TextRun>& runs, std::string_view part, double min_weight = 0) {
  return std::any_of(runs.begin(), runs.end(),
                     [&](const TextRun& r) { return r.weight >= min_weight && r.text.find(part) != std::string::npos; });
}

// The reply as the user must see it: bold runs in a bold face, no markdown marks left, the code.
void expect_reply_shown(const std::vector<TextRun>& runs) {
  EXPECT_TRUE(has_run(runs, "bold text", 600)) << all_text(runs);
  EXPECT_TRUE(has_run(runs, "bold run", 600)) << all_text(runs);
  EXPECT_FALSE(has_run(runs, "Here is", 600)) << "the plain text is not bold";
  EXPECT_FALSE(has_run(runs, "**")) << all_text(runs);
  EXPECT_FALSE(has_run(runs, "```")) << all_text(runs);
  EXPECT_TRUE(has_run(runs, "def greet(name):")) << all_text(runs);
  EXPECT_THAT(all_text(runs), HasSubstr("That is all."));
}

// Every regular file below `folder` that holds `needle`.
std::vector<fs::path> files_holding(const fs::path& folder, std::string_view needle) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    if (read_file(it->path()).find(needle) != std::string::npos) out.push_back(it->path());
  }
  return out;
}

// One row per line, columns split by "|", from the sqlite3 shell (read-only).
std::vector<std::vector<std::string>> query(const fs::path& store, const std::string& sql) {
  auto out = run_capture({"sqlite3", "-readonly", "-batch", store.string(), sql});
  std::vector<std::vector<std::string>> rows;
  if (!out) {
    ADD_FAILURE() << "sqlite3 failed on: " << sql;
    return rows;
  }
  std::size_t at = 0;
  while (at < out->size()) {
    std::size_t nl = out->find('\n', at);
    if (nl == std::string::npos) nl = out->size();
    std::string line = out->substr(at, nl - at);
    at = nl + 1;
    std::vector<std::string> row;
    std::size_t from = 0;
    for (;;) {
      std::size_t bar = line.find('|', from);
      row.push_back(line.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
      if (bar == std::string::npos) break;
      from = bar + 1;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string sql_text(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') out += '\'';
    out += c;
  }
  return out + "'";
}

std::string content_json(std::string_view text) {
  xjson::Writer w;
  w.begin_array().begin_object().key("type").string("text").key("text").string(text).end_object().end_array();
  return std::move(w).str();
}

// The roles of a chat request's messages, system messages left out.
std::vector<std::string> request_roles(std::string_view body) {
  std::vector<std::string> roles;
  auto parsed = xjson::parse(body);
  if (!parsed || !parsed->is_object()) return roles;
  const xjson::Value* messages = parsed->find("messages");
  if (!messages || !messages->is_array()) return roles;
  for (const xjson::Value& m : messages->as_array()) {
    const xjson::Value* role = m.find("role");
    if (role && role->is_string() && role->as_string() != "system") roles.push_back(role->as_string());
  }
  return roles;
}

// A streamed LM Studio reply of `model`, one content delta a piece (the first with the role, the
// last followed by the stop in a piece of its own), sent with the other streams of `group`.
vendor_server::Reply streamed_reply(const std::string& model, const std::vector<std::string>& deltas,
                                    std::shared_ptr<vendor_server::StreamGroup> group) {
  auto chunk = [&](const std::string* content, bool first, bool stop) {
    xjson::Writer w;
    w.begin_object().key("id").string("chatcmpl-e2e").key("object").string("chat.completion.chunk");
    w.key("created").i64(1700000000).key("model").string(model).key("choices").begin_array().begin_object();
    w.key("index").i64(0).key("delta").begin_object();
    if (first) w.key("role").string("assistant");
    if (content) w.key("content").string(*content);
    w.end_object().key("finish_reason");
    if (stop) {
      w.string("stop");
    } else {
      w.null();
    }
    w.end_object().end_array().end_object();
    return "data: " + std::move(w).str() + "\n\n";
  };
  vendor_server::Reply reply;
  for (std::size_t i = 0; i < deltas.size(); ++i) reply.pieces.push_back(chunk(&deltas[i], i == 0, false));
  reply.pieces.push_back(chunk(nullptr, false, true));
  reply.pause = std::chrono::milliseconds(5);
  reply.group = std::move(group);
  return reply;
}

class EndToEnd : public testing::Test {
 protected:
  void SetUp() override {
#ifdef NDEBUG
    FAIL() << "this build leaves out the program's test inspector (NDEBUG): the cases cannot watch the program";
#endif
    if (!std::getenv("DISPLAY")) {
      // scripts/with-services always gives one: there a missing display is a fault, not a machine without X.
      const char* required = std::getenv("TOVANA_REQUIRE_DISPLAY");
      if (required && std::string(required) == "1") FAIL() << "no X display, but TOVANA_REQUIRE_DISPLAY=1";
      GTEST_SKIP() << "no X display (run under scripts/with-services)";
    }
    x_ = X11User::connect();
    ASSERT_TRUE(x_) << "no X server with XTest at DISPLAY";
    char pattern[] = "/tmp/e2e-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folders_.root = pattern;
    // Replies chosen by the request body: the title prompt gets the title, the three chat models
    // the markdown reply, anything else a 404.
    server_.route("GET", "/api/v0/models", vendor_server::load_transcript("models_lm_studio_three.json"));
    server_.route("POST", "/v1/chat/completions", vendor_server::load_transcript("not_found_404.txt"));
    server_.route_when("POST", "/v1/chat/completions", vendor_server::body_contains(kTitlePrompt),
                       vendor_server::load_transcript("lm_studio_title.sse"));
    for (const char* model : {"openai/gpt-oss-20b", "qwen/qwen3-4b", "google/gemma-3-12b"}) {
      server_.route_when("POST", "/v1/chat/completions", vendor_server::body_model_is(model),
                         vendor_server::load_transcript("lm_studio_chat_markdown.sse"));
    }
    // The local servers: LM Studio is the fake, Ollama a closed port.
    fs::create_directories(folders_.config_file().parent_path());
    xjson::Writer w;
    w.begin_object().key("lm_studio_api_base").string(server_.base_url()).key("ollama_api_base").string("http://127.0.0.1:9");
    w.end_object();
    std::ofstream(folders_.config_file()) << std::move(w).str();
  }
  void TearDown() override {
    // E2E_KEEP=1 keeps the folders and the program's logs for a look after a failure.
    std::error_code ec;
    if (!folders_.root.empty() && !std::getenv("E2E_KEEP")) fs::remove_all(folders_.root, ec);
  }

  // The chat window once it is drawn and the program has nothing more to do.
  std::optional<TopWindow> wait_for_chat_window(Program& p) {
    std::optional<TopWindow> found;
    bool shown = p.wait_until([&] {
      for (const TopWindow& w : x_->windows_of(p.pid())) {
        if (w.title == kTitle) found = w;
      }
      return found && p.bounds("AIChatWindow");
    });
    if (!shown) {
      ADD_FAILURE() << "no chat window:\n" << p.log();
      return std::nullopt;
    }
    EXPECT_TRUE(p.wait_idle()) << p.log();
    return found;
  }

  // The program's other window (the settings window).
  std::optional<TopWindow> wait_for_other_window(Program& p) {
    std::optional<TopWindow> found;
    p.wait_until([&] {
      for (const TopWindow& w : x_->windows_of(p.pid())) {
        if (w.title != kTitle) found = w;
      }
      return found.has_value();
    });
    return found;
  }

  // As a hand does it: the pointer arrives, the button goes down, then up, the program taking in
  // each step (hover and press states are drawn) before the next.
  void click_at(Program& p, const TopWindow& window, double x, double y) {
    x_->move_pointer(window.rect.x + static_cast<int>(x), window.rect.y + static_cast<int>(y));
    EXPECT_TRUE(p.wait_idle());
    x_->button(true);
    EXPECT_TRUE(p.wait_idle());
    x_->button(false);
  }
  // A click in the middle of the element; false when the last frame does not hold it.
  bool click(Program& p, const TopWindow& window, const std::string& element) {
    auto b = p.bounds(element);
    if (!b) return false;
    click_at(p, window, b->centre_x(), b->centre_y());
    return true;
  }

  // SIGTERM and the end of the program through its quit path, with status 0.
  void quit(Program& p) {
    p.signal(SIGTERM);
    std::optional<int> status = p.wait_for_end();
    ASSERT_TRUE(status) << "still running after SIGTERM:\n" << p.log();
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status) << ":\n" << p.log();
    EXPECT_EQ(WEXITSTATUS(*status), 0) << p.log();
    EXPECT_THAT(p.log(), HasSubstr("DEBUG - quit"));
  }

  // "Start Conversation" on the welcome page shows the new-conversation page.
  void start_conversation(Program& p, const TopWindow& window) {
    ASSERT_TRUE(p.bounds("WelcomeSection")) << "the window opens on the welcome page";
    ASSERT_TRUE(click(p, window, "Start Conversation"));
    ASSERT_TRUE(p.wait_until([&] { return p.bounds("NewConversationSection") && !p.bounds("WelcomeSection"); }))
        << p.log();
    ASSERT_TRUE(p.wait_idle());
  }

  // The composer's text area lies between its top row and the row of Send: a click there gives
  // it the keyboard.
  void focus_composer_text(Program& p, const TopWindow& window) {
    auto send = p.bounds("Send");
    ASSERT_TRUE(send);
    // The top row: the private-conversation button (new conversations) and the attachments.
    std::optional<Rect> top;
    for (const char* id : {"PrivateConversationButton", "AttachmentSection", "Attachment"}) {
      auto b = p.bounds(id);
      if (b && b->y < send->y && (!top || b->bottom() > top->bottom())) top = b;
    }
    ASSERT_TRUE(top) << "no top row above the text area";
    click_at(p, window, (top->x + send->right()) / 2, (top->bottom() + send->y) / 2);
    ASSERT_TRUE(p.wait_idle());
  }

  // The texts laid out inside an element, " | " after each run.
  static std::string shows(Program& p, const std::string& element) {
    std::string all;
    if (auto runs = p.text(element)) {
      for (const TextRun& run : *runs) all += run.text + " | ";
    }
    return all;
  }

  // Chooses `model` in the open page's or drawer's provider-and-model select, as a user does: opens
  // it, types `search` into its search field and clicks the first entry. Returns once the select
  // has closed.
  void choose_model(Program& p, const TopWindow& window, const std::string& model, const std::string& search) {
    // The select lists the models known when it opens, and LM Studio's list arrives a moment after
    // the window: a select that lacks it is closed and opened again, as a user would.
    ASSERT_TRUE(p.wait_until([&] {
      auto requests = server_.requests();
      return std::any_of(requests.begin(), requests.end(), [](const auto& r) { return r.target == "/api/v0/models"; });
    }));
    // The row's id holds a "/", which the inspector takes as a path: rows are found by their text.
    bool listed = false;
    std::string shown;
    for (int attempt = 0; attempt < 5 && !listed; ++attempt) {
      ASSERT_TRUE(p.wait_idle());
      ASSERT_TRUE(click(p, window, "ProviderModelSelect") || click(p, window, "ProviderModelSelectTrigger"));
      // Every provider's models are listed, the local servers' last: the search field, which has
      // the focus, narrows the list to the one wanted.
      ASSERT_TRUE(p.wait_idle());
      EXPECT_TRUE(x_->type(search));
      listed = p.wait_until([&] { return shows(p, "SelectContent").find(model) != std::string::npos; }, std::chrono::seconds(10));
      if (!listed) {
        shown = shows(p, "SelectContent");
        ASSERT_TRUE(x_->key("Escape"));
      }
    }
    ASSERT_TRUE(listed) << "the select lists " << model << "; it showed: " << shown;
    ASSERT_TRUE(p.wait_idle());
    // The only row left is the first of the entries: a click on it takes it.
    auto entries = p.bounds("SelectEntries");
    ASSERT_TRUE(entries);
    click_at(p, window, entries->centre_x(), entries->y + std::min(16.0, entries->height / 2));
    ASSERT_TRUE(p.wait_until([&] { return !p.bounds("SelectContent"); }, std::chrono::seconds(10)))
        << "the select closes on a choice";
  }

  // The chat requests the fake has seen that are no title requests.
  std::vector<vendor_server::RecordedRequest> chat_requests() {
    std::vector<vendor_server::RecordedRequest> out;
    for (const auto& r : server_.requests()) {
      if (r.target == "/v1/chat/completions" && r.body.find(kTitlePrompt) == std::string::npos) out.push_back(r);
    }
    return out;
  }

  // The first run makes the store; the conversation of a finished first chat then goes in.
  void seed_store_with_a_chat() {
    {
      Program p(folders_);
      ASSERT_TRUE(wait_for_chat_window(p));
      quit(p);
    }
    ASSERT_TRUE(fs::exists(folders_.store()));
    std::string sql = "BEGIN;";
    sql += "INSERT INTO conversations (name, provider_id, is_temporary) VALUES (" + sql_text(kConversationTitle) +
           ", 'lm-studio', 0);";
    sql += "INSERT INTO threads (conversation_id, provider_id, model_id) VALUES (last_insert_rowid(), 'lm-studio', " +
           sql_text(kModel) + ");";
    sql += "INSERT INTO messages (thread_id, role, content) VALUES (last_insert_rowid(), 'User', " +
           sql_text(content_json("Hello")) + ");";
    sql += "INSERT INTO messages (thread_id, role, content) SELECT thread_id, 'Assistant', " +
           sql_text(content_json(kReplyMarkdown)) + " FROM messages;";
    sql += "COMMIT;";
    ASSERT_TRUE(run_capture({"sqlite3", "-batch", folders_.store().string(), sql}));
  }

  // The id of the one stored conversation.
  std::string stored_conversation_id() {
    auto rows = query(folders_.store(), "SELECT id FROM conversations");
    EXPECT_EQ(rows.size(), 1u);
    return rows.empty() ? std::string() : rows[0].at(0);
  }

  // After a restart: the sidebar row (its element id is the conversation's) shows the stored
  // title, and a click on it shows both messages. The window opens with its sidebar collapsed.
  void open_stored_chat(Program& p, const TopWindow& window, const std::string& conversation_id) {
    ASSERT_TRUE(p.wait_until([&] {
      auto shown = p.text("AIChatWindow");
      return shown && has_run(*shown, kConversationTitle) && p.bounds(conversation_id);
    })) << "the sidebar lists the conversation";
    ASSERT_TRUE(p.wait_idle());
    auto row_is_open = [&] {
      auto row = p.bounds(conversation_id);
      return row && row->width > 100;
    };
    if (!row_is_open()) {
      ASSERT_TRUE(click(p, window, "Sidebar"));
      ASSERT_TRUE(p.wait_until([&] { return row_is_open() && p.idle(); })) << "the sidebar opens";
    }
    auto row = p.text(conversation_id);
    ASSERT_TRUE(row);
    EXPECT_THAT(all_text(*row), HasSubstr(kConversationTitle)) << "the row shows the title";
    ASSERT_TRUE(click(p, window, conversation_id));
    std::vector<TextRun> runs;
    EXPECT_TRUE(p.wait_until([&] {
      auto shown = p.text("AIChatWindow");
      if (shown) runs = *shown;
      return has_run(runs, "def greet(name):") && has_run(runs, "Hello") && p.idle();
    })) << all_text(runs);
    expect_reply_shown(runs);
    EXPECT_FALSE(p.bounds("WelcomeSection"));
  }

  // Opens the settings window from the welcome page, types `key` into Hugging Face's key field
  // of the AI Providers section and presses its Save; waits for `mark` ("SaveCompleted" or
  // "SaveFailed") in that subsection.
  void save_key_in_settings(Program& p, const TopWindow& window, const std::string& key, const char* mark) {
    ASSERT_TRUE(click(p, window, "Open Settings"));
    auto settings = wait_for_other_window(p);
    ASSERT_TRUE(settings) << p.log();
    ASSERT_TRUE(p.wait_until([&] { return p.bounds("AI Providers").has_value(); }));
    ASSERT_TRUE(p.wait_idle());
    ASSERT_TRUE(click(p, *settings, "AI Providers"));
    ASSERT_TRUE(p.wait_until([&] { return p.bounds("Hugging Face") && p.idle(); })) << p.log();
    // The subsections are built alike: the key field and the buttons keep their distance to the
    // subsection's bottom, so the first subsection's layout locates those of the second.
    auto first = p.bounds("OpenAI"), second = p.bounds("Hugging Face"), save = p.bounds("Save");
    ASSERT_TRUE(first && second && save);
    const double save_from_bottom = first->bottom() - save->y;
    const Rect second_save{save->x, second->bottom() - save_from_bottom, save->width, save->height};
    // The field spans the subsection's width just above the buttons' row.
    click_at(p, *settings, second->x + second->width / 3, second_save.y - 24);
    ASSERT_TRUE(p.wait_idle());
    EXPECT_TRUE(x_->type(key));
    ASSERT_TRUE(p.wait_idle());
    click_at(p, *settings, second_save.centre_x(), second_save.centre_y());
    ASSERT_TRUE(p.wait_until([&] {
      auto shown = p.bounds(mark);
      return shown && shown->centre_y() > second->y && shown->centre_y() < second->bottom();
    })) << "no " << mark << " in Hugging Face's subsection:\n" << p.log();
  }

  Folders folders_;
  std::unique_ptr<X11User> x_;
  vendor_server::VendorServer server_;
};

TEST_F(EndToEnd, TheWindowOpensShowsTheNewConversationPageAndQuitsWithStatusZero) {
  Program p(folders_);
  auto window = wait_for_chat_window(p);
  ASSERT_TRUE(window);
  EXPECT_EQ(window->title, kTitle);
  // First start: the default size, centred on the 1280 × 1024 screen.
  EXPECT_EQ(window->rect, (ScreenRect{190, 224, 900, 576}));
  // What only speech and PDF attachments need (the MP3 decoder, the sound server's client, the PDF
  // library) is not loaded by a start.
  {
    std::ifstream maps("/proc/" + std::to_string(p.pid()) + "/maps");
    const std::string mapped((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
    EXPECT_EQ(mapped.find("libmpg123"), std::string::npos);
    EXPECT_EQ(mapped.find("libpulse"), std::string::npos);
    EXPECT_EQ(mapped.find("libpoppler"), std::string::npos);
  }
  // The LM Studio base of the configuration file is the one asked for the model list.
  EXPECT_TRUE(p.wait_until([&] {
    auto requests = server_.requests();
    return std::any_of(requests.begin(), requests.end(), [](const auto& r) { return r.target == "/api/v0/models"; });
  })) << "the model list was never asked of the configured LM Studio server";
  start_conversation(p, *window);
  quit(p);
}

TEST_F(EndToEnd, AStoredConversationIsListedAfterARestartAndOpensWithItsMessages) {
  seed_store_with_a_chat();
  const std::string id = stored_conversation_id();
  Program p(folders_);
  auto window = wait_for_chat_window(p);
  ASSERT_TRUE(window);
  open_stored_chat(p, *window, id);
  quit(p);
}

// The road of the first chat: it needs the new-conversation page's composer.
TEST_F(EndToEnd, AFirstChatStreamsIsStoredAndTitledAndGoesOnAfterARestart) {
  {
    Program p(folders_);
    auto window = wait_for_chat_window(p);
    ASSERT_TRUE(window);
    start_conversation(p, *window);
    ASSERT_TRUE(p.bounds("Send")) << "the new-conversation page has no \"Send\" element";
    // The model.
    ASSERT_NO_FATAL_FAILURE(choose_model(p, *window, kModel, "gpt-oss-20b"));
    const bool chosen = p.wait_until([&] {
      return !p.bounds("SelectContent") && shows(p, "NewConversationInputCard").find(kModel) != std::string::npos;
    }, std::chrono::seconds(10));
    ASSERT_TRUE(chosen) << "the composer shows the model chosen; it shows: " << shows(p, "NewConversationInputCard");
    // The message, sent with Enter.
    focus_composer_text(p, *window);
    EXPECT_TRUE(x_->type("Hello"));
    ASSERT_TRUE(p.wait_idle());
    ASSERT_TRUE(x_->key("Return"));

    // The reply arrives in pieces: some frame shows its start before its end.
    bool partial_seen = false;
    std::vector<TextRun> runs;
    EXPECT_TRUE(p.wait_until([&] {
      auto shown = p.text("AIChatWindow");
      if (!shown) return false;
      runs = *shown;
      const bool start = has_run(runs, "Here is"), end = has_run(runs, "That is all.");
      if (start && !end) partial_seen = true;
      return end && p.idle();
    })) << all_text(runs) << "\n" << p.log();
    EXPECT_TRUE(partial_seen) << "the reply appeared all at once";
    expect_reply_shown(runs);
    EXPECT_TRUE(has_run(runs, "Hello")) << "the user's message is shown";

    auto sent = chat_requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_THAT(sent[0].body, HasSubstr(R"("model":"openai/gpt-oss-20b")"));
    EXPECT_EQ(request_roles(sent[0].body), (std::vector<std::string>{"user"}));
    // The title, asked after the reply, reaches the sidebar.
    EXPECT_TRUE(p.wait_until([&] {
      auto requests = server_.requests();
      return std::any_of(requests.begin(), requests.end(),
                         [](const auto& r) { return r.body.find(kTitlePrompt) != std::string::npos; });
    })) << "the title was never asked for";
    EXPECT_TRUE(p.wait_until([&] {
      auto shown = p.text("AIChatWindow");
      return shown && has_run(*shown, kConversationTitle) && p.idle();
    })) << "the sidebar row shows the title";
    quit(p);
  }

  // What the store holds.
  const fs::path store = folders_.store();
  auto conversations = query(store, "SELECT id, name, provider_id FROM conversations");
  ASSERT_EQ(conversations.size(), 1u);
  EXPECT_EQ(conversations[0].at(1), kConversationTitle);
  EXPECT_EQ(conversations[0].at(2), "lm-studio");
  auto threads = query(store, "SELECT id, model_id FROM threads WHERE conversation_id = " + conversations[0].at(0));
  ASSERT_EQ(threads.size(), 1u);
  EXPECT_EQ(threads[0].at(1), kModel);
  auto messages = query(store, "SELECT role, content FROM messages WHERE thread_id = " + threads[0].at(0) + " ORDER BY id");
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].at(0), "User");
  EXPECT_THAT(messages[0].at(1), HasSubstr("Hello"));
  EXPECT_EQ(messages[1].at(0), "Assistant");
  EXPECT_THAT(messages[1].at(1), HasSubstr("**bold text**"));
  EXPECT_THAT(messages[1].at(1), HasSubstr("def greet(name):"));

  // After a restart the conversation is in the sidebar, opens, and the next message goes out with
  // the history.
  server_.clear_requests();
  Program p(folders_);
  auto window = wait_for_chat_window(p);
  ASSERT_TRUE(window);
  open_stored_chat(p, *window, conversations[0].at(0));
  ASSERT_TRUE(p.bounds("Send")) << "the conversation page has its composer";
  focus_composer_text(p, *window);
  EXPECT_TRUE(x_->type("Again"));
  ASSERT_TRUE(x_->key("Return"));
  ASSERT_TRUE(p.wait_until([&] { return !chat_requests().empty(); })) << p.log();
  auto sent = chat_requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(request_roles(sent[0].body), (std::vector<std::string>{"user", "assistant", "user"}));
  EXPECT_THAT(sent[0].body, HasSubstr("Hello"));
  EXPECT_THAT(sent[0].body, HasSubstr("Again"));
  // The list keeps its end in view, so the first reply may be above it: the new question and the
  // end of a reply under it are what must show.
  EXPECT_TRUE(p.wait_until([&] {
    auto shown = p.text("AIChatWindow");
    return shown && has_run(*shown, "Again") && has_run(*shown, "That is all.") && p.idle();
  })) << "the second reply is shown";
  quit(p);
  EXPECT_EQ(query(store, "SELECT count(*) FROM messages").at(0).at(0), "4");
}

// Three threads side by side, each on its own model: one Enter sends the message to all three, the
// fake holds the three streams open together and sends their pieces in turns, a round at a time,
// and every column grows with each round while the others are still streaming.
TEST_F(EndToEnd, ThreeModelsAnswerSideBySideAtOnceAndTheirRepliesAreStored) {
  struct Column {
    const char* model;
    const char* search;
    const char* name;  // what its reply begins with
  };
  const Column columns[] = {{"openai/gpt-oss-20b", "gpt-oss-20b", "Amber"},
                            {"qwen/qwen3-4b", "qwen3-4b", "Basil"},
                            {"google/gemma-3-12b", "gemma-3-12b", "Cedar"}};
  const std::vector<std::string> words = {" one", " two", " three", " four", " five", " six"};
  auto group = std::make_shared<vendor_server::StreamGroup>(3, /*paced=*/true);
  for (const Column& c : columns) {
    std::vector<std::string> deltas = {std::string(c.name) + " answers:"};
    deltas.insert(deltas.end(), words.begin(), words.end());
    deltas.push_back(" Done.");
    // Tried before the fixture's routes of the same models.
    server_.route_first_when("POST", "/v1/chat/completions", vendor_server::body_model_is(c.model), streamed_reply(c.model, deltas, group));
  }
  auto reply_of = [&](const Column& c) {
    std::string text = std::string(c.name) + " answers:";
    for (const std::string& w : words) text += w;
    return text + " Done.";
  };

  std::vector<std::string> thread_ids;
  {
    Program p(folders_);
    auto window = wait_for_chat_window(p);
    ASSERT_TRUE(window);
    // The inspector finds a column by its thread's id, the first element with that integer id: the
    // threads' and messages' ids start far above the conversations', so no sidebar row or message
    // shares one with a column.
    ASSERT_TRUE(run_capture({"sqlite3", "-batch", "-cmd", ".timeout 10000", folders_.store().string(),
                             "INSERT INTO sqlite_sequence (name, seq) VALUES ('threads', 1000), ('messages', 2000)"}));
    start_conversation(p, *window);
    // The threads as the page lays them out, left to right, once there are `n` of them.
    std::vector<std::pair<Rect, std::string>> laid_out;
    auto columns_shown = [&](std::size_t n) {
      laid_out.clear();
      for (const auto& row : query(folders_.store(), "SELECT id FROM threads ORDER BY id")) {
        if (auto b = p.bounds(row.at(0))) laid_out.emplace_back(*b, row.at(0));
      }
      std::sort(laid_out.begin(), laid_out.end(), [](const auto& a, const auto& b) { return a.first.x < b.first.x; });
      return laid_out.size() == n && p.idle();
    };
    // The title bar's thread button turns the new-conversation page into a conversation of two
    // threads; on the conversation page it adds the third.
    ASSERT_TRUE(click(p, *window, "CreateConversationAndThreads"));
    ASSERT_TRUE(p.wait_until([&] { return columns_shown(2); })) << "two thread columns:\n" << p.log();
    ASSERT_TRUE(p.wait_idle());
    ASSERT_TRUE(click(p, *window, "CreateThread"));
    ASSERT_TRUE(p.wait_until([&] { return columns_shown(3); })) << "three thread columns:\n" << p.log();
    ASSERT_TRUE(p.wait_idle());
    for (const auto& [rect, id] : laid_out) thread_ids.push_back(id);

    // Each column's model, chosen in the settings drawer its "EditThread" button opens. The
    // buttons share one id, and the inspector names the first: it is the first column's, and the
    // others sit at the same place from their columns' bottom right corner.
    auto first_edit = p.bounds("EditThread");
    ASSERT_TRUE(first_edit);
    const Rect& first_column = laid_out[0].first;
    ASSERT_TRUE(first_edit->centre_x() > first_column.x && first_edit->right() <= first_column.right())
        << "the first \"EditThread\" lies in the first column: " << first_edit->x << "," << first_edit->y << " "
        << first_edit->width << "x" << first_edit->height << "; columns at " << laid_out[0].first.x << ", "
        << laid_out[1].first.x << ", " << laid_out[2].first.x << ", width " << first_column.width << ", bottom "
        << first_column.bottom();
    const double from_right = first_column.right() - first_edit->right();
    const double from_bottom = first_column.bottom() - first_edit->centre_y();
    for (std::size_t i = 0; i < 3; ++i) {
      SCOPED_TRACE(columns[i].model);
      ASSERT_TRUE(columns_shown(3) || p.wait_until([&] { return columns_shown(3); }));
      const Rect& column = laid_out[i].first;
      click_at(p, *window, column.right() - from_right - 6, column.bottom() - from_bottom);
      // The drawer's model select, its trigger in the last frame, stands for the open drawer.
      auto drawer_open = [&] { return p.bounds("ProviderModelSelect") || p.bounds("ProviderModelSelectTrigger"); };
      ASSERT_TRUE(p.wait_until([&] { return drawer_open() && p.idle(); })) << "the drawer opens:\n" << shows(p, "AIChatWindow");
      ASSERT_NO_FATAL_FAILURE(choose_model(p, *window, columns[i].model, columns[i].search));
      EXPECT_TRUE(p.wait_until([&] {
        auto rows = query(folders_.store(), "SELECT provider_id, model_id FROM threads WHERE id = " + thread_ids[i]);
        return rows.size() == 1 && rows[0] == std::vector<std::string>{"lm-studio", columns[i].model};
      })) << "the thread's model is stored";
      // The drawer closes with Escape.
      ASSERT_TRUE(p.wait_idle());
      ASSERT_TRUE(x_->key("Escape"));
      ASSERT_TRUE(p.wait_until([&] { return !drawer_open() && p.idle(); })) << "the drawer closes";
    }

    // One message, sent with Enter, goes to the three threads.
    focus_composer_text(p, *window);
    EXPECT_TRUE(x_->type("Hello"));
    ASSERT_TRUE(p.wait_idle());
    ASSERT_TRUE(x_->key("Return"));
    ASSERT_TRUE(p.wait_until([&] { return group->joined() == 3; }))
        << group->joined() << " of the three requests were open together:\n" << p.log();
    std::vector<std::string> models;
    for (const auto& r : chat_requests()) {
      auto parsed = xjson::parse(r.body);
      const xjson::Value* m = parsed ? parsed->find("model") : nullptr;
      models.push_back(m && m->is_string() ? m->as_string() : "");
    }
    EXPECT_THAT(models, testing::UnorderedElementsAre(columns[0].model, columns[1].model, columns[2].model));

    // Round by round: every column shows its next word before any stream goes on, and no reply
    // is complete while the others grow.
    auto column_text = [&](std::size_t i) {
      auto runs = p.text(thread_ids[i]);
      return runs ? all_text(*runs) : std::string();
    };
    std::vector<std::size_t> lengths(3);
    for (std::size_t i = 0; i < 3; ++i) lengths[i] = column_text(i).size();
    for (std::size_t round = 0; round < 1 + words.size(); ++round) {
      SCOPED_TRACE("round " + std::to_string(round));
      group->release_round();
      std::vector<std::string> texts(3);
      const bool grew = p.wait_until([&] {
        for (std::size_t i = 0; i < 3; ++i) {
          texts[i] = column_text(i);
          const std::string wanted = round == 0 ? std::string(columns[i].name) + " answers:" : words[round - 1];
          if (texts[i].size() <= lengths[i] || texts[i].find(wanted) == std::string::npos) return false;
        }
        return true;
      });
      ASSERT_TRUE(grew) << "the columns show:\n" << texts[0] << "\n" << texts[1] << "\n" << texts[2];
      for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_THAT(texts[i], Not(HasSubstr("Done."))) << "a reply ended while the others streamed";
        lengths[i] = texts[i].size();
      }
    }
    group->release_all();
    std::vector<std::string> texts(3);
    EXPECT_TRUE(p.wait_until([&] {
      for (std::size_t i = 0; i < 3; ++i) texts[i] = column_text(i);
      return std::all_of(texts.begin(), texts.end(), [](const std::string& t) { return t.find("Done.") != std::string::npos; }) &&
             p.idle();
    })) << texts[0] << "\n" << texts[1] << "\n" << texts[2];
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_THAT(texts[i], HasSubstr(reply_of(columns[i]))) << "each column shows its own model's reply";
      for (std::size_t j = 0; j < 3; ++j) {
        if (j != i) {
          EXPECT_THAT(texts[i], Not(HasSubstr(columns[j].name)));
        }
      }
    }
    quit(p);
  }

  // The store holds the question and its own reply in each thread.
  ASSERT_EQ(thread_ids.size(), 3u);
  EXPECT_EQ(query(folders_.store(), "SELECT count(*) FROM conversations").at(0).at(0), "1");
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(columns[i].model);
    auto rows = query(folders_.store(), "SELECT t.model_id, m.role, m.content FROM messages m JOIN threads t ON t.id = m.thread_id "
                                        "WHERE m.thread_id = " + thread_ids[i] + " ORDER BY m.id");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].at(0), columns[i].model);
    EXPECT_EQ(rows[0].at(1), "User");
    EXPECT_THAT(rows[0].at(2), HasSubstr("Hello"));
    EXPECT_EQ(rows[1].at(1), "Assistant");
    EXPECT_THAT(rows[1].at(2), HasSubstr(reply_of(columns[i])));
  }
}

TEST_F(EndToEnd, TheConfigurationFileHoldsTheLastBounds) {
  const ScreenRect moved{60, 40, 1000, 640};
  {
    Program p(folders_);
    auto window = wait_for_chat_window(p);
    ASSERT_TRUE(window);
    x_->move_resize(window->id, moved);
    ASSERT_TRUE(p.wait_until([&] {
      auto now = x_->windows_of(p.pid());
      return !now.empty() && now[0].rect == moved && p.idle();
    }));
    quit(p);
  }
  auto config = xjson::parse(read_file(folders_.config_file()));
  ASSERT_TRUE(config && config->is_object()) << read_file(folders_.config_file());
  const xjson::Value* bounds = config->find("ai_chat_window_bounds");
  ASSERT_TRUE(bounds && bounds->is_object()) << read_file(folders_.config_file());
  EXPECT_EQ(bounds->find("type") ? bounds->find("type")->as_string() : "", "windowed") << read_file(folders_.config_file());
  // A number at a path of members; NaN when it is missing.
  auto number = [&](const char* outer, const char* inner) {
    const xjson::Value* o = bounds->find(outer);
    const xjson::Value* v = o ? o->find(inner) : nullptr;
    return v && v->is_number() ? std::stod(v->number()) : std::nan("");
  };
  EXPECT_EQ(number("origin", "x"), moved.x);
  EXPECT_EQ(number("origin", "y"), moved.y);
  EXPECT_EQ(number("size", "width"), moved.width);
  EXPECT_EQ(number("size", "height"), moved.height);
  // The settings it did not touch stay as they were.
  ASSERT_TRUE(config->find("lm_studio_api_base"));
  EXPECT_EQ(config->find("lm_studio_api_base")->as_string(), server_.base_url());

  // The next start opens the window where the last one was left.
  Program p(folders_);
  auto window = wait_for_chat_window(p);
  ASSERT_TRUE(window);
  EXPECT_EQ(window->rect, moved);
  quit(p);
}

TEST_F(EndToEnd, AKeySavedInTheAIProvidersSectionIsInNoFile) {
  const std::string key = "hf-e2e-4c1d9a7b3f0e";
  const std::string target = "vud:url=https://router.huggingface.co#tovana-ai-chat";
  {
    Program p(folders_);
    auto window = wait_for_chat_window(p);
    ASSERT_TRUE(window);
    save_key_in_settings(p, *window, key, "SaveCompleted");
    quit(p);
  }
  // The key is in the Secret Service and nowhere in the program's folders or its log.
  auto stored = run_capture({"secret-tool", "lookup", "target", target, "user", "Bearer"});
  EXPECT_EQ(stored.value_or(""), key);
  for (const fs::path& folder : {folders_.data(), folders_.config(), folders_.root}) {
    EXPECT_THAT(files_holding(folder, key), testing::IsEmpty()) << folder;
  }
  run_capture({"secret-tool", "clear", "target", target});
}

// Without a session bus there is neither a Secret Service nor a desktop portal.
class WithoutSessionServices : public EndToEnd {
 protected:
  std::map<std::string, std::string> no_bus() {
    return {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (folders_.root / "no-bus").string()},
            {"GNOME_KEYRING_CONTROL", ""}};
  }
};

TEST_F(WithoutSessionServices, TheWindowOpensTheKeyReadsReportTheirErrorsAndNoKeyIsSaved) {
  const std::string key = "hf-e2e-9b2e5d0c7a1f";
  {
    Program p(folders_, no_bus());
    auto window = wait_for_chat_window(p);
    ASSERT_TRUE(window);
    // Every provider's key read fails with the Secret Service's error.
    const std::string_view failed = "ERROR - Secret Service error: ";
    EXPECT_TRUE(p.wait_until([&] {
      std::string log = p.log();
      std::size_t n = 0;
      for (std::size_t at = log.find(failed); at != std::string::npos; at = log.find(failed, at + 1)) ++n;
      return n >= 9;
    })) << p.log();
    EXPECT_THAT(p.log(), Not(HasSubstr("no credential stored"))) << "a Secret Service answered";
    // The window works; a key cannot be saved, and says so.
    save_key_in_settings(p, *window, key, "SaveFailed");
    EXPECT_TRUE(p.wait_until([&] {
      auto shown = p.text("SettingsWindow");
      return shown && has_run(*shown, "Unable to save the API key");
    })) << "the failed save is told in a toast";
    quit(p);
  }
  for (const fs::path& folder : {folders_.data(), folders_.config(), folders_.root}) {
    EXPECT_THAT(files_holding(folder, key), testing::IsEmpty()) << folder;
  }
}

TEST_F(WithoutSessionServices, TheFileDialogReportsItsError) {
  Program p(folders_, no_bus());
  auto window = wait_for_chat_window(p);
  ASSERT_TRUE(window);
  start_conversation(p, *window);
  ASSERT_TRUE(click(p, *window, "Attachment")) << "the new-conversation page has no \"Attachment\" element";
  EXPECT_TRUE(p.wait_until([&] {
    auto shown = p.text("AIChatWindow");
    return shown && all_text(*shown).find("Unable to open the file dialog") != std::string::npos;
  })) << p.log();
  quit(p);
}

}  // namespace
}  // namespace e2e
