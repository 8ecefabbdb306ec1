#pragma once
// For tests: a leaf awaitable that stays pending until the test opens it, counting its polls and
// keeping the latest waker.
#include "zazi/future/waker.h"

namespace zazi {

struct TestGate {
  bool open = false;
  int polls = 0;
  Waker waker;
  bool poll(const Waker& w) {
    ++polls;
    if (open) return true;
    waker = w;
    return false;
  }
  void take() {}
  void release() {
    open = true;
    waker.wake();
  }
};

}  // namespace zazi
