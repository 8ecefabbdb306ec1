// The test inspector on the test platform: its queries answered from the last frame, and its socket.
#include "tovana_ai_chat/xapp/test_inspector.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "xruntime/test_support.h"
#include "zazi/elements/div.h"
#include "zazi/elements/span.h"
#include "zazi/window/headless/window_test_support.h"

namespace tovana_ai_chat {
namespace {

// Matching is exact: "Idle" with a capital and "bounds " without an id both fall to Unknown, which
// keeps the whole line.
TEST(InspectorQueries, Parse) {
  using Kind = InspectorQuery::Kind;
  struct Case {
    const char* line;
    InspectorQuery query;
  } cases[] = {
      {"idle", {Kind::Idle, ""}},
      {"idle\r", {Kind::Idle, ""}},
      {"bounds Start Conversation", {Kind::Bounds, "Start Conversation"}},
      {"text Rest", {Kind::Text, "Rest"}},
      {"bounds ", {Kind::Unknown, "bounds "}},
      {"Idle", {Kind::Unknown, "Idle"}},
      {"", {Kind::Unknown, ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_inspector_query(c.line), c.query) << c.line;
}

// Opens one headless window with a known layout and asks queries directly through the App, without
// socket or thread.
class Inspecting : public testing::Test {
 protected:
  void SetUp() override {
    // Switched on before the window opens, so it covers each frame drawn; TearDown resets it
    // because the switch is not tied to an App.
    zazi::set_frame_inspection(true);
    handle_ = app_.open([this](zazi::Window&, zazi::App&) { return root(); }, 300, 200);
  }
  void TearDown() override { zazi::set_frame_inspection(false); }

  // A 120 × 40 box named "Greeting" at (10, 20), holding "Hello bold world" with "bold" bold, and
  // after it a 30 × 10 box with the integer id 42.
  zazi::AnyElement root() {
    zazi::Span text{xstd::SharedString(message_)};
    zazi::SpanStyle bold;
    bold.font_weight = zazi::FontWeight{700.0f};
    // The run lengths add up to the 16 characters of the message: "Hello " 6, "bold" 4, " world"
    // 6. A run without a style keeps the default weight, 400 in the expected answer.
    text.runs = std::vector<zazi::SpanStyleRun>{{6, std::nullopt}, {4, bold}, {6, std::nullopt}};
    zazi::Div greeting = zazi::div().with_id(zazi::ElementId("Greeting")).style([](zazi::StyleRefinement& s) {
      s.size.width = geometry::Length(geometry::Pixels(120));
      s.size.height = geometry::Length(geometry::Pixels(40));
    });
    return zazi::into_element(zazi::div()
                                  .style([](zazi::StyleRefinement& s) {
                                    // The padding alone gives the first box its origin (10, 20).
                                    s.padding.left = geometry::DefiniteLength(geometry::Pixels(10));
                                    s.padding.top = geometry::DefiniteLength(geometry::Pixels(20));
                                  })
                                  .child(zazi::into_element(std::move(greeting).child(zazi::into_element(std::move(text)))))
                                  .child(zazi::into_element(
                                      zazi::div().with_id(zazi::ElementId(std::uint64_t{42})).style([](zazi::StyleRefinement& s) {
                                        s.size.width = geometry::Length(geometry::Pixels(30));
                                        s.size.height = geometry::Length(geometry::Pixels(10));
                                      }))));
  }
  std::string ask(const std::string& line) {
    return app_.t.update([&](zazi::App& app) { return answer_inspector_query(app, parse_inspector_query(line)); });
  }
  // refresh() makes the window dirty and request_frame() then draws it, so queries after this see
  // a fresh frame.
  void frame() {
    app_.update_window(handle_, [](zazi::Window& w, zazi::App&) { w.refresh(); });
    app_.windows.last().request_frame();
  }

  zazi::WindowTestApp app_;
  zazi::AnyWindowHandle handle_;
  std::string message_ = "Hello bold world";
};

TEST_F(Inspecting, BoundsAndTextOfTheLastFrame) {
  frame();
  EXPECT_EQ(ask("bounds Greeting"), R"({"bounds":{"x":10.0,"y":20.0,"width":120.0,"height":40.0}})");
  EXPECT_EQ(ask("text Greeting"),
            R"({"runs":[{"text":"Hello ","weight":400.0},{"text":"bold","weight":700.0},{"text":" world","weight":400.0}]})");
  EXPECT_EQ(ask("bounds Nobody"), R"({"error":"no element \"Nobody\" in the last frame"})");
  EXPECT_EQ(ask("hello"), R"({"error":"unknown query: hello"})");
  // An integer id answers to its decimal digits only.
  EXPECT_THAT(ask("bounds 42"), testing::HasSubstr(R"("width":30.0,"height":10.0}})"));
  // In turn: a leading zero, a mere prefix, a trailing space the parser keeps, and a sign. None
  // equals the printed id "42".
  for (const char* other : {"bounds 042", "bounds 4", "bounds 42 ", "bounds +42"}) {
    EXPECT_THAT(ask(other), testing::HasSubstr(R"({"error":"no element)")) << other;
  }
  // A frame that reuses everything still answers.
  app_.windows.last().request_frame();
  EXPECT_EQ(ask("bounds Greeting"), R"({"bounds":{"x":10.0,"y":20.0,"width":120.0,"height":40.0}})");
}

TEST_F(Inspecting, IdleOnlyWhenNoFrameIsDueAndNoEffectQueued) {
  frame();
  // Lets work left over from opening and drawing finish; a queued effect would make the first
  // answer false.
  app_.t.run_until_parked();
  EXPECT_EQ(ask("idle"), R"({"idle":true})");
  app_.update_window(handle_, [](zazi::Window& w, zazi::App&) { w.refresh(); });
  EXPECT_EQ(ask("idle"), R"({"idle":false})");
  app_.windows.last().request_frame();
  EXPECT_EQ(ask("idle"), R"({"idle":true})");
}

// A client on its own thread, so the test thread can run the App that answers it.
class SocketClient {
 public:
  // Everything from connect to close runs on the thread; the constructor returns without waiting
  // for it and the test polls done().
  explicit SocketClient(std::string path, std::vector<std::string> lines) {
    thread_ = std::thread([this, path = std::move(path), lines = std::move(lines)] {
      int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un addr{};
      addr.sun_family = AF_UNIX;
      std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
      if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        // A failed connect also counts as done, with empty answers, so the test fails on the
        // comparison instead of pumping on.
        done_ = true;
        return;
      }
      // All queries go out in one write, so the server has to split the lines itself and keep the
      // answers in order.
      std::string all;
      for (const auto& l : lines) all += l + "\n";
      (void)!::write(fd, all.data(), all.size());
      std::string got;
      char buffer[512];
      // One newline per query ends the reading; end of file ends it earlier, when the server
      // closes first.
      while (std::count(got.begin(), got.end(), '\n') < static_cast<long>(lines.size())) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        got.append(buffer, static_cast<std::size_t>(n));
      }
      ::close(fd);
      // Stored before done_: the atomic store publishes the string, so a thread that has seen
      // done() true may read it without a lock.
      answers_ = got;
      done_ = true;
    });
  }
  ~SocketClient() { thread_.join(); }
  bool done() const { return done_; }
  std::string answers() const { return answers_; }

 private:
  std::atomic<bool> done_{false};
  std::string answers_;
  std::thread thread_;
};

TEST(TestInspectorSocket, AnswersOnAPrivateSocketAndGoesAtQuit) {
#ifdef NDEBUG
  GTEST_SKIP() << "a release build has no test inspector";
#endif
  char folder[] = "/tmp/inspect-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/inspect.sock";
  ::setenv(std::string(kTestInspectVariable).c_str(), path.c_str(), 1);
  zazi::WindowTestApp app;
  ASSERT_TRUE(app.t.update([](zazi::App& a) { return start_test_inspector(a); }));
  struct stat st {};
  ASSERT_EQ(::lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  {
    // The scope ends the client and joins its thread before the App shuts down below.
    SocketClient client(path, {"idle", "bounds Nothing", "idle"});
    // The App must run here while the client waits: the answers are computed on this thread, so a
    // plain join would wait for ever.
    ASSERT_TRUE(xruntime::testing::pump_until(app.t, [&] { return client.done(); }));
    EXPECT_EQ(client.answers(),
              "{\"idle\":true}\n{\"error\":\"no element \\\"Nothing\\\" in the last frame\"}\n{\"idle\":true}\n");
  }
  // Shutdown runs the quit handler, which destroys the server and with it the socket file the next
  // check looks for.
  app.t.with_app([](zazi::App& a) { a.shutdown(); });
  EXPECT_NE(::lstat(path.c_str(), &st), 0);
  // Starting the inspector switched recording on; stopping it does not switch it back.
  zazi::set_frame_inspection(false);
  ::unsetenv(std::string(kTestInspectVariable).c_str());
  ::rmdir(folder);
}

TEST(TestInspectorSocket, APathThatIsNoSocketIsLeftAlone) {
  char folder[] = "/tmp/inspect-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/file";
  // The temporary stream closes at the end of this statement, so the text is in the file before
  // the inspector looks at the path.
  std::ofstream(path) << "keep";
  ::setenv(std::string(kTestInspectVariable).c_str(), path.c_str(), 1);
  zazi::TestApp t;
  // listen_at() refuses before it creates or removes anything, as the path is a regular file.
  EXPECT_FALSE(t.update([](zazi::App& a) { return start_test_inspector(a); }));
  std::ifstream in(path);
  std::string kept;
  in >> kept;
  EXPECT_EQ(kept, "keep");
  ::unsetenv(std::string(kTestInspectVariable).c_str());
  ::unlink(path.c_str());
  ::rmdir(folder);
}

TEST(TestInspectorSocket, WithoutTheVariableNothingStarts) {
  ::unsetenv(std::string(kTestInspectVariable).c_str());
  zazi::TestApp t;
  // An unset variable ends the start before any socket is made, and false here is no error.
  EXPECT_FALSE(t.update([](zazi::App& a) { return start_test_inspector(a); }));
}

}  // namespace
}  // namespace tovana_ai_chat
