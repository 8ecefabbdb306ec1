/*
 * Checks the logger's filter, line format, styles, path targets and first installation. Tests
 * install a filter with xlog::init(), then either ask enabled() directly or log records and read
 * the lines that a sink or a standard error capture collected. The configuration and the sink are
 * process-wide, so tests that change them in this process put the "error" filter and standard
 * error back afterwards. Tests of the environment variables run in child processes, where no
 * configuration has been installed yet.
 */
#include "xlog/log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using xlog::Level;

// Captures the lines the writer produces.
class LogTest : public ::testing::Test {
 protected:
  // The sink holds a pointer to this fixture, so TearDown has to remove it before the lines go. No
  // filter is set here; each test calls init() itself.
  void SetUp() override {
    xlog::set_sink([this](std::string_view line) { lines.emplace_back(line); });
  }
  void TearDown() override {
    xlog::set_sink(nullptr);
    xlog::init("error", "never");
  }
  std::vector<std::string> lines;
};

struct FilterCase {
  const char* filter;
  Level level;
  const char* target;
  bool enabled;
};

TEST(LogFilter, DirectivesChooseTheLevelPerTarget) {
  const FilterCase cases[] = {
      // empty filter: errors only
      {"", Level::Error, "zazi", true},
      {"", Level::Warn, "zazi", false},
      // a bare level applies everywhere, case-insensitively
      {"info", Level::Info, "xdb::query", true},
      {"info", Level::Debug, "xdb::query", false},
      {"INFO", Level::Info, "a", true},
      {"Warn", Level::Warn, "a", true},
      {"Warn", Level::Info, "a", false},
      {"trace", Level::Trace, "", true},
      {"off", Level::Error, "a", false},
      // target directives match the module and its children, not a longer name
      {"warn,zazi=debug", Level::Debug, "zazi", true},
      {"warn,zazi=debug", Level::Debug, "zazi::app::app", true},
      {"warn,zazi=debug", Level::Debug, "zazix", false},
      {"warn,zazi=debug", Level::Warn, "zazix", true},
      {"warn,zazi=debug", Level::Info, "xdb", false},
      {"warn,zazi=debug", Level::Warn, "", true},
      {"warn,zazi::app=debug", Level::Debug, "zazi", false},
      // without a bare level, other targets are off
      {"zazi=debug", Level::Error, "xdb", false},
      // a bare target allows every level
      {"zazi", Level::Trace, "zazi::window", true},
      {"zazi", Level::Error, "other", false},
      // the longest matching target wins, wherever it is written
      {"zazi::app=error,zazi=debug", Level::Debug, "zazi::app::x", false},
      {"zazi=debug,zazi::app=error", Level::Debug, "zazi::window", true},
      {"zazi=off,info", Level::Error, "zazi::x", false},
      {"zazi=off,info", Level::Info, "xdb", true},
      // for the same target the later directive wins
      {"info,debug", Level::Debug, "a", true},
      {"a=debug,a=warn", Level::Info, "a", false},
      // blanks and empty items are tolerated
      {" info , zazi = debug ,,", Level::Debug, "zazi", true},
      {" info , zazi = debug ,,", Level::Debug, "xdb", false},
  };
  for (const auto& c : cases) {
    xlog::init(c.filter, "never");
    // enabled() goes through g_max_level and then the directives. For "warn,zazi=debug" the
    // maximum is Debug, so Debug on "zazix" passes the first check and is turned down by the
    // second, where only the bare warn matches.
    EXPECT_EQ(xlog::enabled(c.level, c.target), c.enabled)
        << "filter \"" << c.filter << "\" level " << xlog::level_text(c.level) << " target \"" << c.target << "\"";
  }
  // No fixture does the clean-up here, so the filter is put back by hand.
  xlog::init("error", "never");
}

