// Save and Reset of the AI Providers section over fakes: a file keychain (and one that cannot be
// written), the loopback vendor server for the model lists, and a configuration folder of the test.
#include <gmock/gmock.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "ai/provider/stream_language_request.h"
#include "settings_fixture.h"
#include "tovana_ai_chat/xkeychain/api_key_entry.h"
#include "vendor_server.h"
#include "xkeychain/file_store.h"
#include "xkeychain/keychain.h"

namespace tovana_ai_chat::testing {
namespace {

using ai::ProviderKind;
using ::testing::HasSubstr;
using vendor_server::load_transcript;

class ProviderSettings : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    keychain_file_ = root_ / "keys.json";
    use_keychain(keychain_file_);
  }
  void use_keychain(const fs::path& file) {
    t_.update([&](zazi::App& app) { app.set_global<xkeychain::Keychain>(xkeychain::Keychain::file(file)); });
  }
  // A keychain whose every write fails: its file would have to live under a regular file.
  void break_keychain() {
    std::ofstream(root_ / "not-a-folder") << "x";
    use_keychain(root_ / "not-a-folder" / "keys.json");
  }
  std::optional<xkeychain::Credential> stored(const std::string& base) {
    return xkeychain::file_read(keychain_file_, xkeychain::Keychain::file(keychain_file_).entry_key(base));
  }
  void hold_key(ProviderKind kind, std::string key) {
    auto p = provider(kind);
    t_.update([&](zazi::App& app) {
      p.update(app, [&](ai::Provider& p, zazi::Context<ai::Provider>& cx) {
        ai::set_provider_api_key(p, xstd::SharedString(std::move(key)));
        cx.notify();
      });
    });
  }
  std::vector<std::string> model_ids(ProviderKind kind) {
    return t_.read(provider(kind), [](const ai::Provider& p) {
      std::vector<std::string> ids;
      for (const ai::ProviderModel& m : ai::provider_models(p)) ids.push_back(ai::model_id(m).str());
      return ids;
    });
  }

  fs::path keychain_file_;
  vendor_server::VendorServer server_;
};

TEST_F(ProviderSettings, SaveWritesNoKeyWhileOneIsHeldOrTheFieldIsBlank) {
  auto& open_ai = subsection(ProviderKind::OpenAI);
  hold_key(ProviderKind::OpenAI, "sk-held");
  EXPECT_TRUE(key_field_disabled(open_ai));
  EXPECT_EQ(text_of(open_ai, false), kApiKeyStoredText);
  EXPECT_TRUE(save(open_ai));
  EXPECT_FALSE(fs::exists(keychain_file_));

  auto& anthropic = subsection(ProviderKind::Anthropic);
  for (const char* blank : {"", " \t\n"}) {
    SCOPED_TRACE(::testing::PrintToString(blank));
    type(anthropic, false, blank);
    EXPECT_TRUE(save(anthropic));
    EXPECT_EQ(status(anthropic), SubsectionStatus::Ready);
    EXPECT_FALSE(fs::exists(keychain_file_));
    EXPECT_FALSE(key_of(ProviderKind::Anthropic).has_value());
  }
  EXPECT_TRUE(toasts().empty());
}

TEST_F(ProviderSettings, TheStoredKeySentenceIsNeverSavedAsAKey) {
  // The key went away without a Reset of this subsection: the field is editable again but still
  // shows the sentence, which Save must not take for a key.
  auto& s = subsection(ProviderKind::XAI);
  hold_key(ProviderKind::XAI, "xai-1");
  ASSERT_TRUE(key_field_disabled(s));
  auto x_ai = provider(ProviderKind::XAI);
  t_.update([&](zazi::App& app) {
    x_ai.update(app, [](ai::Provider& p, auto&) { ai::set_provider_api_key(p, std::nullopt); });
  });
  EXPECT_FALSE(key_field_disabled(s));
  EXPECT_EQ(text_of(s, false), kApiKeyStoredText);
  EXPECT_TRUE(save(s));
  EXPECT_FALSE(fs::exists(keychain_file_));
}

