/*
 * Lends out SQLite connections and takes them back. One mutex guards the idle list, the ticket
 * queue, the count and the closed flag, and one condition variable announces changes to them.
 * acquire queues a ticket, and the front ticket alone may take an idle connection or open a new
 * one; dropping the handle leads through release to give_back. Opening, pinging and closing
 * connections happen outside the lock, so size_ is adjusted under it to keep the limit.
 */
#include "xdb/pool.h"

#include <algorithm>

#include <sqlite3.h>

namespace xdb {

using Clock = std::chrono::steady_clock;

// ---- PooledConnection

PooledConnection& PooledConnection::operator=(PooledConnection&& o) noexcept {
  if (this != &o) {
    // The connection held so far goes back to its pool before the new one takes its place.
    release();
    pool_ = std::move(o.pool_);
    conn_ = std::move(o.conn_);
    created_ = o.created_;
  }
  return *this;
}

PooledConnection::~PooledConnection() { release(); }

void PooledConnection::release() {
  // A handle that was moved from has nothing to return.
  if (!conn_ || !pool_) return;
  if (conn_->in_transaction()) {
    // A holder that let go in the middle of a transaction: nothing of it may leak to the next user.
    (void)conn_->execute_script("ROLLBACK");
  }
  // The local pointer keeps the pool alive during give_back, even if this handle was its last
  // owner.
  auto pool = std::move(pool_);
  pool->give_back(std::move(conn_), created_);
}

// ---- Transaction

Result<Transaction> Transaction::begin(Connection& conn, TransactionMode mode) {
  auto r = conn.execute(mode == TransactionMode::Immediate ? "BEGIN IMMEDIATE" : "BEGIN");
  if (!r) return tl::unexpected(r.error());
  return Transaction(&conn, nullptr);
}

Result<Transaction> Transaction::begin(PooledConnection conn, TransactionMode mode) {
  // The transaction owns the handle, so the connection stays out of the pool until the transaction
  // is destroyed. If BEGIN fails, owned goes out of scope and returns it.
  auto owned = std::make_unique<PooledConnection>(std::move(conn));
  Connection* raw = &owned->get();
  auto r = raw->execute(mode == TransactionMode::Immediate ? "BEGIN IMMEDIATE" : "BEGIN");
  if (!r) return tl::unexpected(r.error());
  return Transaction(raw, std::move(owned));
}

// The source is marked as ended, or its destructor would roll back the transaction that now lives
// here.
Transaction::Transaction(Transaction&& o) noexcept
    : conn_(o.conn_), owned_(std::move(o.owned_)), open_(std::exchange(o.open_, false)) {}

Transaction::~Transaction() {
  // Runs before owned_ is destroyed, so the rollback comes before the return to the pool. SQLite
  // may have ended the transaction itself after an error, hence the second test.
  if (open_ && conn_->in_transaction()) (void)conn_->execute("ROLLBACK");
}

Result<void> Transaction::commit() {
  if (!open_) return tl::unexpected(Error{"the transaction has already ended", 0});
  // After a failed COMMIT open_ stays true: the caller may try again, and otherwise the destructor
  // rolls back.
  auto r = conn_->execute("COMMIT");
  if (!r) return tl::unexpected(r.error());
  open_ = false;
  return {};
}

Result<void> Transaction::rollback() {
  if (!open_) return tl::unexpected(Error{"the transaction has already ended", 0});
  // Cleared first, so a failed ROLLBACK is not repeated by the destructor. For a pooled
  // connection, release() still checks for an open transaction.
  open_ = false;
  auto r = conn_->execute("ROLLBACK");
  if (!r) return tl::unexpected(r.error());
  return {};
}

// ---- Pool

Result<std::shared_ptr<Pool>> Pool::open(std::string path, PoolOptions options) {
  // With a limit of 0, acquire could never open a connection.
  options.max_connections = std::max<std::size_t>(options.max_connections, 1);
  options.connect.create_if_missing = false;  // the pool never creates the file
  options.connect.wal = false;                // the file keeps the journal mode it was created with
  // The constructor is private, out of reach of std::make_shared.
  std::shared_ptr<Pool> pool(new Pool(std::move(path), std::move(options)));
  auto first = Connection::open(pool->path_, pool->options_.connect);
  if (!first) return tl::unexpected(first.error());
  auto now = Clock::now();
  pool->idle_.push_back(Idle{std::move(*first), now, now});
  pool->size_ = 1;
  return pool;
}

// Each handle shares ownership of the pool, so this runs only when no connection is lent out.
Pool::~Pool() = default;

bool Pool::expired(const Idle& idle, Clock::time_point now) const {
  // Reaching the limit is enough: with a time-out of 0 an idle connection is expired at once.
  return now - idle.idle_since >= options_.idle_timeout || now - idle.created >= options_.max_lifetime;
}

Result<PooledConnection> Pool::acquire() {
  std::unique_lock lock(mutex_);
  if (closed_) return error("the pool is closed");
  const std::uint64_t ticket = next_ticket_++;
  queue_.push_back(ticket);
  const auto deadline = Clock::now() + options_.acquire_timeout;
  auto leave_queue = [&] {
    // Whoever is next may now be at the front and has to be woken to notice it.
    queue_.erase(std::find(queue_.begin(), queue_.end(), ticket));
    changed_.notify_all();
  };
  for (;;) {
    if (closed_) {
      leave_queue();
      return error("the pool is closed");
    }
    if (queue_.front() == ticket) {
      auto now = Clock::now();
      // Collects expired connections so that they are closed after unlocking. If they leave idle_
      // empty, size_ has dropped below the limit and the branch that opens a connection follows.
      std::vector<std::unique_ptr<Connection>> stale;
      while (!idle_.empty() && expired(idle_.front(), now)) {
        stale.push_back(std::move(idle_.front().conn));
        idle_.pop_front();
        --size_;
      }
      if (!idle_.empty()) {
        // The most recently returned one is taken, which lets the others at the front age towards
        // their time-out.
        Idle taken = std::move(idle_.back());
        idle_.pop_back();
        queue_.pop_front();
        changed_.notify_all();
        lock.unlock();
        stale.clear();
        if (!options_.test_before_acquire || taken.conn->ping()) {
          return PooledConnection(shared_from_this(), std::move(taken.conn), taken.created);
        }
        taken.conn.reset();  // broken: close it and try again, keeping our place at the front
        lock.lock();
        --size_;
        queue_.push_front(ticket);
        changed_.notify_all();
        continue;
      }
      if (size_ < options_.max_connections) {
        // Reserves the place before unlocking. With 9 of 10 in existence, a second caller sees 10
        // while this one is still opening its file.
        ++size_;
        queue_.pop_front();
        changed_.notify_all();
        lock.unlock();
        stale.clear();
        auto conn = Connection::open(path_, options_.connect);
        if (!conn) {
          lock.lock();
          // Gives the reserved place back and wakes the waiters, one of which may now try.
          --size_;
          changed_.notify_all();
          return tl::unexpected(conn.error());
        }
        return PooledConnection(shared_from_this(), std::move(*conn), Clock::now());
      }
    }
    // A wake-up promises nothing, so the loop checks everything again; the deadline is fixed once
    // and does not move with each wake-up.
    if (changed_.wait_until(lock, deadline) == std::cv_status::timeout && Clock::now() >= deadline) {
      leave_queue();
      return error("timed out while waiting for a free connection");
    }
  }
}

Result<Transaction> Pool::begin(TransactionMode mode) {
  auto conn = acquire();
  if (!conn) return tl::unexpected(conn.error());
  return Transaction::begin(std::move(*conn), mode);
}

void Pool::give_back(std::unique_ptr<Connection> conn, Clock::time_point created) {
  // An idle connection keeps none of the pages it read: each would hold up to its cache's 2 MB
  // for as long as it waits (a list of ten thousand rows fills it), and the file's pages stay in
  // the system's cache for the next reader.
  sqlite3_db_release_memory(conn->raw());
  auto now = Clock::now();
  std::unique_lock lock(mutex_);
  if (closed_ || now - created >= options_.max_lifetime) {
    --size_;
    changed_.notify_all();
    lock.unlock();
    conn.reset();
    return;
  }
  idle_.push_back(Idle{std::move(conn), created, now});
  // Only the front ticket can act, and notify_one might wake a different waiter.
  changed_.notify_all();
}

// Waits until each lent connection is back, so a thread that still holds one must not call this. A
// second call finds size_ at 0 and returns.
void Pool::close() {
  std::unique_lock lock(mutex_);
  closed_ = true;
  std::deque<Idle> idle = std::move(idle_);
  // A moved-from deque has unspecified content; clearing makes it empty for certain.
  idle_.clear();
  size_ -= idle.size();
  changed_.notify_all();
  lock.unlock();
  idle.clear();
  lock.lock();
  changed_.wait(lock, [&] { return size_ == 0; });
}

bool Pool::is_closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

std::size_t Pool::size() const {
  std::lock_guard lock(mutex_);
  return size_;
}

std::size_t Pool::idle() const {
  std::lock_guard lock(mutex_);
  return idle_.size();
}

std::size_t Pool::waiting() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

}  // namespace xdb
