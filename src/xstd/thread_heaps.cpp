#include "xstd/thread_heaps.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

namespace xstd {

namespace {

// A free of at least 64 KiB is what makes glibc look at a thread heap's top.
constexpr std::size_t kHandleBytes = (std::size_t{64} << 10) + 64;
// The threshold while the handles go: the allocator's default.
constexpr int kGiveBackTop = 128 << 10;

struct Handle {
  void* block;
  std::shared_ptr<std::atomic<bool>> held;  // the thread's, which may end before the give-back
};

std::mutex g_mutex;
// Never destroyed: a handle still held at exit stays reachable, not a leak.
std::vector<Handle>& g_handles = *new std::vector<Handle>;
std::atomic<std::size_t> g_kept_top{0};  // 0: the allocator's own
std::atomic<bool> g_asked{false};

bool take_handle(std::shared_ptr<std::atomic<bool>>& held) {
  if (!held) held = std::make_shared<std::atomic<bool>>(false);
  void* block = std::malloc(kHandleBytes);
  if (block == nullptr) return false;
  std::lock_guard lock(g_mutex);
  held->store(true, std::memory_order_release);
  g_handles.push_back({block, held});
  return true;
}

// A noted thread's heap goes on after the thread: what the thread frees as it ends (its
// thread-locals' buffers) lands on its heap's top, past the last give-back, and no later free in
// that heap need come. The thread leaves a handle there on its way out for the next give-back.
struct ThreadNote {
  std::shared_ptr<std::atomic<bool>> held;
  bool ask_at_end = false;
  ~ThreadNote() {
    if (g_kept_top.load(std::memory_order_relaxed) == 0) return;
    if (!(held && held->load(std::memory_order_acquire)) && !take_handle(held)) return;
    if (ask_at_end) g_asked.store(true, std::memory_order_relaxed);
  }
};
thread_local ThreadNote t_note;

}  // namespace

void keep_heap_free_top(std::size_t bytes) {
  std::lock_guard lock(g_mutex);
  g_kept_top.store(bytes, std::memory_order_relaxed);
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(bytes));
}

void note_thread_heap() {
  ThreadNote& note = t_note;  // from here on the thread's end leaves a handle too
  if (g_kept_top.load(std::memory_order_relaxed) == 0) return;
  if (note.held && note.held->load(std::memory_order_acquire)) return;
  take_handle(note.held);
}

void give_back_at_thread_end() { t_note.ask_at_end = true; }

void give_back_free_heap() {
  {
    std::lock_guard lock(g_mutex);
    const std::size_t kept = g_kept_top.load(std::memory_order_relaxed);
    if (kept != 0 && !g_handles.empty()) {
      mallopt(M_TRIM_THRESHOLD, kGiveBackTop);
      for (Handle& h : g_handles) {
        h.held->store(false, std::memory_order_release);
        std::free(h.block);
      }
      g_handles.clear();
      mallopt(M_TRIM_THRESHOLD, static_cast<int>(kept));
    }
  }
  malloc_trim(0);
}

void ask_give_back() { g_asked.store(true, std::memory_order_relaxed); }

bool take_give_back_asked() { return g_asked.exchange(false, std::memory_order_relaxed); }

std::size_t noted_thread_heaps() {
  std::lock_guard lock(g_mutex);
  return g_handles.size();
}

}  // namespace xstd
