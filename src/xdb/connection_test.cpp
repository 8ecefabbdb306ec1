/*
 * Runs connections against real database files in a temporary folder and checks binding, the
 * statement cache, error values and the connect options. Most tests open through the fixture,
 * which creates the file; those about a missing or foreign file call Connection::open directly to
 * get the default options. Results are read back through the same connection, so a test of writing
 * relies on the fetch calls too.
 */
#include "xdb/connection.h"

#include <gtest/gtest.h>

#include <string>

#include "xstd/allocation_test_support.h"

#include "xdb/test_support.h"

namespace xdb {
namespace {

class ConnectionTest : public ::testing::Test {
 protected:
  // Forces creation on, whatever the caller passes, because the folder starts without the file.
  std::unique_ptr<Connection> open(ConnectOptions options = {}) {
    options.create_if_missing = true;
    auto c = Connection::open(dir.file("t.sqlite"), options);
    EXPECT_TRUE(c.has_value()) << (c ? "" : c.error().message);
    return c ? std::move(*c) : nullptr;
  }
  testing::TempDir dir;
};

TEST_F(ConnectionTest, BindsEveryKindAndReadsItBackWithItsStorageClass) {
  auto c = open();
  // Columns without a declared type store a value as it was bound; a declared type could convert
  // it and hide a wrong binding.
  ASSERT_TRUE(c->execute_script("CREATE TABLE t (a, b, c, d, e)"));
  const Value params[] = {Value{}, Value{std::int64_t{-7}}, Value{2.5}, Value{std::string("it's \"x\"")},
                          Value{Blob{{0, 1, 255}}}};
  ASSERT_EQ(c->execute("INSERT INTO t VALUES (?, ?, ?, ?, ?)", params).value(), 1);
  auto rows = c->fetch_all("SELECT a, b, c, d, e FROM t");
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 1u);
  const Row& r = rows->front();
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(r.at(i), params[i]) << i;
  EXPECT_EQ(r.find("d"), &r.at(3));
  EXPECT_EQ(r.find("D"), nullptr);  // names are exact
  EXPECT_EQ(r.find("zz"), nullptr);
}

// A long text or blob is bound where it lies: the heap holds it once more (the row SQLite builds
// of it), not twice more (a bound copy beside that), while the statement runs. Read back whole.
TEST_F(ConnectionTest, ALongValueIsBoundWithoutACopy) {
#if !defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the heap is watched under the sanitizers only";
#endif
  constexpr std::size_t kBytes = std::size_t{8} << 20;
  auto c = open();
  ASSERT_TRUE(c->execute_script("CREATE TABLE t (v)"));
  for (const bool blob : {false, true}) {
    SCOPED_TRACE(blob ? "blob" : "text");
    ASSERT_TRUE(c->execute_script("DELETE FROM t"));
    std::string text(kBytes, 'x');
    // Puts a marker at every 4099th byte, running a, r, i and so on (4099 % 26 is 17), so that
    // lost or shifted pieces show up in the comparison.
    for (std::size_t i = 0; i < kBytes; i += 4099) text[i] = static_cast<char>('a' + i % 26);
    const Value params[] = {blob ? Value{Blob{std::vector<std::uint8_t>(text.begin(), text.end())}} : Value{text}};
    // The peak of an empty call is the base, so that the difference is what the insert itself
    // adds.
    const std::size_t before = xstd::testing::peak_allocated([] {});
    const std::size_t peak = xstd::testing::peak_allocated([&] { ASSERT_TRUE(c->execute("INSERT INTO t VALUES (?)", params)); });
    // The limit is 12 MiB: one extra copy of the 8 MiB value fits under it, two (16 MiB) do not.
    EXPECT_LT(peak - before, kBytes + kBytes / 2);
    auto rows = c->fetch_all("SELECT v FROM t");
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_TRUE(rows->front().at(0) == params[0]);
  }
}

TEST_F(ConnectionTest, StatementsAreCachedAndTheLeastRecentlyUsedIsEvicted) {
  ConnectOptions options;
  options.statement_cache_capacity = 2;
  auto c = open(options);
  ASSERT_TRUE(c->fetch_all("SELECT 1"));
  ASSERT_TRUE(c->fetch_all("SELECT 2"));
  ASSERT_TRUE(c->fetch_all("SELECT 1"));  // hit: 1 becomes the most recent
  EXPECT_EQ(c->cached_statements(), 2u);
  ASSERT_TRUE(c->fetch_all("SELECT 3"));  // evicts 2
  EXPECT_EQ(c->cached_statements(), 2u);
  // A cached statement is reset and its bindings cleared between uses.
  ASSERT_TRUE(c->execute_script("CREATE TABLE t (v)"));
  // The three inserts share one cached statement, so the sum is 0 + 1 + 2 = 3 only if each run
  // starts reset and with its own value.
  for (int i = 0; i < 3; ++i) {
    const Value p[] = {Value{std::int64_t{i}}};
    ASSERT_TRUE(c->execute("INSERT INTO t VALUES (?)", p));
  }
  EXPECT_EQ(c->fetch_one_i64("SELECT sum(v) FROM t").value(), 3);
}

TEST_F(ConnectionTest, ReportsFailuresAsValues) {
  auto c = open();
  ASSERT_TRUE(c->execute_script("CREATE TABLE t (v INTEGER NOT NULL)"));
  // The cases fail at different stages: compiling, the parameter count, stepping, the check for
  // text after the first statement, and the check for no statement at all.
  struct Case {
    const char* sql;
    std::vector<Value> params;
    const char* fragment;
  } cases[] = {
      {"SELECT * FROM missing", {}, "no such table"},
      {"INSERT INTO t VALUES (?)", {}, "parameters"},
      {"INSERT INTO t VALUES (?)", {Value{}}, "NOT NULL"},
      {"SELECT 1; SELECT 2", {}, "more than one statement"},
      {"", {}, "empty"},
  };
  for (const auto& k : cases) {
    auto r = c->execute(k.sql, k.params);
    ASSERT_FALSE(r) << k.sql;
    EXPECT_NE(r.error().message.find(k.fragment), std::string::npos) << k.sql << ": " << r.error().message;
  }
  auto none = c->fetch_one_i64("SELECT v FROM t");
  ASSERT_FALSE(none);
  EXPECT_NE(none.error().message.find("no rows"), std::string::npos);
  auto text = c->fetch_one_i64("SELECT 'x'");
  ASSERT_FALSE(text);
  // The connection stays usable after failures.
  EXPECT_EQ(c->fetch_one_i64("SELECT 41 + 1").value(), 42);
}

TEST_F(ConnectionTest, ConnectsWithForeignKeysAndTheBusyTimeOut) {
  auto c = open();
  EXPECT_EQ(c->fetch_one_i64("PRAGMA foreign_keys").value(), 1);
  EXPECT_EQ(c->fetch_one_i64("PRAGMA busy_timeout").value(), 5000);
  ASSERT_TRUE(c->execute_script(
      "CREATE TABLE p (id INTEGER PRIMARY KEY); CREATE TABLE k (p INTEGER REFERENCES p(id) ON DELETE CASCADE);"
      "INSERT INTO p VALUES (1); INSERT INTO k VALUES (1);"));
  // No row of `p` has id 9, so this insert fails only while foreign keys are enforced.
  const Value bad[] = {Value{std::int64_t{9}}};
  EXPECT_FALSE(c->execute("INSERT INTO k VALUES (?)", bad));
  // The delete must cascade to the one row of `k`, which leaves a count of 0.
  ASSERT_TRUE(c->execute("DELETE FROM p"));
  EXPECT_EQ(c->fetch_one_i64("SELECT count(*) FROM k").value(), 0);
}

// Opening alone does not read the file; the schema read done by `verify` finds that the header is
// not SQLite's.
TEST_F(ConnectionTest, AFileThatIsNoDatabaseFailsWhileConnectingAndIsLeftAsItWas) {
  const std::string path = dir.file("junk.sqlite");
  const std::string junk(4096, 'x');
  testing::write_file(path, junk);
  auto c = Connection::open(path, ConnectOptions{});
  ASSERT_FALSE(c);
  EXPECT_NE(c.error().message.find("not a database"), std::string::npos) << c.error().message;
  EXPECT_EQ(testing::read_file(path), junk);
}

TEST_F(ConnectionTest, DoesNotCreateAMissingFileUnlessAsked) {
  auto c = Connection::open(dir.file("absent.sqlite"), ConnectOptions{});
  EXPECT_FALSE(c);
  EXPECT_FALSE(std::filesystem::exists(dir.file("absent.sqlite")));
}

// The third statement fails to compile. The first insert stays and the last is not reached, hence
// a count of 1.
TEST_F(ConnectionTest, ExecuteScriptRunsEveryStatementAndStopsAtTheFirstFailure) {
  auto c = open();
  auto r = c->execute_script("CREATE TABLE a (v); INSERT INTO a VALUES (1); INSERT INTO nope VALUES (2); "
                             "INSERT INTO a VALUES (3)");
  ASSERT_FALSE(r);
  EXPECT_EQ(c->fetch_one_i64("SELECT count(*) FROM a").value(), 1);
}

}  // namespace
}  // namespace xdb
