#pragma once
// An X11 app test that drives the pointer through XTest and draws through the frame pacing thread,
// as a window on screen does.
#include "x11_app_fixture.h"
#include "x11_readback.h"
#include "xtest_pointer.h"

namespace x11test {

class X11PacedAppTest : public X11AppTest {
 protected:
  void SetUp() override {
    X11AppTest::SetUp();
    if (!platform_) return;
    if (!xtest_available(*platform_)) GTEST_SKIP() << "no XTest";
    start_frame_pacing(*platform_);
  }
  void TearDown() override {
    if (platform_) stop_frame_pacing(*platform_);
    X11AppTest::TearDown();
  }
};

}  // namespace x11test
