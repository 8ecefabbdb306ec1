#include "zazi/renderer/gpu_info.h"

#include <algorithm>
#include <cctype>

#include "zazi/renderer/gl.h"

namespace zazi {
namespace {

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string gl_string(GLenum name) {
  const GLubyte* value = glGetString(name);
  return value != nullptr ? reinterpret_cast<const char*>(value) : "";
}

}  // namespace

GpuSpecs gpu_specs_from(std::string vendor, std::string renderer, std::string version, std::string client_apis) {
  GpuSpecs specs;
  std::string name = lower(renderer);
  // Mesa's CPU rasterisers name themselves in GL_RENDERER.
  for (const char* software : {"llvmpipe", "softpipe", "swrast", "software rasterizer"}) {
    if (name.find(software) != std::string::npos) specs.is_software_emulated = true;
  }
  specs.device_name = renderer.empty() ? "Unknown Device" : std::move(renderer);
  specs.driver_name = vendor.empty() ? "Unknown Vendor" : std::move(vendor);
  if (version.empty()) {
    specs.driver_info = "Unknown Driver";
  } else {
    specs.driver_info = std::move(version);
    if (!client_apis.empty()) specs.driver_info += " (EGL client APIs: " + client_apis + ")";
  }
  return specs;
}

GpuSpecs current_gpu_specs(const std::string& client_apis) {
  return gpu_specs_from(gl_string(GL_VENDOR), gl_string(GL_RENDERER), gl_string(GL_VERSION), client_apis);
}

}  // namespace zazi
