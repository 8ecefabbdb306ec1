#include "zazi/renderer/renderer.h"

#include <gtest/gtest.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "xlog/test_capture.h"
#include "xstd/child_environment.h"
#include "zazi/renderer/device_loss.h"
#include "zazi/renderer/egl_context.h"
#include "zazi/renderer/gl_atlas.h"
#include "zazi/renderer/image.h"
#include "zazi/renderer/pipelines.h"
#include "zazi/renderer/shaders.h"
#include "zazi/renderer/test_scenes.h"
#include "zazi/scene/scene.h"

namespace zazi {
namespace {

using namespace test_scenes;

std::unique_ptr<Renderer> offscreen(DeviceSize size) {
  auto made = Renderer::create_offscreen(size);
  EXPECT_TRUE(made.has_value()) << (made ? "" : made.error().debug_text());
  return made ? std::move(*made) : nullptr;
}

std::array<int, 4> pixel(const RgbaImage& image, int x, int y) {
  const std::uint8_t* p = image.pixel(x, y);
  return {p[0], p[1], p[2], p[3]};
}

// The frame drawn for a finished scene; empty when drawing or reading it failed.
RgbaImage drawn(Renderer& renderer, const Scene& scene) {
  EXPECT_TRUE(renderer.draw(scene).has_value());
  auto image = renderer.read_pixels();
  return image ? *image : RgbaImage{};
}

// Two frames alike within one step a channel: the driver rounds a colour either way.
void expect_same_frames(const RgbaImage& a, const RgbaImage& b) {
  ASSERT_EQ(a.pixels.size(), b.pixels.size());
  EXPECT_LE(compare_images(a, b, 0).max_channel_difference, 1);
}

TEST(Renderer, ClearsToTransparentAndDrawsAQuadTopDown) {
  auto renderer = offscreen({32, 16});
  ASSERT_TRUE(renderer);
  Scene scene;
  scene.insert_primitive(quad(rect(0, 0, 8, 4), rgb(1, 0, 0)));
  scene.finish();
  ASSERT_TRUE(renderer->draw(scene).has_value());
  auto image = renderer->read_pixels();
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->width, 32);
  EXPECT_EQ(image->height, 16);
  // Row 0 is the top of the frame.
  EXPECT_EQ(pixel(*image, 2, 1), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_EQ(pixel(*image, 20, 10), (std::array<int, 4>{0, 0, 0, 0}));
  EXPECT_EQ(pixel(*image, 2, 10), (std::array<int, 4>{0, 0, 0, 0}));
}

TEST(Renderer, EmptySceneGivesATransparentFrame) {
  auto renderer = offscreen({8, 8});
  ASSERT_TRUE(renderer);
  Scene scene;
  scene.insert_primitive(quad(rect(0, 0, 8, 8), rgb(0, 1, 0)));
  scene.finish();
  ASSERT_TRUE(renderer->draw(scene).has_value());
  Scene empty;
  empty.finish();
  ASSERT_TRUE(renderer->draw(empty).has_value());
  auto image = renderer->read_pixels();
  ASSERT_TRUE(image.has_value());
  for (std::uint8_t byte : image->pixels) ASSERT_EQ(byte, 0);
}

TEST(Renderer, InstanceBuffersGrowToThePowerOfTwoAndLogIt) {
  auto renderer = offscreen({64, 64});
  ASSERT_TRUE(renderer);
  xlog::testing::LogCapture logs("zazi=info");
  Scene scene;
  for (int i = 0; i < 5; ++i) scene.insert_primitive(shadow(rect(i * 10.0f, 0, 8, 8), 2, 0, 0, 0, rgb(0, 0, 0, 0.5f), 1));
  for (int i = 0; i < 65; ++i) scene.insert_primitive(quad(rect(static_cast<float>(i % 8) * 8, 20, 8, 8), rgb(0, 0, 1)));
  scene.finish();
  ASSERT_TRUE(renderer->draw(scene).has_value());
  auto infos = logs.messages("INFO");
  EXPECT_EQ(std::count(infos.begin(), infos.end(), "Updating shadow_pipeline buffer size from 4 to 8"), 1);
  // Sixty-five overlapping quads may split into several batches; none of them exceeds 65.
  for (const std::string& line : infos) {
    if (line.rfind("Updating quad_pipeline", 0) == 0) {
      EXPECT_EQ(line, "Updating quad_pipeline buffer size from 64 to 128");
    }
  }
  // A second, smaller frame keeps the grown buffers and logs nothing.
  logs.clear();
  ASSERT_TRUE(renderer->draw(scene).has_value());
  EXPECT_TRUE(logs.messages("INFO").empty());
}

TEST(Renderer, OneBatchOf513SpritesGrowsTheMonochromeBufferOnce) {
  auto renderer = offscreen({64, 64});
  ASSERT_TRUE(renderer);
  // Drawn whole, each frame uploads every sprite (a frame drawn over damage uploads those it draws).
  renderer->set_frame_reuse(false);
  auto tile = renderer->sprite_atlas()->get_or_insert_with(glyph_key(7), [] {
    return AtlasFillResult(AtlasFill::owning({DevicePixels(4), DevicePixels(4)}, std::vector<std::uint8_t>(16, 255)));
  });
  ASSERT_TRUE(tile.has_value() && tile->has_value());
  auto draw_sprites = [&](int count) {
    Scene scene;
    scene.push_layer(rect(0, 0, 64, 64));
    for (int i = 0; i < count; ++i) scene.insert_primitive(mono_sprite(rect(static_cast<float>(i % 16) * 4, 0, 4, 4), rgb(1, 1, 1), **tile));
    scene.pop_layer();
    scene.finish();
    return renderer->draw(scene);
  };
  xlog::testing::LogCapture logs("zazi=info");
  ASSERT_TRUE(draw_sprites(512).has_value());
  EXPECT_TRUE(logs.messages("INFO").empty());
  ASSERT_TRUE(draw_sprites(513).has_value());
  EXPECT_EQ(logs.messages("INFO"), std::vector<std::string>{"Updating monochrome_sprite_pipeline buffer size from 512 to 1024"});
}

TEST(Renderer, ZeroSizedSurfaceIsNotDrawnAndIsNoError) {
  auto renderer = offscreen({16, 16});
  ASSERT_TRUE(renderer);
  ASSERT_TRUE(renderer->resize({0, 0}).has_value());
  EXPECT_EQ(renderer->size(), (DeviceSize{0, 0}));
  Scene scene;
  scene.insert_primitive(quad(rect(0, 0, 4, 4), rgb(1, 0, 0)));
  scene.finish();
  EXPECT_TRUE(renderer->draw(scene).has_value());
  ASSERT_TRUE(renderer->resize({20, 10}).has_value());
  ASSERT_TRUE(renderer->draw(scene).has_value());
  auto image = renderer->read_pixels();
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->width, 20);
  EXPECT_EQ(image->height, 10);
  EXPECT_EQ(pixel(*image, 1, 1), (std::array<int, 4>{255, 0, 0, 255}));
}

// The frame's constants (the viewport among them) are kept from frame to frame until they change:
// a box at fixed device pixels stays there over each size the target takes, back and forth.
TEST(Renderer, BoxKeepsItsDevicePixelsAcrossResizes) {
  auto renderer = offscreen({32, 16});
  ASSERT_TRUE(renderer);
  Scene scene;
  scene.insert_primitive(quad(rect(2, 2, 4, 4), rgb(1, 0, 0)));
  scene.finish();
  const DeviceSize sizes[] = {{32, 16}, {32, 16}, {16, 32}, {7, 9}, {0, 0}, {16, 32}, {32, 16}};
  for (const DeviceSize& size : sizes) {
    SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
    ASSERT_TRUE(renderer->resize(size).has_value());
    ASSERT_TRUE(renderer->draw(scene).has_value());
    if (size.width == 0) continue;
    const RgbaImage image = drawn(*renderer, scene);
    ASSERT_EQ(image.width, size.width);
    EXPECT_EQ(pixel(image, 2, 2), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(image, 5, 5), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(image, 1, 1), (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(pixel(image, 6, 6), (std::array<int, 4>{0, 0, 0, 0}));
  }
}

// A scene handed over again as it was is not drawn again (the target shows it), but the target
// made again (a resize there and back) takes it drawn afresh.
TEST(Renderer, ASceneHandedOverAgainIsDrawnAgainOnlyOnATargetMadeAgain) {
  auto renderer = offscreen({32, 16});
  ASSERT_TRUE(renderer);
  Scene scene;
  scene.insert_primitive(quad(rect(2, 2, 4, 4), rgb(1, 0, 0)));
  scene.finish();
  auto shown = [&] {
    EXPECT_TRUE(renderer->finish().has_value());
    auto image = renderer->read_pixels();
    return image ? pixel(*image, 3, 3) : std::array<int, 4>{};
  };
  ASSERT_TRUE(renderer->submit(scene).has_value());
  EXPECT_EQ(shown(), (std::array<int, 4>{255, 0, 0, 255}));
  ASSERT_TRUE(renderer->submit(scene).has_value());
  EXPECT_EQ(shown(), (std::array<int, 4>{255, 0, 0, 255}));
  ASSERT_TRUE(renderer->resize({16, 32}).has_value());
  ASSERT_TRUE(renderer->resize({32, 16}).has_value());
  ASSERT_TRUE(renderer->submit(scene).has_value());
  EXPECT_EQ(shown(), (std::array<int, 4>{255, 0, 0, 255})) << "the target made again is drawn";
}

TEST(Renderer, GpuInfoNamesTheDriver) {
  auto renderer = offscreen({4, 4});
  ASSERT_TRUE(renderer);
  auto specs = renderer->gpu_info();
  ASSERT_TRUE(specs.has_value());
  EXPECT_FALSE(specs->device_name.empty());
  EXPECT_FALSE(specs->driver_name.empty());
  EXPECT_NE(specs->driver_info.find("EGL client APIs: "), std::string::npos) << specs->driver_info;
  if (specs->device_name.find("llvmpipe") != std::string::npos) {
    EXPECT_TRUE(specs->is_software_emulated);
  }
}

// A display initialised while another thread opens and closes a library: keeping the driver loaded
// must not wait on the loader against that thread (it deadlocked one start in about forty, the
// window never drawn). A hang fails after a minute instead of holding the suite.
TEST(Renderer, StartsWhileAnotherThreadOpensALibrary) {
  constexpr const char* kLibrary = "libtasn1.so.6";  // loaded by neither the tests nor the driver
  if (void* h = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL)) {
    dlclose(h);
  } else {
    GTEST_SKIP() << kLibrary << " is not on this machine";
  }
  std::atomic<bool> stop{false};
  std::thread opener([&] {
    while (!stop.load()) {
      if (void* h = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL)) dlclose(h);
    }
  });
  auto starts = std::async(std::launch::async, [] {
    for (int i = 0; i < 40; ++i) {
      if (!Renderer::create_offscreen({16, 16})) return false;
    }
    return true;
  });
  if (starts.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    std::fprintf(stderr, "the renderer's start waited on the loader for a minute\n");
    std::_Exit(1);
  }
  stop = true;
  opener.join();
  EXPECT_TRUE(starts.get());
}

// The software rasteriser's threads, by the number in their names ("llvmpipe-0", ...): a window's
// frames draw a strip or a caret, and each more thread costs CPU and, on a busy machine, frames
// over their budget. The tests' environment chooses no threads (cmake/software_gl.env), so the
// count is looked at in a process of this binary started without that choice.
TEST(Renderer, TheSoftwareRasteriserRunsAtMostTwoThreads) {
  if (std::getenv("TOVANA_RASTERISER_THREADS_CHILD") == nullptr) {
    EXPECT_EQ(xstd::exit_status_of_test_alone("Renderer.TheSoftwareRasteriserRunsAtMostTwoThreads",
                                              {{"LP_NUM_THREADS", ""}, {"TOVANA_RASTERISER_THREADS_CHILD", "1"}, {"ASAN_OPTIONS", "intercept_tls_get_addr=0:detect_leaks=0"}}),
              0)
        << "the process on its own failed (its output above)";
    return;
  }
  auto renderer = offscreen({64, 64});
  ASSERT_TRUE(renderer);
  auto specs = renderer->gpu_info();
  ASSERT_TRUE(specs.has_value());
  if (specs->device_name.find("llvmpipe") == std::string::npos) GTEST_SKIP() << "not the software rasteriser";
  Scene scene;
  scene.insert_primitive(quad(rect(4, 4, 40, 40), rgb(1, 0, 0)));
  scene.finish();
  ASSERT_FALSE(drawn(*renderer, scene).pixels.empty());
  std::vector<std::string> threads;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::string name;
    std::getline(std::ifstream(task.path() / "comm"), name);
    if (name.rfind("llvmpipe-", 0) == 0) threads.push_back(name);
  }
  EXPECT_FALSE(threads.empty());
  for (const std::string& name : threads) EXPECT_LT(std::stoi(name.substr(9)), 2) << name;
}

