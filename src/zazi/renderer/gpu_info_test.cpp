/*
 * Checks what gpu_specs_from makes of literal driver strings: a software renderer, a hardware one
 * without client APIs, and one that reports nothing.
 */
#include "zazi/renderer/gpu_info.h"

#include <gtest/gtest.h>

namespace zazi {
namespace {

TEST(GpuInfo, SoftwareRasterisersAndMissingStrings) {
  GpuSpecs llvmpipe = gpu_specs_from("Mesa", "llvmpipe (LLVM 15.0.6, 256 bits)", "4.5 (Core Profile) Mesa 22.3.6", "OpenGL OpenGL_ES");
  EXPECT_TRUE(llvmpipe.is_software_emulated);
  EXPECT_EQ(llvmpipe.device_name, "llvmpipe (LLVM 15.0.6, 256 bits)");
  EXPECT_EQ(llvmpipe.driver_name, "Mesa");
  EXPECT_EQ(llvmpipe.driver_info, "4.5 (Core Profile) Mesa 22.3.6 (EGL client APIs: OpenGL OpenGL_ES)");
  GpuSpecs hardware = gpu_specs_from("AMD", "AMD Radeon RX 6600 (radeonsi, navi23)", "4.6", "");
  EXPECT_FALSE(hardware.is_software_emulated);
  EXPECT_EQ(hardware.driver_info, "4.6");
  // A client API list alone does not count as driver information: without a version it is dropped
  // from the answer.
  GpuSpecs empty = gpu_specs_from("", "", "", "OpenGL");
  EXPECT_EQ(empty.driver_info, "Unknown Driver");
  EXPECT_EQ(empty.device_name, "Unknown Device");
  EXPECT_EQ(empty.driver_name, "Unknown Vendor");
}

}  // namespace
}  // namespace zazi
