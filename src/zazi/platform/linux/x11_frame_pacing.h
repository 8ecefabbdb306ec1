#pragma once
// X11FramePacer: the frame pacing thread for the X11 windows. At the display refresh after a window
// asked for a frame (`frame_wanted`) the thread marks it; one task on the run loop then asks each
// marked mapped window's request-frame callback once, so drawing stays on the main thread. While no
// window asks, the thread sleeps and the run loop gets no task. A lost GPU context is recovered from the thread: after
// a pause every lost renderer is rebuilt on the main thread, after another pause every window
// draws a forced frame. The thread runs from `start` until `stop` (the end of the run loop).
#include <condition_variable>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "zazi/platform/linux/linux_dispatcher.h"
#include "zazi/platform/linux/x11_client.h"
#include "zazi/renderer/frame_pacing.h"

namespace zazi {

// When a rest looks at the heap's free bytes to decide on a trim. The look walks every arena's free
// chunks (about half a millisecond with a grown heap, a tenth of a scroll frame's whole cost), so a
// rest looks only when resident memory grew by `kGrowth` since the last look or its lowest since
// (work that freed memory first made it resident), or `kPeriod` after the last look (memory held
// before and freed since, as a closed conversation's); the first rest looks, and so does a rest
// whose resident memory is unknown.
class HeapTrimLooks {
 public:
  static constexpr std::size_t kGrowth = 4u << 20;
  static constexpr std::chrono::seconds kPeriod{10};
  // After a look that trimmed, the next rest this long after looks again: work that freed memory
  // (a long reply's last conversions) often goes on freeing it just after, without growing.
  static constexpr std::chrono::seconds kAfterTrim{1};
  // A look trims when the heap holds this much more free memory than after the last trim (or than
  // at its lowest since): work that freed memory gives it back, while a caret blinking at rest does
  // not trim at every blink (the trim's walk of the heap, and the next frame faulting the pages in
  // again, cost each blink about as much as drawing the caret). Far less on the look after a trim
  // that was asked for: what a long reply's last conversion replaced (its old layout and scene) is
  // freed by the frames after that trim, well under the step, once.
  static constexpr std::size_t kFreedStep = 4u << 20;
  static constexpr std::size_t kFreedAfterAsked = 256u << 10;
  bool due(std::chrono::steady_clock::time_point now, std::optional<std::size_t> resident);
  std::size_t freed_step() const { return asked_ ? kFreedAfterAsked : kFreedStep; }
  // The look at `now` (and its trim, if any: `trimmed`; asked for: `asked`) left `resident` bytes
  // resident.
  void looked(std::chrono::steady_clock::time_point now, std::optional<std::size_t> resident, bool trimmed = false,
              bool asked = false);

 private:
  std::optional<std::chrono::steady_clock::time_point> last_;
  std::size_t base_ = 0;
  bool trimmed_ = false;
  bool asked_ = false;
};

// The process's resident bytes (/proc/self/statm); none when they cannot be read.
std::optional<std::size_t> resident_bytes();

class X11FramePacer {
 public:
  X11FramePacer(std::weak_ptr<X11Client> client, std::shared_ptr<LinuxDispatcher> dispatcher);
  ~X11FramePacer();
  X11FramePacer(const X11FramePacer&) = delete;
  X11FramePacer& operator=(const X11FramePacer&) = delete;

  // Main thread. Starts the thread unless it runs; `pause` is what the thread sleeps with (tests
  // give one that records), always cut short by `stop`.
  void start(VSyncProvider provider, PauseFunction pause = sleep_pause);
  // Main thread. Ends the thread and waits for it: the window list is released, a pause or a wait
  // for the main thread returns at once. Idempotent.
  void stop();
  bool running() const { return thread_.joinable(); }

  // Main thread: the client's window list changed.
  void windows_changed();
  // Main thread: the window asks for a frame at the next refresh.
  void frame_wanted(std::uint64_t window);

  // The refresh timing of a display's mode; none when its rate is unknown.
  static std::optional<DisplayTiming> timing_of(const X11Display* display);

 private:
  struct Shared;

  std::weak_ptr<X11Client> client_;
  std::shared_ptr<LinuxDispatcher> dispatcher_;
  std::shared_ptr<Shared> shared_;
  std::shared_ptr<PacedWindowList> windows_;
  // Asked from a renderer's thread too (a frame that found its context lost).
  std::atomic<std::shared_ptr<FrameDemand>> demand_;
  std::thread thread_;
};

}  // namespace zazi