// Batches of solid fills draw with cheaper programs (one for solid borders, one for no borders); each
// must paint what the full one paints. One gradient quad outside the frame sends the same batch
// through the full program.
TEST(Renderer, CheaperQuadProgramsDrawWhatTheFullQuadProgramDraws) {
  struct QuadCase {
    ScaledBounds bounds;
    Hsla fill;
    ScaledCorners radii;
    ScaledEdges widths;
  };
  const struct {
    const char* name;
    std::vector<QuadCase> quads;
  } batches[] = {
      {"solid borders",
       {
           {rect(0, 0, 96, 48), rgb(0.95f, 0.95f, 0.9f), corners(0, 0, 0, 0), edges(0, 0, 0, 0)},
           {rect(2.5f, 2.5f, 28, 20), rgb(0.2f, 0.5f, 0.9f, 0.7f), corners(0, 6, 10, 2), edges(1, 2, 3, 4)},
           {rect(34, 3, 26, 18), rgb(1, 1, 1, 0), corners(9, 9, 9, 9), edges(2, 2, 2, 2)},
           {rect(64.25f, 2, 28, 40), rgb(0.9f, 0.3f, 0.1f), corners(14, 0, 14, 0), edges(0, 5, 0, 5)},
           {rect(4, 26, 56, 18), rgb(0.1f, 0.6f, 0.3f, 0.5f), corners(3, 3, 3, 3), edges(20, 0, 0, 0)},
       }},
      {"no borders",
       {
           {rect(0, 0, 96, 48), rgb(0.95f, 0.95f, 0.9f), corners(0, 0, 0, 0), edges(0, 0, 0, 0)},
           {rect(2.5f, 2.5f, 28, 20), rgb(0.2f, 0.5f, 0.9f, 0.7f), corners(0, 6, 10, 2), edges(0, 0, 0, 0)},
           {rect(34, 3, 26, 18), rgb(1, 1, 1, 0), corners(9, 9, 9, 9), edges(0, 0, 0, 0)},
           {rect(64.25f, 2, 28, 40), rgb(0.9f, 0.3f, 0.1f), corners(30, 0, 14, 0), edges(0, 0, 0, 0)},
           {rect(4.5f, 26.75f, 3, 18), rgb(0.1f, 0.6f, 0.3f, 0.5f), corners(3, 3, 3, 3), edges(0, 0, 0, 0)},
       }},
  };
  auto renderer = offscreen({96, 48});
  ASSERT_TRUE(renderer);
  for (const auto& batch : batches) {
    SCOPED_TRACE(batch.name);
    auto draw = [&](bool with_gradient) -> RgbaImage {
      Scene scene;
      for (const QuadCase& q : batch.quads) {
        Quad made = quad(q.bounds, q.fill);
        made.corner_radii = q.radii;
        made.border_widths = q.widths;
        made.border_color = rgb(0.1f, 0.1f, 0.3f, 0.8f);
        scene.insert_primitive(made);
      }
      if (with_gradient) {
        Quad outside = quad(rect(500, 500, 10, 10), rgb(0, 0, 0));
        outside.fill = background_linear({90, ColorSpace::Srgb, {ColorStop{0, rgb(1, 0, 0)}, ColorStop{1, rgb(0, 0, 1)}}});
        scene.insert_primitive(outside);
      }
      scene.finish();
      int batches = 0;
      BatchIterator it = scene.batches();
      while (it.next()) ++batches;
      EXPECT_EQ(batches, 1);
      return drawn(*renderer, scene);
    };
    RgbaImage cheap = draw(false);
    RgbaImage full = draw(true);
    ASSERT_NO_FATAL_FAILURE(expect_same_frames(cheap, full));
  }
}

