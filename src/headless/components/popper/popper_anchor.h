#pragma once
// Where an overlay's content goes: the anchor a popper root shares with the content it opens, the
// arithmetic of each kind of placement, and the element that puts a backdrop and the content
// together at the anchor. Placement never flips: content that does not fit is shifted back inside
// the window.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "geometry/geometry.h"
#include "headless/components/drawer/drawer_placement.h"
#include "xstd/cell.h"
#include "zazi/elements/element.h"
#include "zazi/elements/overlay_placement.h"

namespace headless {

using geometry::Corner;
using geometry::Pixels;

enum class PopperAnchorType : std::uint8_t { None = 0, Drawer = 1, Center = 2, Trigger = 3, Position = 4 };

struct PopperAnchor {
  PopperAnchorType type_ = PopperAnchorType::None;
  DrawerPlacement drawer_placement = DrawerPlacement::Right;  // written by a drawer
  geometry::DefiniteLength center_width = Pixels(0.0f);       // written by a dialog
  std::optional<Pixels> center_px;                            // written by a dialog
  geometry::Bounds<Pixels> trigger_bounds{};                  // the trigger as last prepainted
  Corner trigger_corner = Corner::TopLeft;
  geometry::Point<Pixels> position_point{};  // the last right press on the trigger
  Corner position_corner = Corner::TopLeft;

  friend bool operator==(const PopperAnchor&, const PopperAnchor&) = default;
};

PopperAnchor drawer_popper_anchor();
PopperAnchor center_popper_anchor();
PopperAnchor trigger_popper_anchor();
PopperAnchor position_popper_anchor();

std::string debug_string(const PopperAnchor& anchor);

// One anchor shared by a popper root and the content it opened.
using PopperAnchorCell = std::shared_ptr<xstd::RefCell<PopperAnchor>>;
PopperAnchorCell new_popper_anchor_cell(PopperAnchor anchor = {});

// The gap between content and what it hangs from: 5 px scaled by rem ÷ base rem, downwards for a
// top corner (the content hangs below) and upwards for a bottom one.
geometry::Point<Pixels> popper_slide_offset(Corner corner, Pixels rem_size, Pixels base_rem_size);

// The centred box's width: the width resolved (a fraction is of the viewport), no wider than the
// viewport less twice the side margin, and never below zero.
Pixels popper_center_width(geometry::DefiniteLength width, std::optional<Pixels> center_px, Pixels rem_size,
                           Pixels viewport_width);

// The overlay placement of trigger- and pointer-anchored content: kept 8 px inside the window.
zazi::OverlayPlacement popper_trigger_placement(const geometry::Bounds<Pixels>& trigger, Corner corner,
                                                geometry::Point<Pixels> slide);
zazi::OverlayPlacement popper_position_placement(geometry::Point<Pixels> point, Corner corner,
                                                 geometry::Point<Pixels> slide);

// A Div with the backdrop first and the content placed by the anchor's kind second (the None kind
// places nothing: the content is a plain second child).
zazi::AnyElement xrender_popper_anchor(const PopperAnchor& anchor, zazi::AnyElement backdrop, zazi::AnyElement content,
                                       zazi::Window& window);

}  // namespace headless

XSTD_TYPE_NAME(headless::PopperAnchor, "headless::components::popper::popper_anchor::PopperAnchor");
