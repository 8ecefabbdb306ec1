#pragma once
// The overlays' 150 ms entry and exit runs: the step that restyles a content for progress t (0 at
// the start, 1 at the end). Each overlay puts its closing flag into its animation's element id, so
// the first frame after a dismissal starts the exit run from t = 0.
#include <chrono>
#include <cstdint>

#include "headless/components/drawer/drawer_placement.h"
#include "zazi/elements/div.h"

namespace headless {

inline constexpr std::chrono::milliseconds kOverlayAnimation{150};

// Opening, a dialog drops from 2 rem above its place and fades in; closing, it keeps dropping to
// 2 rem below and fades out.
zazi::Div dialog_content_animate(zazi::Div div, float t, bool closing);
// A drawer slides in from 2 rem beyond its edge and fades in; closing runs it back out.
zazi::Div drawer_content_animate(zazi::Div div, float t, bool closing, DrawerPlacement placement);
// A toast drops 45 px into place and fades in; leaving, it slides 45 px right and fades out.
zazi::Div toast_animate(zazi::Div div, float t, bool dismissed);

enum class BackdropState : std::uint8_t { Shown = 0, Closing = 1, Still = 2 };
// Fades in while shown, out while closing; a still backdrop keeps its styled opacity.
zazi::Div popper_backdrop_opacity(zazi::Div div, float t, BackdropState state);

}  // namespace headless
