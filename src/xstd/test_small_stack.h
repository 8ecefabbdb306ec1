#pragma once
// For tests: runs work on a thread whose stack is only as large as asked, so code that must not
// depend on the caller's stack size can be checked with little room.
#include <pthread.h>

#include <cstddef>
#include <functional>

#include "xstd/fatal.h"

namespace xstd::testing {

inline void on_small_stack(std::size_t bytes, std::function<void()> f) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, bytes);
  pthread_t thread;
  auto* job = new std::function<void()>(std::move(f));
  int rc = pthread_create(
      &thread, &attr,
      [](void* p) -> void* {
        auto* fn = static_cast<std::function<void()>*>(p);
        (*fn)();
        delete fn;
        return nullptr;
      },
      job);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    delete job;
    xstd::fatal("cannot start a small-stack thread");
  }
  pthread_join(thread, nullptr);
}

}  // namespace xstd::testing
