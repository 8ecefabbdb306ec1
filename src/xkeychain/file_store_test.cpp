#include "xkeychain/file_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "xkeychain/keychain.h"
#include "xruntime/spawn_io_task.h"
#include "xruntime/test_support.h"
#include "xstd/test_temp_dir.h"
#include "zazi/app/test_app.h"

namespace xkeychain {
namespace {

namespace fs = std::filesystem;
using xruntime::testing::block_on;

class FileKeychain : public ::testing::Test {
 protected:
  FileKeychain() : dir(tmp.path()), path(dir / "keychain.json") {}
  std::string text() {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void put(const std::string& content) { std::ofstream(path, std::ios::binary) << content; }

  xstd::testing::TempDir tmp{"xkeychain"};
  fs::path dir;
  fs::path path;
  Keychain keychain = Keychain::file(fs::path(), "tovana-ai-chat");
  Keychain chain() { return Keychain::file(path); }
};

TEST_F(FileKeychain, FirstEntryIsWrittenCompactlyWithOwnerOnlyAccess) {
  ASSERT_TRUE(block_on(chain().create_or_update_future("https://api.example/v1", "Bearer", "A")).has_value());
  EXPECT_EQ(text(), R"({"https://api.example/v1#tovana-ai-chat":["Bearer",[65]]})");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(FileKeychain, ReplacingKeepsOneMemberAndServicesAreSeparate) {
  ASSERT_TRUE(block_on(chain().create_or_update_future("https://a", "old", "1")).has_value());
  ASSERT_TRUE(block_on(chain().create_or_update_future("https://a", "Bearer", "2")).has_value());
  ASSERT_TRUE(block_on(Keychain::file(path, "other").create_or_update_future("https://a", "Bearer", "3")).has_value());
  auto map = read_keychain_file(path);
  ASSERT_TRUE(map.has_value());
  EXPECT_EQ(map->size(), 2u);
  EXPECT_EQ(map->at("https://a#tovana-ai-chat"), (Credential{"Bearer", {'2'}}));
  EXPECT_EQ(map->at("https://a#other"), (Credential{"Bearer", {'3'}}));
}

TEST_F(FileKeychain, SecretsRoundTripAsTheirUtf8Bytes) {
  std::string secret = "s\xC3\xA9\xE2\x82\xAC-\xF0\x9F\x94\x91";
  ASSERT_TRUE(block_on(chain().create_or_update_future("u", "Bearer", secret)).has_value());
  auto read = block_on(chain().read_future("u"));
  ASSERT_TRUE(read.has_value() && read->has_value());
  EXPECT_EQ(std::string((*read)->secret.begin(), (*read)->secret.end()), secret);
}

TEST_F(FileKeychain, MissingFileReadsAbsentAndDeleteCreatesAnEmptyObject) {
  auto read = block_on(chain().read_future("u"));
  ASSERT_TRUE(read.has_value());
  EXPECT_FALSE(read->has_value());
  EXPECT_FALSE(fs::exists(path));
  ASSERT_TRUE(block_on(chain().delete_future("u")).has_value());
  EXPECT_EQ(text(), "{}");
}

TEST_F(FileKeychain, UnreadableFileIsAnErrorAndLeftUntouched) {
  const std::vector<std::string> broken = {
      R"({"u#tovana-ai-chat":["Bearer",[65]]}{})",
      R"({"u#tovana-ai-chat":["Bearer",[256]]})",
      R"({"u#tovana-ai-chat":["Bearer",[-1]]})",
      R"({"u#tovana-ai-chat":["Bearer",[1.5]]})",
      R"({"u#tovana-ai-chat":["Bearer"]})",
      R"({"u#tovana-ai-chat":[7,[1]]})",
      R"(["Bearer",[1]])",
      "not json",
  };
  for (const std::string& content : broken) {
    put(content);
    auto read = block_on(chain().read_future("u"));
    ASSERT_TRUE(read.has_value()) << content;
    EXPECT_FALSE(read->has_value()) << content;
    EXPECT_FALSE(block_on(chain().create_or_update_future("v", "Bearer", "x")).has_value()) << content;
    EXPECT_FALSE(block_on(chain().delete_future("u")).has_value()) << content;
    EXPECT_EQ(text(), content) << "the file must not be replaced";
  }
  put(" { \"u#tovana-ai-chat\" : [ \"Bearer\" , [ 0 , 255 ] ] } \n");
  auto read = block_on(chain().read_future("u"));
  ASSERT_TRUE(read.has_value() && read->has_value());
  EXPECT_EQ((*read)->secret, (std::vector<std::uint8_t>{0, 255}));
}

TEST_F(FileKeychain, AppOperationsRunOnTheRuntimeAndReturnTasks) {
  zazi::TestApp t;
  t.update([](zazi::App& app) { xruntime::init(app); });
  std::optional<ReadResult> result;
  t.update([&](zazi::App& app) {
    Keychain k = Keychain::file(path);
    app.set_global<Keychain>(k);
    auto write = app.global<Keychain>().create_or_update(app, "https://h", "Bearer", "key");
    auto read = xruntime::spawn_io_task(app, std::move(write), [k](VoidResult written, zazi::AsyncApp& cx) -> zazi::Future<void> {
      EXPECT_TRUE(written.has_value());
      (void)cx;
      co_return;
    });
    std::move(read).detach();
  });
  ASSERT_TRUE(xruntime::testing::pump_until(t, [&] { return fs::exists(path); }));
  t.update([&](zazi::App& app) {
    xruntime::spawn_io_task(app, app.global<Keychain>().read(app, "https://h"),
                            [&](ReadResult r, zazi::AsyncApp&) -> zazi::Future<void> {
                              result = std::move(r);
                              co_return;
                            })
        .detach();
  });
  ASSERT_TRUE(xruntime::testing::pump_until(t, [&] { return result.has_value(); }));
  ASSERT_TRUE(result->has_value() && result->value().has_value());
  EXPECT_EQ(result->value()->user, "Bearer");
}

TEST_F(FileKeychain, FuturesOutliveTheKeychainThatMadeThem) {
  // The futures are lazy: the I/O runtime may first run them after the Keychain value (often a
  // copy of the global) is gone.
  zazi::Future<VoidResult> write = chain().create_or_update_future("https://a", "Bearer", "kept");
  zazi::Future<ReadResult> read = chain().read_future("https://a");
  zazi::Future<VoidResult> remove = chain().delete_future("https://a");
  ASSERT_TRUE(block_on(std::move(write)).has_value());
  auto found = block_on(std::move(read));
  ASSERT_TRUE(found.has_value());
  ASSERT_TRUE(found->has_value());
  EXPECT_EQ(std::string((*found)->secret.begin(), (*found)->secret.end()), "kept");
  ASSERT_TRUE(block_on(std::move(remove)).has_value());
  EXPECT_FALSE(block_on(chain().read_future("https://a"))->has_value());
}

}  // namespace
}  // namespace xkeychain