// A batch of shadows without blur (row rules, rings, inset edges) takes the program without the
// blur's loop: what it draws is what the full program draws for the same shadows.
TEST(Renderer, TheSharpShadowProgramDrawsWhatTheFullShadowProgramDraws) {
  auto renderer = offscreen({96, 48});
  ASSERT_TRUE(renderer);
  auto draw = [&](bool with_blurred) -> RgbaImage {
    Scene scene;
    // Under every shadow, the one out of view included, so that all of them draw in one batch.
    scene.insert_primitive(quad(rect(0, 0, 1000, 1000), rgb(0.95f, 0.95f, 0.9f)));
    scene.insert_primitive(shadow(rect(4, 4, 40, 16), 0, 0, 0, -1, rgb(0.1f, 0.1f, 0.4f, 0.5f), 0, true));
    scene.insert_primitive(shadow(rect(50.5f, 4.25f, 40, 16), 0, 1, 0, 0, rgb(0, 0, 0.2f, 0.6f), 6));
    scene.insert_primitive(shadow(rect(6, 26, 36, 18), 0, -2, 1.5f, 2, rgb(0.3f, 0, 0, 0.4f), 4, true));
    scene.insert_primitive(shadow(rect(52, 28, 38, 14), 0.08f, 2, 0, 3, rgb(0, 0.2f, 0, 0.7f), 7));
    if (with_blurred) scene.insert_primitive(shadow(rect(500, 500, 10, 10), 8, 0, 0, 0, rgb(0, 0, 0, 0.5f), 2));
    scene.finish();
    int shadow_batches = 0;
    BatchIterator it = scene.batches();
    while (auto batch = it.next()) shadow_batches += batch->kind == PrimitiveKind::Shadow;
    EXPECT_EQ(shadow_batches, 1);
    return drawn(*renderer, scene);
  };
  const RgbaImage sharp = draw(false);
  const RgbaImage full = draw(true);
  ASSERT_NO_FATAL_FAILURE(expect_same_frames(sharp, full));
  // Something was drawn: the inset rule at the bottom edge of the first box.
  EXPECT_NE(pixel(sharp, 20, 19), pixel(sharp, 20, 10));
}

// Large opaque rectangles are cleared instead of shaded: the frame is what the quad program draws,
// for rectangles under, between and over translucent and fractional ones, and cut by a mask.
TEST(Renderer, OpaqueRectanglesClearedDrawWhatTheQuadProgramDraws) {
  auto renderer = offscreen({160, 120});
  ASSERT_TRUE(renderer);
  auto draw = [&](bool shaded) -> RgbaImage {
    std::vector<Quad> quads = {
        quad(rect(0, 0, 160, 120), rgb(0.95f, 0.95f, 0.9f)),
        quad(rect(10, 10, 50, 50), rgb(0.9f, 0.2f, 0.1f, 0.5f)),
        quad(rect(20, 20, 100, 80), rgb(0.2f, 0.5f, 0.9f)),
        quad(rect(30.5f, 30.5f, 40, 40), rgb(0.1f, 0.6f, 0.3f, 0.6f)),
        quad(rect(5.5f, 70.25f, 90, 40), rgb(0.7f, 0.1f, 0.7f)),
        quad(rect(60.5f, 40.5f, 99, 79), rgb(0.3f, 0.3f, 0.1f), ContentMask{rect(70, 50, 80, 60)}),
        quad(rect(100, 0, 60, 120), rgb(0.0f, 0.0f, 0.0f, 0.25f)),
    };
    quads[3].corner_radii = corners(8, 8, 8, 8);
    Scene scene;
    for (Quad q : quads) {
      // A transparent hairline border keeps a quad in the shader without changing its pixels.
      if (shaded) {
        q.border_widths = edges(0.25f, 0.25f, 0.25f, 0.25f);
        q.border_color = rgb(0, 0, 0, 0);
      }
      scene.insert_primitive(q);
    }
    scene.finish();
    return drawn(*renderer, scene);
  };
  const RgbaImage cleared = draw(false);
  const RgbaImage shaded = draw(true);
  ASSERT_NO_FATAL_FAILURE(expect_same_frames(cleared, shaded));
  // The masked rectangle covers its mask's pixels only.
  EXPECT_EQ(pixel(cleared, 75, 55), pixel(shaded, 75, 55));
  EXPECT_NE(pixel(cleared, 65, 45), pixel(cleared, 75, 55));
}

// Rectangles cut by a mask on whole pixels are scissored instead of clipped by the shaders' planes:
// the frame is what the planes draw (the same mask a hair off whole pixels keeps them), for every
// rectangle kind, cut on every side and next to uncut ones.
TEST(Renderer, RectanglesScissoredToTheirMaskDrawWhatClipPlanesDraw) {
  auto renderer = offscreen({120, 90});
  ASSERT_TRUE(renderer);
  auto tile = renderer->sprite_atlas()->get_or_insert_with(glyph_key(21), [] {
    return AtlasFillResult(AtlasFill::owning({DevicePixels(12), DevicePixels(12)}, ring_glyph(12, 0.25f)));
  });
  ASSERT_TRUE(tile.has_value() && tile->has_value());
  auto draw = [&](float hair) -> RgbaImage {
    const ContentMask mask{rect(20 + hair, 15 + hair, 70 - 2 * hair, 55 - 2 * hair)};
    Scene scene;
    scene.insert_primitive(quad(rect(0, 0, 120, 90), rgb(0.95f, 0.95f, 0.9f)));
    scene.insert_primitive(shadow(rect(14, 40, 30, 20), 6, 0, 2, 2, rgb(0, 0, 0, 0.5f), 4, false, mask));
    Quad rounded = quad(rect(60, 8, 40, 30), rgb(0.2f, 0.5f, 0.9f, 0.8f), mask);
    rounded.corner_radii = corners(9, 9, 9, 9);
    scene.insert_primitive(rounded);
    scene.insert_primitive(quad(rect(30, 30, 20, 10), rgb(0.9f, 0.3f, 0.1f), mask));
    scene.insert_primitive(quad(rect(80.5f, 60.25f, 20, 20), rgb(0.1f, 0.6f, 0.3f, 0.7f), mask));
    scene.insert_primitive(underline(rect(12, 50, 40, 3), rgb(0.3f, 0.1f, 0.6f), 2, true, mask));
    for (float x : {14.0f, 40.0f, 84.0f}) {
      for (float y : {10.0f, 40.0f, 64.0f}) scene.insert_primitive(mono_sprite(rect(x, y, 12, 12), rgb(0.1f, 0.1f, 0.1f), **tile, mask));
    }
    scene.finish();
    return drawn(*renderer, scene);
  };
  const RgbaImage scissored = draw(0);
  const RgbaImage planes = draw(1.0f / 64);
  ASSERT_NO_FATAL_FAILURE(expect_same_frames(scissored, planes));
  // The mask cut: the quad that crosses its top edge is drawn below it only.
  EXPECT_EQ(pixel(scissored, 75, 12), pixel(scissored, 5, 5));
  EXPECT_NE(pixel(scissored, 75, 20), pixel(scissored, 5, 5));
}