TEST(LogFilter, InvalidDirectivesAreIgnoredWithOneWarningEach) {
  struct Case {
    const char* filter;
    Level level;
    bool enabled;
  };
  // Every filter here holds exactly one broken item. "a=b=c" splits at the first '=', leaving
  // "b=c", which names no level; "=info" has no target. With no other item the filter falls back
  // to error, otherwise the valid one counts.
  const Case cases[] = {
      {"zazi=loud", Level::Error, true},  // nothing valid left: the default
      {"zazi=loud", Level::Warn, false},
      {"zazi=loud,info", Level::Info, true},
      {"=info", Level::Error, true},
      {"=info", Level::Info, false},
      {"a=b=c,debug", Level::Debug, true},
  };
  for (const auto& c : cases) {
    ::testing::internal::CaptureStderr();
    // The warnings are printed while the filter is parsed, so the capture only has to span init().
    xlog::init(c.filter, "never");
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(xlog::enabled(c.level, "zazi"), c.enabled) << c.filter;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_THAT(err, ::testing::HasSubstr("invalid logging directive")) << c.filter;
  }
  ::testing::internal::CaptureStderr();
  xlog::init("warn,zazi=debug", "never");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  xlog::init("error", "never");
}

// g_max_level has to be the maximum over the directives, whatever their targets: "trace,zazi=off"
// gives Trace although zazi is off. A lower value would make enabled() reject records that a
// directive allows.
TEST(LogFilter, MaxLevelIsTheMostVerboseDirective) {
  const std::pair<const char*, Level> cases[] = {
      {"", Level::Error}, {"warn,zazi=debug", Level::Debug}, {"off", Level::Off}, {"zazi", Level::Trace},
      {"trace,zazi=off", Level::Trace},
  };
  for (const auto& [filter, max] : cases) {
    xlog::init(filter, "never");
    EXPECT_EQ(xlog::g_max_level.load(), static_cast<std::uint8_t>(max)) << filter;
  }
  xlog::init("error", "never");
}

TEST_F(LogTest, LineCarriesFileLineElapsedLevelAndMessage) {
  xlog::init("trace", "never");
  XLOG_INFO("xstd::test", "hello world");
  XLOG_AT(Level::Warn, "xstd::test", "src/x/y.cpp", 42, std::string("built"));
  XLOG_AT(Level::Error, "xstd::test", nullptr, 0, "no location");
  ASSERT_EQ(lines.size(), 3u);
  // The path is __FILE__ as the compiler was given it, so the test needs a build that passes the
  // path relative to the source root.
  EXPECT_THAT(lines[0], ::testing::MatchesRegex("src/xlog/log_test\\.cpp:[0-9]+ \\[[0-9]+\\] - INFO - hello world\n"));
  EXPECT_THAT(lines[1], ::testing::MatchesRegex("src/x/y\\.cpp:42 \\[[0-9]+\\] - WARN - built\n"));
  EXPECT_THAT(lines[2], ::testing::MatchesRegex("unknown:0 \\[[0-9]+\\] - ERROR - no location\n"));
}

TEST_F(LogTest, EveryLevelHasItsCapitalName) {
  xlog::init("trace", "never");
  const Level levels[] = {Level::Error, Level::Warn, Level::Info, Level::Debug, Level::Trace};
  for (Level level : levels) XLOG_AT(level, "t", "f", 1, "m");
  ASSERT_EQ(lines.size(), 5u);
  const char* names[] = {"ERROR", "WARN", "INFO", "DEBUG", "TRACE"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_THAT(lines[i], ::testing::MatchesRegex(std::string("f:1 \\[[0-9]+\\] - ") + names[i] + " - m\n"));
    EXPECT_EQ(xlog::level_text(levels[i]), names[i]);
  }
}

TEST_F(LogTest, ElapsedTimeCountsFromInstallation) {
  xlog::init("info", "never");
  // Has to come after init(), which sets the start instant.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  XLOG_AT(Level::Info, "t", "f", 1, "m");
  ASSERT_EQ(lines.size(), 1u);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(lines[0], m, std::regex("\\[([0-9]+)\\]")));
  long ms = std::stol(m[1]);
  // The upper bound is loose enough for a slow machine, yet far below what a count from the
  // clock's epoch would give.
  EXPECT_GE(ms, 30);
  EXPECT_LT(ms, 5000);
}

