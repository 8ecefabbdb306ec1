#pragma once
// The road of one streamed reply from the vendor's stream to the App and the store. The stream is
// read on the I/O runtime (`read_reply`): every delta is joined into one text that only the reader
// appends to, the newest text goes to the store writer (which keeps its own pacing) and is left in
// a `ReplyHandOver` for the main thread. The main thread takes what arrived at most once per frame
// interval, so however fast the deltas come it makes one content update a frame, and it shares the
// reader's bytes instead of copying them.
//
//   auto hand = std::make_shared<ReplyHandOver>();
//   auto reader = spawn_io(app, read_reply(std::move(stream), hand, slot, false));   // I/O runtime
//   for (;;) {                                                                      // main thread
//     auto next = hand->take(); ReplyTake got = co_await next;
//     if (got.text) show(*got.text);
//     if (got.ended) break;
//     sleep(kReplyFrameInterval);
//   }
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

#include "ai/provider/xresponse/response_stream.h"
#include "tovana_ai_chat/xai_chat/chat_engine.h"
#include "tovana_ai_chat/xai_chat/thread/content_writes.h"
#include "xstd/shared_string.h"
#include "zazi/future/future.h"
#include "zazi/future/waker.h"

namespace tovana_ai_chat {

// The least time between two content updates of one reply on the main thread: one frame at 60 Hz.
inline constexpr std::chrono::microseconds kReplyFrameInterval{16'667};

// What the main thread takes at once: the whole text so far when it grew since the last take, the
// error that ended the reply, and whether the reply is over (nothing more will come).
struct ReplyTake {
  std::optional<xstd::SharedString> text;
  std::optional<EngineError> error;
  bool ended = false;
  bool cancelled = false;
};

class ReplyHandOver {
 public:
  // The reader's side: the text so far (a copy sharing the reader's bytes), the error that ends
  // the reply, its end. Each wakes a waiting taker; none after the end.
  void publish(const xstd::SharedString& text);
  void fail(EngineError error);
  void end();

  // Any thread: the reply is dropped (its message, thread or conversation was deleted). The reader
  // stops at once and drops the stream, closing its connection; the taker gets `cancelled`.
  void cancel();
  bool cancelled() const;
  // The reader: true when cancelled, else `waker` is woken by a cancel.
  bool cancelled_or_register(const zazi::Waker& waker);

  // The main thread: what arrived since the last take, or pending until something did.
  std::optional<ReplyTake> poll_take(const zazi::Waker& waker);
  zazi::Future<ReplyTake> take();

 private:
  mutable std::mutex mutex_;
  xstd::SharedString text_;
  bool grown_ = false;
  std::optional<EngineError> error_;
  bool ended_ = false;
  bool cancelled_ = false;
  bool taken_end_ = false;
  zazi::Waker taker_;
  zazi::Waker reader_;
};

// Reads `stream` on the I/O runtime until it ends, yields an error or the hand-over is cancelled;
// the stream is dropped then (closing the connection). The text reaches the slot after every read
// and the slot is closed with the whole text at the end, also when this future is dropped first
// (not when cancelled: the row is being deleted). The first error (the stream's, or a failed store
// write) ends the reply. `write_every_delta`: one delta per write, each awaited (for comparison).
zazi::Future<void> read_reply(ai::ResponseStream stream, std::shared_ptr<ReplyHandOver> hand,
                              std::shared_ptr<ContentWriteSlot> slot, bool write_every_delta);

}  // namespace tovana_ai_chat
