/*
 * Moves the growing content of a streamed reply into the store while the reader goes on. The
 * reader puts each new content into a slot, replacing the last and raising version_; the writer
 * loop takes the newest through poll_job, writes it, reports to finish_job and rests. Closing
 * raises the version once more to force a last write, while abandoning marks everything as taken
 * so that none follows. A registry tracks the slots with a running writer, so that quitting can
 * close them.
 */
#include "tovana_ai_chat/xai_chat/thread/content_writes.h"

#include <algorithm>

#include "tovana_ai_chat/xdb/message/update_message_content.h"
#include "xruntime/io_runtime.h"

namespace tovana_ai_chat {

std::uint64_t ContentWriteSlot::put(std::optional<ai::Content> content) {
  zazi::Waker wake;
  std::uint64_t v;
  {
    std::lock_guard lock(mutex_);
    // Content that arrives after a close is dropped. The version returned is then the final one,
    // so waiting for it waits for the last write.
    if (closed_) return version_;
    latest_ = std::move(content);
    v = ++version_;
    wake = std::move(writer_);
  }
  // Woken outside the lock, since waking may lead straight back into this slot and mutex_ is not
  // recursive.
  wake.wake();
  return v;
}

void ContentWriteSlot::close(std::optional<ai::Content> content) {
  zazi::Waker wake;
  {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    latest_ = std::move(content);
    ++version_;
    closed_ = true;
    wake = std::move(writer_);
  }
  wake.wake();
}

void ContentWriteSlot::close_with_latest() {
  zazi::Waker wake;
  {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    // Raised although the content is unchanged, so that poll_job gives one more job, marked as
    // last.
    ++version_;
    closed_ = true;
    wake = std::move(writer_);
  }
  wake.wake();
}

void ContentWriteSlot::abandon() {
  zazi::Waker wake;
  std::vector<zazi::Waker> waiters;
  {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    closed_ = true;
    abandoned_ = true;
    // With all versions taken and the slot closed, poll_job tells the writer to end. The waiters
    // are woken here because no finish_job need follow.
    taken_ = version_;
    latest_.reset();
    wake = std::move(writer_);
    waiters.swap(waiters_);
  }
  wake.wake();
  for (auto& w : waiters) w.wake();
}

std::optional<EngineError> ContentWriteSlot::error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

std::uint64_t ContentWriteSlot::written_version() const {
  std::lock_guard lock(mutex_);
  return written_;
}

// The test and the registration share one lock, so a write finishing in between is not missed. It
// also completes after an error or abandon, so completion alone does not prove the version was
// stored. The slot must outlive the future.
zazi::Future<void> ContentWriteSlot::written(std::uint64_t version) {
  auto leaf = zazi::poll_fn([this, version](const zazi::Waker& waker) -> bool {
    std::lock_guard lock(mutex_);
    if (written_ >= version || error_ || done_ || abandoned_) return true;
    waiters_.push_back(waker);
    return false;
  });
  co_await leaf;
}

// nullopt means wait, an empty inner optional means end, and a Job means write. Versions that pile
// up are merged: if 3, 4 and 5 arrive while 2 is being written, the next job is 5.
std::optional<std::optional<ContentWriteSlot::Job>> ContentWriteSlot::poll_job(const zazi::Waker& waker) {
  std::lock_guard lock(mutex_);
  if (error_) return std::optional<Job>();
  if (version_ > taken_) {
    taken_ = version_;
    return std::optional<Job>(Job{version_, latest_, closed_});
  }
  if (closed_) return std::optional<Job>();  // the final content is written
  writer_ = waker;
  return std::nullopt;
}

void ContentWriteSlot::finish_job(std::uint64_t version, std::optional<EngineError> error, std::chrono::nanoseconds took) {
  std::vector<zazi::Waker> wake;
  {
    std::lock_guard lock(mutex_);
    write_time_ += took;
    if (error && !error_) error_ = std::move(error);
    // After the first error written_ stays where it is, even if a later write were to succeed.
    if (!error_) written_ = std::max(written_, version);
    // Being closed is not enough: if the close came during this write, version_ is already ahead
    // and one more job follows.
    if (error_ || (closed_ && written_ == version_)) done_ = true;
    wake.swap(waiters_);
  }
  for (auto& w : wake) w.wake();
}

// Uses the same writer_ as poll_job, which works because the one writer waits in only one of them
// at a time. A put wakes it too; the pause then registers again and goes on.
bool ContentWriteSlot::closed_or_register(const zazi::Waker& waker) {
  std::lock_guard lock(mutex_);
  if (closed_ || error_) return true;
  if (!writer_.will_wake(waker)) writer_ = waker;
  return false;
}

std::chrono::nanoseconds ContentWriteSlot::write_time() const {
  std::lock_guard lock(mutex_);
  return write_time_;
}

EngineResult<void> write_message_content(::xdb::Pool& pool, std::int64_t message_id,
                                         const std::optional<ai::Content>& content) {
  // The JSON is made before a connection is taken, so converting a long content does not hold one
  // from the pool.
  std::optional<std::string> json;
  if (content) {
    auto j = ai::content_to_json(*content);
    if (j) json = std::move(*j);  // in-memory parts cannot be stored: NULL
  }
  auto conn = pool.acquire();
  if (!conn) return tl::unexpected(store_error(conn.error()));
  auto r = xdb::update_message_content(conn->get(), message_id, std::move(json));
  if (!r) return tl::unexpected(store_error(r.error()));
  return {};
}

namespace {

using Clock = std::chrono::steady_clock;

// The unnamed Hold is not read; it lives as long as the coroutine and keeps the store open until
// the writer has ended.
zazi::Future<EngineResult<void>> write_contents(std::shared_ptr<ContentWriteSlot> slot, xdb::MainDb store,
                                                std::shared_ptr<ContentWriteRegistry> registry, double share,
                                                xdb::MainDb::Hold) {
  for (;;) {
    ContentWriteSlot* raw = slot.get();
    auto next = zazi::poll_fn([raw](const zazi::Waker& waker) { return raw->poll_job(waker); });
    std::optional<ContentWriteSlot::Job> job = co_await next;
    if (!job) break;
    std::int64_t id = slot->message_id();
    const Clock::time_point began = Clock::now();
    auto write = store.run([id, content = std::move(job->content)](::xdb::Pool& pool) {
      return write_message_content(pool, id, content);
    });
    EngineResult<void> result = co_await write;
    const Clock::duration took = Clock::now() - began;
    if (!result) {
      // Recording the error wakes the waiters and stops further jobs.
      slot->finish_job(job->version, result.error(), took);
      registry->remove(raw);
      co_return tl::unexpected(result.error());
    }
    slot->finish_job(job->version, std::nullopt, took);
    if (job->last) break;
    // Each write rewrites the whole content: the pause grows with it, so writing stays within its
    // share of the reply's time however long the reply gets. A close ends the pause: the final
    // content is written at once.
    if (!slot->paced() || share >= 1.0) continue;
    // With a share of 0.1, a write of 20 ms is followed by 180 ms of rest, so writing takes 20 of
    // every 200 ms. share must be above 0.
    const auto rest = std::chrono::duration_cast<std::chrono::nanoseconds>(took * ((1.0 - share) / share));
    auto timer = xruntime::sleep(rest);
    auto pause = zazi::poll_fn([raw, &timer](const zazi::Waker& waker) {
      if (raw->closed_or_register(waker)) return true;
      return timer.poll(waker);
    });
    co_await pause;
  }
  registry->remove(slot.get());
  if (auto e = slot->error()) co_return tl::unexpected(*e);
  co_return EngineResult<void>{};
}

}  // namespace

zazi::Future<EngineResult<void>> run_content_writer(std::shared_ptr<ContentWriteSlot> slot, xdb::MainDb store,
                                                    std::shared_ptr<ContentWriteRegistry> registry, double share) {
  // Taken on the caller's thread, so a quit that begins before the writer's first poll still
  // waits for its final write before the store closes.
  xdb::MainDb::Hold hold = store.hold();
  // Also done at the call, so that close_all finds the slot before the writer's first poll.
  registry->add(slot);
  return write_contents(std::move(slot), std::move(store), std::move(registry), share, std::move(hold));
}

void ContentWriteRegistry::add(const std::shared_ptr<ContentWriteSlot>& slot, zazi::Task<EngineResult<void>>*) {
  std::lock_guard lock(mutex_);
  slots_.push_back(slot);
}

void ContentWriteRegistry::remove(const ContentWriteSlot* slot) {
  std::lock_guard lock(mutex_);
  slots_.erase(std::remove_if(slots_.begin(), slots_.end(),
                              [&](const std::weak_ptr<ContentWriteSlot>& w) {
                                auto s = w.lock();
                                // Entries whose slot is already gone are cleared out along the
                                // way.
                                return !s || s.get() == slot;
                              }),
               slots_.end());
}

std::vector<std::shared_ptr<ContentWriteSlot>> ContentWriteRegistry::close_all() {
  std::vector<std::shared_ptr<ContentWriteSlot>> out;
  {
    std::lock_guard lock(mutex_);
    for (auto& w : slots_) {
      if (auto s = w.lock()) out.push_back(std::move(s));
    }
  }
  // Closed after the registry's lock is released, because a woken writer may call remove, which
  // needs the same mutex.
  for (auto& s : out) s->close_with_latest();
  return out;
}

bool ContentWriteRegistry::writes(std::int64_t message_id) {
  std::lock_guard lock(mutex_);
  return std::any_of(slots_.begin(), slots_.end(), [&](const std::weak_ptr<ContentWriteSlot>& w) {
    auto s = w.lock();
    return s && s->message_id() == message_id;
  });
}

}  // namespace tovana_ai_chat
