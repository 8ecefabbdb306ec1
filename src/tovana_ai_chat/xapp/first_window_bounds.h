#pragma once
// Where the first window opens: the stored placement when there is one (windowed, maximized or
// fullscreen, as stored, even off every display), else 900 × 576 centred on the primary display,
// at (0, 0) without one.
#include <memory>

#include "geometry/geometry.h"
#include "tovana_ai_chat/app_config_state/app_config_state.h"
#include "zazi/platform/platform_window.h"

namespace tovana_ai_chat {

inline constexpr geometry::Size<geometry::Pixels> kFirstWindowSize{geometry::Pixels(900.0f), geometry::Pixels(576.0f)};
inline constexpr geometry::Size<geometry::Pixels> kFirstWindowMinimumSize{geometry::Pixels(800.0f),
                                                                         geometry::Pixels(200.0f)};

zazi::WindowBounds first_window_bounds(const AppConfigState& config, const std::shared_ptr<zazi::PlatformDisplay>& primary);

}  // namespace tovana_ai_chat
