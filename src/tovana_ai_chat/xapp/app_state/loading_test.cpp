// The start-up loading tasks: keys from a real keychain (file store here, the Secret Service when
// one answers) and prompts from a real store in a temporary folder.
#include <unistd.h>

#include <cstdlib>
#include <mutex>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tovana_ai_chat/xapp/app_state/read_prompt_vec_entity.h"
#include "tovana_ai_chat/xapp/app_state/read_provider_api_keys.h"
#include "tovana_ai_chat/xdb/init.h"
#include "tovana_ai_chat/xdb/prompt/read_prompts.h"
#include "xkeychain/file_store.h"
#include "xkeychain/keychain.h"
#include "xlog/log.h"
#include "xlog/test_capture.h"
#include "xruntime/io_runtime.h"
#include "xruntime/test_support.h"
#include "zazi/app/test_app.h"

namespace tovana_ai_chat {
namespace {

namespace fs = std::filesystem;
using xruntime::testing::pump_until;

// Captures errors by default; a test that checks debug records or searches for leaked secrets
// passes a wider filter.
class Logs : public xlog::testing::LogCapture {
 public:
  explicit Logs(std::string_view filter = "error") : xlog::testing::LogCapture(filter) {}
};

// Gives each test its own folder, configuration home, App and AppState. The tests add the keychain
// or store they need as an App global before they start a loader.
class Loading : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/app-loading-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    // Copied into a string at once, because the setenv below may invalidate the pointer that
    // getenv returned.
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) old_config_home_ = old;
    ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    // The I/O runtime has to exist before a loader hands it a read.
    t_.update([](zazi::App& app) { xruntime::init(app); });
    state_ = t_.update([](zazi::App& app) { return new_app_state(app, nullptr); });
  }
  // An empty old_config_home_ means the variable was not set, so it is unset again rather than
  // left as an empty value.
  void TearDown() override {
    if (old_config_home_) {
      ::setenv("XDG_CONFIG_HOME", old_config_home_->c_str(), 1);
    } else {
      ::unsetenv("XDG_CONFIG_HOME");
    }
    std::error_code ec;
    // The error_code form does not throw, so a folder that cannot be removed does not fail the
    // test.
    fs::remove_all(root_, ec);
  }
  // Answers a copy of the list of handles, which stays usable after the App access ends.
  std::vector<zazi::Entity<ai::Provider>> providers() {
    return t_.with_app([&](zazi::App& app) { return state_.read(app).provider_vec_entity.read(app); });
  }
  zazi::Entity<ai::Provider> open_ai() {
    return t_.with_app([&](zazi::App& app) { return state_.read(app).open_ai_provider; });
  }
  // The base is what a provider's key is stored under, so tests use it to build the entry they
  // write.
  std::string base_of(const zazi::Entity<ai::Provider>& p) {
    return t_.read(p, [](const ai::Provider& v) { return std::string(ai::provider_api_base(v).view()); });
  }
  std::optional<std::string> key_of(const zazi::Entity<ai::Provider>& p) {
    return t_.read(p, [](const ai::Provider& v) -> std::optional<std::string> {
      auto key = ai::provider_api_key(v);
      if (!key) return std::nullopt;
      return std::string(key->view());
    });
  }
  // Counts the notifications of every provider.
  void watch_providers() {
    // The subscriptions are kept in a member so that they last until the end of the test. All
    // providers add to the one counter, so a single loaded key must leave it at exactly 1.
    for (const auto& p : providers()) {
      subscriptions_.push_back(t_.update([&](zazi::App& app) { return app.observe(p, [this](zazi::App&) { ++notified_; }); }));
    }
  }

  fs::path root_;
  std::optional<std::string> old_config_home_;
  zazi::TestApp t_;
  zazi::Entity<AppState> state_;
  std::vector<zazi::Subscription> subscriptions_;
  int notified_ = 0;
};

