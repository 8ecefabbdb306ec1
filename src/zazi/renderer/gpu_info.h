#pragma once
// The window's GPU-information answer (GpuSpecs, declared with the platform window), read from the
// current OpenGL context and its EGL display: device_name = GL_RENDERER, driver_name = GL_VENDOR,
// driver_info = GL_VERSION and the EGL client APIs ("Unknown Driver" when the driver says nothing).
// No vendor library is loaded.
#include <string>

#include "zazi/platform/platform_window.h"

namespace zazi {

// Builds the answer from the raw strings (any may be empty when the driver did not say).
GpuSpecs gpu_specs_from(std::string vendor, std::string renderer, std::string version, std::string client_apis);

// Reads them from the context current on this thread.
GpuSpecs current_gpu_specs(const std::string& client_apis);

}  // namespace zazi