TEST_F(LogTest, FilteredRecordsNeverEvaluateTheirMessage) {
  int evaluated = 0;
  auto message = [&] {
    ++evaluated;
    return std::string("expensive");
  };
  xlog::init("info,zazi=debug", "never");
  XLOG_DEBUG("xdb", message());   // passes the fast path, rejected for its target
  XLOG_TRACE("zazi", message());  // below every directive
  EXPECT_EQ(evaluated, 0);
  EXPECT_TRUE(lines.empty());
  // The same lambda runs once for a record that passes, which shows that the zero above comes from
  // the filter.
  XLOG_DEBUG("zazi::app", message());
  EXPECT_EQ(evaluated, 1);
  EXPECT_EQ(lines.size(), 1u);
}

TEST_F(LogTest, StyleColoursOnlyTheLevel) {
  xlog::init("info", "always");
  XLOG_AT(Level::Error, "t", "f", 1, "plain text");
  xlog::init("info", "never");
  XLOG_AT(Level::Error, "t", "f", 1, "plain text");
  // "auto" and the empty style both ask whether standard error is a terminal, so their result
  // depends on where the test runs; the sink makes no difference to it.
  xlog::init("info", "auto");
  XLOG_AT(Level::Error, "t", "f", 1, "plain text");
  xlog::init("info", "");
  XLOG_AT(Level::Error, "t", "f", 1, "plain text");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_THAT(lines[0], ::testing::MatchesRegex("f:1 \\[[0-9]+\\] - \x1b\\[31mERROR\x1b\\[0m - plain text\n"));
  EXPECT_THAT(lines[1], ::testing::MatchesRegex("f:1 \\[[0-9]+\\] - ERROR - plain text\n"));
  bool terminal = ::isatty(STDERR_FILENO) == 1;
  EXPECT_EQ(lines[2].find('\x1b') != std::string::npos, terminal);
  EXPECT_EQ(lines[3].find('\x1b') != std::string::npos, terminal);
}

struct PathCase {
  const char* path;
  const char* target;
};