TEST_F(Loading, KeysFromTheFileStoreReachOnlyTheirProvider) {
  const fs::path store = root_ / "keys.json";
  auto keychain = xkeychain::Keychain::file(store, "tovana-ai-chat");
  // Writes the entry straight into the file, under the name the keychain itself derives from the
  // base, so that the loader finds it by its normal lookup.
  ASSERT_TRUE(xkeychain::file_create_or_update(store, keychain.entry_key(base_of(open_ai())), "Bearer", "sk-file-secret"));
  t_.update([&](zazi::App& app) { app.set_global<xkeychain::Keychain>(keychain); });
  // Watching starts before the load, or the notification could be missed.
  watch_providers();
  Logs logs("trace");
  t_.update([&](zazi::App& app) { read_provider_api_keys(app, state_); });
  ASSERT_TRUE(pump_until(t_, [&] { return key_of(open_ai()).has_value(); }));
  // The wait above ends as soon as one key is there; the remaining queued work runs here before
  // the other providers are checked for having none.
  t_.run_until_parked();
  EXPECT_EQ(key_of(open_ai()), "sk-file-secret");
  for (const auto& p : providers()) {
    if (p.entity_id() != open_ai().entity_id()) {
      EXPECT_FALSE(key_of(p).has_value());
    }
  }
  // A provider with no stored key is not notified, so the one key found makes one notification.
  EXPECT_EQ(notified_, 1);
  // Captured at trace level, so the secret is looked for in the most detailed records too.
  EXPECT_EQ(logs.count("sk-file-secret"), 0u);
  EXPECT_EQ(logs.count("ERROR"), 0u);
}

// The start-up keeps no handle of its own once it returns: the App's global must keep the state,
// or the key reads find their providers released.
TEST_F(Loading, AStoredKeyReachesItsProviderAfterTheStartUpReturned) {
  const fs::path store = root_ / "keys.json";
  auto keychain = xkeychain::Keychain::file(store, "tovana-ai-chat");
  ASSERT_TRUE(xkeychain::file_create_or_update(store, keychain.entry_key(base_of(open_ai())), "Bearer", "sk-kept"));
  Logs logs;
  t_.update([&](zazi::App& app) {
    app.set_global<xkeychain::Keychain>(keychain);
    // `started` is a state apart from the fixture's state_, and this handle ends with the lambda.
    // From then on the App's global has to keep it alive, since the key tasks hold their providers
    // weakly.
    zazi::Entity<AppState> started = install_app_state(app, nullptr);
    read_provider_api_keys(app, started);
  });
  // Goes through the global, because state_ is not the state being loaded here.
  auto kept_open_ai = [&] {
    return t_.with_app([](zazi::App& app) { return app.global<GlobalAppState>().entity.read(app).open_ai_provider; });
  };
  // An error record also ends the wait, so a released provider shows up at once instead of through
  // a timeout.
  ASSERT_TRUE(pump_until(t_, [&] { return key_of(kept_open_ai()).has_value() || logs.count("ERROR") > 0; }));
  t_.run_until_parked();
  EXPECT_EQ(key_of(kept_open_ai()), "sk-kept");
  EXPECT_EQ(logs.count("ERROR"), 0u) << logs.all();
}

// A stored key reaches a request header: bytes that are not UTF-8, or that hold a line break or
// another control character, are no key. Each read is one debug record naming the base only.
TEST_F(Loading, StoredBytesThatAreNoKeyTextLeaveTheProviderWithoutAKey) {
  // `key` is what the provider must hold after the read, with nullopt for no key.
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<std::string> key;
  };
  // The first literal is split because "\xFFa" would be read as one long hex escape. The C1 case,
  // bytes C2 85, is valid UTF-8 for U+0085 and is refused as a control character, while C3 A9 is
  // U+00E9, an ordinary letter, and passes.
  const Case cases[] = {
      {"not UTF-8", std::string("\xFF" "a"), std::nullopt},
      {"CR LF", "a\r\nb", std::nullopt},
      {"tab", "a\tb", std::nullopt},
      {"DEL", "a\x7F", std::nullopt},
      {"C1 control", "a\xC2\x85", std::nullopt},
      {"non-ASCII text", "cl\xC3\xA9", std::string("cl\xC3\xA9")},
  };
  const fs::path store = root_ / "keys.json";
  auto keychain = xkeychain::Keychain::file(store, "tovana-ai-chat");
  t_.update([&](zazi::App& app) { app.set_global<xkeychain::Keychain>(keychain); });
  const std::string base = base_of(open_ai());
  const zazi::Entity<ai::Provider> provider = open_ai();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(xkeychain::file_create_or_update(store, keychain.entry_key(base), "Bearer", c.bytes));
    t_.update([&](zazi::App& app) {
      // An earlier key is put in place first, so that nullopt afterwards proves the unusable bytes
      // cleared it and did not merely leave the provider untouched.
      provider.update(app, [](ai::Provider& p, auto&) { ai::set_provider_api_key(p, xstd::SharedString("earlier")); });
    });
    // A new capture for each case, so the counts start from zero; debug is let through for the key
    // reader's target alone.
    Logs logs("error,tovana_ui::xkeychain::read_api_key=debug");
    // Empty until the task ends, then its result. It is shared because the detached task may
    // outlive this scope if the wait fails.
    auto done = std::make_shared<std::optional<tl::expected<void, zazi::Error>>>();
    t_.update([&](zazi::App& app) {
      auto task = read_api_key(provider, app);
      app.spawn([task = std::move(task), done](zazi::WeakApp&) mutable -> zazi::Future<void> {
           *done = co_await task;
         })
          .detach();
    });
    ASSERT_TRUE(pump_until(t_, [&] { return done->has_value(); }));
    // Unusable bytes are not a failure: the task succeeds and the provider ends up without a key.
    EXPECT_TRUE(done->value().has_value());
    EXPECT_EQ(key_of(open_ai()), c.key);
    // Comparing the whole list proves that there is one debug record and that it shows nothing of
    // the stored bytes.
    EXPECT_EQ(logs.messages("DEBUG"), std::vector<std::string>{"set_api_key, api_url=" + base});
    EXPECT_EQ(logs.count("ERROR"), 0u) << logs.all();
  }
}

