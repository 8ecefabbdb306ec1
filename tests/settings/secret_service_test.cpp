// Keys in the real Secret Service: the gnome-keyring of the test session (scripts/with-services).
// It runs only in that private session, since it uses the program's own entries.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <gmock/gmock.h>

#include "settings_fixture.h"
#include "tovana_ai_chat/xapp/app_state/read_provider_api_keys.h"
#include "xkeychain/keychain.h"

namespace tovana_ai_chat::testing {
namespace {

using ai::ProviderKind;
using ::testing::HasSubstr;

// What secret-tool finds for the attribute, every item's lines.
std::string secret_tool_search(const std::string& target) {
  // The target sits inside single quotes in a shell command, so it must hold no single quote
  // itself. The error output is folded in, which puts a failed search's message in the returned
  // text too.
  std::string command = "secret-tool search --all target '" + target + "' 2>&1";
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    ::pclose(pipe);
  }
  return out;
}

class SecretServiceKeys : public SettingsTest {
 protected:
  // The checks come before the base SetUp, so outside the private session no App state is built
  // and the test body doesn't run. The keychain is set up last, once the base has started the
  // runtime; key_after_restart keeps the same order.
  void SetUp() override {
    const char* session = std::getenv("TOVANA_REQUIRE_KEYRING");
    if (!session || std::string(session) != "1") GTEST_SKIP() << "runs only in the test session (scripts/with-services)";
    ASSERT_TRUE(xkeychain::secret_service_available()) << "no Secret Service in the test session";
    SettingsTest::SetUp();
    t_.update([](zazi::App& app) { xkeychain::init(app); });
  }
  // A second start of the program: a new App whose state reads the stored key of `kind`.
  std::optional<std::string> key_after_restart(ProviderKind kind, std::optional<std::string> base = std::nullopt) {
    zazi::TestApp restarted;
    restarted.update([](zazi::App& app) {
      xruntime::init(app);
      xkeychain::init(app);
    });
    auto state = restarted.update([&](zazi::App& app) { return new_app_state(app, nullptr); });
    zazi::Entity<ai::Provider> p = restarted.with_app([&](zazi::App& app) {
      for (const auto& e : state.read(app).provider_vec_entity.read(app)) {
        if (e.read(app).kind() == kind) return e;
      }
      return zazi::Entity<ai::Provider>();
    });
    // The base must change before the read starts, since the stored key is looked up by base URL
    // and not by provider kind.
    if (base) {
      restarted.update([&](zazi::App& app) {
        p.update(app, [&](ai::Provider& v, auto&) { ai::set_provider_api_base(v, xstd::SharedString(*base)); });
      });
    }
    // Shared between this function and the detached coroutine, which sets it once the read has
    // ended. The read's own result is dropped: what counts is the key the provider holds
    // afterwards.
    auto done = std::make_shared<bool>(false);
    restarted.update([&](zazi::App& app) {
      auto read = read_api_key(p, app);
      app.spawn([read = std::move(read), done](zazi::WeakApp&) mutable -> zazi::Future<void> {
           (void)co_await read;
           *done = true;
         })
          .detach();
    });
    EXPECT_TRUE(xruntime::testing::pump_until(restarted, [&] { return *done; }));
    return restarted.read(p, [](const ai::Provider& v) -> std::optional<std::string> {
      auto key = ai::provider_api_key(v);
      if (!key) return std::nullopt;
      return key->str();
    });
  }
};

TEST_F(SecretServiceKeys, ASavedKeySurvivesARestartAndResetRemovesIt) {
  const std::string target = "vud:url=https://api.openai.com#tovana-ai-chat";
  // The process id makes the key differ between runs, so an entry left by an earlier run can't
  // pass for this one. The non-ASCII characters show that the bytes come back unchanged.
  const std::string key = "sk-ключ-🔑-" + std::to_string(::getpid());
  auto& s = subsection(ProviderKind::OpenAI);
  type(s, false, key);
  // Capturing starts before the save and lasts through the restart, so the later count of zero
  // covers both writing and reading the key.
  xlog::testing::LogCapture logs("trace");
  auto saved = save(s);
  ASSERT_TRUE(saved) << saved.error().debug_text();
  EXPECT_EQ(key_of(ProviderKind::OpenAI), key);

  EXPECT_EQ(key_after_restart(ProviderKind::OpenAI), key);
  std::string found = secret_tool_search(target);
  EXPECT_THAT(found, HasSubstr("attribute.target = " + target));
  EXPECT_THAT(found, HasSubstr("attribute.user = Bearer"));
  EXPECT_EQ(logs.count(key), 0u);

  auto reset_done = reset(s);
  ASSERT_TRUE(reset_done) << reset_done.error().debug_text();
  // Looks for the attribute line instead of expecting empty output, because the text may also
  // carry messages from the tool.
  EXPECT_EQ(secret_tool_search(target).find("attribute.target"), std::string::npos);
  EXPECT_FALSE(key_after_restart(ProviderKind::OpenAI).has_value());
  // Nothing was stored to delete now: a second Reset still succeeds.
  EXPECT_TRUE(reset(s));
}

TEST_F(SecretServiceKeys, TwoProvidersOnOneBaseShareTheKey) {
  const std::string base = "https://api.x.ai";
  const std::string key = "xai-shared-" + std::to_string(::getpid());
  auto& s = subsection(ProviderKind::XAI);
  type(s, false, key);
  ASSERT_TRUE(save(s));
  // Vercel never had a key typed in; it finds the one saved through XAI because both use the same
  // base. For the same reason, the reset through XAI below takes it away from Vercel as well.
  EXPECT_EQ(key_after_restart(ProviderKind::Vercel, base), key);
  ASSERT_TRUE(reset(s));
  EXPECT_FALSE(key_after_restart(ProviderKind::Vercel, base).has_value());
}

}  // namespace
}  // namespace tovana_ai_chat::testing
