/*
 * Brings a database up to the list of migrations it is handed. The bookkeeping table is created if
 * absent and read first: a row with success false, or a recorded version the list lacks, ends the
 * run before any migration executes. The list is then walked in version order. A migration with a
 * row has its checksum compared and is skipped, and one without is run and recorded, normally in
 * one transaction, so that its effects and its row appear together.
 */
#include "xdb/migrate.h"

#include <algorithm>
#include <chrono>
#include <map>

#include "xlog/log.h"
#include "xstd/str.h"

namespace xdb {

namespace {

const std::string kCreateTable = xstd::str(
    "CREATE TABLE IF NOT EXISTS ", kMigrationsTable,
    " ( version BIGINT PRIMARY KEY, description TEXT NOT NULL, installed_on TIMESTAMP NOT NULL DEFAULT "
    "CURRENT_TIMESTAMP, success BOOLEAN NOT NULL, checksum BLOB NOT NULL, execution_time BIGINT NOT NULL )");
const std::string kDirty =
    xstd::str("SELECT version FROM ", kMigrationsTable, " WHERE success = false ORDER BY version LIMIT 1");
const std::string kApplied = xstd::str("SELECT version, checksum FROM ", kMigrationsTable, " ORDER BY version");
// The row starts with execution_time -1, because the duration is known only after the commit;
// kSetTime then replaces it.
const std::string kInsert = xstd::str("INSERT INTO ", kMigrationsTable,
                                      " ( version, description, success, checksum, execution_time ) VALUES ( ?, ?, "
                                      "TRUE, ?, -1 )");
const std::string kSetTime = xstd::str("UPDATE ", kMigrationsTable, " SET execution_time = ? WHERE version = ?");

tl::unexpected<MigrateError> fail(MigrateError::Kind kind, std::int64_t version, std::string message) {
  return tl::unexpected(MigrateError{kind, version, std::move(message)});
}

}  // namespace

tl::expected<void, MigrateError> run_migrations(Connection& conn, std::vector<Migration> migrations,
                                                MigratorOptions options) {
  XLOG_DEBUG("xdb::migrate", "xdb::migrate");
  // A later migration may build on an earlier one, so the caller's order does not count: 2, 1, 0
  // runs as 0, 1, 2.
  std::sort(migrations.begin(), migrations.end(),
            [](const Migration& a, const Migration& b) { return a.version < b.version; });

  if (auto r = conn.execute(kCreateTable); !r) {
    return fail(MigrateError::Kind::Database, -1, xstd::str("migration bookkeeping failed: ", r.error().message));
  }
  // Two layers: the outer result fails when the query fails, and the inner optional is empty when
  // no row has success false.
  auto dirty = conn.fetch_optional(kDirty);
  if (!dirty) {
    return fail(MigrateError::Kind::Database, -1, xstd::str("migration bookkeeping failed: ", dirty.error().message));
  }
  if (*dirty) {
    const Value& v = (*dirty)->at(0);
    std::int64_t version = std::holds_alternative<std::int64_t>(v) ? std::get<std::int64_t>(v) : -1;
    return fail(MigrateError::Kind::PartlyApplied, version,
                xstd::str("migration ", version, " is recorded as not completed; the store needs repair"));
  }
  auto rows = conn.fetch_all(kApplied);
  if (!rows) {
    return fail(MigrateError::Kind::Database, -1, xstd::str("migration bookkeeping failed: ", rows.error().message));
  }
  std::map<std::int64_t, std::vector<std::uint8_t>> applied;
  for (const Row& row : *rows) {
    const Value& v = row.at(0);
    const Value& c = row.at(1);
    // SQLite lets a BIGINT column hold text or NULL, so the type is checked before the std::get
    // below, which would throw on another type.
    if (!std::holds_alternative<std::int64_t>(v)) {
      return fail(MigrateError::Kind::Database, -1, "migration bookkeeping holds a version that is not an integer");
    }
    std::vector<std::uint8_t> checksum;
    // A checksum that is not a blob stays empty. It can't equal a digest, so a listed migration
    // with such a row ends as Modified.
    if (const auto* blob = std::get_if<Blob>(&c)) checksum = blob->bytes;
    applied.emplace(std::get<std::int64_t>(v), std::move(checksum));
  }
  if (!options.ignore_missing) {
    for (const auto& [version, checksum] : applied) {
      bool known = std::any_of(migrations.begin(), migrations.end(),
                               [&](const Migration& m) { return m.version == version; });
      if (!known) {
        return fail(MigrateError::Kind::Unknown, version,
                    xstd::str("migration ", version, " is recorded in the store but unknown to this program"));
      }
    }
  }

  // The map holds what was recorded before this run and does not grow here. A version listed twice
  // is thus tried twice, and the second insert breaks the primary key and stops the run.
  for (const Migration& m : migrations) {
    if (auto it = applied.find(m.version); it != applied.end()) {
      // Both ranges are given with their ends, so a stored checksum of another length counts as
      // different instead of being read past its end.
      if (!std::equal(it->second.begin(), it->second.end(), m.checksum.begin(), m.checksum.end())) {
        return fail(MigrateError::Kind::Modified, m.version,
                    xstd::str("migration ", m.version, " was changed after it was applied (checksum differs)"));
      }
      continue;
    }
    const bool in_tx = !(options.no_transaction || m.no_transaction);
    const auto start = std::chrono::steady_clock::now();
    // Script and row go between the same BEGIN and COMMIT. With no_transaction set, on the run or
    // on the migration, neither is sent and what the script did before an error can stay.
    auto apply = [&]() -> Result<void> {
      if (in_tx) {
        if (auto r = conn.execute("BEGIN"); !r) return tl::unexpected(r.error());
      }
      if (auto r = conn.execute_script(m.sql); !r) return r;
      Value params[] = {Value{m.version}, Value{m.description},
                        Value{Blob{std::vector<std::uint8_t>(m.checksum.begin(), m.checksum.end())}}};
      if (auto r = conn.execute(kInsert, params); !r) return tl::unexpected(r.error());
      if (in_tx) {
        if (auto r = conn.execute("COMMIT"); !r) return tl::unexpected(r.error());
      }
      return {};
    };
    if (auto r = apply(); !r) {
      // SQLite ends a transaction by itself on some errors, and BEGIN may be what failed, so
      // ROLLBACK is sent only while a transaction is open.
      if (conn.in_transaction()) (void)conn.execute("ROLLBACK");
      return fail(MigrateError::Kind::Execute, m.version,
                  xstd::str("migration ", m.version, " (", m.description, ") failed: ", r.error().message));
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start);
    Value params[] = {Value{static_cast<std::int64_t>(elapsed.count())}, Value{m.version}};
    // The migration is already committed here. After a failure its row keeps -1, and the next run
    // finds the row and skips the migration.
    if (auto r = conn.execute(kSetTime, params); !r) {
      return fail(MigrateError::Kind::Database, m.version,
                  xstd::str("migration ", m.version, " was applied but its time could not be recorded: ",
                            r.error().message));
    }
  }
  return {};
}

}  // namespace xdb