TEST_F(Loading, KeysFromTheSecretServiceAndADebugRecordPerMissingEntry) {
  if (!xkeychain::secret_service_available()) {
    // Without a reachable service the test is skipped, unless the variable is exactly "1", which
    // turns the skip into a failure so that a run meant to cover the service cannot pass without
    // it.
    const char* required = std::getenv("TOVANA_REQUIRE_KEYRING");
    if (required && std::string(required) == "1") FAIL() << "no Secret Service reachable, but TOVANA_REQUIRE_KEYRING=1";
    GTEST_SKIP() << "no Secret Service reachable (run under dbus-run-session with scripts/with-services)";
  }
  // A service of this run only, so that no other entry is found.
  const std::string service = "tovana-ai-chat-test-" + std::to_string(::getpid());
  auto keychain = xkeychain::Keychain::system(service);
  t_.update([&](zazi::App& app) { app.set_global<xkeychain::Keychain>(keychain); });
  // The process id makes the secret distinctive, so the search for it in the log below does not
  // match other text.
  const std::string secret = "sk-live-" + std::to_string(::getpid());
  const std::string base = base_of(open_ai());
  auto stored = std::make_shared<std::optional<xkeychain::VoidResult>>();
  t_.update([&](zazi::App& app) {
    auto task = keychain.create_or_update(app, base, "Bearer", secret);
    app.spawn([task = std::move(task), stored](zazi::WeakApp&) mutable -> zazi::Future<void> {
         *stored = co_await task;
       })
        .detach();
  });
  // The wait proves that the write ended and the next line that it succeeded; reading earlier
  // could find no entry.
  ASSERT_TRUE(pump_until(t_, [&] { return stored->has_value(); }));
  ASSERT_TRUE(stored->value().has_value()) << stored->value().error().message();

  watch_providers();
  Logs logs("error,tovana_ui::xkeychain::read_api_key=debug");
  t_.update([&](zazi::App& app) { read_provider_api_keys(app, state_); });
  // The other ten providers have no key: one debug record each, no error.
  ASSERT_TRUE(pump_until(t_, [&] { return key_of(open_ai()).has_value() && logs.count("no credential stored under") == 10; }));
  t_.run_until_parked();
  EXPECT_EQ(key_of(open_ai()), secret);
  EXPECT_EQ(notified_, 1);
  EXPECT_EQ(logs.count("ERROR"), 0u) << logs.all();
  // Eleven, one for each provider, because the record is written before the lookup and so does not
  // depend on its outcome.
  EXPECT_EQ(logs.count("set_api_key, api_url="), 11u);
  EXPECT_EQ(logs.count(secret), 0u);

  // The service outlives this process, so the test removes the entry it made.
  auto removed = std::make_shared<std::optional<xkeychain::VoidResult>>();
  t_.update([&](zazi::App& app) {
    auto task = keychain.delete_entry(app, base);
    app.spawn([task = std::move(task), removed](zazi::WeakApp&) mutable -> zazi::Future<void> {
         *removed = co_await task;
       })
        .detach();
  });
  EXPECT_TRUE(pump_until(t_, [&] { return removed->has_value(); }));
}

