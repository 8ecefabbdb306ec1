#pragma once
// Shadows under a box drawn opaque over them later. The blurred shadows of a raised panel cost the
// software driver their blur loop at every pixel, and most of those pixels are then painted over by
// the panel itself; the shadow is drawn around what the panel covers instead.
#include <optional>
#include <span>
#include <vector>

#include "zazi/renderer/clip_runs.h"
#include "zazi/scene/primitives.h"

namespace zazi {

// The whole pixels that `quad` paints fully opaque whatever lies under them: a solid opaque fill
// without border, inside its rounded corners and its mask (a pixel to spare at every edge for the
// shader's rounding); none when that is empty or the quad is not opaque.
std::optional<ClipRect> opaque_cover(const Quad& quad);

// `shadow` as copies whose masks, within its own, leave out `cover` (on whole pixels): one per
// side of the cover the shadow reaches. Appends the shadow unchanged when the cover misses it.
void shadow_around(const Shadow& shadow, const ClipRect& cover, std::vector<Shadow>& out);

// The largest cover among `quads` (sorted by draw order) of a quad drawn after order `after`,
// when it lies over `extent`.
std::optional<ClipRect> largest_cover_after(std::span<const Quad> quads, DrawOrder after, const ClipRect& extent);

}  // namespace zazi
