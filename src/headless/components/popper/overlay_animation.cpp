/*
 * Maps the progress t of a run to an inset and an opacity written into the div's base style.
 * Nothing is kept between calls: the caller supplies t and the direction for each frame.
 */
#include "headless/components/popper/overlay_animation.h"

#include <cstdio>
#include <string>

#include "xlog/log.h"

namespace headless {
namespace {

// Mirrors progress for an exit: t = 0.25 while closing gives 0.75, so an exit starts from the
// settled look.
float towards(float t, bool closing) { return closing ? 1.0f - t : t; }

}  // namespace

zazi::Div dialog_content_animate(zazi::Div div, float t, bool closing) {
  const float a = towards(t, closing);
  const float d = closing ? -1.0f : 1.0f;
  zazi::StyleRefinement& s = div.interactivity.base_style;
  // Flipping the sign keeps the dialog moving down: at t = 0.5 it is at -1 rem when opening and at
  // +1 rem when closing.
  s.inset.top = geometry::Length(geometry::Rems(d * (2.0f * a - 2.0f)));
  s.opacity = a;
  return div;
}

zazi::Div drawer_content_animate(zazi::Div div, float t, bool closing, DrawerPlacement placement) {
  const float a = towards(t, closing);
  // One formula serves the four edges, as a negative inset pushes the drawer out past the edge it
  // is measured from.
  const geometry::Length offset(geometry::Rems(2.0f * a - 2.0f));
  zazi::StyleRefinement& s = div.interactivity.base_style;
  switch (placement) {
    case DrawerPlacement::Top:
      s.inset.top = offset;
      break;
    case DrawerPlacement::Bottom:
      s.inset.bottom = offset;
      break;
    case DrawerPlacement::Left:
      s.inset.left = offset;
      break;
    case DrawerPlacement::Right:
      s.inset.right = offset;
      break;
  }
  s.opacity = a;
  return div;
}

zazi::Div toast_animate(zazi::Div div, float t, bool dismissed) {
  zazi::StyleRefinement& s = div.interactivity.base_style;
  if (dismissed) {
    // Top is left alone here, so a leaving toast keeps its styled height on the screen.
    s.inset.left = geometry::Length(geometry::Pixels(45.0f * t));
    s.opacity = 1.0f - t;
  } else {
    s.inset.top = geometry::Length(geometry::Pixels(-45.0f + 45.0f * t));
    s.opacity = t;
  }
  return div;
}

zazi::Div popper_backdrop_opacity(zazi::Div div, float t, BackdropState state) {
  if (state == BackdropState::Still) return div;
  const float v = state == BackdropState::Closing ? 1.0f - t : t;
  constexpr std::string_view target = "headless::components::popper::popper_backdrop::popper_backdrop";
  // Checked first so that frames do not format text when debug logging is off.
  if (xlog::enabled(xlog::Level::Debug, target)) {
    char text[32];
    std::snprintf(text, sizeof text, "opacity=%g", static_cast<double>(v));
    XLOG_DEBUG(target, text);
  }
  div.interactivity.base_style.opacity = v;
  return div;
}

}  // namespace headless
