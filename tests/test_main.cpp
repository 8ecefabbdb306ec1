#include <gmock/gmock.h>
#include <gtest/gtest.h>

// Death tests re-run the binary for their case instead of forking it: a test binary has threads
// (workers, rasterisers, a window's GL thread) whose locks a forked child inherits held, and a
// sanitizer's child spun on one until ctest's timeout. A test that needs the fork sets it itself.
int main(int argc, char** argv) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