TEST_F(ProviderSettings, AKeyIsStoredThenHeldAndTheCheckShowsForThreeSeconds) {
  auto& s = subsection(ProviderKind::OpenAI);
  const std::string key = "sk-ключ-🔑-1";
  type(s, false, key);
  xlog::testing::LogCapture logs("trace");
  auto saved = save(s);
  ASSERT_TRUE(saved) << saved.error().debug_text();
  auto credential = stored("https://api.openai.com");
  ASSERT_TRUE(credential.has_value());
  EXPECT_EQ(credential->user, kApiKeyUser);
  EXPECT_EQ(std::string(credential->secret.begin(), credential->secret.end()), key);
  EXPECT_EQ(key_of(ProviderKind::OpenAI), key);
  EXPECT_TRUE(key_field_disabled(s));
  EXPECT_EQ(text_of(s, false), kApiKeyStoredText);
  EXPECT_EQ(status(s), SubsectionStatus::Completed);
  t_.advance_clock(kStatusMarkDuration - std::chrono::milliseconds(1));
  t_.run_until_parked();
  EXPECT_EQ(status(s), SubsectionStatus::Completed);
  t_.advance_clock(std::chrono::milliseconds(1));
  t_.run_until_parked();
  EXPECT_EQ(status(s), SubsectionStatus::Ready);
  EXPECT_EQ(logs.count(key), 0u);
  EXPECT_EQ(logs.count("set_api_key, api_base=https://api.openai.com"), 1u);
  EXPECT_TRUE(toasts().empty());
  EXPECT_THAT(read_file(keychain_file_), ::testing::Not(HasSubstr("ключ")));  // stored as bytes
}

TEST_F(ProviderSettings, AFailedKeyWriteToastsAndLeavesTheProviderWithoutKey) {
  break_keychain();
  auto& s = subsection(ProviderKind::Anthropic);
  const std::string key = "sk-ant-secret";
  type(s, false, key);
  xlog::testing::LogCapture logs("trace");
  auto saved = save(s);
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().message(), kSaveApiKeyFailedText);
  EXPECT_EQ(saved.error().debug_text().find(key), std::string::npos);
  EXPECT_EQ(toasts(), std::vector<std::string>{std::string(kSaveApiKeyFailedText)});
  EXPECT_EQ(status(s), SubsectionStatus::Failed);
  EXPECT_FALSE(key_of(ProviderKind::Anthropic).has_value());
  EXPECT_FALSE(key_field_disabled(s));
  EXPECT_EQ(text_of(s, false), key);  // the typed key stays for another try
  t_.advance_clock(kStatusMarkDuration);
  t_.run_until_parked();
  EXPECT_EQ(status(s), SubsectionStatus::Ready);
  EXPECT_EQ(logs.count(key), 0u);
}

