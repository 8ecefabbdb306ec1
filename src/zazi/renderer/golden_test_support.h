#pragma once
// For tests: golden frames under tests/golden/ of the source tree, and one scene drawn offscreen
// and compared with its committed frame.
#include <filesystem>
#include <functional>
#include <string>

#include <tl/expected.hpp>

#include "zazi/renderer/image.h"
#include "zazi/renderer/renderer.h"
#include "zazi/scene/scene.h"

namespace zazi {

// The committed frame "<name>.png"; TOVANA_SOURCE_DIR is defined for every test binary.
inline std::filesystem::path golden_frame_path(const std::string& name) {
  return std::filesystem::path(TOVANA_SOURCE_DIR) / "tests" / "golden" / (name + ".png");
}

// Paints a scene with the offscreen renderer's atlas, draws it at the device size and compares the
// frame with the committed one; the first failing step's text is the error.
inline tl::expected<void, Error> check_golden_scene(const std::string& name, DeviceSize size, int tolerance,
                                                    const std::function<void(PlatformAtlas&, Scene&)>& paint) {
  auto renderer = Renderer::create_offscreen(size);
  if (!renderer) return tl::unexpected(Error(renderer.error().debug_text()));
  Scene scene;
  paint(*(*renderer)->sprite_atlas(), scene);
  scene.finish();
  if (auto drawn = (*renderer)->draw(scene); !drawn) return tl::unexpected(Error(drawn.error().debug_text()));
  auto image = (*renderer)->read_pixels();
  if (!image) return tl::unexpected(Error(image.error().debug_text()));
  return check_golden(*image, golden_frame_path(name), tolerance);
}

}  // namespace zazi
