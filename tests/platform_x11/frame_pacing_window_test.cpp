// The frame pacing thread driving real X11 windows under Xvfb: a change reaches the screen with no
// expose, an unchanged window is not drawn again, an expose shows the last frame again, a lost
// GPU context is recovered between the thread's pauses, and the thread ends with the run loop.
#include <gmock/gmock.h>

#include <cstdio>
#include <mutex>

#include "x11_app_fixture.h"
#include "x11_readback.h"
#include "zazi/app/app.h"
#include "zazi/text/text_test_support.h"
#include "zazi/window/headless/window_test_support.h"
#include "zazi/window/window_layer.h"

namespace x11test {
namespace {

using namespace zazi;
using std::chrono::milliseconds;

constexpr std::uint32_t kRed = 0xFF0000, kBlue = 0x0000FF;
Hsla hsla_of(std::uint32_t rgb) { return rgb == kRed ? Hsla{0.0f, 1.0f, 0.5f, 1.0f} : Hsla{2.0f / 3.0f, 1.0f, 0.5f, 1.0f}; }

// One step of a test run inside the real loop: waits (polling on the loop's timers) until `until`
// holds, then runs `then`.
struct Step {
  std::function<bool()> until;
  std::function<void()> then;
};

Future<void> run_steps(BackgroundExecutor timers, std::vector<Step> steps, std::vector<bool>* met,
                       std::function<void()> finish) {
  for (Step& step : steps) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!step.until() && std::chrono::steady_clock::now() < deadline) co_await timers.timer(milliseconds(2));
    bool ok = step.until();
    met->push_back(ok);
    if (!ok) break;
    if (step.then) step.then();
  }
  finish();
}

// Counts frame requests: each one runs the callback, which queues itself for the next.
struct Ticker {
  std::shared_ptr<int> count;
  void operator()(Window& window, App&) {
    ++*count;
    window.on_next_frame(Ticker{count});
  }
};

class X11FramePacingTest : public X11AppTest {
 protected:
  void TearDown() override {
    if (platform_) stop_frame_pacing(*platform_);
    X11AppTest::TearDown();
  }

  // A window filled with `colour_`; every render counts.
  AnyWindowHandle open() {
    AnyWindowHandle handle = update([&](App& app) {
      auto builder = WindowBuilder::for_root<TestView>([&](Window&, App& app) {
        view_ = app.new_entity<TestView>([&](Context<TestView>&) {
          return TestView{[&](Window& window, App&) {
            ++renders_;
            TestBox root;
            root.style = sized_style(window.viewport_size().width.value, window.viewport_size().height.value);
            root.color = hsla_of(colour_);
            return AnyElement::make(std::move(root));
          }};
        });
        return AnyView::from(*view_);
      });
      builder.window_bounds = WindowBounds::windowed({{Pixels(30), Pixels(30)}, {Pixels(160), Pixels(100)}});
      auto opened = open_window(app, std::move(builder));
      EXPECT_TRUE(opened) << (opened ? "" : opened.error().debug_text());
      return *opened;
    });
    raw_ = *update([&](App& app) {
      return update_window(app, handle, [](Window& w, App&) { return w.platform_window().raw_handle(); });
    });
    return handle;
  }
  void recolour(std::uint32_t colour) {
    colour_ = colour;
    update([&](App& app) { app.notify(view_->entity_id()); });
  }
  bool shows(std::uint32_t colour) { return near_colour(window_pixel(*platform_, raw_, 80, 50), colour); }

  std::uint32_t colour_ = kRed;
  int renders_ = 0;
  std::uint64_t raw_ = 0;
};

TEST_F(X11FramePacingTest, TheRunLoopPutsANotifiedChangeOnScreenWithoutAnExposeAndQuitEndsThePacing) {
  std::vector<bool> met;
  bool pacing_in_loop = false;
  std::chrono::steady_clock::time_point opened_at;
  double first_frame_ms = 0;
  platform_->run([&] {
    opened_at = std::chrono::steady_clock::now();
    open();
    std::vector<Step> steps;
    steps.push_back({[&] { return shows(kRed); },
                     [&] {
                       first_frame_ms =
                           std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - opened_at).count();
                       pacing_in_loop = frame_pacing_running(*platform_);
                       recolour(kBlue);
                     }});
    steps.push_back({[&] { return shows(kBlue); }, nullptr});
    platform_->foreground_executor()
        .spawn(run_steps(platform_->background_executor(), std::move(steps), &met, [&] { platform_->quit(); }))
        .detach();
  });
  EXPECT_THAT(met, ::testing::ElementsAre(true, true));
  EXPECT_TRUE(pacing_in_loop);
  EXPECT_FALSE(frame_pacing_running(*platform_));
  std::printf("open_window to first frame on screen (run loop, frame pacing): %.2f ms\n", first_frame_ms);
}

