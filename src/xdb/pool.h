#pragma once
// A pool of connections to one database file. At most `max_connections` exist at a time; a caller
// that finds none free waits its turn (first come, first served) up to the acquire time-out. The
// pool never creates the file.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "xdb/connection.h"
#include "xdb/error.h"

namespace xdb {

struct PoolOptions {
  std::size_t max_connections = 10;
  std::size_t min_connections = 0;
  std::chrono::milliseconds acquire_timeout{30'000};
  std::chrono::milliseconds idle_timeout{10 * 60'000};
  std::chrono::milliseconds max_lifetime{30 * 60'000};
  bool test_before_acquire = true;
  ConnectOptions connect{};
};

class Pool;

// A connection taken out of the pool; it goes back when this handle is dropped. A transaction left
// open is rolled back first.
class PooledConnection {
 public:
  PooledConnection(PooledConnection&&) noexcept = default;
  PooledConnection& operator=(PooledConnection&&) noexcept;
  ~PooledConnection();

  Connection& operator*() const { return *conn_; }
  Connection* operator->() const { return conn_.get(); }
  Connection& get() const { return *conn_; }

 private:
  friend class Pool;
  PooledConnection(std::shared_ptr<Pool> pool, std::unique_ptr<Connection> conn,
                   std::chrono::steady_clock::time_point created)
      : pool_(std::move(pool)), conn_(std::move(conn)), created_(created) {}
  void release();

  std::shared_ptr<Pool> pool_;
  std::unique_ptr<Connection> conn_;
  std::chrono::steady_clock::time_point created_;
};

enum class TransactionMode { Deferred, Immediate };

// BEGIN on a connection; dropped without commit() it rolls back.
class Transaction {
 public:
  static Result<Transaction> begin(Connection& conn, TransactionMode mode = TransactionMode::Deferred);
  static Result<Transaction> begin(PooledConnection conn, TransactionMode mode = TransactionMode::Deferred);
  Transaction(Transaction&& o) noexcept;
  Transaction& operator=(Transaction&&) = delete;
  ~Transaction();

  Connection& connection() const { return *conn_; }
  Connection& operator*() const { return *conn_; }
  Result<void> commit();
  Result<void> rollback();

 private:
  Transaction(Connection* conn, std::unique_ptr<PooledConnection> owned)
      : conn_(conn), owned_(std::move(owned)) {}
  Connection* conn_;
  std::unique_ptr<PooledConnection> owned_;
  bool open_ = true;
};

class Pool : public std::enable_shared_from_this<Pool> {
 public:
  // Opens the pool and establishes one connection at once, left idle, so that an unreadable file
  // fails here.
  static Result<std::shared_ptr<Pool>> open(std::string path, PoolOptions options = {});
  ~Pool();

  Result<PooledConnection> acquire();
  Result<Transaction> begin(TransactionMode mode = TransactionMode::Deferred);

  // Marks the pool closed, wakes every waiter (their acquire fails), closes the idle connections
  // and then each connection as it comes back, returning when none is left.
  void close();
  bool is_closed() const;

  std::size_t size() const;  // connections in existence (idle and in use)
  std::size_t idle() const;
  std::size_t waiting() const;  // acquire calls queued for a connection
  const std::string& path() const { return path_; }
  const PoolOptions& options() const { return options_; }

 private:
  friend class PooledConnection;
  struct Idle {
    std::unique_ptr<Connection> conn;
    std::chrono::steady_clock::time_point created;
    std::chrono::steady_clock::time_point idle_since;
  };
  Pool(std::string path, PoolOptions options) : path_(std::move(path)), options_(std::move(options)) {}
  void give_back(std::unique_ptr<Connection> conn, std::chrono::steady_clock::time_point created);
  bool expired(const Idle& idle, std::chrono::steady_clock::time_point now) const;

  std::string path_;
  PoolOptions options_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Idle> idle_;            // most recently returned at the back
  std::deque<std::uint64_t> queue_;  // waiting tickets, first come first served
  std::uint64_t next_ticket_ = 0;
  std::size_t size_ = 0;
  bool closed_ = false;
};

}  // namespace xdb
