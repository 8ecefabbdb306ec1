/*
 * Checks in a child process that the fatal functions write their text to standard error before
 * dying, and in this process that a captured trace is numbered from zero.
 */
#include "xstd/fatal.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FatalDeathTest, PrintsTheMessageAndAborts) {
  EXPECT_DEATH(xstd::fatal("app should run on main thread"), "^app should run on main thread\n");
}

TEST(FatalDeathTest, KeepsTheWholeMessageEvenWithEmbeddedNewlines) {
  EXPECT_DEATH(xstd::fatal("first line\nsecond line"), "first line\nsecond line\n");
}

TEST(FatalDeathTest, WithBacktraceAppendsTheMarkerAndFrames) {
  // The marker follows the message directly, then one frame a line.
  EXPECT_DEATH(xstd::fatal_with_backtrace("deref, "), "^deref, backtrace=\n +0: .*\n +1: ");
}

TEST(CaptureBacktrace, NumbersOneFrameALine) {
  std::string trace = xstd::capture_backtrace();
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace.back(), '\n');
  // Searching backwards from position 0 can match only at the start, so this is a prefix test; the
  // number is padded to width four.
  EXPECT_EQ(trace.rfind("   0: ", 0), 0u) << trace;
  EXPECT_NE(trace.find("\n   1: "), std::string::npos) << trace;
}

}  // namespace
