// The move a scene's groups tell of (moved_groups) for a list of N rows' groups scrolled by one
// notch, at N, 10 N and 100 N groups, against a walk of the last groups for each new one (how it was
// found before), interleaved in one run: the time per call should grow with N, not with its square.
// Then the plan of a one-notch scroll of a chat-like window (a title bar, a column of bubbles of
// text, its scrollbar thumb and a composer: some 600 primitives), the move told.
//   bench_frame_reuse [--rounds N] [--plans-only]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "interleaved.h"
#include "zazi/renderer/frame_reuse.h"
#include "zazi/renderer/test_scenes.h"

namespace {

using namespace zazi;
using namespace zazi::test_scenes;

// The same answer found by walking `last` for each group of `next`.
std::optional<RegionMove> walked(std::span<const PlacedGroup> last, std::span<const PlacedGroup> next, int width, int height) {
  std::optional<RegionMove> move;
  for (const PlacedGroup& now : next) {
    if (!now.group) continue;
    const PlacedGroup* was = nullptr;
    for (const PlacedGroup& g : last) {
      if (g.group == now.group) {
        was = &g;
        break;
      }
    }
    if (was == nullptr || was->delta.y.value == now.delta.y.value) continue;
    const float d = now.delta.y.value - was->delta.y.value;
    if (!move) move = RegionMove{{0, 0, width, height}, static_cast<int>(d)};
    else if (move->dy != static_cast<int>(d)) return std::nullopt;
  }
  return move;
}

AtlasTile tile_of(std::uint32_t index) {
  AtlasTile tile;
  tile.texture_id = AtlasTextureId{index % 2, AtlasTextureKind::Monochrome};
  tile.tile_id = index;
  tile.bounds = {{DevicePixels(0), DevicePixels(0)}, {DevicePixels(8), DevicePixels(14)}};
  return tile;
}

constexpr int kWindowWidth = 900, kWindowHeight = 576;
constexpr float kColumnTop = 40, kColumnHeight = 420;

// The window with its column scrolled by `scroll`, `bubbles` bubbles of 45 glyphs in it.
Scene chat_scene(float scroll, int bubbles) {
  Scene scene;
  scene.insert_primitive(quad(rect(0, 0, kWindowWidth, kWindowHeight), rgb(0.98f, 0.98f, 0.98f)));
  scene.insert_primitive(quad(rect(0, 0, kWindowWidth, 36), rgb(0.92f, 0.92f, 0.94f)));
  for (int k = 0; k < 20; ++k) scene.insert_primitive(mono_sprite(rect(12 + k * 8.0f, 10, 8, 14), rgb(0.2f, 0.2f, 0.2f), tile_of(k)));
  const ContentMask column{rect(16, kColumnTop, 880, kColumnHeight)};
  for (int b = 0; b < bubbles; ++b) {
    const float y = kColumnTop - 200 + static_cast<float>(b) * 60 + scroll;
    Quad bubble = quad(rect(b % 2 ? 320 : 40, y, 560, 52), rgb(0.93f, 0.94f, 1.0f), column);
    bubble.corner_radii = corners(16, 16, 16, 16);
    scene.insert_primitive(bubble);
    for (int k = 0; k < 45; ++k) {
      scene.insert_primitive(mono_sprite(rect((b % 2 ? 332 : 52) + static_cast<float>(k % 60) * 9, y + 8 + static_cast<float>(k / 60) * 16, 8, 14),
                                         rgb(0.1f, 0.1f, 0.1f), tile_of(static_cast<std::uint32_t>(k + b)), column));
    }
  }
  Quad thumb = quad(rect(888, kColumnTop + 200 - scroll / 10, 8, 85), rgb(0.5f, 0.5f, 0.5f, 0.9f), column);
  thumb.corner_radii = corners(4, 4, 4, 4);
  scene.insert_primitive(thumb);
  Quad composer = quad(rect(74, 470, 752, 96), rgb(1, 1, 1));
  composer.corner_radii = corners(16, 16, 16, 16);
  composer.border_widths = edges(1, 1, 1, 1);
  composer.border_color = rgb(0.8f, 0.8f, 0.8f);
  scene.insert_primitive(shadow(rect(74, 470, 752, 96), 6, 0, 0, 2, rgb(0, 0, 0, 0.2f), 16));
  scene.insert_primitive(composer);
  scene.finish();
  return scene;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 9;
  bool plans_only = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) rounds = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--plans-only")) plans_only = true;
  }
  for (const int bubbles : {12}) {
    const FrameRecord last(chat_scene(0, bubbles), kWindowWidth, kWindowHeight);
    const FrameRecord next(chat_scene(64, bubbles), kWindowWidth, kWindowHeight);
    const RegionMove told{{16, static_cast<int>(kColumnTop), 896, static_cast<int>(kColumnTop + kColumnHeight)}, 64};
    const int calls = 100;
    std::size_t damage = 0;
    std::vector<interleaved::Side> sides{{"plan", [&] {
                                            for (int c = 0; c < calls; ++c) damage += plan_frame(last, next, told).damage.size();
                                          }}};
    interleaved::compare(std::to_string(bubbles) + " bubbles, a notch's plan, " + std::to_string(calls) + " calls a sample",
                         sides, rounds);
    const FramePlan plan = plan_frame(last, next, told);
    std::printf("  %s, %zu rectangles drawn again\n", plan.full ? "drawn whole" : "moved", plan.damage.size());
  }
  if (plans_only) return 0;
  constexpr int kWidth = 900, kHeight = 576;
  const ScaledBounds clip = rect(16, 50, 880, 500);
  for (const int groups : {60, 600, 6000}) {
    std::vector<std::shared_ptr<const PaintedGroup>> rows;
    for (int i = 0; i < groups; ++i) rows.push_back(std::make_shared<const PaintedGroup>());
    std::vector<PlacedGroup> last, next;
    for (int i = 0; i < groups; ++i) {
      last.push_back(PlacedGroup{rows[i], {ScaledPixels(0), ScaledPixels(static_cast<float>(i * 40))}, clip});
      next.push_back(PlacedGroup{rows[i], {ScaledPixels(0), ScaledPixels(static_cast<float>(i * 40 + 64))}, clip});
    }
    // The same calls on both sides; a sample is that many.
    const int calls = std::max(1, 60000 / groups);
    int found = 0;
    std::vector<interleaved::Side> sides{
        {"keyed", [&] {
           for (int c = 0; c < calls; ++c) found += moved_groups(last, next, kWidth, kHeight).has_value();
         }},
        {"walked", [&] {
           for (int c = 0; c < calls; ++c) found += walked(last, next, kWidth, kHeight).has_value();
         }},
    };
    interleaved::compare(std::to_string(groups) + " groups, " + std::to_string(calls) + " calls a sample", sides, rounds);
    if (found == 0) std::printf("  (no move found)\n");
  }
  return 0;
}
