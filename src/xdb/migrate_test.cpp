/*
 * Runs the migrator against a real SQLite file in a temporary directory and checks both the tables
 * it leaves and the error it returns. Most checks build on the three small migrations of the
 * fixture, where version 1 needs the table that version 0 creates. To show that a run changed
 * nothing, a test compares text dumps of the schema and the bookkeeping rows taken before and
 * after.
 */
#include "xdb/migrate.h"

#include <gtest/gtest.h>

#include "xdb/test_support.h"

namespace xdb {
namespace {

// The order of the members matters: path is made from dir, and conn is destroyed first, which
// closes the file before dir goes away.
class MigrateTest : public ::testing::Test {
 protected:
  // Also called from inside a test that wipes the directory, so it must work on an empty directory
  // more than once.
  void SetUp() override {
    ConnectOptions create;
    create.create_if_missing = true;
    create.wal = true;
    conn = std::move(*Connection::open(path, create));
  }
  static std::vector<Migration> list(std::vector<std::pair<std::int64_t, std::string>> items) {
    std::vector<Migration> out;
    for (auto& [v, sql] : items) out.push_back(new_migration(v, "m" + std::to_string(v), sql));
    return out;
  }
  // The insert of version 1 has no guard against repetition: running it twice would leave two rows
  // in a, which the count in the tests reveals.
  std::vector<Migration> three() {
    return list({{0, "CREATE TABLE a (v)"}, {1, "INSERT INTO a VALUES (1)"}, {2, "CREATE TABLE b (v)"}});
  }
  std::int64_t i64(const char* sql) { return conn->fetch_one_i64(sql).value(); }
  std::string dump() {
    // Everything a migration run could change, as one text.
    std::string out;
    auto schema = conn->fetch_all("SELECT type, name, sql FROM sqlite_schema ORDER BY name");
    for (const auto& r : *schema) {
      for (std::size_t i = 0; i < r.size(); ++i) {
        // A value that is not text, such as the NULL sql of an automatic index, adds just its
        // separator, so the columns stay aligned.
        if (auto* s = std::get_if<std::string>(&r.at(i))) out += *s;
        out += '|';
      }
    }
    // hex() turns the checksum into text, since the loop below writes out strings and integers but
    // would drop a blob.
    auto book = conn->fetch_all(
        "SELECT version, description, installed_on, success, hex(checksum), execution_time FROM _migrations");
    for (const auto& r : *book) {
      for (std::size_t i = 0; i < r.size(); ++i) {
        if (auto* s = std::get_if<std::string>(&r.at(i))) out += *s;
        if (auto* n = std::get_if<std::int64_t>(&r.at(i))) out += std::to_string(*n);
        out += '|';
      }
    }
    return out;
  }

