/*
 * Checks how a store is created, reopened or refused, using real files and captured log lines, and
 * tests the UTF-8 check on its own. Fatal outcomes are death tests: the call runs in a child
 * process, and the parent then inspects what is left on disk.
 */
#include "xdb/init.h"

#include <gtest/gtest.h>

#include <string>

#include "xdb/test_support.h"
#include "xlog/test_capture.h"

namespace xdb {
namespace {

class InitTest : public ::testing::Test {
 protected:
  bool logged(const std::string& text) const { return log.contains(text); }
  xlog::testing::LogCapture log{"xdb=debug"};
  testing::TempDir dir;
};

TEST_F(InitTest, CreatesAMissingStoreInWalModeThenOpensThePool) {
  const std::string path = dir.file("main.sqlite");
  auto pool = open_database(path);
  ASSERT_TRUE(pool);
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_TRUE(logged("db is being created: db_path=" + path));
  EXPECT_TRUE(logged("db is created successfully"));
  // The mode is read through a pool connection, not the one that created the file: WAL is recorded
  // in the file itself.
  auto c = (*pool)->acquire();
  EXPECT_EQ(c->get().fetch_all("PRAGMA journal_mode")->front().at(0), Value{std::string("wal")});
}

TEST_F(InitTest, OpensAnExistingStoreWithoutRecreatingIt) {
  const std::string path = dir.file("main.sqlite");
  {
    auto pool = open_database(path);
    ASSERT_TRUE((*pool)->acquire()->get().execute_script("CREATE TABLE keep (v); INSERT INTO keep VALUES (1)"));
  }
  // Drops the lines of the first opening, which did log a creation and would fail the check below.
  log.clear();
  auto pool = open_database(path);
  ASSERT_TRUE(pool);
  EXPECT_TRUE(logged("db is already present: db_path=" + path));
  EXPECT_FALSE(logged("db is being created"));
  EXPECT_EQ((*pool)->acquire()->get().fetch_one_i64("SELECT count(*) FROM keep").value(), 1);
}

// SQLite creates a missing file but not its folders, so the creating connection fails. rfind with
// position 0 tests for a prefix.
TEST_F(InitTest, ACreationFailureIsReturnedWithItsCause) {
  auto pool = open_database(dir.path() / "no" / "such" / "folder" / "main.sqlite");
  ASSERT_FALSE(pool);
  EXPECT_EQ(pool.error().message.rfind("error: ", 0), 0u) << pool.error().message;
}

using InitDeathTest = InitTest;

// The file exists, so creation is skipped and the failure comes from the pool, which is fatal.
TEST_F(InitDeathTest, AFileThatIsNoDatabaseStopsStartUpAndIsNeverReplaced) {
  const std::string path = dir.file("main.sqlite");
  const std::string junk = "this is not a database, but it is the user's file\n";
  testing::write_file(path, junk);
  EXPECT_DEATH((void)open_database(path), "db should be connected before the app can start: file is not a database");
  EXPECT_EQ(testing::read_file(path), junk);
}

TEST_F(InitDeathTest, APathWithoutUtf8FormIsFatal) {
  EXPECT_DEATH((void)open_database(dir.path() / "\xff\xfe.sqlite"), "db path should be converted to str");
}

TEST(Utf8, AcceptsWellFormedAndRejectsMalformedText) {
  struct Case {
    std::string text;
    bool ok;
  } cases[] = {
      {"", true}, {"plain", true}, {"caf\xc3\xa9", true}, {"\xe2\x80\xa6", true}, {"\xf0\x9f\x98\x80", true},
      {"\xc3", false}, {"\xe2\x80", false}, {"\xc0\xaf", false},  // overlong
      {"\xed\xa0\x80", false},                                     // surrogate
      {"\xf4\x90\x80\x80", false},                                 // above U+10FFFF
      {"\x80", false}, {"a\xff", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_utf8(c.text), c.ok) << ::testing::PrintToString(c.text);
}

// Long ASCII runs are checked a word at a time: a sequence is judged the same at every offset
// from a word's start and near the text's end, good or bad.
TEST(Utf8, JudgesASequenceTheSameAtEveryOffsetInLongText) {
  const std::pair<std::string, bool> sequences[] = {
      {"\xc3\xa9", true}, {"\xf0\x9f\x98\x80", true}, {"\xc3", false}, {"\xed\xa0\x80", false}, {"\xff", false},
  };
  for (const auto& [sequence, ok] : sequences) {
    // Up to 19 letters in front move the sequence through two whole words and into a third; with
    // 7, a two-byte sequence straddles the first word's end. The lengths behind it lie around one
    // and two words, and 0 leaves a cut sequence at the very end.
    for (std::size_t before = 0; before < 20; ++before) {
      for (std::size_t after : {0u, 1u, 7u, 8u, 9u, 17u}) {
        const std::string text = std::string(before, 'a') + sequence + std::string(after, 'b');
        EXPECT_EQ(is_utf8(text), ok) << ::testing::PrintToString(text);
      }
    }
  }
  // 1000 bytes are exactly 125 words, so the word loop consumes the whole text. The next check
  // puts its bad byte right after the last full word.
  EXPECT_TRUE(is_utf8(std::string(1000, 'x')));
  EXPECT_FALSE(is_utf8(std::string(1000, 'x') + "\x80"));
}

}  // namespace
}  // namespace xdb
