#pragma once
// A drawer's size: its extent along the axis it slides on by size step, at most 80 % of the
// window, and the whole window across.
#include <cstdint>
#include <utility>

#include "geometry/geometry.h"
#include "headless/components/drawer/drawer_placement.h"
#include "zazi/style/style.h"

namespace headless {

// 20, 23.75, 27.5, 38.75 and 48.75 rem for steps 0 to 4; any other step is step 0.
float drawer_extent_rems(std::uint8_t size);

// Padding: the first value at step 0, the second otherwise. Nothing else of `style` changes.
zazi::StyleRefinement refine_drawer_content(zazi::StyleRefinement style, DrawerPlacement placement, std::uint8_t size,
                                            geometry::Size<geometry::Pixels> content_size,
                                            std::pair<geometry::DefiniteLength, geometry::DefiniteLength> padding);

}  // namespace headless
