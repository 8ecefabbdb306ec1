/*
 * Compiles, binds and steps SQL on one SQLite handle and returns results or failures as values.
 * Fetches and single statements share one path: the text is found in or added to the statement
 * cache, parameters are bound, rows go to a callback, and a guard resets the statement for its
 * next use. Scripts bypass the cache and finalize each statement at once. Handle and cache are
 * shared without a lock, so calls on one connection must not overlap.
 */
#include "xdb/connection.h"

#include <sqlite3.h>

#include "xstd/str.h"

namespace xdb {

namespace {

Error error_of(sqlite3* db) {
  return Error{db ? std::string(sqlite3_errmsg(db)) : std::string("out of memory"),
               db ? sqlite3_extended_errcode(db) : SQLITE_NOMEM};
}

// The case numbers follow the order of the alternatives in Value, so reordering them there breaks
// this switch. `index` counts from 1, as SQLite's parameters do.
int bind_value(sqlite3_stmt* stmt, int index, const Value& v) {
  switch (v.index()) {
    case 0:
      return sqlite3_bind_null(stmt, index);
    case 1:
      return sqlite3_bind_int64(stmt, index, std::get<std::int64_t>(v));
    case 2:
      return sqlite3_bind_double(stmt, index, std::get<double>(v));
    // Bound in place: the caller's values outlive the statement's run, whose end clears the
    // bindings, and a copy would double a long reply's bytes while it is written.
    case 3: {
      const auto& s = std::get<std::string>(v);
      return sqlite3_bind_text64(stmt, index, s.data(), s.size(), SQLITE_STATIC, SQLITE_UTF8);
    }
    default: {
      const auto& b = std::get<Blob>(v).bytes;
      return sqlite3_bind_blob64(stmt, index, b.data(), b.size(), SQLITE_STATIC);
    }
  }
}

// The type is read first, since a conversion would leave it undefined. Text and blob bytes are
// copied because SQLite's pointers end with the next step or reset; their length is the byte
// count, so embedded zeros survive.
Value column_value(sqlite3_stmt* stmt, int i) {
  switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
      return Value{static_cast<std::int64_t>(sqlite3_column_int64(stmt, i))};
    case SQLITE_FLOAT:
      return Value{sqlite3_column_double(stmt, i)};
    case SQLITE_TEXT: {
      const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
      return Value{std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt, i)))};
    }
    case SQLITE_BLOB: {
      const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt, i));
      auto n = static_cast<std::size_t>(sqlite3_column_bytes(stmt, i));
      return Value{Blob{std::vector<std::uint8_t>(p, p + n)}};
    }
    default:
      return Value{};
  }
}

bool only_blank(const char* p, const char* end) {
  for (; p < end; ++p) {
    if (*p != ' ' && *p != '\t' && *p != '\n' && *p != '\r' && *p != ';') return false;
  }
  return true;
}

}  // namespace

Result<std::unique_ptr<Connection>> Connection::open(const std::string& path, const ConnectOptions& options) {
  sqlite3* db = nullptr;
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
  if (options.create_if_missing) flags |= SQLITE_OPEN_CREATE;
  int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite usually leaves a handle even when opening fails: its error is copied out first, then
    // the handle is closed.
    Error e = error_of(db);
    sqlite3_close_v2(db);
    return tl::unexpected(e);
  }
  std::unique_ptr<Connection> conn(new Connection(db, options.statement_cache_capacity));
  sqlite3_busy_timeout(db, static_cast<int>(options.busy_timeout.count()));
  sqlite3_extended_result_codes(db, 1);
  auto pragma = [&](std::string_view sql) -> Result<void> {
    auto r = conn->execute_script(sql);
    if (!r) return tl::unexpected(r.error());
    return {};
  };
  if (auto r = pragma(options.foreign_keys ? "PRAGMA foreign_keys = ON" : "PRAGMA foreign_keys = OFF"); !r) {
    return tl::unexpected(r.error());
  }
  if (options.wal) {
    auto mode = conn->fetch_optional("PRAGMA journal_mode = WAL");
    if (!mode) return tl::unexpected(mode.error());
  }
  if (options.mmap_size > 0) {
    auto size = conn->fetch_optional("PRAGMA mmap_size = " + std::to_string(options.mmap_size));
    if (!size) return tl::unexpected(size.error());
  }
  if (options.verify) {
    auto v = conn->fetch_optional("PRAGMA schema_version");
    if (!v) return tl::unexpected(v.error());
  }
  return conn;
}

