#pragma once
// What the window's GPU-information query answers: read from the current OpenGL context and its EGL
// display. No vendor library is loaded.
#include <string>

namespace zazi {

struct GpuSpecs {
  bool is_software_emulated = false;
  std::string device_name;  // GL_RENDERER
  std::string driver_name;  // GL_VENDOR
  std::string driver_info;  // GL_VERSION and the EGL client APIs, or "Unknown Driver"
  friend bool operator==(const GpuSpecs&, const GpuSpecs&) = default;
};

// Builds the answer from the raw strings (any may be empty when the driver did not say).
GpuSpecs gpu_specs_from(std::string vendor, std::string renderer, std::string version, std::string client_apis);

// Reads them from the context current on this thread.
GpuSpecs current_gpu_specs(const std::string& client_apis);

}  // namespace zazi
