// The heap a 1 MiB chat reply (the program bench's hostile case (d)) leaves once it converted as
// the program converts it when the reply streams faster than frames come: a few large steps, each
// converted on one of two workers and handed to the main thread, which keeps the last markups and
// range lists; the heap set up as on the software renderer and given back at the end as a window
// at rest gives it back. Prints the bytes in use and the anonymous memory it added, and each
// arena's bytes from the allocator.
//   bench_reply_heap [steps]   (6 by default)
// REPLY_HEAP_INFO=1 also prints the allocator's own report; REPLY_HEAP_EXIT=1 ends at once after
// the figures, so that a heap profiler counts what the reply holds as never freed.
#include <malloc.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <queue>
#include <string>
#include <thread>

#include "headless/components/rich_text/rich_text.h"
#include "headless/components/rich_text/xmarkdown/markdown.h"
#include "chat_reply_text.h"
#include "process_support.h"
#include "xstd/thread_heaps.h"

using namespace headless;

namespace {

struct Worker {
  std::mutex m;
  std::condition_variable cv;
  std::queue<std::function<void()>> q;
  bool stop = false;
  std::thread t{[this] {
    for (;;) {
      std::function<void()> f;
      {
        std::unique_lock l(m);
        cv.wait(l, [&] { return stop || !q.empty(); });
        if (q.empty()) return;
        f = std::move(q.front());
        q.pop();
      }
      f();
      xstd::note_thread_heap();
    }
  }};
  template <class F>
  auto run(F f) {
    auto task = std::make_shared<std::packaged_task<decltype(f())()>>(std::move(f));
    auto fut = task->get_future();
    {
      std::lock_guard l(m);
      q.push([task] { (*task)(); });
    }
    cv.notify_one();
    return fut;
  }
  ~Worker() {
    {
      std::lock_guard l(m);
      stop = true;
    }
    cv.notify_one();
    t.join();
  }
};

// Each arena's bytes from the allocator, free and in use.
void print_arenas() {
  char* buf = nullptr;
  std::size_t size = 0;
  FILE* f = open_memstream(&buf, &size);
  malloc_info(0, f);
  std::fclose(f);
  std::string s(buf, size);
  std::free(buf);
  std::size_t at = 0;
  while ((at = s.find("<heap nr=\"", at)) != std::string::npos) {
    const int nr = std::atoi(s.c_str() + at + 10);
    const std::size_t end = s.find("</heap>", at);
    auto num = [&](const char* key) {
      const std::size_t k = s.find(key, at);
      if (k == std::string::npos || k > end) return 0.0;
      const std::size_t v = s.find("size=\"", k);
      return std::atof(s.c_str() + v + 6) / 1e6;
    };
    const double fast = num("<total type=\"fast\""), rest = num("<total type=\"rest\""), system = num("<system type=\"current\"");
    std::printf("  arena %d: system %.2f MB, free %.2f MB, in use %.2f MB\n", nr, system, fast + rest, system - fast - rest);
    at = end;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int steps = argc > 1 ? std::atoi(argv[1]) : 6;
  // As the program sets the heap up on the software renderer.
  xstd::keep_heap_free_top(std::size_t{64} << 20);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  const std::string text = long_chat_reply_text();
  SharedString builder;
  Worker a, b;
  auto conversion = std::make_shared<MarkdownConversion>();
  std::shared_ptr<const RichTextRangeLists> lists;
  RichTextMarkups shown;
  SharedString shown_text;
  malloc_trim(0);
  const std::size_t before = mallinfo2().uordblks + mallinfo2().hblkhd;
  const long anon_before = status_kb(getpid(), "RssAnon");
  for (int s = 1; s <= steps; ++s) {
    const std::size_t upto = text.size() * s / steps;
    builder.append(std::string_view(text).substr(builder.size(), upto - builder.size()));
    SharedString md = builder;
    Worker& w = s % 2 ? a : b;
    auto from = rich_text_range_lists_fork(lists);
    auto landed = w.run([conversion, md, from]() mutable {
                     RichTextMarkups markups = conversion->convert(md);
                     auto l = rich_text_range_lists(markups, md, std::move(from));
                     return std::make_pair(std::move(markups), std::move(l));
                   }).get();
    shown = std::move(landed.first);
    lists = std::move(landed.second);
    shown_text = md;
  }
  xstd::give_back_free_heap();
  const std::size_t after = mallinfo2().uordblks + mallinfo2().hblkhd;
  const long anon_after = status_kb(getpid(), "RssAnon");
  std::printf("reply %zu bytes in %d steps: %zu markups; in use +%.2f MB, anonymous resident +%.2f MB\n", text.size(),
              steps, shown.size(), (double(after) - double(before)) / 1e6, double(anon_after - anon_before) / 1024.0);
  print_arenas();
  if (std::getenv("REPLY_HEAP_INFO")) malloc_info(0, stderr);
  if (std::getenv("REPLY_HEAP_EXIT")) std::_Exit(0);
  return 0;
}
