#include "xkeychain/secret_store.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>

#include "xstd/str.h"

#include "xkeychain/keychain.h"
#include "xruntime/test_support.h"

// GIO keeps per-process D-Bus proxy data that libsecret's item objects allocate once; it is not
// ours to free. GLib is built without frame pointers, so the slow unwinder is needed to see
// which library allocated.
extern "C" const char* __lsan_default_suppressions() { return "leak:libgio-2.0.so\nleak:libsecret-1.so\n"; }
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }

namespace xkeychain {
namespace {

using xruntime::testing::block_on;

// Tests against the real Secret Service; scripts/with-services starts one and sets
// TOVANA_REQUIRE_KEYRING=1 so that a missing service fails instead of skipping.
class SecretStore : public ::testing::Test {
 protected:
  void SetUp() override {
    if (secret_service_available()) return;
    const char* required = std::getenv("TOVANA_REQUIRE_KEYRING");
    if (required != nullptr && std::string_view(required) == "1") {
      FAIL() << "no Secret Service reachable, but TOVANA_REQUIRE_KEYRING=1";
    }
    GTEST_SKIP() << "no Secret Service reachable (run under dbus-run-session scripts/with-services)";
  }
  // A key no other run uses.
  static std::string fresh_key(const char* what) {
    static std::mt19937_64 random{std::random_device{}()};
    return xstd::str("https://api.test.invalid/", what, "/", random(), "#tovana-ai-chat-test");
  }
};

TEST_F(SecretStore, WriteReadDeleteRoundTrip) {
  std::string key = fresh_key("round-trip");
  struct Case {
    std::string name;
    std::string secret;
  };
  for (const Case& c : std::vector<Case>{{"text", "sk-test-123"},
                                         {"non-ascii", "cl\xC3\xA9-\xE2\x82\xAC"},
                                         {"zero and high bytes", std::string("\0\x01\xFF\xFE", 4)},
                                         {"empty", ""}}) {
    ASSERT_TRUE(write_credentials(key, "Bearer", c.secret).has_value()) << c.name;
    auto read = read_credentials(key);
    ASSERT_TRUE(read.has_value()) << c.name << ": " << read.error().message();
    ASSERT_TRUE(read->has_value());
    EXPECT_EQ((*read)->user, "Bearer");
    EXPECT_EQ(std::string((*read)->secret.begin(), (*read)->secret.end()), c.secret) << c.name;
  }
  EXPECT_FALSE(read_credentials(key + "x").has_value()) << "another key does not find it";
  ASSERT_TRUE(delete_credentials(key).has_value());
  EXPECT_FALSE(read_credentials(key).has_value());
}

TEST_F(SecretStore, WritingAgainReplacesUserAndSecret) {
  std::string key = fresh_key("replace");
  ASSERT_TRUE(write_credentials(key, "first", "one").has_value());
  ASSERT_TRUE(write_credentials(key, "Bearer", "two").has_value());
  auto read = read_credentials(key);
  ASSERT_TRUE(read.has_value() && read->has_value());
  EXPECT_EQ((*read)->user, "Bearer");
  EXPECT_EQ(std::string((*read)->secret.begin(), (*read)->secret.end()), "two");
  ASSERT_TRUE(delete_credentials(key).has_value());
  EXPECT_FALSE(delete_credentials(key).has_value()) << "only one item existed";
}

// The new item is stored before the earlier one goes: a store that fails keeps the old credential.
TEST_F(SecretStore, AFailedStoreKeepsTheEarlierCredential) {
  std::string key = fresh_key("store-first");
  ASSERT_TRUE(write_credentials(key, "Bearer", "old").has_value());
  auto failed = write_credentials_in("/org/freedesktop/secrets/collection/tovana_missing", key, "other", "new");
  ASSERT_FALSE(failed.has_value()) << "a collection that does not exist takes nothing";
  EXPECT_EQ(failed.error().message().rfind("Secret Service error: ", 0), 0u) << failed.error().message();
  auto read = read_credentials(key);
  ASSERT_TRUE(read.has_value() && read->has_value()) << (read ? "absent" : read.error().message());
  EXPECT_EQ((*read)->user, "Bearer");
  EXPECT_EQ(std::string((*read)->secret.begin(), (*read)->secret.end()), "old");
  ASSERT_TRUE(delete_credentials(key).has_value());
}

TEST_F(SecretStore, MissingEntriesAreErrorsNamingTheTarget) {
  std::string key = fresh_key("never-written");
  auto read = read_credentials(key);
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error().message(), "no credential stored under vud:url=" + key);
  auto removed = delete_credentials(key);
  ASSERT_FALSE(removed.has_value());
  EXPECT_EQ(removed.error().message(), "no credential stored under vud:url=" + key);
}

TEST_F(SecretStore, ItemIsFoundByItsTargetAttribute) {
  if (std::system("command -v secret-tool >/dev/null 2>&1") != 0) GTEST_SKIP() << "secret-tool not installed";
  std::string key = fresh_key("attributes");
  ASSERT_TRUE(write_credentials(key, "Bearer", "visible-to-tool").has_value());
  std::string command = "secret-tool lookup target 'vud:url=" + key + "' user Bearer";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char buffer[256] = {0};
  std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, pipe);
  ::pclose(pipe);
  EXPECT_EQ(std::string(buffer, n), "visible-to-tool");
  ASSERT_TRUE(delete_credentials(key).has_value());
}

TEST_F(SecretStore, KeychainOperationsUseTheEntryKey) {
  Keychain keychain = Keychain::system("tovana-ai-chat-test");
  std::string url = fresh_key("keychain");
  ASSERT_TRUE(block_on(keychain.create_or_update_future(url, "Bearer", "abc")).has_value());
  auto direct = read_credentials(url + "#tovana-ai-chat-test");
  ASSERT_TRUE(direct.has_value() && direct->has_value());
  auto read = block_on(keychain.read_future(url));
  ASSERT_TRUE(read.has_value() && read->has_value());
  EXPECT_EQ((*read)->secret, (std::vector<std::uint8_t>{'a', 'b', 'c'}));
  EXPECT_TRUE(block_on(keychain.delete_future(url)).has_value());
  EXPECT_FALSE(block_on(keychain.read_future(url)).has_value());
}

TEST(SecretStoreUnreachable, EveryOperationFailsAndNothingFallsBack) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tovana-test-bus", 1);
        bool all_failed = !secret_service_available() && !write_credentials("k", "Bearer", "s").has_value() &&
                          !read_credentials("k").has_value() && !delete_credentials("k").has_value();
        auto error = read_credentials("k");
        bool said_so = !error && error.error().message().rfind("Secret Service error: ", 0) == 0;
        std::exit(all_failed && said_so ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace xkeychain
