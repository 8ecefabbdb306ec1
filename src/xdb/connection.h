#pragma once
// One SQLite connection with a cache of prepared statements. A connection is used by one thread at a
// time; the pool hands it from thread to thread.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "xdb/error.h"
#include "xdb/row.h"
#include "xdb/value.h"

struct sqlite3;
struct sqlite3_stmt;

namespace xdb {

struct ConnectOptions {
  bool create_if_missing = false;
  bool wal = false;  // set journal_mode = WAL (used only when creating a store)
  bool foreign_keys = true;
  std::chrono::milliseconds busy_timeout{5000};
  std::size_t statement_cache_capacity = 100;
  // Read the schema while connecting, so that a file that is no database fails here and not at the
  // first query.
  bool verify = true;
  // Bytes of the file read through a memory map (PRAGMA mmap_size; 0: none): a page read so is the
  // system's file cache, not a copy in the connection's own cache.
  std::int64_t mmap_size = 0;
};

class Connection {
 public:
  static Result<std::unique_ptr<Connection>> open(const std::string& path, const ConnectOptions& options);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Runs one statement; returns the number of rows it changed.
  Result<std::int64_t> execute(std::string_view sql, std::span<const Value> params = {});
  Result<std::vector<Row>> fetch_all(std::string_view sql, std::span<const Value> params = {});
  Result<std::optional<Row>> fetch_optional(std::string_view sql, std::span<const Value> params = {});
  // The first column of the one result row as an integer; no row is an error.
  Result<std::int64_t> fetch_one_i64(std::string_view sql, std::span<const Value> params = {});
  // Runs every statement of `sql` in turn, without the statement cache (migration texts).
  Result<void> execute_script(std::string_view sql);

  // A cheap round trip that tells whether the connection still works.
  bool ping();
  // True while a transaction is open on this connection.
  bool in_transaction() const;
  std::size_t cached_statements() const { return cache_.size(); }
  sqlite3* raw() const { return db_; }

 private:
  explicit Connection(sqlite3* db, std::size_t cache_capacity)
      : db_(db), cache_capacity_(cache_capacity == 0 ? 1 : cache_capacity) {}
  Result<sqlite3_stmt*> prepare_cached(std::string_view sql);
  Error last_error() const;
  template <class OnRow>
  Result<void> run(std::string_view sql, std::span<const Value> params, OnRow&& on_row);

  sqlite3* db_;
  std::size_t cache_capacity_;
  // Least recently used first.
  std::list<std::pair<std::string, sqlite3_stmt*>> lru_;
  std::unordered_map<std::string_view, std::list<std::pair<std::string, sqlite3_stmt*>>::iterator> cache_;
};

}  // namespace xdb
