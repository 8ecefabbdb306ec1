#pragma once
// ScrollArea: a view that shows the children its owner hands it before each render inside the
// framework's scroll container, scrolled through the area's own handle.
#include <cstdint>

#include "xstd/default_option.h"
#include "xstd/type_name.h"
#include "zazi/app/context.h"
#include "zazi/elements/div.h"
#include "zazi/elements/scroll_handle.h"
#include "zazi/elements/scrollable_element.h"

namespace headless {

struct ScrollArea {
  zazi::StyleRefinement style;
  xstd::DefaultOption<zazi::Children> children;  // filled, empty, at creation
  zazi::ScrollHandle scroll_handle;
  std::uint8_t scrollbar_setting = 2;  // kept for the themed sets; the scroll container has no such setting

  // The children handed in for this frame, moved into the container; an empty list stays behind,
  // so a frame without new children shows none. The offset lives on in the handle.
  zazi::ScrollableElement render(zazi::Window& window, zazi::Context<ScrollArea>& cx);
};

zazi::Entity<ScrollArea> new_scroll_area_entity(zazi::App& app);

}  // namespace headless

XSTD_TYPE_NAME(headless::ScrollArea, "headless::components::scroll_area::scroll_area::ScrollArea");
