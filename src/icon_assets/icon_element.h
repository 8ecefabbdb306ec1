#pragma once
// The icon element of every set: an Svg carrying the icon's asset path and nothing else. The caller
// gives it its size and colour (the text colour tints it) and places it. Header-only, so the sets'
// tables and paths stay usable by code that draws nothing.
#include <string>

#include "xstd/shared_string.h"
#include "zazi/elements/svg.h"

namespace icon_assets {

template <auto PathOf, class Icon>
zazi::Svg icon_element(Icon icon) {
  return zazi::svg().svg_path(xstd::SharedString(std::string(PathOf(icon))));
}

}  // namespace icon_assets
