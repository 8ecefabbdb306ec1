#pragma once
// One answer handed from a thread of the platform's (the bus thread, a capture worker) to a task on
// the main thread: the thread fulfils the slot once, the task's future receives it.
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "zazi/future/future.h"
#include "zazi/future/waker.h"

namespace zazi {

template <class T>
struct AnswerSlot {
  std::mutex mutex;
  std::optional<T> value;
  std::optional<Waker> waker;

  // Later answers are dropped.
  void fulfil(T v) {
    std::optional<Waker> w;
    {
      std::lock_guard lock(mutex);
      if (value) return;
      value = std::move(v);
      w = std::move(waker);
    }
    if (w) w->wake();
  }
};

template <class T>
Future<T> receive_answer(std::shared_ptr<AnswerSlot<T>> slot) {
  auto ready = poll_fn([slot](const Waker& w) -> std::optional<T> {
    std::lock_guard lock(slot->mutex);
    if (slot->value) return std::move(slot->value);
    slot->waker = w;
    return std::nullopt;
  });
  T value = co_await ready;
  co_return value;
}

}  // namespace zazi