// A blurred shadow is drawn only around the opaque box drawn over it later: the frame is what the
// whole shadow under the box draws (a transparent hairline border keeps the box from covering).
TEST(Renderer, AShadowDrawnAroundTheOpaqueBoxOverItDrawsWhatTheWholeShadowDraws) {
  auto renderer = offscreen({160, 120});
  ASSERT_TRUE(renderer);
  auto draw = [&](bool covering) -> RgbaImage {
    Scene scene;
    scene.insert_primitive(quad(rect(0, 0, 160, 120), rgb(0.95f, 0.95f, 0.9f)));
    const ScaledBounds panel = rect(30.5f, 40, 100, 50);
    scene.insert_primitive(shadow(panel, 8, 0, 0, 2, rgb(0, 0, 0, 0.4f), 12));
    scene.insert_primitive(shadow(panel, 12, 2, 3, 4, rgb(0.2f, 0, 0.4f, 0.3f), 12, false, ContentMask{rect(0, 0, 100, 120)}));
    Quad box = quad(panel, rgb(0.3f, 0.6f, 0.9f));
    box.corner_radii = corners(12, 12, 4, 12);
    if (!covering) {
      box.border_widths = edges(0.25f, 0.25f, 0.25f, 0.25f);
      box.border_color = rgb(0, 0, 0, 0);
    }
    scene.insert_primitive(box);
    scene.finish();
    return drawn(*renderer, scene);
  };
  const RgbaImage around = draw(true);
  const RgbaImage whole = draw(false);
  ASSERT_NO_FATAL_FAILURE(expect_same_frames(around, whole));
  // The shadow shows beyond the box.
  EXPECT_NE(pixel(around, 80, 93), pixel(around, 80, 5));
}

// A frame whose opaque boxes are cleared over the whole target skips its own clear: nothing of the
// frame before shows through, and where a row is left uncovered the frame is cleared after all.
TEST(Renderer, AFrameCoveredByItsClearsKeepsNothingOfTheFrameBefore) {
  auto renderer = offscreen({128, 80});
  ASSERT_TRUE(renderer);
  auto frame = [&](bool after_red, float gap) -> RgbaImage {
    if (after_red) {
      Scene red;
      red.insert_primitive(quad(rect(0, 0, 128, 80), rgb(1, 0, 0)));
      red.finish();
      EXPECT_TRUE(renderer->draw(red).has_value());
    }
    Scene scene;
    scene.insert_primitive(quad(rect(0, 0, 128, 40), rgb(0.2f, 0.3f, 0.4f)));
    scene.insert_primitive(quad(rect(0, 40 + gap, 128, 40 - gap), rgb(0.9f, 0.9f, 0.8f)));
    scene.insert_primitive(quad(rect(10, 30, 50, 20), rgb(0.1f, 0.7f, 0.2f, 0.5f)));
    scene.finish();
    return drawn(*renderer, scene);
  };
  for (float gap : {0.0f, 1.0f}) {
    SCOPED_TRACE(gap);
    const RgbaImage after_red = frame(true, gap);
    const RgbaImage fresh = frame(false, gap);
    ASSERT_EQ(after_red.pixels.size(), fresh.pixels.size());
    // The driver rounds a clear's colour one way or the other by where it falls in its batch.
    EXPECT_LE(compare_images(after_red, fresh, 0).max_channel_difference, 1);
  }
  EXPECT_EQ(pixel(frame(true, 1.0f), 80, 40), (std::array<int, 4>{0, 0, 0, 0}));
}

