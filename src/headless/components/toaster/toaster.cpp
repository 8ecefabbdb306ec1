/*
 * Supplies the toaster template with its non-template parts: a window-sized flex column that
 * pushes the stack to the chosen edge and corner, and the text forms of ids and timeouts for its
 * log lines.
 */
#include "headless/components/toaster/toaster.h"

#include "zazi/elements/unique_element_id.h"

namespace headless::toaster_detail {

zazi::Div toaster_frame(ToasterPlacement placement, geometry::Pixels title_bar_height, zazi::Window& window) {
  const auto viewport = window.viewport_size();
  return zazi::div().style([&](zazi::StyleRefinement& s) {
    const geometry::DefiniteLength pad = geometry::Pixels(8.0f);
    // The title bar adds to the 8 px margin: a height of 32 gives 40 at the top.
    s.padding = {geometry::DefiniteLength(geometry::Pixels(8.0f) + title_bar_height), pad, pad, pad};
    s.size.width = geometry::Length(viewport.width);
    s.size.height = geometry::Length(viewport.height);
    s.display = zazi::Display::Flex;
    s.flex_direction = zazi::FlexDirection::Column;
    const auto p = static_cast<std::uint8_t>(placement);
    const bool left = placement == ToasterPlacement::TopLeft || placement == ToasterPlacement::BottomLeft;
    const bool center = placement == ToasterPlacement::TopCenter || placement == ToasterPlacement::BottomCenter;
    s.align_items = left ? zazi::AlignItems::FlexStart : center ? zazi::AlignItems::Center : zazi::AlignItems::FlexEnd;
    // Relies on the enum's numbering: 0 to 2 are the top placements, 3 to 5 the bottom ones.
    // Reordering the values would move stacks to the wrong edge.
    s.justify_content = p <= 2 ? zazi::AlignContent::Start : zazi::AlignContent::End;
  });
}

std::string debug_id(const zazi::ElementId& id) { return zazi::debug_string(id); }

std::string debug_timeout(const std::optional<std::chrono::nanoseconds>& timeout) {
  if (!timeout) return "None";
  const auto ns = timeout->count();
  return "Some(" + std::to_string(ns / 1000000000) + "." + std::to_string(ns % 1000000000) + "s)";
}

}  // namespace headless::toaster_detail
