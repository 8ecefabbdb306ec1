#include "zazi/platform/platform.h"

#include <gtest/gtest.h>

#include <optional>

#include "zazi/future/test_gate.h"
#include "zazi/platform/test/test_platform.h"

namespace zazi {
namespace {

template <class T>
T ready_value(Task<T> task) {
  Waker none;
  EXPECT_TRUE(task.poll(none));  // answered at once, without any executor
  return task.take();
}

TEST(PlatformTest, FixedAnswersOfTheOperationTable) {
  TestPlatform platform;
  auto scheme = ready_value(platform.register_url_scheme("tovana"));
  ASSERT_FALSE(scheme.has_value());
  EXPECT_EQ(scheme.error().message(), "register_url_scheme unimplemented");
  auto capture = ready_value(platform.screen_capture_sources());
  ASSERT_FALSE(capture.has_value());
  EXPECT_EQ(capture.error().message(), "zadi was compiled without the screen-capture feature");
  auto path = platform.reserved_path_query();
  ASSERT_FALSE(path.has_value());
  EXPECT_EQ(path.error().message(), "not yet implemented");
  EXPECT_FALSE(platform.reserved_none_query().has_value());
  EXPECT_EQ(platform.reserved_false_query_1(), 0u);
  EXPECT_EQ(platform.reserved_false_query_2(), 0u);
  EXPECT_TRUE(platform.reserved_true_query());
}

TEST(PromptButtons, OkAndCancelInAnyCaseAreTypedOthersKeepTheirLabel) {
  struct Case {
    const char* label;
    PromptButton::Kind kind;
    const char* shown;
  } cases[] = {
      {"OK", PromptButton::Kind::Ok, "Ok"},         {"Ok", PromptButton::Kind::Ok, "Ok"},
      {"ok", PromptButton::Kind::Ok, "Ok"},         {"CANCEL", PromptButton::Kind::Cancel, "Cancel"},
      {"Okay", PromptButton::Kind::Other, "Okay"},  {"Quit", PromptButton::Kind::Other, "Quit"},
      {"", PromptButton::Kind::Other, ""},
  };
  for (const Case& c : cases) {
    PromptButton b = prompt_button_from_label(c.label);
    EXPECT_EQ(b.kind, c.kind) << c.label;
    EXPECT_EQ(b.label, c.shown) << c.label;
  }
}

struct FixedDisplay final : PlatformDisplay {
  geometry::Bounds<geometry::Pixels> b;
  explicit FixedDisplay(geometry::Bounds<geometry::Pixels> bounds) : b(bounds) {}
  std::string debug_string() const override { return "FixedDisplay"; }
  DisplayId id() const override { return DisplayId{1}; }
  DisplayUuid uuid() const override { return {}; }
  geometry::Bounds<geometry::Pixels> bounds() const override { return b; }
};

TEST(CenteredWindowBounds, CentresOnTheDisplayWithoutClampingTheSize) {
  using geometry::Pixels;
  auto display = [](float x, float y, float w, float h) {
    return std::make_shared<FixedDisplay>(geometry::Bounds<Pixels>{{Pixels(x), Pixels(y)}, {Pixels(w), Pixels(h)}});
  };
  struct Case {
    std::shared_ptr<PlatformDisplay> on;
    float w, h, x, y;
  } cases[] = {
      {display(0, 0, 1920, 1080), 900, 576, 510, 252},
      {display(1920, 0, 1280, 1024), 900, 576, 2110, 224},
      {display(0, 0, 1920, 1080), 2000, 1200, -40, -60},
      {nullptr, 900, 576, 0, 0},
  };
  for (const Case& c : cases) {
    WindowBounds got = centered_window_bounds(c.on, Pixels(c.w), Pixels(c.h));
    EXPECT_EQ(got, WindowBounds::windowed({{Pixels(c.x), Pixels(c.y)}, {Pixels(c.w), Pixels(c.h)}})) << c.w << "x" << c.h;
  }
}

TEST(PlatformDeathTest, ReservedUnimplementedOperationsStopTheProgram) {
  TestPlatform platform;
  EXPECT_DEATH(platform.reserved_unimplemented_1(), "not implemented");
  EXPECT_DEATH(platform.reserved_unimplemented_2(), "not implemented");
}

TEST(TestPlatformTest, QuitIsDeliveredOnALaterTurnAndRunEndsWithTheQuitCallback) {
  TestPlatform platform;
  int quit_callbacks = 0;
  bool quit_seen_inside = true;
  platform.on_quit([&] { ++quit_callbacks; });
  platform.run([&] {
    platform.quit();
    quit_seen_inside = platform.quit_requested();
  });
  EXPECT_FALSE(quit_seen_inside);
  EXPECT_TRUE(platform.quit_requested());
  EXPECT_EQ(quit_callbacks, 1);
}

struct DropCounter {
  explicit DropCounter(int& dropped) : dropped(&dropped) {}
  DropCounter(DropCounter&& other) noexcept : dropped(std::exchange(other.dropped, nullptr)) {}
  ~DropCounter() {
    if (dropped != nullptr) ++*dropped;
  }
  int* dropped;
};

Future<void> wait_holding(TestGate& gate, DropCounter counter) {
  DropCounter held = std::move(counter);
  co_await poll_leaf(gate);
}

TEST(TestPlatformTest, TaskOutlivingItsPlatformIsDestroyedWhenDropped) {
  TestGate gate;
  int dropped = 0;
  std::optional<Task<void>> task;
  {
    TestPlatform platform;
    task.emplace(platform.foreground_executor().spawn(wait_holding(gate, DropCounter(dropped))));
    platform.run_until_parked();
  }
  EXPECT_EQ(dropped, 0);
  task.reset();  // the platform closed its dispatcher, which discards the closing run at once
  EXPECT_EQ(dropped, 1);
}

TEST(TestPlatformTest, TheClipboardKeepsTheFirstEntryOfTheLastWrite) {
  TestPlatform platform;
  EXPECT_FALSE(platform.read_from_clipboard());
  platform.write_to_clipboard(ClipboardItem::from_string("one"));
  ClipboardItem two{{ClipboardString{"two", std::string("{}")}, ClipboardImage{ImageFormat::Png, {1, 2}, 7}}};
  platform.write_to_clipboard(two);
  auto read = platform.read_from_clipboard();
  ASSERT_TRUE(read);
  ASSERT_EQ(read->entries.size(), 1u);
  EXPECT_EQ(read->entries[0], two.entries[0]);
  platform.write_to_clipboard(ClipboardItem{});
  EXPECT_FALSE(platform.read_from_clipboard());
  EXPECT_EQ(platform.clipboard_writes(), 3u);
}

}  // namespace
}  // namespace zazi
