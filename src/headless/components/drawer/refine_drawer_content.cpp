/*
 * Turns a drawer's edge and size step into an extent in rem on the axis it slides on and a pixel
 * length across it, written over the caller's style.
 */
#include "headless/components/drawer/refine_drawer_content.h"

#include <array>

namespace headless {

float drawer_extent_rems(std::uint8_t size) {
  static constexpr std::array<float, 5> kExtents = {20.0f, 23.75f, 27.5f, 38.75f, 48.75f};
  // The bound check also guards the table read, since a std::uint8_t step can be as high as 255.
  return size < kExtents.size() ? kExtents[size] : kExtents[0];
}

zazi::StyleRefinement refine_drawer_content(zazi::StyleRefinement style, DrawerPlacement placement, std::uint8_t size,
                                            geometry::Size<geometry::Pixels> content_size,
                                            std::pair<geometry::DefiniteLength, geometry::DefiniteLength> padding) {
  const geometry::DefiniteLength pad = size == 0 ? padding.first : padding.second;
  style.padding = {pad, pad, pad, pad};
  const geometry::Length extent(geometry::Rems(drawer_extent_rems(size)));
  const geometry::Length most = geometry::fraction_length(0.8f);
  if (placement == DrawerPlacement::Top || placement == DrawerPlacement::Bottom) {
    style.size.height = extent;
    // The cap goes on the sliding axis alone, so a max_size the caller set across it stays.
    style.max_size.height = most;
    style.size.width = geometry::Length(content_size.width);
  } else {
    style.size.width = extent;
    style.max_size.width = most;
    style.size.height = geometry::Length(content_size.height);
  }
  return style;
}

}  // namespace headless
