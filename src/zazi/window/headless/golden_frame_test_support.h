#pragma once
// For tests: a headless window's presented frame compared with its committed golden frame.
#include <gtest/gtest.h>

#include <string>

#include "zazi/renderer/golden_test_support.h"
#include "zazi/window/headless/headless_window.h"

namespace zazi::test {

inline void expect_golden_frame(HeadlessWindowControl& control, const std::string& name, int tolerance = 2) {
  auto image = control.read_frame();
  ASSERT_TRUE(image) << image.error().debug_text();
  auto checked = check_golden(*image, golden_frame_path(name), tolerance);
  EXPECT_TRUE(checked) << checked.error().debug_text();
}

}  // namespace zazi::test