// Adds a store to the fixture, in a file that does not exist yet, so the prompts found are those a
// new store comes with.
class PromptLoading : public Loading {
 protected:
  void SetUp() override {
    // Comes first, since it makes root_ and the App's I/O runtime used below.
    Loading::SetUp();
    fs::create_directories(root_ / "db");
    t_.update([&](zazi::App& app) { app.set_global(xdb::MainDb(root_ / "db" / "main.sqlite")); });
  }
  zazi::VecEntity<Prompt> prompts() {
    return t_.with_app([&](zazi::App& app) { return state_.read(app).prompt_vec_entity; });
  }
  xdb::MainDb store() {
    return t_.with_app([](zazi::App& app) { return app.global<xdb::MainDb>(); });
  }
};

TEST_F(PromptLoading, FillsThePromptListInStoreOrderAndNotifiesIt) {
  auto list = prompts();
  int notified = 0;
  std::vector<zazi::VecEntityEvent<Prompt>::Kind> events;
  // Both subscriptions stay in locals for the whole test and are made before the load, so the
  // clearing of the list is seen as well.
  auto observed = t_.update([&](zazi::App& app) { return app.observe(list.entity(), [&](zazi::App&) { ++notified; }); });
  auto subscribed = t_.update([&](zazi::App& app) {
    return app.subscribe(list.entity(), [&](const zazi::VecEntityEvent<Prompt>& e, zazi::App&) { events.push_back(e.kind); });
  });
  Logs logs("tovana_ai_chat::xapp=debug");
  t_.update([&](zazi::App& app) { load_prompts(app, state_); });
  // The list is filled within one App update, so once it is not empty it is complete.
  ASSERT_TRUE(pump_until(t_, [&] { return t_.with_app([&](zazi::App& app) { return list.len(app); }) > 0; }));
  t_.run_until_parked();

  // A second, direct read of the same store serves as the yardstick for content and order.
  auto stored = xruntime::testing::block_on(store().run([](::xdb::Pool& pool) { return xdb::read_prompts(pool); }));
  ASSERT_TRUE(stored.has_value());
  ASSERT_EQ(stored->size(), 218u);
  t_.with_app([&](zazi::App& app) {
    const auto& entries = list.read(app);
    // Stops before the loop would index past the shorter list. Inside a lambda the assertion
    // leaves just the lambda, not the test.
    ASSERT_EQ(entries.size(), stored->size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const Prompt& p = entries[i].read(app);
      EXPECT_EQ(p.id, (*stored)[i].id);
      EXPECT_EQ(p.name.view(), (*stored)[i].name);
      EXPECT_EQ(p.content.view(), (*stored)[i].content);
    }
  });
  // 218 rows make one notification, so observers are not run once per row.
  EXPECT_EQ(notified, 1);
  // One Cleared event, then one for each of the 218 rows added: 219.
  ASSERT_EQ(events.size(), 219u);
  EXPECT_EQ(events.front(), zazi::VecEntityEvent<Prompt>::Kind::Cleared);
  EXPECT_EQ(logs.count("read_prompt_vec_entity, prompts.len=218"), 1u);
}

TEST_F(Loading, AnEmptyStoreGivesAnEmptyListAndAFailedReadIsLoggedOnce) {
  struct Case {
    // Stands in for the store's answer and is handed straight to the coroutine, so no database is
    // needed.
    xdb::DbResult<std::vector<xdb::PromptRecord>> rows;
    const char* record;
  };
  Case cases[] = {
      {std::vector<xdb::PromptRecord>{}, "DEBUG - read_prompt_vec_entity, prompts.len=0"},
      {tl::unexpected(::xdb::Error{"database is locked", 5}), "ERROR - database is locked"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.record);
    Logs logs("debug");
    t_.update([&](zazi::App& app) {
      // A task that is already finished, so there is no I/O to pump for and run_until_parked is
      // enough.
      PromptsTask ready = PromptsTask::ready(std::move(c.rows));
      app.spawn([ready = std::move(ready), state = state_](zazi::WeakApp& cx) mutable {
           return read_prompt_vec_entity(std::move(ready), state, cx);
         }).detach_with_error_log(app);
    });
    t_.run_until_parked();
    EXPECT_EQ(logs.count(c.record), 1u);
    // The list is empty in both cases: no rows were added, or the failed read ended the task
    // before the list was touched.
    EXPECT_EQ(t_.with_app([&](zazi::App& app) { return state_.read(app).prompt_vec_entity.len(app); }), 0u);
  }
}

}  // namespace
}  // namespace tovana_ai_chat
