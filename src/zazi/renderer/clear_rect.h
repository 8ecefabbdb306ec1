#pragma once
// Opaque rectangles that a scissored clear fills exactly as the quad program would.
#include <array>
#include <optional>
#include <span>

#include "zazi/scene/primitives.h"

namespace zazi {

// A scissor rectangle in the frame target's own (bottom-up) rows and the colour to clear it to.
struct ClearRect {
  int x = 0, y = 0, width = 0, height = 0;
  std::array<float, 3> rgb{};
  friend bool operator==(const ClearRect&, const ClearRect&) = default;
};

// Smaller rectangles stay in their batch: splitting a run of small boxes into many draws costs
// more than shading them.
inline constexpr float kMinClearArea = 4096.0f;

// The clear that stands for `quad` on a target of `width` × `height` pixels, when the quad is an
// opaque solid fill without border or rounded corner whose visible part (its bounds within its
// content mask and the target) lies on whole pixels and is large; otherwise none.
std::optional<ClearRect> clear_rect_of(const Quad& quad, int width, int height);

// Whether `clears` together cover every pixel of a `width` × `height` target: then no pixel of the
// frame keeps what lay under its last clear, and the frame needs no clear of its own.
bool clears_cover(std::span<const ClearRect> clears, int width, int height);

// The quad program's conversion of a fill colour, done once on the CPU.
std::array<float, 3> hsla_to_rgb(const Hsla& c);

}  // namespace zazi
