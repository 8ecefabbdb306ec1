/*
 * Turns a popper anchor, a backdrop and a popup's content into one element whose overlay puts the
 * content in its place. xrender_popper_anchor picks the route by the anchor's type: drawers and
 * centred popups sit in a viewport-sized flex frame, trigger and position popups get a computed
 * point and corner, and the None type leaves the content in normal flow. The geometry helpers are
 * plain functions of their arguments, so the placement is worked out afresh from the current
 * window at each render. Nothing is stored here between renders; new_popper_anchor_cell merely
 * makes the shared cell in which callers can keep an anchor.
 */
#include "headless/components/popper/popper_anchor.h"

#include "headless/style_builders.h"
#include "zazi/elements/div.h"
#include "zazi/elements/positioned_overlay.h"

namespace headless {
namespace {

// Like the two name functions below, this has a default label, so an out-of-range value still
// yields text. The price is that a newly added enumerator prints as the fallback until it gets its
// own case.
const char* type_name(PopperAnchorType t) {
  switch (t) {
    case PopperAnchorType::Drawer:
      return "Drawer";
    case PopperAnchorType::Center:
      return "Center";
    case PopperAnchorType::Trigger:
      return "Trigger";
    case PopperAnchorType::Position:
      return "Position";
    case PopperAnchorType::None:
    default:
      return "None";
  }
}

const char* placement_name(DrawerPlacement p) {
  switch (p) {
    case DrawerPlacement::Top:
      return "Top";
    case DrawerPlacement::Bottom:
      return "Bottom";
    case DrawerPlacement::Left:
      return "Left";
    case DrawerPlacement::Right:
    default:
      return "Right";
  }
}

const char* corner_name(Corner c) {
  switch (c) {
    case Corner::TopRight:
      return "TopRight";
    case Corner::BottomLeft:
      return "BottomLeft";
    case Corner::BottomRight:
      return "BottomRight";
    case Corner::TopLeft:
    default:
      return "TopLeft";
  }
}

// Relies on the numbering of Corner: the top corners must be 0 and 1 and the bottom ones 2 and up.
// Reordering the enum would silently reverse the slide direction.
bool is_top(Corner c) { return static_cast<std::uint8_t>(c) < 2; }

// Sets the type and leaves the other fields at their defaults. Trigger bounds, corners, the point
// or the centre width have to be filled in before rendering by whoever uses the anchor.
PopperAnchor of_type(PopperAnchorType t) {
  PopperAnchor a;
  a.type_ = t;
  return a;
}

zazi::OverlayPlacement with_margin(geometry::Point<Pixels> position, Corner corner) {
  zazi::OverlayPlacement p;
  p.anchor_position = position;
  p.anchor_corner = corner;
  p.fit.kind = zazi::OverlayFitKind::SnapToWindowWithMargin;
  // Keeps popups 8 px away from the window's edges when snapping moves them. This margin is in
  // fixed pixels and does not grow with the rem size, unlike the slide offset.
  p.fit.margins = {Pixels(8.0f), Pixels(8.0f), Pixels(8.0f), Pixels(8.0f)};
  return p;
}

// A snapped overlay at the window's origin holding a viewport-sized frame.
zazi::PositionedOverlay full_window_overlay(zazi::Div frame) {
  // Snaps without a margin, because a frame as large as the viewport could never fit inside an 8
  // px one.
  zazi::PositionedOverlay overlay;
  overlay.placement.anchor_position = geometry::Point<Pixels>{};
  overlay.placement.fit.kind = zazi::OverlayFitKind::SnapToWindow;
  return std::move(overlay).child(std::move(frame));
}

zazi::Div viewport_frame(zazi::Window& window) {
  const auto viewport = window.viewport_size();
  return zazi::div().style([&](zazi::StyleRefinement& s) {
    s.size.width = geometry::Length(viewport.width);
    s.size.height = geometry::Length(viewport.height);
    // The flex direction and alignment that the callers add take effect because the frame is a
    // flex container.
    s.display = zazi::Display::Flex;
  });
}

// The backdrop goes in as the first child and callers append the popup after it. Keep that order,
// since the content belongs over the backdrop.
zazi::Div with_backdrop(zazi::AnyElement backdrop) { return zazi::div().child(std::move(backdrop)); }

zazi::AnyElement render_drawer(DrawerPlacement placement, zazi::AnyElement backdrop, zazi::AnyElement content,
                               zazi::Window& window) {
  // The placement reaches the layout through the frame's flex direction alone. The drawer's extent
  // must come from the content's own style.
  zazi::Div frame = drawer_flex_direction(viewport_frame(window), placement).child(std::move(content));
  return zazi::into_element(with_backdrop(std::move(backdrop)).child(full_window_overlay(std::move(frame))));
}

zazi::AnyElement render_center(const PopperAnchor& anchor, zazi::AnyElement backdrop, zazi::AnyElement content,
                               zazi::Window& window) {
  // The width is resolved to pixels here so that it can be capped by the viewport, which a plain
  // rem or fraction length would not be.
  const Pixels w =
      popper_center_width(anchor.center_width, anchor.center_px, window.rem_size(), window.viewport_size().width);
  zazi::Div box = zazi::div()
                      .style([&](zazi::StyleRefinement& s) { s.size.width = geometry::Length(w); })
                      .child(std::move(content));
  zazi::Div frame = viewport_frame(window).style([](zazi::StyleRefinement& s) {
    s.flex_direction = zazi::FlexDirection::Column;
    // In a column the cross axis is horizontal, so align_items centres the box from left to right
    // and justify_content from top to bottom.
    s.align_items = zazi::AlignItems::Center;
    s.justify_content = zazi::AlignContent::Center;
  });
  return zazi::into_element(
      with_backdrop(std::move(backdrop)).child(full_window_overlay(std::move(frame).child(std::move(box)))));
}

zazi::AnyElement render_placed(zazi::OverlayPlacement placement, zazi::AnyElement backdrop, zazi::AnyElement content) {
  zazi::PositionedOverlay overlay;
  overlay.placement = placement;
  return zazi::into_element(with_backdrop(std::move(backdrop)).child(std::move(overlay).child(std::move(content))));
}

}  // namespace

PopperAnchor drawer_popper_anchor() { return of_type(PopperAnchorType::Drawer); }
PopperAnchor center_popper_anchor() { return of_type(PopperAnchorType::Center); }
PopperAnchor trigger_popper_anchor() { return of_type(PopperAnchorType::Trigger); }
PopperAnchor position_popper_anchor() { return of_type(PopperAnchorType::Position); }

// Prints all fields whatever the type, so those the type does not use show up with whatever they
// hold. A missing center_px reads None, a present one Some(...).
std::string debug_string(const PopperAnchor& a) {
  using geometry::debug_string;
  return std::string("PopperAnchor { type_: ") + type_name(a.type_) +
         ", drawer_placement: " + placement_name(a.drawer_placement) +
         ", center_width: " + debug_string(a.center_width) +
         ", center_px: " + (a.center_px ? "Some(" + debug_string(*a.center_px) + ")" : std::string("None")) +
         ", trigger_bounds: " + debug_string(a.trigger_bounds) + ", trigger_corner: " + corner_name(a.trigger_corner) +
         ", position_point: " + debug_string(a.position_point) +
         ", position_corner: " + corner_name(a.position_corner) + " }";
}

// Copies of the returned pointer refer to the same anchor, so a change made through one holder is
// seen by the others. The RefCell's borrow rules apply to them all.
PopperAnchorCell new_popper_anchor_cell(PopperAnchor anchor) {
  return std::make_shared<xstd::RefCell<PopperAnchor>>(std::move(anchor));
}

// A gap of 5 px that scales with the rem size: a 20 px rem over a 16 px base gives 6.25 px. It is
// positive for top corners and negative for bottom ones. The base must not be zero.
geometry::Point<Pixels> popper_slide_offset(Corner corner, Pixels rem_size, Pixels base_rem_size) {
  const float s = 5.0f * (rem_size.value / base_rem_size.value);
  return {Pixels(0.0f), Pixels(is_top(corner) ? s : -s)};
}

// The smaller of the wanted width and the room between the side margins. For 12 rem at 16 px, a
// margin of 24 and a viewport of 400, wanted is 192 and room 352, giving 192; a viewport of 200
// leaves 152.
Pixels popper_center_width(geometry::DefiniteLength width, std::optional<Pixels> center_px, Pixels rem_size,
                           Pixels viewport_width) {
  Pixels wanted;
  switch (width.tag) {
    case geometry::LengthTag::Rems:
      wanted = Pixels(width.value * rem_size.value);
      break;
    case geometry::LengthTag::Fraction:
      wanted = Pixels(width.value * viewport_width.value);
      break;
    // Other tags are taken as plain pixels.
    default:
      wanted = Pixels(width.value);
  }
  const float margin = center_px ? center_px->value : 0.0f;
  const Pixels room(viewport_width.value - 2.0f * margin);
  const Pixels w = room < wanted ? room : wanted;
  // The room goes negative once the margins exceed the viewport: 40 px less twice 24 is -8, which
  // becomes 0.
  return Pixels(std::max(0.0f, w.value));
}

zazi::OverlayPlacement popper_trigger_placement(const geometry::Bounds<Pixels>& trigger, Corner corner,
                                                geometry::Point<Pixels> slide) {
  // The popup hangs from the trigger's corner by its own vertically opposite corner. For a trigger
  // from (10, 10) to (100, 34) and BottomLeft, the corner is (10, 34) and the slide (0, -5), so
  // the popup's top left lands at (10, 39), 5 px below the trigger.
  const geometry::Point<Pixels> p = geometry::bounds_corner(corner, trigger);
  return with_margin({p.x - slide.x, p.y - slide.y}, geometry::corner_flip(corner, geometry::Axis::Vertical));
}

zazi::OverlayPlacement popper_position_placement(geometry::Point<Pixels> point, Corner corner,
                                                 geometry::Point<Pixels> slide) {
  // The corner is not flipped here, so the slide is added rather than subtracted. With TopLeft at
  // (50, 60) the popup starts at (50, 65); with a bottom corner it ends 5 px above the point.
  // Either way it moves away from the pointer.
  return with_margin({point.x + slide.x, point.y + slide.y}, corner);
}

zazi::AnyElement xrender_popper_anchor(const PopperAnchor& anchor, zazi::AnyElement backdrop, zazi::AnyElement content,
                                       zazi::Window& window) {
  const Pixels rem = window.rem_size();
  const Pixels base = window.default_rem_size();
  switch (anchor.type_) {
    case PopperAnchorType::Drawer:
      return render_drawer(anchor.drawer_placement, std::move(backdrop), std::move(content), window);
    case PopperAnchorType::Center:
      return render_center(anchor, std::move(backdrop), std::move(content), window);
    case PopperAnchorType::Trigger:
      return render_placed(popper_trigger_placement(anchor.trigger_bounds, anchor.trigger_corner,
                                                    popper_slide_offset(anchor.trigger_corner, rem, base)),
                           std::move(backdrop), std::move(content));
    case PopperAnchorType::Position:
      return render_placed(popper_position_placement(anchor.position_point, anchor.position_corner,
                                                     popper_slide_offset(anchor.position_corner, rem, base)),
                           std::move(backdrop), std::move(content));
    case PopperAnchorType::None:
    default:
      // Without an overlay the content is laid out as an ordinary sibling of the backdrop, and
      // neither snapping nor a margin keeps it inside the window.
      return zazi::into_element(with_backdrop(std::move(backdrop)).child(std::move(content)));
  }
}

}  // namespace headless
