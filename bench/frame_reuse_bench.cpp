// The move a scene's groups tell of (moved_groups) for a list of N rows' groups scrolled by one
// notch, at N, 10 N and 100 N groups, against a walk of the last groups for each new one (how it was
// found before), interleaved in one run: the time per call should grow with N, not with its square.
//   bench_frame_reuse [--rounds N]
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

}  // namespace

int main(int argc, char** argv) {
  int rounds = 9;
  for (int i = 1; i + 1 < argc; ++i) {
    if (!std::strcmp(argv[i], "--rounds")) rounds = std::atoi(argv[++i]);
  }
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