TEST_F(ProviderSettings, ABaseThatIsNoURLIsRefusedAndTheBaseKept) {
  auto& s = subsection(ProviderKind::LMStudio);
  const std::string before = base_of(ProviderKind::LMStudio);
  EXPECT_EQ(text_of(s, true), before);
  for (const char* text : {"abc", "", "ftp://127.0.0.1/x", "http://"}) {
    SCOPED_TRACE(text);
    t_.update([&](zazi::App& app) { app.update_entity(toaster_, [](Toaster& t, auto&) { t.toasts.clear(); }); });
    type(s, true, text);
    auto saved = save(s);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().message(), kInvalidApiBaseText);
    EXPECT_EQ(toasts(), std::vector<std::string>{std::string(kInvalidApiBaseText)});
    EXPECT_EQ(status(s), SubsectionStatus::Failed);
    EXPECT_EQ(base_of(ProviderKind::LMStudio), before);
  }
  t_.advance_clock(kAppConfigWriteDelay);
  t_.run_until_parked();
  EXPECT_FALSE(fs::exists(config_file()));
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(ProviderSettings, AValidLMStudioBaseIsStoredAndItsModelsFetched) {
  server_.route("GET", "/api/v0/models", load_transcript("models_lm_studio_three.json"));
  auto& s = subsection(ProviderKind::LMStudio);
  type(s, true, server_.base_url());
  auto saved = save(s);
  ASSERT_TRUE(saved) << saved.error().debug_text();
  EXPECT_EQ(base_of(ProviderKind::LMStudio), server_.base_url());
  EXPECT_EQ(model_ids(ProviderKind::LMStudio),
            (std::vector<std::string>{"openai/gpt-oss-20b", "qwen/qwen3-4b", "google/gemma-3-12b"}));
  EXPECT_EQ(status(s), SubsectionStatus::Completed);
  EXPECT_THAT(config_with(server_.base_url()), HasSubstr("\"lm_studio_api_base\":\"" + server_.base_url() + "\""));
  ASSERT_EQ(server_.requests().size(), 1u);
  EXPECT_EQ(server_.requests()[0].target, "/api/v0/models");
  EXPECT_TRUE(toasts().empty());
}

TEST_F(ProviderSettings, AnOllamaBaseServesItsListAndItsChats) {
  server_.route("GET", "/api/tags", load_transcript("ollama_tags.json"));
  server_.route("POST", "/api/generate", load_transcript("ollama_generate.ndjson"));
  auto& s = subsection(ProviderKind::Ollama);
  type(s, true, server_.base_url());
  ASSERT_TRUE(save(s));
  EXPECT_EQ(model_ids(ProviderKind::Ollama), (std::vector<std::string>{"llama3.2:latest", "qwen3:8b"}));
  EXPECT_THAT(config_with(server_.base_url()), HasSubstr("\"ollama_api_base\":\"" + server_.base_url() + "\""));

  ai::Provider copy = t_.read(provider(ProviderKind::Ollama));
  ai::LanguageModelRequest request;
  request.model_id = xstd::SharedString(std::string("qwen3:8b"));
  request.messages.push_back({ai::MessageRole::User, ai::Content::text(xstd::SharedString(std::string("Hi")))});
  auto stream = xruntime::testing::block_on(ai::stream_language_request(std::move(copy), std::move(request)));
  ASSERT_TRUE(stream) << stream.error().message();
  auto sent = server_.requests();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].target, "/api/generate");
}

TEST_F(ProviderSettings, AFailedListKeepsTheSavedBaseAndToastsItsOwnText) {
  server_.route("GET", "/api/v0/models", load_transcript("not_found_404.txt"));
  auto& s = subsection(ProviderKind::LMStudio);
  type(s, true, server_.base_url());
  auto saved = save(s);
  ASSERT_FALSE(saved);
  EXPECT_EQ(base_of(ProviderKind::LMStudio), server_.base_url());
  auto shown = toasts();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_THAT(shown[0], ::testing::StartsWith("LM Studio request models error: "));
  EXPECT_EQ(shown[0], saved.error().message());
  EXPECT_EQ(status(s), SubsectionStatus::Failed);
  EXPECT_THAT(config_with(server_.base_url()), HasSubstr(server_.base_url()));
}

// A server that answers the list with a page, or with JSON that says why: the toast gives the status
// and the server's message, never the raw body.
TEST_F(ProviderSettings, AFailedListToastsTheStatusAndTheServersMessageNotItsBody) {
  struct Case {
    std::string content_type;
    std::string body;
    std::string toast;
  } cases[] = {
      {"text/html", "<!DOCTYPE html>\n<html><head><title>Error</title></head><body><pre>Cannot GET /api/v0/models</pre></body></html>\n",
       "LM Studio request models error: 404 Not Found"},
      {"application/json", R"({"error":"Unexpected endpoint or method.","code":"not_found","status":404})",
       "LM Studio request models error: 404 Not Found: Unexpected endpoint or method."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content_type);
    vendor_server::Reply reply;
    reply.status = 404;
    reply.content_type = c.content_type;
    reply.pieces = {c.body};
    reply.chunked = false;
    server_.route("GET", "/api/v0/models", reply);
    t_.update([&](zazi::App& app) { app.update_entity(toaster_, [](Toaster& t, auto&) { t.toasts.clear(); }); });
    auto& s = subsection(ProviderKind::LMStudio);
    type(s, true, server_.base_url());
    ASSERT_FALSE(save(s));
    EXPECT_EQ(toasts(), std::vector<std::string>{c.toast});
  }
}

