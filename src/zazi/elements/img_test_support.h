/*
 * Gives picture tests an asset source held in memory, images made from a pixel function, and a
 * window to draw them in. PictureWindow hands the source to the app before it opens the window, so
 * that a load begun by the first build already goes to it, and asks for one frame while it is
 * being constructed. From then on the test drives it: advance() and refresh() both end in frame(),
 * and the scene readers copy sprites or quads out of the last rendered frame.
 */
#pragma once
// For tests of pictures on the headless window: an in-memory asset source that counts its loads,
// generated images, and a window whose root the test builds, drawn frame by frame.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "zazi/elements/element.h"
#include "zazi/elements/img_assets.h"
#include "zazi/renderer/golden_test_support.h"
#include "zazi/window/headless/window_test_support.h"

namespace zazi::test {

class MemoryAssets final : public AssetSource {
 public:
  // The transparent comparator lets load() look up a string_view without building a std::string.
  std::map<std::string, std::string, std::less<>> files;
  mutable std::atomic<int> loads{0};

  // A lookup that misses is counted too, and gives an empty optional rather than an error. The
  // span points into the string held by `files`, so it is valid only until that entry is changed
  // or erased.
  tl::expected<std::optional<std::span<const std::uint8_t>>, Error> load(std::string_view path) const override {
    ++loads;
    auto it = files.find(path);
    if (it == files.end()) return std::nullopt;
    return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(it->second.data()), it->second.size());
  }
  tl::expected<std::vector<xstd::SharedString>, Error> list(std::string_view) const override {
    return std::vector<xstd::SharedString>{};
  }
};

// A still image: `pixel(x, y)` gives blue, green, red, alpha.
inline std::shared_ptr<RenderImage> generated_image(std::uint32_t width, std::uint32_t height,
                                                    const std::function<std::array<std::uint8_t, 4>(std::uint32_t, std::uint32_t)>& pixel,
                                                    float scale_factor = 1.0f, std::size_t frames = 1,
                                                    std::uint32_t delay_ms = 0) {
  auto image = std::make_shared<RenderImage>();
  for (std::size_t f = 0; f < frames; ++f) {
    ImageFrame frame;
    frame.width = width;
    frame.height = height;
    frame.delay = FrameDelay{delay_ms, 1};
    frame.pixels.reserve(std::size_t{width} * height * 4);
    // Rows follow each other without padding: pixel (x, y) starts at byte (y * width + x) * 4, so
    // in an image 3 wide, (1, 2) starts at byte 28. `pixel` is not told the frame number.
    for (std::uint32_t y = 0; y < height; ++y)
      for (std::uint32_t x = 0; x < width; ++x)
        for (std::uint8_t c : pixel(x, y)) frame.pixels.push_back(c);
    image->frames.push_back(std::move(frame));
  }
  // A new id per call: two images with equal pixels still count as different ones.
  image->id = next_image_id();
  image->scale_factor = scale_factor;
  return image;
}

inline std::shared_ptr<RenderImage> solid_image(std::uint32_t width, std::uint32_t height, float scale_factor = 1.0f) {
  return generated_image(width, height, [](std::uint32_t, std::uint32_t) { return std::array<std::uint8_t, 4>{200, 100, 50, 255}; },
                         scale_factor);
}

inline Style flex_start_style() {
  Style style = style_default();
  style.display = Display::Flex;
  style.align_items = AlignItems::FlexStart;
  return style;
}

// A headless window whose root element the test builds each frame; its assets are `files`, or
// `source` when given.
class PictureWindow {
 public:
  explicit PictureWindow(std::function<AnyElement(Window&, App&)> build, float width = 200.0f, float height = 100.0f,
                         float scale = 1.0f, std::map<std::string, std::string, std::less<>> files = {},
                         std::shared_ptr<const AssetSource> source = nullptr)
      : assets(std::make_shared<MemoryAssets>()) {
    assets->files = std::move(files);
    // When `source` is given, `assets` still exists but the app does not read from it, so its load
    // count stays 0.
    w.t.update([&](App& app) { set_app_asset_source(app, source ? std::move(source) : assets); });
    handle = w.open(std::move(build), width, height);
    if (scale != 1.0f) w.windows.last().simulate_scale_factor(scale);
    w.windows.last().request_frame();  // nothing run in between: loads begun here are still pending
  }

  // Runs what is due, then draws the window when something asked for it.
  void frame() {
    // Due work runs first, so that its results are in the frame requested next.
    w.t.run_until_parked();
    w.windows.last().request_frame();
  }
  void advance(Duration d) {
    w.t.advance_clock(d);
    frame();
  }
  void refresh() {
    w.update_window(handle, [](Window& window, App&) { window.refresh(); });
    frame();
  }
  template <class F>
  auto with_scene(F&& f) {
    // The result is returned by value, so the lists outlive the frame they came from. The window
    // must still be open, as the result is dereferenced unchecked.
    return *w.update_window(handle, [&](Window& window, App&) { return f(window.rendered_frame_.scene); });
  }
  std::vector<PolychromeSprite> images() {
    return with_scene([](const Scene& s) { return s.polychrome_sprites(); });
  }
  std::vector<MonochromeSprite> icons() {
    return with_scene([](const Scene& s) { return s.monochrome_sprites(); });
  }
  std::vector<Quad> quads() {
    return with_scene([](const Scene& s) { return s.quads(); });
  }
  void check_golden(const std::string& name) {
    auto image = w.windows.last().read_frame();
    // A failed ASSERT leaves only this function; the calling test goes on.
    ASSERT_TRUE(image) << image.error().debug_text();
    auto checked = zazi::check_golden(*image, golden_frame_path(name), 2);
    EXPECT_TRUE(checked) << checked.error().debug_text();
  }

  std::shared_ptr<MemoryAssets> assets;
  WindowTestApp w;
  AnyWindowHandle handle;
};

}  // namespace zazi::test