Connection::~Connection() {
  // Statements go first: sqlite3_close_v2 keeps the handle alive while one of them is left.
  for (auto& [sql, stmt] : lru_) sqlite3_finalize(stmt);
  sqlite3_close_v2(db_);
}

Error Connection::last_error() const { return error_of(db_); }

// The returned statement still belongs to the cache: callers reset it but do not finalize it, and
// a later call may evict it.
Result<sqlite3_stmt*> Connection::prepare_cached(std::string_view sql) {
  if (auto it = cache_.find(sql); it != cache_.end()) {
    lru_.splice(lru_.end(), lru_, it->second);
    return it->second->second;
  }
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return tl::unexpected(last_error());
  }
  if (stmt == nullptr) return tl::unexpected(Error{"the statement text is empty", SQLITE_MISUSE});
  // Only blanks and semicolons may follow the first statement: "SELECT 1; " passes, while "SELECT
  // 1; SELECT 2" is refused instead of running just its first half.
  if (tail && !only_blank(tail, sql.data() + sql.size())) {
    sqlite3_finalize(stmt);
    return tl::unexpected(Error{"the statement text holds more than one statement", SQLITE_MISUSE});
  }
  // Evicting before inserting keeps the size within the capacity, which the constructor holds at 1
  // or more; with 0 this loop would reach into an empty list. The map entry goes before the node
  // because its key points into the node's string.
  while (lru_.size() >= cache_capacity_) {
    auto& oldest = lru_.front();
    cache_.erase(std::string_view(oldest.first));
    sqlite3_finalize(oldest.second);
    lru_.pop_front();
  }
  lru_.emplace_back(std::string(sql), stmt);
  auto last = std::prev(lru_.end());
  // The key views the node's own string, since the caller's `sql` may be gone by the next call;
  // list nodes do not move.
  cache_.emplace(std::string_view(last->first), last);
  return stmt;
}

// `on_row` returns whether it wants more rows. It must not run SQL on this connection: the same
// text would reuse this very statement, and another text could evict and finalize it.
template <class OnRow>
Result<void> Connection::run(std::string_view sql, std::span<const Value> params, OnRow&& on_row) {
  auto prepared = prepare_cached(sql);
  if (!prepared) return tl::unexpected(prepared.error());
  sqlite3_stmt* stmt = *prepared;
  struct Reset {
    sqlite3_stmt* s;
    // A reset alone keeps the bindings, so the second call drops the pointers into the caller's
    // values. Errors returned below are copied before this runs.
    ~Reset() {
      sqlite3_reset(s);
      sqlite3_clear_bindings(s);
    }
  } reset{stmt};
  // SQLite reports the largest parameter number, so "VALUES (?1, ?1)" takes one. A parameter left
  // unbound would silently read as NULL.
  int expected = sqlite3_bind_parameter_count(stmt);
  if (expected != static_cast<int>(params.size())) {
    return tl::unexpected(Error{xstd::str("the statement takes ", expected, " parameters, ", params.size(), " given"),
                                SQLITE_RANGE});
  }
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (bind_value(stmt, static_cast<int>(i + 1), params[i]) != SQLITE_OK) return tl::unexpected(last_error());
  }
  for (;;) {
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) return {};
    if (rc != SQLITE_ROW) return tl::unexpected(last_error());
    if (!on_row(stmt)) {
      // The caller wants no more rows; step the statement to its end so that writes complete.
      while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      }
      if (rc != SQLITE_DONE) return tl::unexpected(last_error());
      return {};
    }
  }
}