TEST_F(ProviderSettings, ResetOfAKeyThatWasNeverStoredIsACheckWithoutToast) {
  auto& s = subsection(ProviderKind::GoogleAI);
  hold_key(ProviderKind::GoogleAI, "g-key");
  ASSERT_TRUE(key_field_disabled(s));
  auto done = reset(s);
  ASSERT_TRUE(done) << done.error().debug_text();
  EXPECT_FALSE(key_of(ProviderKind::GoogleAI).has_value());
  EXPECT_FALSE(key_field_disabled(s));
  EXPECT_EQ(text_of(s, false), "");
  EXPECT_EQ(status(s), SubsectionStatus::Completed);
  EXPECT_TRUE(toasts().empty());
}

TEST_F(ProviderSettings, ResetDeletesAStoredKeyAndAFailedDeleteKeepsIt) {
  auto& s = subsection(ProviderKind::Vercel);
  type(s, false, "v-key");
  ASSERT_TRUE(save(s));
  const std::string base = base_of(ProviderKind::Vercel);
  ASSERT_TRUE(stored(base).has_value());

  fs::path kept = keychain_file_;
  break_keychain();
  auto failed = reset(s);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), kDeleteApiKeyFailedText);
  EXPECT_EQ(toasts(), std::vector<std::string>{std::string(kDeleteApiKeyFailedText)});
  EXPECT_EQ(key_of(ProviderKind::Vercel), "v-key");
  EXPECT_EQ(status(s), SubsectionStatus::Failed);

  use_keychain(kept);
  ASSERT_TRUE(reset(s));
  EXPECT_FALSE(stored(base).has_value());
  EXPECT_FALSE(key_of(ProviderKind::Vercel).has_value());
  EXPECT_EQ(status(s), SubsectionStatus::Completed);
}