// The rows also fix the edges: nothing between two slashes gives an empty target, a leading slash
// makes the first component empty so that "abs" is the second, and backslashes don't separate.
TEST(TargetFromPath, TakesTheSecondSlashSeparatedComponent) {
  const PathCase cases[] = {
      {"crates/zazi/src/platform/windows/window.rs", "zazi"},
      {"src/zazi/platform/x11/window.cpp", "zazi"},
      {"src/main.cpp", "main.cpp"},
      {"window.cpp", ""},
      {"src\\zazi\\window.cpp", ""},
      {"", ""},
      {"/abs/path.cpp", "abs"},
      {"a//b", ""},
      {"a/", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(xlog::target_from_path(c.path), c.target) << c.path;
}

TEST_F(LogTest, ErrorAtLocationPassesTheFilterForItsPathTarget) {
  // There is no bare level here, so only paths whose second component is zazi can get through; the
  // empty target of "window.cpp" matches no directive.
  xlog::init("zazi=error", "never");
  xlog::log_error_at_location("src/zazi/platform/x11/window.cpp", 120, "XOpenDisplay failed");
  xlog::log_error_at_location("src/xdb/db.cpp", 7, "not for this filter");
  xlog::log_error_at_location("window.cpp", 8, "empty target, no bare level");
  xlog::log_error_at_location("src/zazi/a.cpp", 9, "warn is filtered", Level::Warn);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_THAT(lines[0],
              ::testing::MatchesRegex("src/zazi/platform/x11/window\\.cpp:120 \\[[0-9]+\\] - ERROR - XOpenDisplay failed\n"));

  lines.clear();
  // A bare level is stored with an empty directive target, which matches even the empty target
  // that both of these paths give.
  xlog::init("error", "never");
  xlog::log_error_at_location("src\\zazi\\window.cpp", 33, "backslashes");
  xlog::log_error_at_location("", 0, "no file");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_THAT(lines[0], ::testing::MatchesRegex("src.zazi.window\\.cpp:33 \\[[0-9]+\\] - ERROR - backslashes\n"));
  EXPECT_THAT(lines[1], ::testing::MatchesRegex("unknown:0 \\[[0-9]+\\] - ERROR - no file\n"));
}

TEST(LogWriter, ConcurrentRecordsNeverInterleave) {
  xlog::init("info", "never");
  ::testing::internal::CaptureStderr();
  constexpr int kThreads = 4;
  constexpr int kLines = 300;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      // Thread 2 writes 200 times 'c' with line number 2, so a line mixed from two threads can't
      // fit the checks below.
      std::string payload(200, static_cast<char>('a' + t));
      for (int i = 0; i < kLines; ++i) XLOG_AT(Level::Info, "t", "f.cpp", static_cast<std::uint32_t>(t), payload);
    });
  }
  for (auto& th : threads) th.join();
  std::string out = ::testing::internal::GetCapturedStderr();
  std::istringstream in(out);
  std::string line;
  int count = 0;
  // The back reference asks for 199 more of the same letter, 200 in all, so a torn payload fails
  // to match.
  const std::regex shape("f\\.cpp:([0-9]) \\[[0-9]+\\] - INFO - ([a-z])\\2{199}");
  while (std::getline(in, line)) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, shape)) << line;
    EXPECT_EQ(m[2].str()[0], 'a' + std::stoi(m[1]));
    ++count;
  }
  // 4 times 300 lines: a lost record shows up here, since the loop only checks the shape of those
  // present.
  EXPECT_EQ(count, kThreads * kLines);
  xlog::init("error", "never");
}

// These run in a fresh process so that the environment is read by the first installation.
class LogEnvDeathTest : public ::testing::Test {
 protected:
  // This style runs the test binary anew for the child, so it doesn't inherit a configuration that
  // earlier tests installed, as it would after a plain fork.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(LogEnvDeathTest, EnvironmentChoosesFilterAndStyle) {
  // Only the child runs the block. Its exit code carries the result of the enabled() checks, and
  // its standard error must match the pattern, where the level is coloured because of "always".
  EXPECT_EXIT(
      {
        setenv("TOVANA_LOG", "warn,zazi=debug", 1);
        setenv("TOVANA_LOG_STYLE", "always", 1);
        xlog::init_from_env();
        XLOG_AT(Level::Debug, "zazi::app", "f", 3, "shown");
        XLOG_AT(Level::Info, "xdb", "f", 4, "hidden");
        std::exit(xlog::enabled(Level::Warn, "xdb") && !xlog::enabled(Level::Info, "xdb") ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "^f:3 \\[[0-9]+\\] - \x1b\\[34mDEBUG\x1b\\[0m - shown\n$");
}

TEST_F(LogEnvDeathTest, UnsetOrEmptyFilterMeansErrors) {
  // The null entry stands for an unset variable, since setenv() needs a string. Both variables are
  // set or cleared explicitly because the child inherits the parent's environment.
  for (const char* value : {static_cast<const char*>(nullptr), ""}) {
    EXPECT_EXIT(
        {
          if (value) {
            setenv("TOVANA_LOG", value, 1);
          } else {
            unsetenv("TOVANA_LOG");
          }
          unsetenv("TOVANA_LOG_STYLE");
          // No explicit installation: the first record installs the environment's configuration.
          bool ok = xlog::enabled(Level::Error, "a") && !xlog::enabled(Level::Warn, "a") &&
                    xlog::g_max_level.load() == static_cast<std::uint8_t>(Level::Error);
          xlog::init_from_env();  // a later installation from the environment changes nothing
          std::exit(ok && xlog::g_max_level.load() == static_cast<std::uint8_t>(Level::Error) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

}  // namespace
