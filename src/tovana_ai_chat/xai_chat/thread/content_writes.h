#pragma once
// The store writes of one streamed reply: at most one write of the message's content is in flight;
// when it completes and the content changed meanwhile, the newest content is written next, after a
// pause that keeps writing within a fixed share of the time (a write rewrites the whole content, so
// it grows with the reply). The final content is always written, at once. The writer runs on the
// IoRuntime with its own pooled connection per write; the reply's reader only hands over the newest
// content (sharing its bytes) and never waits for the disk, unless it asks to (write_every_delta,
// whose slot is not paced).
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "ai/api/content.h"
#include "tovana_ai_chat/xai_chat/chat_engine.h"
#include "tovana_ai_chat/xdb/init.h"
#include "zazi/future/future.h"
#include "zazi/future/task.h"
#include "zazi/future/waker.h"

namespace tovana_ai_chat {

// The most of a reply's time its store writes take: after a write of d the next waits 9 d.
inline constexpr double kContentWriteShare = 0.1;

class ContentWriteSlot {
 public:
  // `paced`: writes wait between them to stay within their share of the time.
  explicit ContentWriteSlot(std::int64_t message_id, bool paced = true) : message_id_(message_id), paced_(paced) {}

  // The newest content. Returns its version.
  std::uint64_t put(std::optional<ai::Content> content);
  // The final content; the writer writes it and ends.
  void close(std::optional<ai::Content> content);
  // Closes with the newest content handed over (quit).
  void close_with_latest();
  // Closes without writing again (the message is being deleted); a write in flight ends as it is.
  void abandon();
  // The first failed write, if any.
  std::optional<EngineError> error() const;
  std::uint64_t written_version() const;
  // Completes once `version` (or a newer one) is in the store, or a write failed.
  zazi::Future<void> written(std::uint64_t version);
  std::int64_t message_id() const { return message_id_; }
  bool paced() const { return paced_; }
  // The time the writes took so far, each from its start to its end.
  std::chrono::nanoseconds write_time() const;

  // The writer's side.
  struct Job {
    std::uint64_t version = 0;
    std::optional<ai::Content> content;
    bool last = false;
  };
  std::optional<std::optional<Job>> poll_job(const zazi::Waker& waker);
  void finish_job(std::uint64_t version, std::optional<EngineError> error, std::chrono::nanoseconds took = {});
  // True once closed (its final content is to be written without a pause), else `waker` is woken
  // when it closes.
  bool closed_or_register(const zazi::Waker& waker);

 private:
  mutable std::mutex mutex_;
  std::int64_t message_id_;
  bool paced_;
  std::chrono::nanoseconds write_time_{0};
  std::optional<ai::Content> latest_;
  std::uint64_t version_ = 0;
  std::uint64_t taken_ = 0;
  std::uint64_t written_ = 0;
  bool closed_ = false;
  bool done_ = false;
  bool abandoned_ = false;
  std::optional<EngineError> error_;
  zazi::Waker writer_;
  std::vector<zazi::Waker> waiters_;
};

class ContentWriteRegistry;

// The writer of one slot; spawn it on the IoRuntime. Ends after the final content was written
// (or a write failed), with the first error. The slot is in `registry` (the engine's) while the
// writer runs, and closing the store waits for it.
// `share`: the most of the time the writes take (tests set another).
zazi::Future<EngineResult<void>> run_content_writer(std::shared_ptr<ContentWriteSlot> slot, xdb::MainDb store,
                                                    std::shared_ptr<ContentWriteRegistry> registry,
                                                    double share = kContentWriteShare);

// One write: the content's JSON (NULL when absent or not storable) into the message's row.
EngineResult<void> write_message_content(::xdb::Pool& pool, std::int64_t message_id,
                                         const std::optional<ai::Content>& content);

// The slots of the replies streaming now in one App (its ChatEngine holds it), so that quitting
// can finish their final writes.
class ContentWriteRegistry {
 public:
  void add(const std::shared_ptr<ContentWriteSlot>& slot, zazi::Task<EngineResult<void>>* writer_task_unused = nullptr);
  void remove(const ContentWriteSlot* slot);
  // Closes every open slot with its newest content; returns the slots closed.
  std::vector<std::shared_ptr<ContentWriteSlot>> close_all();
  // Whether a streamed reply is writing into the message now.
  bool writes(std::int64_t message_id);

 private:
  std::mutex mutex_;
  std::vector<std::weak_ptr<ContentWriteSlot>> slots_;
};

}  // namespace tovana_ai_chat
