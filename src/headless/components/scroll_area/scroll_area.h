#pragma once
// ScrollArea: a view that shows the children its owner hands it before each render inside the
// framework's scroll container, scrolled through the area's own handle.
#include <cstdint>

#include "xstd/default_option.h"
#include "xstd/type_name.h"
#include "zazi/app/context.h"
#include "zazi/elements/div.h"
#include "zazi/elements/scroll_handle.h"

namespace headless {

struct ScrollArea {
  zazi::StyleRefinement style;
  xstd::DefaultOption<zazi::Children> children;  // filled, empty, at creation
  zazi::ScrollHandle scroll_handle;
  std::uint8_t scrollbar_setting = 2;  // handed to the scroll container unchanged
};

zazi::Entity<ScrollArea> new_scroll_area_entity(zazi::App& app);

}  // namespace headless

XSTD_TYPE_NAME(headless::ScrollArea, "headless::components::scroll_area::scroll_area::ScrollArea");