// Long batches go to the driver in several draws; every rectangle of every draw lands where it
// belongs, for quads and for sprites.
TEST(Renderer, BatchesLongerThanOneDrawDrawEveryRectangle) {
  constexpr int kColumns = 64;
  constexpr int kRows = 40;  // 2,560 one-pixel rectangles: several draws' worth
  auto renderer = offscreen({kColumns, kRows});
  ASSERT_TRUE(renderer);
  auto tile = renderer->sprite_atlas()->get_or_insert_with(glyph_key(9), [] {
    return AtlasFillResult(AtlasFill::owning({DevicePixels(1), DevicePixels(1)}, std::vector<std::uint8_t>(1, 255)));
  });
  ASSERT_TRUE(tile.has_value() && tile->has_value());
  auto level = [](int x, int y) { return static_cast<float>((x * 7 + y * 13) % 256) / 255.0f; };
  for (bool sprites : {false, true}) {
    SCOPED_TRACE(sprites ? "monochrome sprites" : "quads");
    Scene scene;
    if (sprites) scene.push_layer(rect(0, 0, kColumns, kRows));
    for (int y = 0; y < kRows; ++y) {
      for (int x = 0; x < kColumns; ++x) {
        ScaledBounds cell = rect(static_cast<float>(x), static_cast<float>(y), 1, 1);
        Hsla color = rgb(level(x, y), 0, 1.0f - level(x, y));
        if (sprites) scene.insert_primitive(mono_sprite(cell, color, **tile));
        else scene.insert_primitive(quad(cell, color));
      }
    }
    if (sprites) scene.pop_layer();
    scene.finish();
    ASSERT_TRUE(renderer->draw(scene).has_value());
    auto image = renderer->read_pixels();
    ASSERT_TRUE(image.has_value());
    int wrong = 0;
    for (int y = 0; y < kRows; ++y) {
      for (int x = 0; x < kColumns; ++x) {
        std::array<int, 4> got = pixel(*image, x, y);
        int red = static_cast<int>(std::lround(level(x, y) * 255));
        if (std::abs(got[0] - red) > 1 || got[1] != 0 || std::abs(got[2] - (255 - red)) > 1 || got[3] != 255) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

// Sprite batches drawn at their tiles' size on whole pixels sample the nearest texel; that must paint
// what linear filtering paints (one sprite at a fraction of a pixel, outside the frame, sends the same
// batch through linear filtering), and a batch off the texel grid must still blend between texels.
TEST(Renderer, SpritesOnTheTexelGridDrawWhatLinearFilteringDraws) {
  auto renderer = offscreen({64, 32});
  ASSERT_TRUE(renderer);
  PlatformAtlas& atlas = *renderer->sprite_atlas();
  auto glyph = atlas.get_or_insert_with(glyph_key(11), [] {
    return AtlasFillResult(AtlasFill::owning({DevicePixels(12), DevicePixels(12)}, ring_glyph(12, 0.25f)));
  });
  auto image = atlas.get_or_insert_with(image_key(12), [] {
    return AtlasFillResult(AtlasFill::owning({DevicePixels(16), DevicePixels(8)}, checker_image(16, 8, 2)));
  });
  auto ramp = atlas.get_or_insert_with(glyph_key(13), [] {
    return AtlasFillResult(AtlasFill::owning({DevicePixels(2), DevicePixels(1)}, std::vector<std::uint8_t>{0, 255}));
  });
  ASSERT_TRUE(glyph && *glyph && image && *image && ramp && *ramp);
  auto frame = [&](const std::function<void(Scene&)>& paint) -> RgbaImage {
    Scene scene;
    scene.insert_primitive(quad(rect(0, 0, 64, 32), rgb(1, 1, 1)));
    scene.push_layer(rect(0, 0, 64, 32));
    paint(scene);
    scene.pop_layer();
    scene.finish();
    EXPECT_TRUE(renderer->draw(scene).has_value());
    auto pixels = renderer->read_pixels();
    return pixels ? *pixels : RgbaImage{};
  };
  const struct {
    const char* name;
    std::function<void(Scene&, bool)> paint;  // the flag adds the sprite off the grid, outside the frame
  } cases[] = {
      {"monochrome", [&](Scene& s, bool off_grid) {
         s.insert_primitive(mono_sprite(rect(3, 4, 12, 12), rgb(0, 0, 0), **glyph));
         s.insert_primitive(mono_sprite(rect(20, 4, 12, 12), rgb(0.8f, 0.1f, 0.1f), **glyph));
         MonochromeSprite moved = mono_sprite(rect(36, 4, 12, 12), rgb(0.1f, 0.2f, 0.9f), **glyph);
         moved.transformation.translation = {5, 12};
         s.insert_primitive(moved);
         if (off_grid) s.insert_primitive(mono_sprite(rect(100.5f, 4, 12, 12), rgb(0, 0, 0), **glyph));
       }},
      {"polychrome", [&](Scene& s, bool off_grid) {
         s.insert_primitive(poly_sprite(rect(2, 2, 16, 8), **image));
         s.insert_primitive(poly_sprite(rect(24, 12, 16, 8), **image, 3, 0.6f));
         if (off_grid) s.insert_primitive(poly_sprite(rect(100, 2, 32, 16), **image));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RgbaImage nearest = frame([&](Scene& s) { c.paint(s, false); });
    RgbaImage linear = frame([&](Scene& s) { c.paint(s, true); });
    ASSERT_NO_FATAL_FAILURE(expect_same_frames(nearest, linear));
  }
  // Two texels stretched over eight pixels: the middle pixels lie between black and white.
  RgbaImage stretched = frame([&](Scene& s) { s.insert_primitive(mono_sprite(rect(8, 8, 8, 1), rgb(0, 0, 0), **ramp)); });
  for (int x = 10; x < 14; ++x) {
    int level = pixel(stretched, x, 8)[0];
    EXPECT_GT(level, 5) << x;
    EXPECT_LT(level, 250) << x;
  }
}

// A first start's window waits for states compiled on other threads. A frame that arrives while
// they compile loads each state it draws with as soon as that one is done, not once the frame
// reaches it (the frame's first draw, its shadows, would wait for the slowest and the rest would
// then load one after another); it waits for no state it draws nothing with (a window of one box
// is a clear). Its pixels are those of a renderer that waited for nothing (within the driver's
// rounding: a clear of part of the target after a state loaded ahead may round a channel down).
TEST(Renderer, AFrameWaitingForCompiledStatesLoadsEachItDrawsWithAsSoonAsItIsDone) {
  const auto glyph_of = [](Renderer& r) {
    return r.sprite_atlas()->get_or_insert_with(glyph_key(21), [] {
      return AtlasFillResult(AtlasFill::owning({DevicePixels(12), DevicePixels(12)}, ring_glyph(12, 0.25f)));
    });
  };
  struct Case {
    const char* name;
    std::function<void(Scene&, const AtlasTile&)> paint;
    std::size_t loaded_while_shadows_compile;
    bool waits_for_shadows;
    std::size_t loaded;
  };
  const Case cases[] = {
      {"shadows, a bordered box, a clear of part of the target, text both ways",
       [](Scene& s, const AtlasTile& glyph) {
         // Shadows first: the frame's first draw is with the state compiled last.
         s.insert_primitive(shadow(rect(20, 16, 50, 30), 6, 0, 0, 2, rgb(0, 0, 0, 0.5f), 8));
         s.insert_primitive(quad(rect(0, 0, 128, 96), rgb(0.95f, 0.95f, 0.9f)));
         Quad box = quad(rect(20, 16, 50, 30), rgb(0.3f, 0.6f, 0.9f));
         box.border_widths = edges(1, 1, 1, 1);
         box.border_color = rgb(0.1f, 0.1f, 0.1f);
         s.insert_primitive(box);
         s.insert_primitive(quad(rect(0, 56, 128, 40), rgb(0.8f, 0.2f, 0.2f)));  // cleared: part of the target
         s.insert_primitive(mono_sprite(rect(30, 24, 12, 12), rgb(0, 0, 0), glyph));
         s.insert_primitive(mono_sprite(rect(50.5f, 24, 12, 12), rgb(0, 0, 0), glyph));
       },
       4, true, 5},
      {"one box over the whole target", [](Scene& s, const AtlasTile&) { s.insert_primitive(quad(rect(0, 0, 128, 96), rgb(1, 1, 1))); },
       0, false, 0},
      {"text on the texel grid over one box",
       [](Scene& s, const AtlasTile& glyph) {
         s.insert_primitive(quad(rect(0, 0, 128, 96), rgb(1, 1, 1)));
         s.insert_primitive(mono_sprite(rect(30, 24, 12, 12), rgb(0, 0, 0), glyph));
       },
       1, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto renderer = offscreen({128, 96});
    auto plain = offscreen({128, 96});
    ASSERT_TRUE(renderer && plain);
    auto glyph = glyph_of(*renderer);
    auto plain_glyph = glyph_of(*plain);
    ASSERT_TRUE(glyph && *glyph && plain_glyph && *plain_glyph);
    Scene scene, plain_scene;
    c.paint(scene, **glyph);
    c.paint(plain_scene, **plain_glyph);
    scene.finish();
    plain_scene.finish();

    std::promise<void> shadows_compiled;
    std::promise<void> compiled;
    compiled.set_value();
    const std::shared_future<void> done = compiled.get_future().share();
    // Text both ways, bordered boxes, a clear of part of the target and underlines done; shadows not yet.
    renderer->fill_states_for_testing({{3, shadows_compiled.get_future().share()}, {0, done}, {kScissoredClear, done},
                                       {2, done}, {5, done}, {4, done}});
    auto frame = std::async(std::launch::async, [&] { return renderer->draw(scene); });
    // Bounded, so that a frame that loads nothing ahead, or waits for what it does not draw, fails
    // instead of hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    if (c.waits_for_shadows) {
      while (renderer->filled_states_loaded_for_testing() < c.loaded_while_shadows_compile &&
             std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    } else {
      EXPECT_EQ(frame.wait_until(deadline), std::future_status::ready) << "waited for a state it draws nothing with";
    }
    EXPECT_EQ(renderer->filled_states_loaded_for_testing(), c.loaded_while_shadows_compile)
        << "loaded while the shadows' state compiles";
    shadows_compiled.set_value();
    ASSERT_TRUE(frame.get().has_value());
    EXPECT_EQ(renderer->filled_states_loaded_for_testing(), c.loaded);
    auto pixels = renderer->read_pixels();
    ASSERT_TRUE(pixels.has_value());
    ASSERT_NO_FATAL_FAILURE(expect_same_frames(*pixels, drawn(*plain, plain_scene)));
  }
}

// A frame whose parameters are those of the frame before does not write them again, but a state
// loaded on the frame's context in between (a first start's filler done) draws with parameters
// of its own: the frame after it writes the frame's again and draws what a fresh renderer draws.
TEST(Renderer, AFrameAfterAStateLoadedOnItsContextDrawsWithItsOwnParameters) {
  auto paint = [](Scene& s, bool shadowed) {
    s.insert_primitive(quad(rect(0, 0, 128, 96), rgb(0.95f, 0.95f, 0.9f)));
    if (shadowed) s.insert_primitive(shadow(rect(30, 20, 60, 40), 6, 0, 0, 2, rgb(0, 0, 0, 0.5f), 8));
    s.insert_primitive(quad(rect(30, 20, 60, 40), rgb(0.3f, 0.6f, 0.9f)));
    s.finish();
  };
  Scene first, second;
  paint(first, false);
  paint(second, true);
  auto renderer = offscreen({128, 96});
  auto plain = offscreen({128, 96});
  ASSERT_TRUE(renderer && plain);
  std::promise<void> compiled;
  compiled.set_value();
  // The blurred shadows' state, compiled elsewhere: the first frame draws none, the second loads it.
  renderer->fill_states_for_testing({{3, compiled.get_future().share()}});
  ASSERT_FALSE(drawn(*renderer, first).pixels.empty());
  EXPECT_EQ(renderer->filled_states_loaded_for_testing(), 0u);
  const RgbaImage after = drawn(*renderer, second);
  EXPECT_EQ(renderer->filled_states_loaded_for_testing(), 1u);
  ASSERT_NO_FATAL_FAILURE(expect_same_frames(after, drawn(*plain, second)));
}

// The test hook makes the next draw see a reset: nothing is drawn, the loss is reported, and after
// recovery the atlas is empty, stale sprites are refused, and a repainted scene draws correctly.
TEST(Renderer, ForcedContextLossRecoversAndDrawsTheNextFrame) {
  auto renderer = offscreen({16, 16});
  ASSERT_TRUE(renderer);
  (void)take_context_loss();
  int fills = 0;
  auto fill = [&] {
    ++fills;
    return AtlasFillResult(AtlasFill::owning({DevicePixels(4), DevicePixels(4)}, std::vector<std::uint8_t>(16, 255)));
  };
  auto paint = [&](Scene& scene) {
    auto tile = renderer->sprite_atlas()->get_or_insert_with(glyph_key(3), fill);
    ASSERT_TRUE(tile.has_value() && tile->has_value());
    scene.clear();
    scene.insert_primitive(quad(rect(0, 0, 16, 16), rgb(0, 0, 1)));
    scene.insert_primitive(mono_sprite(rect(4, 4, 4, 4), rgb(1, 1, 1), **tile));
    scene.finish();
  };
  Scene scene;
  paint(scene);
  ASSERT_TRUE(renderer->draw(scene).has_value());

  renderer->simulate_context_reset_for_testing();
  auto lost = renderer->draw(scene);
  ASSERT_FALSE(lost.has_value());
  EXPECT_TRUE(renderer->context_lost());
  EXPECT_TRUE(take_context_loss().has_value());
  EXPECT_FALSE(renderer->draw(scene).has_value()) << "no frame until the context is recreated";

  xlog::testing::LogCapture logs("zazi=info");
  ASSERT_TRUE(renderer->handle_device_lost());
  EXPECT_TRUE(logs.contains("OpenGL renderer recreated after context loss."));
  EXPECT_FALSE(renderer->context_lost());
  EXPECT_EQ(renderer->gl_atlas()->texture_count(AtlasTextureKind::Monochrome), 0u);

  // The old scene names a texture that died with the context.
  auto stale = renderer->draw(scene);
  ASSERT_FALSE(stale.has_value());
  EXPECT_NE(stale.error().debug_text().find("no longer exists"), std::string::npos) << stale.error().debug_text();

  paint(scene);
  EXPECT_EQ(fills, 2) << "the sprite is rasterised again after the loss";
  ASSERT_TRUE(renderer->draw(scene).has_value());
  auto image = renderer->read_pixels();
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(pixel(*image, 1, 1), (std::array<int, 4>{0, 0, 255, 255}));
  EXPECT_EQ(pixel(*image, 5, 5)[0], 255);
}

// A submitted frame is drawn on the renderer's thread while the caller goes on: what it shows is
// the scene as submitted (the caller may change or drop it at once), atlas work asked for after it
// (a new tile, a texture freed) waits for it, and its failure is answered by the next submit.
TEST(Renderer, SubmittedFramesDrawTheSceneAsSubmittedInOrderWithTheAtlas) {
  auto renderer = offscreen({16, 16});
  ASSERT_TRUE(renderer);
  (void)take_context_loss();
  auto fill = [](std::uint8_t value) {
    return [value] {
      return AtlasFillResult(AtlasFill::owning({DevicePixels(4), DevicePixels(4)}, std::vector<std::uint8_t>(16, value)));
    };
  };
  PlatformAtlas& atlas = *renderer->sprite_atlas();
  auto paint = [&](Scene& scene, Hsla background, std::uint32_t glyph, std::uint8_t value) {
    auto tile = atlas.get_or_insert_with(glyph_key(glyph), fill(value));
    ASSERT_TRUE(tile.has_value() && tile->has_value());
    scene.clear();
    scene.insert_primitive(quad(rect(0, 0, 16, 16), background));
    scene.insert_primitive(mono_sprite(rect(4, 4, 4, 4), rgb(1, 1, 1), **tile));
    scene.finish();
  };
  auto frame = [&] {
    EXPECT_TRUE(renderer->finish().has_value());
    auto image = renderer->read_pixels();
    return image ? *image : RgbaImage{};
  };

  for (int round = 0; round < 20; ++round) {
    Scene scene;
    paint(scene, rgb(0, 0, 1), 1, 255);
    ASSERT_TRUE(renderer->submit(scene).has_value());
    // Dropped at once while it is drawn, then another painted: a new tile, and the glyph's texture
    // freed.
    scene = Scene{};
    Scene other;
    paint(other, rgb(1, 0, 0), 2, 128);
    atlas.remove(glyph_key(1));
    atlas.remove(glyph_key(2));
    const RgbaImage shown = frame();
    ASSERT_EQ(shown.pixels.size(), 16u * 16u * 4u);
    EXPECT_EQ(pixel(shown, 1, 1), (std::array<int, 4>{0, 0, 255, 255})) << "round " << round;
    EXPECT_EQ(pixel(shown, 5, 5), (std::array<int, 4>{255, 255, 255, 255})) << "round " << round;
  }

  // One submit after another: each waits for the frame before, and the last shows.
  Scene first, second;
  paint(first, rgb(0, 1, 0), 3, 255);
  paint(second, rgb(1, 0, 0), 3, 255);
  ASSERT_TRUE(renderer->submit(first).has_value());
  ASSERT_TRUE(renderer->submit(second).has_value());
  EXPECT_EQ(pixel(frame(), 1, 1), (std::array<int, 4>{255, 0, 0, 255}));

  // A frame that finds the context reset fails after its submit answered.
  renderer->simulate_context_reset_for_testing();
  ASSERT_TRUE(renderer->submit(second).has_value()) << "the frame before was drawn";
  auto failed = renderer->finish();
  ASSERT_FALSE(failed.has_value());
  EXPECT_NE(failed.error().debug_text().find("reset"), std::string::npos) << failed.error().debug_text();
  EXPECT_TRUE(renderer->context_lost());
  EXPECT_TRUE(take_context_loss().has_value());
  EXPECT_FALSE(renderer->submit(second).has_value()) << "the next submit answers for the failed frame";
  ASSERT_TRUE(renderer->handle_device_lost());
  EXPECT_FALSE(renderer->finish().has_value()) << "the frame drawn while the context was lost";
  paint(second, rgb(0, 1, 0), 4, 255);
  ASSERT_TRUE(renderer->draw(second).has_value());
  EXPECT_TRUE(renderer->finish().has_value()) << "a draw leaves nothing to answer for";
  auto image = renderer->read_pixels();
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(pixel(*image, 1, 1), (std::array<int, 4>{0, 255, 0, 255}));

  // A texture freed while a frame that draws from it is handed over, and its slot given to a new
  // one with other pixels at the same place: the frame after shows the new pixels, not the kept.
  atlas.remove(glyph_key(4));
  for (int round = 0; round < 10; ++round) {
    const std::uint32_t old_glyph = 100 + 2 * static_cast<std::uint32_t>(round), new_glyph = old_glyph + 1;
    Scene shown;
    paint(shown, rgb(0, 0, 1), old_glyph, 255);
    ASSERT_TRUE(renderer->draw(shown).has_value());
    ASSERT_TRUE(renderer->submit(shown).has_value());
    atlas.remove(glyph_key(old_glyph));
    paint(shown, rgb(0, 0, 1), new_glyph, 0);
    ASSERT_TRUE(renderer->submit(shown).has_value());
    EXPECT_EQ(pixel(frame(), 5, 5), (std::array<int, 4>{0, 0, 255, 255})) << "round " << round;
    atlas.remove(glyph_key(new_glyph));
  }
}

// The programs built ahead (the quad's three and the text's) are built unless none are asked for
// or the building is told it is enough: then the first use builds each; those never built ahead
// stay unbuilt.
TEST(RenderPipelines, BuildingAheadEndsWhenToldEnough) {
  auto context = EglContext::create_surfaceless();
  ASSERT_TRUE(context.has_value()) << context.error().debug_text();
  ASSERT_TRUE((*context)->make_current().has_value());
  struct Case {
    const char* name;
    ProgramsAhead ahead;
    const std::atomic<bool>* enough;
    bool built_ahead;
  };
  const std::atomic<bool> not_yet{false};
  const std::atomic<bool> at_once{true};
  const Case cases[] = {{"no flag", ProgramsAhead::FirstFrame, nullptr, true},
                        {"not told", ProgramsAhead::FirstFrame, &not_yet, true},
                        {"told at once", ProgramsAhead::FirstFrame, &at_once, false},
                        {"none ahead", ProgramsAhead::AtFirstUse, nullptr, false}};
  for (const Case& c : cases) {
    auto made = create_render_pipelines(c.ahead, c.enough);
    ASSERT_TRUE(made.has_value()) << c.name << ": " << made.error().debug_text();
    EXPECT_EQ(made->quad.fill_program != 0, c.built_ahead) << c.name;
    EXPECT_EQ(made->quad.simple_program != 0, c.built_ahead) << c.name;
    EXPECT_EQ(made->quad.program != 0, c.built_ahead) << c.name;
    EXPECT_EQ(made->monochrome_sprite.program != 0, c.built_ahead) << c.name;
    EXPECT_EQ(made->shadow.program, 0u) << c.name;
    EXPECT_EQ(made->polychrome_sprite.program, 0u) << c.name;
    // Every pipeline can take instances either way.
    for (PipelineState* pipeline : made->all()) EXPECT_NE(pipeline->slots[0].buffer, 0u) << c.name << " " << pipeline->label;
    destroy_render_pipelines(*made);
  }
}

// One state of the warm-up, asked for alone on pipelines with nothing built, builds the programs
// it and the state drawn before it draw with, and no other (a filler of a first start compiles that
// state only); a clear of part of the target needs none of them.
TEST(RenderPipelines, OneWarmStateBuildsTheProgramsItDrawsWithOnly) {
  auto context = EglContext::create_surfaceless();
  ASSERT_TRUE(context.has_value()) << context.error().debug_text();
  ASSERT_TRUE((*context)->make_current().has_value());
  struct Case {
    const char* name;
    WarmState state;
    std::vector<GLuint PipelineState::*> built_quad, built_mono, built_shadow, built_underline;
  };
  using P = PipelineState;
  const Case cases[] = {
      {"bordered boxes", {0, false}, {&P::simple_program}, {}, {}, {}},
      {"boxes on the planes", {0, true}, {&P::simple_program}, {}, {}, {}},
      {"filled boxes", {1, true}, {&P::fill_program}, {}, {}, {}},
      {"text", {2, false}, {}, {&P::program}, {}, {}},
      {"blurred shadows", {3, true}, {}, {}, {&P::program}, {}},
      {"sharp shadows", {7, false}, {}, {}, {&P::simple_program}, {}},
      {"underlines after text", {4, false, 5}, {}, {&P::program}, {}, {&P::program}},
      {"a clear of part of the target", {kScissoredClear, false}, {}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    auto made = create_render_pipelines(ProgramsAhead::AtFirstUse);
    ASSERT_TRUE(made.has_value()) << c.name << ": " << made.error().debug_text();
    warm_pipeline_states(*made, nullptr, c.state);
    EXPECT_EQ(gl::take_error_text(), "") << c.name;
    const std::pair<PipelineState*, const std::vector<GLuint P::*>*> expected[] = {
        {&made->quad, &c.built_quad},
        {&made->monochrome_sprite, &c.built_mono},
        {&made->shadow, &c.built_shadow},
        {&made->underline, &c.built_underline}};
    for (const auto& [pipeline, built] : expected) {
      for (GLuint P::*slot : {&P::program, &P::simple_program, &P::fill_program}) {
        const bool wanted = std::find(built->begin(), built->end(), slot) != built->end();
        EXPECT_EQ(pipeline->*slot != 0, wanted) << c.name << ": " << pipeline->label;
      }
    }
    for (PipelineState* other : {&made->path_rasterization, &made->path_sprite, &made->polychrome_sprite}) {
      EXPECT_EQ(other->program, 0u) << c.name << ": " << other->label;
    }
    destroy_render_pipelines(*made);
  }
}

// The programs a first frame draws with read their instance words per vertex only. A fragment stage
// that reads the instance buffer has the software driver key its code on the sampler the draw
// before left in that slot (a buffer texture sets none): underlines drawn after text were compiled
// again, a tenth of a second on a first start, and a first start's state compiled alone was not
// the one the frame drew with.
TEST(RenderPipelines, AFirstFramesFragmentStagesReadNoInstanceWords) {
  auto context = EglContext::create_surfaceless();
  ASSERT_TRUE(context.has_value()) << context.error().debug_text();
  ASSERT_TRUE((*context)->make_current().has_value());
  const struct {
    const char* name;
    ShaderModule module;
  } cases[] = {{"filled boxes", ShaderModule::FillQuad},   {"bordered boxes", ShaderModule::SolidQuad},
               {"blurred shadows", ShaderModule::Shadow}, {"sharp shadows", ShaderModule::SharpShadow},
               {"text", ShaderModule::MonochromeSprite},  {"underlines", ShaderModule::Underline}};
  for (const auto& c : cases) {
    const std::string source = fragment_shader_source(c.module);
    const char* text = source.c_str();
    const GLuint program = glCreateShaderProgramv(GL_FRAGMENT_SHADER, 1, &text);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE) << c.name;
    EXPECT_EQ(glGetUniformLocation(program, "instances"), -1) << c.name << " reads the instance buffer per pixel";
    glDeleteProgram(program);
  }
}

// The programs a first frame draws with fetch their instances four words at a time: the software
// driver compiles each fetch into code of its own, and a shadow read a word at a time (26 fetches)
// took a tenth longer to compile, in a state a first start's first frame waits for.
TEST(RenderPipelines, AFirstFramesVertexStagesFetchWholeTexels) {
  auto context = EglContext::create_surfaceless();
  ASSERT_TRUE(context.has_value()) << context.error().debug_text();
  ASSERT_TRUE((*context)->make_current().has_value());
  auto made = create_render_pipelines(ProgramsAhead::AtFirstUse);
  ASSERT_TRUE(made.has_value()) << made.error().debug_text();
  std::size_t checked = 0;
  for (const WarmState& state : first_frame_warm_states()) {
    for (PipelineState* pipeline : made->all()) {
      if (!warm_step_draws_with(*made, state.step, *pipeline)) continue;
      ++checked;
      EXPECT_EQ(pipeline->texel_format, static_cast<GLenum>(GL_RGBA32UI)) << pipeline->label;
      EXPECT_EQ(pipeline->stride % 16, 0u) << pipeline->label;
      for (ShaderModule module : {pipeline->module, pipeline->simple_module.value_or(pipeline->module)}) {
        EXPECT_EQ(instance_texel_words(module), 4) << pipeline->label;
      }
    }
  }
  EXPECT_EQ(checked, first_frame_warm_states().size() - 1);  // every state but the clear draws with one
  destroy_render_pipelines(*made);
}

// A first start's fillers take their states in the costliest-first order: a state of the first
// frame missing there is never filled (the frame compiles it itself, a tenth of a second), and one
// listed twice is compiled twice while the others wait for their turn.
TEST(RenderPipelines, TheCostliestFirstOrderHoldsEveryFirstFrameStateOnce) {
  auto key = [](const WarmState& s) {
    return std::tuple(s.step, s.planes, s.after.value_or(kScissoredClear + 1), s.scissored);
  };
  std::vector<decltype(key(WarmState{}))> table, ordered;
  for (const WarmState& state : first_frame_warm_states()) table.push_back(key(state));
  for (const WarmState& state : first_frame_warm_states_costliest_first()) ordered.push_back(key(state));
  std::sort(table.begin(), table.end());
  std::sort(ordered.begin(), ordered.end());
  EXPECT_EQ(ordered, table);
  EXPECT_EQ(std::adjacent_find(ordered.begin(), ordered.end()), ordered.end()) << "a state listed twice";
}

// A blurred shadow's rows run in a loop whose count (4) the program is given when it is linked: a
// count the compiler sees has it unroll the four rows, four copies of their code that the software
// driver compiles into a state a first start's first frame waits for (the shadow's fragment code
// took a fifth longer). The shadows golden holds its pixels, unchanged at tolerance 0.
TEST(RenderPipelines, ABlurredShadowsRowsAreOneLoopGivenItsCount) {
  auto context = EglContext::create_surfaceless();
  ASSERT_TRUE(context.has_value()) << context.error().debug_text();
  ASSERT_TRUE((*context)->make_current().has_value());
  auto made = create_render_pipelines(ProgramsAhead::AtFirstUse);
  ASSERT_TRUE(made.has_value()) << made.error().debug_text();
  const struct {
    ProgramVariant variant;
    GLint rows;  // -1: no loop of rows
  } cases[] = {{ProgramVariant::Full, 4}, {ProgramVariant::Simple, -1}};
  for (const auto& c : cases) {
    ASSERT_TRUE(bind_pipeline(made->shadow, *made, 0, c.variant).has_value());
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    const GLint at = glGetUniformLocation(static_cast<GLuint>(program), "blur_rows");
    GLint rows = -1;
    if (at >= 0) glGetUniformiv(static_cast<GLuint>(program), at, &rows);
    EXPECT_EQ(rows, c.rows) << (c.variant == ProgramVariant::Full ? "blurred" : "sharp") << " shadows";
  }
  destroy_render_pipelines(*made);
}

// What a batch draws with finds the warm-up's step of the same program and sampling, so a first
// frame waits for the filler compiling it; a variant a pipeline has no program of finds the
// program it draws with instead.
TEST(RenderPipelines, ADrawFindsTheWarmStepOfItsProgram) {
  auto context = EglContext::create_surfaceless();
  ASSERT_TRUE(context.has_value()) << context.error().debug_text();
  ASSERT_TRUE((*context)->make_current().has_value());
  auto made = create_render_pipelines(ProgramsAhead::AtFirstUse);
  ASSERT_TRUE(made.has_value()) << made.error().debug_text();
  RenderPipelines& p = *made;
  struct Case {
    const char* name;
    PipelineState* pipeline;
    ProgramVariant variant;
    bool nearest;
    std::optional<std::size_t> step;
  };
  const Case cases[] = {
      {"bordered boxes", &p.quad, ProgramVariant::Simple, false, 0},
      {"filled boxes", &p.quad, ProgramVariant::Fill, false, 1},
      {"boxes of every feature", &p.quad, ProgramVariant::Full, false, 6},
      {"text", &p.monochrome_sprite, ProgramVariant::Full, false, 2},
      {"text on texel centres", &p.monochrome_sprite, ProgramVariant::Full, true, 5},
      {"blurred shadows", &p.shadow, ProgramVariant::Full, false, 3},
      {"sharp shadows", &p.shadow, ProgramVariant::Simple, false, 7},
      {"shadows asked to fill", &p.shadow, ProgramVariant::Fill, false, 7},
      {"underlines", &p.underline, ProgramVariant::Full, false, 4},
      {"underlines asked for less", &p.underline, ProgramVariant::Simple, false, 4},
      {"images", &p.polychrome_sprite, ProgramVariant::Full, false, 8},
      {"images on texel centres", &p.polychrome_sprite, ProgramVariant::Full, true, 9},
      {"underlines on texel centres", &p.underline, ProgramVariant::Full, true, std::nullopt},
      {"paths", &p.path_sprite, ProgramVariant::Full, false, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(warm_step_of(p, *c.pipeline, c.variant, c.nearest), c.step) << c.name;
  }
  destroy_render_pipelines(p);
}

// Programs and buffers built on a context that shares them outlive it; the vertex array, which a
// share group does not share, is made again on the context that takes them, and a box drawn with
// the taken programs comes out as on a renderer of its own.
TEST(RenderPipelines, ProgramsBuiltOnASharedContextOutliveItAndDraw) {
  auto context = EglContext::create_surfaceless();
  ASSERT_TRUE(context.has_value()) << context.error().debug_text();
  std::optional<RenderPipelines> pipelines;
  {
    auto builder = (*context)->create_shared();
    ASSERT_TRUE(builder.has_value()) << builder.error().debug_text();
    EXPECT_EQ((*builder)->reset_notification(), (*context)->reset_notification());
    ASSERT_TRUE((*builder)->make_current().has_value());
    auto made = create_render_pipelines(ProgramsAhead::FirstFrame);
    ASSERT_TRUE(made.has_value()) << made.error().debug_text();
    release_unshared_objects(*made);
    EXPECT_EQ(made->vertex_array, 0u);
    glFinish();
    pipelines = std::move(*made);
  }
  ASSERT_TRUE((*context)->make_current().has_value());
  ASSERT_TRUE(make_unshared_objects(*pipelines).has_value());
  for (GLuint program : {pipelines->quad.fill_program, pipelines->quad.simple_program, pipelines->quad.program,
                         pipelines->monochrome_sprite.program}) {
    EXPECT_TRUE(glIsProgram(program)) << program;
  }
  EXPECT_TRUE(glIsBuffer(pipelines->quad.slots[0].buffer));
  // One rounded, bordered box through the full quad program into a target of this context.
  GLuint color = 0, frame = 0;
  glGenTextures(1, &color);
  glBindTexture(GL_TEXTURE_2D, color);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glGenFramebuffers(1, &frame);
  glBindFramebuffer(GL_FRAMEBUFFER, frame);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
  glViewport(0, 0, 16, 16);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  const float params[8] = {1, 1, 1, 1, 16, 16, 0, 0};
  glBindBuffer(GL_UNIFORM_BUFFER, pipelines->global_params);
  glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof params, params);
  Quad box = quad(rect(0, 0, 16, 16), rgb(0, 1, 0));
  box.border_widths = edges(1, 1, 1, 1);
  box.border_color = rgb(0, 1, 0);
  box.corner_radii = corners(2, 2, 2, 2);
  ASSERT_TRUE(update_instance_buffer(pipelines->quad, &box, 1).has_value());
  ASSERT_TRUE(bind_pipeline(pipelines->quad, *pipelines, 0, ProgramVariant::Full).has_value());
  glEnable(GL_BLEND);
  glDrawArrays(GL_TRIANGLES, 0, 6);  // six vertices a rectangle, as the renderer draws them
  EXPECT_EQ(gl::take_error_text(), "");
  std::uint8_t centre[4] = {};
  glReadPixels(8, 8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, centre);
  EXPECT_EQ((std::array<int, 4>{centre[0], centre[1], centre[2], centre[3]}), (std::array<int, 4>{0, 255, 0, 255}));
  glDeleteFramebuffers(1, &frame);
  glDeleteTextures(1, &color);
  destroy_render_pipelines(*pipelines);
}

}  // namespace
}  // namespace zazi
