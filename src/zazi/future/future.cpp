/*
 * Ends the process with a message when the polling or awaiting rules of futures are broken.
 */
#include "zazi/future/future.h"

#include "xstd/fatal.h"

namespace zazi::detail {

void fatal_no_poll_context() { xstd::fatal("a leaf was awaited outside of a task being polled"); }
void fatal_suspended_without_leaf() {
  xstd::fatal("a future suspended on something that cannot wake it (await a Future, a Task or a leaf)");
}
void fatal_exception_in_future() { xstd::fatal("an exception escaped a future"); }
// Also reached by polling, taking or awaiting a default-built or moved-from Future, whose handle
// is null.
void fatal_future_taken() { xstd::fatal("future polled after its output was taken"); }
void fatal_future_awaited_twice() { xstd::fatal("a future was awaited after it had started"); }

}  // namespace zazi::detail
