#include "tovana_ai_chat/xai_chat/thread/reply_stream.h"

#include "ai/debug_text.h"
#include "http_client/io_wait.h"
#include "xlog/log.h"

namespace tovana_ai_chat {

namespace {

constexpr const char* kTarget = "tovana_ai_chat::xai_chat::conversation::send_language_model_message";

// What one poll of the reader joins at most before it hands the text on, so that a server faster
// than the reader still sees its text reach the store and the screen.
constexpr std::size_t kBatchElements = 4096;
constexpr std::size_t kBatchBytes = std::size_t{1} << 20;

struct Batch {
  bool grew = false;
  bool ended = false;
  bool cancelled = false;
  std::optional<EngineError> error;
};

void trace(const ai::StreamElement& element) {
  if (!xlog::enabled(xlog::Level::Trace, kTarget)) return;
  XLOG_TRACE(kTarget, "response_stream_next=" + (element ? (element->is_text() ? "Ok(Text(" + ai::cut_text(element->text()) + "))"
                                                                                 : std::string("Ok(Finish)"))
                                                         : "Err(" + element.error().message() + ")"));
}

// Whatever happens to the reader, the store gets what arrived.
struct SlotCloser {
  ContentWriteSlot* slot;
  ~SlotCloser() { slot->close_with_latest(); }
};

}  // namespace

void ReplyHandOver::publish(const xstd::SharedString& text) {
  zazi::Waker wake;
  {
    std::lock_guard lock(mutex_);
    if (ended_ || cancelled_) return;
    text_ = text;
    grown_ = true;
    wake = std::move(taker_);
  }
  wake.wake();
}

void ReplyHandOver::fail(EngineError error) {
  zazi::Waker wake;
  {
    std::lock_guard lock(mutex_);
    if (ended_ || cancelled_ || error_) return;
    error_ = std::move(error);
    wake = std::move(taker_);
  }
  wake.wake();
}

void ReplyHandOver::end() {
  zazi::Waker wake;
  {
    std::lock_guard lock(mutex_);
    ended_ = true;
    wake = std::move(taker_);
  }
  wake.wake();
}

void ReplyHandOver::cancel() {
  zazi::Waker taker, reader;
  {
    std::lock_guard lock(mutex_);
    if (cancelled_) return;
    cancelled_ = true;
    taker = std::move(taker_);
    reader = std::move(reader_);
  }
  reader.wake();
  taker.wake();
}

bool ReplyHandOver::cancelled() const {
  std::lock_guard lock(mutex_);
  return cancelled_;
}

bool ReplyHandOver::cancelled_or_register(const zazi::Waker& waker) {
  std::lock_guard lock(mutex_);
  if (cancelled_) return true;
  if (!reader_.will_wake(waker)) reader_ = waker;
  return false;
}

std::optional<ReplyTake> ReplyHandOver::poll_take(const zazi::Waker& waker) {
  std::lock_guard lock(mutex_);
  if (cancelled_) {
    ReplyTake out;
    out.cancelled = true;
    out.ended = true;
    return out;
  }
  if (!grown_ && !error_ && !ended_) {
    if (!taker_.will_wake(waker)) taker_ = waker;
    return std::nullopt;
  }
  ReplyTake out;
  if (grown_) out.text = text_;
  grown_ = false;
  out.error = std::exchange(error_, std::nullopt);
  out.ended = ended_;
  return out;
}

zazi::Future<ReplyTake> ReplyHandOver::take() {
  auto leaf = zazi::poll_fn([this](const zazi::Waker& waker) { return poll_take(waker); });
  ReplyTake out = co_await leaf;
  co_return out;
}

zazi::Future<void> read_reply(ai::ResponseStream stream, std::shared_ptr<ReplyHandOver> hand,
                              std::shared_ptr<ContentWriteSlot> slot, bool write_every_delta) {
  SlotCloser closer{slot.get()};
  // Only this reader appends to it: each delta goes into its spare room, and the copies handed on
  // keep seeing their own shorter text.
  xstd::SharedString text;
  bool any = false;
  ReplyHandOver* h = hand.get();
  for (;;) {
    // Every element that is ready, joined; pending until one is.
    auto next = zazi::poll_fn([&](const zazi::Waker& waker) -> std::optional<Batch> {
      Batch b;
      if (h->cancelled_or_register(waker)) {
        b.cancelled = true;
        return b;
      }
      // A reply is long and slow: the HTTP client's own thread drives it, as for a reader that may
      // not wait, instead of this worker waiting on its socket now and then.
      http_client::ScopedIoWait no_wait(std::chrono::microseconds(0));
      bool pending = false;
      std::size_t elements = 0, bytes = 0;
      for (;;) {
        ai::StreamPoll p = stream.poll_next(waker);
        if (p.state == ai::StreamPoll::State::Pending) {
          pending = true;
          break;
        }
        if (p.state == ai::StreamPoll::State::End) {
          b.ended = true;
          break;
        }
        ai::StreamElement& element = *p.element;
        trace(element);
        if (!element) {
          b.error = element.error();
          break;
        }
        if (element->is_text()) {
          // An empty text counts too: the reply has begun.
          text.append(element->text());
          bytes += element->text().size();
          any = b.grew = true;
          if (write_every_delta) break;
        }
        if (++elements >= kBatchElements || bytes >= kBatchBytes) break;
      }
      if (pending && !b.grew) return std::nullopt;
      return b;
    });
    Batch batch = co_await next;
    if (batch.cancelled) {
      slot->abandon();  // the row goes with its message: nothing more is written
      break;
    }
    if (batch.grew) {
      const std::uint64_t version = slot->put(ai::Content::text(text));
      h->publish(text);
      if (write_every_delta) {
        auto written = slot->written(version);
        co_await written;
      }
    }
    if (batch.error) {
      h->fail(std::move(*batch.error));
      break;
    }
    if (auto e = slot->error()) {
      h->fail(*e);
      break;
    }
    if (batch.ended) break;
  }
  stream = ai::ResponseStream();  // closes the reply
  if (!h->cancelled()) slot->close(any ? std::optional<ai::Content>(ai::Content::text(text)) : std::nullopt);
  h->end();
}

}  // namespace tovana_ai_chat