  testing::TempDir dir;
  std::string path = dir.file("m.sqlite");
  std::unique_ptr<Connection> conn;
};

TEST_F(MigrateTest, AppliesEveryMigrationOnceAndRecordsIt) {
  ASSERT_TRUE(run_migrations(*conn, three()));
  EXPECT_EQ(i64("SELECT count(*) FROM a"), 1);
  auto rows = conn->fetch_all(
      "SELECT version, description, success, checksum, execution_time, installed_on FROM _migrations ORDER BY "
      "version");
  ASSERT_EQ(rows->size(), 3u);
  auto migrations = three();
  // Versions 0, 1 and 2 equal the row index, because the query sorts by version.
  for (std::size_t i = 0; i < 3; ++i) {
    const Row& r = (*rows)[i];
    EXPECT_EQ(r.at(0), Value{static_cast<std::int64_t>(i)});
    EXPECT_EQ(r.at(1), Value{migrations[i].description});
    // SQLite has no boolean type; TRUE is stored as the integer 1.
    EXPECT_EQ(r.at(2), Value{std::int64_t{1}});
    EXPECT_EQ(std::get<Blob>(r.at(3)).bytes,
              std::vector<std::uint8_t>(migrations[i].checksum.begin(), migrations[i].checksum.end()));
    EXPECT_GE(std::get<std::int64_t>(r.at(4)), 0);  // measured after the commit, no longer -1
    // CURRENT_TIMESTAMP yields text in SQLite, filled in by the column's default as the insert
    // does not name it.
    EXPECT_TRUE(std::holds_alternative<std::string>(r.at(5)));
  }
  // A second run applies nothing and changes nothing.
  const std::string before = dump();
  ASSERT_TRUE(run_migrations(*conn, three()));
  EXPECT_EQ(i64("SELECT count(*) FROM a"), 1);
  EXPECT_EQ(dump(), before);
}

TEST_F(MigrateTest, TheBookkeepingTableHasItsDeclaredColumns) {
  // An empty list still creates the table, and with no rows recorded there is nothing unknown to
  // refuse.
  ASSERT_TRUE(run_migrations(*conn, {}));
  auto sql = conn->fetch_all("SELECT sql FROM sqlite_schema WHERE name = '_migrations'");
  // SQLite keeps the statement's text without IF NOT EXISTS, so even a changed space in
  // kCreateTable shows up here.
  EXPECT_EQ(sql->front().at(0),
            Value{std::string("CREATE TABLE _migrations ( version BIGINT PRIMARY KEY, description TEXT NOT NULL, "
                              "installed_on TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP, success BOOLEAN NOT NULL, "
                              "checksum BLOB NOT NULL, execution_time BIGINT NOT NULL )")});
}

TEST_F(MigrateTest, AppliesOnlyWhatIsMissingInVersionOrder) {
  auto all = three();
  std::vector<Migration> first{all[0]};
  // Leaves version 0 recorded and 1 and 2 missing, the state the next run has to complete.
  ASSERT_TRUE(run_migrations(*conn, first));
  auto installed = conn->fetch_all("SELECT installed_on FROM _migrations WHERE version = 0")->front().at(0);
  // Handed over in any order, run in version order: 1 needs the table of 0.
  std::vector<Migration> shuffled{all[2], all[1], all[0]};
  ASSERT_TRUE(run_migrations(*conn, shuffled));
  EXPECT_EQ(i64("SELECT count(*) FROM _migrations"), 3);
  // The row of version 0 must be the one from the first run, not a new one.
  EXPECT_EQ(conn->fetch_all("SELECT installed_on FROM _migrations WHERE version = 0")->front().at(0), installed);
}

TEST_F(MigrateTest, RefusesStoresItCannotTrustAndLeavesThemUntouched) {
  struct Case {
    const char* name;
    const char* tamper;
    MigrateError::Kind kind;
    std::int64_t version;
  } cases[] = {
      {"unknown version", "INSERT INTO _migrations (version, description, success, checksum, execution_time) "
                          "VALUES (3, 'later', TRUE, x'00', 5)",
       MigrateError::Kind::Unknown, 3},
      {"changed checksum", "UPDATE _migrations SET checksum = x'0102' WHERE version = 1", MigrateError::Kind::Modified,
       1},
      {"partly applied", "UPDATE _migrations SET success = FALSE WHERE version = 2", MigrateError::Kind::PartlyApplied,
       2},
  };
  // Each case starts from a new file, with versions 0 and 1 applied and 2 still missing, so a run
  // that wrongly went on would create table b.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The connection is closed before its file is removed and SetUp opens a new one.
    conn.reset();
    std::filesystem::remove_all(dir.path());
    std::filesystem::create_directories(dir.path());
    SetUp();
    auto base = three();
    base.pop_back();
    ASSERT_TRUE(run_migrations(*conn, base));  // 0 and 1
    // The tampering updates the row of version 2, which exists only after a full run. Table b is
    // then there already, which is why the last check leaves this case out.
    if (c.kind == MigrateError::Kind::PartlyApplied) {
      ASSERT_TRUE(run_migrations(*conn, three()));
    }
    ASSERT_TRUE(conn->execute_script(c.tamper));
    // Taken after the tampering, so the comparison covers just what the refused run did.
    const std::string before = dump();
    auto r = run_migrations(*conn, three());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, c.kind);
    EXPECT_EQ(r.error().version, c.version);
    // The number must also be in the message, for a reader who sees nothing but the text.
    EXPECT_NE(r.error().message.find(std::to_string(c.version)), std::string::npos) << r.error().message;
    EXPECT_EQ(dump(), before);
    if (c.kind != MigrateError::Kind::PartlyApplied) {
      EXPECT_EQ(i64("SELECT count(*) FROM sqlite_schema WHERE name = 'b'"), 0);  // 2 was not applied
    }
  }
}

TEST_F(MigrateTest, AFailingMigrationIsRolledBackWholeAndStopsTheRun) {
  auto migrations = list({{0, "CREATE TABLE a (v)"},
                          // Two statements in one text: the first must not survive the second's failure.
                          {1, "INSERT INTO a VALUES (1); INSERT INTO missing VALUES (2)"},
                          {2, "CREATE TABLE b (v)"}});
  auto r = run_migrations(*conn, migrations);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, MigrateError::Kind::Execute);
  EXPECT_EQ(r.error().version, 1);
  EXPECT_NE(r.error().message.find("no such table"), std::string::npos) << r.error().message;
  // Table a exists because version 0 committed in its own transaction; it is empty because the
  // insert of version 1 was undone.
  EXPECT_EQ(i64("SELECT count(*) FROM a"), 0);
  EXPECT_EQ(i64("SELECT count(*) FROM _migrations"), 1);  // 0 stays applied
  EXPECT_EQ(i64("SELECT count(*) FROM sqlite_schema WHERE name = 'b'"), 0);
  EXPECT_FALSE(conn->in_transaction());
}

TEST_F(MigrateTest, ChecksumIsTheDigestOfTheText) {
  auto m = new_migration(7, "d", "SELECT 1");
  // The checksum covers the SQL text alone. A changed space in an applied script therefore counts
  // as a modification, a changed description does not.
  EXPECT_EQ(m.checksum, sha384("SELECT 1"));
  EXPECT_EQ(m.version, 7);
  EXPECT_FALSE(m.no_transaction);
  EXPECT_EQ(m.kind, MigrationKind::Simple);
}

}  // namespace
}  // namespace xdb