// Rows, such as those of a RETURNING clause, are read and dropped. Changes made by foreign key
// actions are not counted: deleting one parent with two cascading children gives 1.
Result<std::int64_t> Connection::execute(std::string_view sql, std::span<const Value> params) {
  auto r = run(sql, params, [](sqlite3_stmt*) { return true; });
  if (!r) return tl::unexpected(r.error());
  return static_cast<std::int64_t>(sqlite3_changes64(db_));
}

namespace {
std::shared_ptr<const std::vector<std::string>> names_of(sqlite3_stmt* stmt) {
  int n = sqlite3_column_count(stmt);
  auto names = std::make_shared<std::vector<std::string>>();
  names->reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) names->emplace_back(sqlite3_column_name(stmt, i));
  return names;
}

Row row_of(sqlite3_stmt* stmt, const std::shared_ptr<const std::vector<std::string>>& names) {
  std::vector<Value> values;
  values.reserve(names->size());
  for (std::size_t i = 0; i < names->size(); ++i) values.push_back(column_value(stmt, static_cast<int>(i)));
  return Row(names, std::move(values));
}
}  // namespace

Result<std::vector<Row>> Connection::fetch_all(std::string_view sql, std::span<const Value> params) {
  std::vector<Row> rows;
  std::shared_ptr<const std::vector<std::string>> names;
  auto r = run(sql, params, [&](sqlite3_stmt* stmt) {
    if (!names) names = names_of(stmt);
    rows.push_back(row_of(stmt, names));
    return true;
  });
  if (!r) return tl::unexpected(r.error());
  return rows;
}

// Later rows are stepped over, and an error among them discards the row already read.
Result<std::optional<Row>> Connection::fetch_optional(std::string_view sql, std::span<const Value> params) {
  std::optional<Row> row;
  auto r = run(sql, params, [&](sqlite3_stmt* stmt) {
    row.emplace(row_of(stmt, names_of(stmt)));
    return false;
  });
  if (!r) return tl::unexpected(r.error());
  return row;
}

// Nothing is converted: sum() over an empty table gives one row holding NULL, which is reported as
// a mismatch, not as a missing row.
Result<std::int64_t> Connection::fetch_one_i64(std::string_view sql, std::span<const Value> params) {
  std::optional<std::int64_t> value;
  bool wrong_type = false;
  auto r = run(sql, params, [&](sqlite3_stmt* stmt) {
    if (sqlite3_column_count(stmt) > 0 && sqlite3_column_type(stmt, 0) == SQLITE_INTEGER) {
      value = sqlite3_column_int64(stmt, 0);
    } else {
      wrong_type = true;
    }
    return false;
  });
  if (!r) return tl::unexpected(r.error());
  if (wrong_type) return tl::unexpected(Error{"the first column of the result row is not an integer", SQLITE_MISMATCH});
  if (!value) return tl::unexpected(Error{"no rows returned by a query that expected to return one row", SQLITE_DONE});
  return *value;
}

// Each statement is compiled after the one before has run, because it may use a table that one
// created. A failure stops the script without undoing earlier statements; that takes a
// transaction.
Result<void> Connection::execute_script(std::string_view sql) {
  const char* p = sql.data();
  const char* end = sql.data() + sql.size();
  while (p < end) {
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(db_, p, static_cast<int>(end - p), &stmt, &tail);
    if (rc != SQLITE_OK) {
      sqlite3_finalize(stmt);
      return tl::unexpected(last_error());
    }
    if (stmt == nullptr) break;  // only blanks or comments remain
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
      Error e = last_error();
      sqlite3_finalize(stmt);
      return tl::unexpected(e);
    }
    sqlite3_finalize(stmt);
    p = tail;
  }
  return {};
}

bool Connection::ping() {
  auto r = fetch_optional("SELECT 1");
  return r.has_value() && r->has_value();
}

// Asking SQLite also covers a rollback it made by itself after an error.
bool Connection::in_transaction() const { return sqlite3_get_autocommit(db_) == 0; }

}  // namespace xdb