TEST_F(X11FramePacingTest, AnUnchangedWindowIsAskedEveryRefreshButDrawsOnlyAfterAChange) {
  start_frame_pacing(*platform_);
  AnyWindowHandle handle = open();
  ASSERT_TRUE(pump_until([&] { return shows(kRed); }));
  auto ticks = std::make_shared<int>(0);
  update([&](App& app) { return update_window(app, handle, [&](Window& w, App&) { w.on_next_frame(Ticker{ticks}); }); });
  int drawn = renders_;
  ASSERT_TRUE(pump_until([&] { return *ticks >= 10; }));
  EXPECT_EQ(renders_, drawn);

  recolour(kBlue);
  ASSERT_TRUE(pump_until([&] { return shows(kBlue); }));
  EXPECT_EQ(renders_, drawn + 1);
  int after = *ticks;
  ASSERT_TRUE(pump_until([&] { return *ticks >= after + 10; }));
  EXPECT_EQ(renders_, drawn + 1);
}

// Without the pacing thread: an expose is all that shows the frame again.
TEST_F(X11FramePacingTest, AnExposeShowsTheLastFrameAgainWithoutDrawingIt) {
  open();
  ASSERT_TRUE(pump_until([&] { return shows(kRed); }));
  int drawn = renders_;
  expose(*platform_, raw_);
  // The server cleared the area before the expose went out; the present brings the frame back.
  ASSERT_TRUE(pump_until([&] { return shows(kRed); }));
  x11test::pump_until(*platform_, [] { return false; }, milliseconds(50));
  EXPECT_TRUE(shows(kRed));
  EXPECT_EQ(renders_, drawn);
}

// What the pacing thread and the main thread did, in order.
struct Journal {
  std::mutex mutex;
  std::vector<std::string> lines;
  void add(std::string line) {
    std::lock_guard lock(mutex);
    lines.push_back(std::move(line));
  }
  bool has(const std::string& line) {
    std::lock_guard lock(mutex);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  std::vector<std::string> copy() {
    std::lock_guard lock(mutex);
    return lines;
  }
};

PauseFunction recovery_pauses(Journal& journal) {
  return [&journal](std::chrono::nanoseconds d) {
    auto ms = std::chrono::duration_cast<milliseconds>(d).count();
    if (ms == 350 || ms == 200) journal.add("pause " + std::to_string(ms));  // refresh waits aside
  };
}

TEST_F(X11FramePacingTest, ALostContextIsRebuiltAfterThePauseAndEveryWindowDrawsAfterTheSecond) {
  Journal journal;
  start_frame_pacing(*platform_, recovery_pauses(journal));
  AnyWindowHandle handle = open();
  ASSERT_TRUE(pump_until([&] { return shows(kRed); }));
  int before = renders_;
  update([&](App& app) {
    return update_window(app, handle, [&](Window& w, App&) {
      w.on_next_frame([&](Window&, App&) { journal.add("frame"); });
    });
  });
  ASSERT_TRUE(pump_until([&] { return journal.has("frame"); }));

  simulate_context_loss(*platform_, raw_);
  recolour(kBlue);
  // The draw that meets the reset renders once, the forced frame after the recovery once more.
  ASSERT_TRUE(pump_until([&] { return renders_ >= before + 2 && shows(kBlue); }));
  EXPECT_FALSE(renderer_context_lost(*platform_, raw_));
  std::vector<std::string> lines = journal.copy();
  EXPECT_THAT(lines, ::testing::ElementsAre("frame", "pause 350", "pause 200"));
  EXPECT_EQ(renders_, before + 2);
}

TEST_F(X11FramePacingTest, StoppingDuringARecoveryStepDoesNotWaitForTheMainThread) {
  Journal journal;
  start_frame_pacing(*platform_, recovery_pauses(journal));
  open();
  ASSERT_TRUE(pump_until([&] { return shows(kRed); }));
  int before = renders_;
  simulate_context_loss(*platform_, raw_);
  recolour(kBlue);
  ASSERT_TRUE(pump_until([&] { return renders_ == before + 1; }));
  // Not pumped from here: the rebuild step the thread queued waits on the main thread.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (!journal.has("pause 350") && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  ASSERT_TRUE(journal.has("pause 350"));
  stop_frame_pacing(*platform_);
  EXPECT_FALSE(frame_pacing_running(*platform_));
  EXPECT_FALSE(journal.has("pause 200"));
}

}  // namespace
}  // namespace x11test