// A keychain whose operations wait until the test lets them go, the latest first: two that are
// in flight at once land in the opposite order.
class HeldKeychain {
 public:
  void hold() {
    std::unique_lock lock(mutex_);
    const int me = ++arrived_;
    waiting_.push_back(me);
    released_.wait(lock, [&] { return open_.count(me) > 0; });
    std::erase(waiting_, me);
  }
  void release_latest() {
    std::lock_guard lock(mutex_);
    if (waiting_.empty()) return;
    open_.insert(waiting_.back());
    released_.notify_all();
  }
  void release_all() {
    std::lock_guard lock(mutex_);
    open_.insert(waiting_.begin(), waiting_.end());
    released_.notify_all();
  }
  int arrived() {
    std::lock_guard lock(mutex_);
    return arrived_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  int arrived_ = 0;
  std::vector<int> waiting_;
  std::set<int> open_;
};

// Save, then Reset at once: the Reset is the user's last word, whatever order the keychain would
// answer two operations in flight.
TEST_F(ProviderSettings, SaveThenResetAtOnceEndsWithoutAKey) {
  auto held = std::make_shared<HeldKeychain>();
  struct ReleaseAtEnd {
    std::shared_ptr<HeldKeychain> held;
    ~ReleaseAtEnd() { held->release_all(); }
  } release_at_end{held};
  t_.update([&](zazi::App& app) {
    app.set_global<xkeychain::Keychain>(
        xkeychain::Keychain::file(keychain_file_, xkeychain::kServiceName, [held] { held->hold(); }));
  });
  auto& s = subsection(ProviderKind::OpenAI);
  type(s, false, "sk-late");
  auto saved = std::make_shared<std::optional<EngineResult<void>>>();
  auto reset_done = std::make_shared<std::optional<EngineResult<void>>>();
  t_.update([&](zazi::App& app) {
    auto save_task = save_provider_subsection(app, s, toaster_);
    auto reset_task = reset_provider_subsection(app, s, toaster_);
    app.spawn([t = std::move(save_task), saved](zazi::WeakApp&) mutable -> zazi::Future<void> { *saved = co_await t; })
        .detach();
    app.spawn([t = std::move(reset_task), reset_done](zazi::WeakApp&) mutable -> zazi::Future<void> {
         *reset_done = co_await t;
       })
        .detach();
  });
  for (int round = 0; round < 20 && !(saved->has_value() && reset_done->has_value()); ++round) {
    // Long enough for every operation that is in flight to reach the keychain.
    for (int i = 0; i < 10; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      t_.run_until_parked();
    }
    held->release_latest();
  }
  ASSERT_TRUE(saved->has_value() && reset_done->has_value()) << "held operations: " << held->arrived();
  EXPECT_TRUE(saved->value());
  EXPECT_TRUE(reset_done->value());
  EXPECT_EQ(held->arrived(), 2);
  EXPECT_FALSE(stored(base_of(ProviderKind::OpenAI)).has_value());
  EXPECT_FALSE(key_of(ProviderKind::OpenAI).has_value());
  EXPECT_FALSE(key_field_disabled(s));
  EXPECT_EQ(text_of(s, false), "");
}

TEST_F(ProviderSettings, ResetOfABaseRewritesTheFileAndPutsTheDefaultBack) {
  auto& s = subsection(ProviderKind::LMStudio);
  const std::string default_base = base_of(ProviderKind::LMStudio);
  type(s, true, server_.base_url());
  save(s);  // its list fails (no route): only the base matters here
  ASSERT_THAT(config_with(server_.base_url()), HasSubstr(server_.base_url()));

  reset(s);  // the default server is not running: the refetch fails, the reset stays
  EXPECT_EQ(base_of(ProviderKind::LMStudio), default_base);
  EXPECT_EQ(text_of(s, true), default_base);
  EXPECT_THAT(config_with("\"lm_studio_api_base\":\"" + default_base + "\""),
              HasSubstr("\"lm_studio_api_base\":\"" + default_base + "\""));
}

TEST_F(ProviderSettings, AStatusMarkEndsOnlyWhileItIsTheNewest) {
  auto& s = subsection(ProviderKind::HuggingFace);
  type(s, false, "hf-1");
  ASSERT_TRUE(save(s));
  t_.advance_clock(std::chrono::seconds(2));
  t_.run_until_parked();
  ASSERT_TRUE(reset(s));  // a second mark, two seconds into the first
  t_.advance_clock(std::chrono::seconds(1));
  t_.run_until_parked();
  EXPECT_EQ(status(s), SubsectionStatus::Completed);  // the first mark's end changes nothing
  t_.advance_clock(std::chrono::seconds(2));
  t_.run_until_parked();
  EXPECT_EQ(status(s), SubsectionStatus::Ready);
}

TEST(AIProvidersSection, ListsTheProvidersInItsOwnOrder) {
  zazi::TestApp t;
  auto names = t.update([](zazi::App& app) {
    auto state = new_app_state(app, nullptr);
    std::vector<std::string> out;
    for (const auto& p : ai_providers_section_providers(app, state.read(app))) out.push_back(ai::provider_name(p.read(app)).str());
    return out;
  });
  EXPECT_EQ(names, (std::vector<std::string>{"OpenAI", "Hugging Face", "Stability", "OpenRouter", "Anthropic", "GoogleAI",
                                             "publicai.co/SwissAI", "xAI", "Vercel", "LM Studio", "Ollama"}));
}

}  // namespace
}  // namespace tovana_ai_chat::testing
