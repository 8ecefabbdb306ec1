#pragma once
// radix_themes::Toast: an entity over a headless toast that, on every render, hands it its message,
// a close button (a radix button holding the close icon; the headless toast shows it only when it
// has no timeout) and the theme's look, then draws it as its child view. Dismissing the themed
// toast dismisses the headless one, whose completion comes back out of the themed one.
#include <optional>

#include "headless/components/toaster/toast.h"
#include "radix_themes/components/overlay_wrapper.h"
#include "radix_themes/theme.h"
#include "xstd/shared_string.h"
#include "zazi/elements/svg.h"

namespace radix_themes {

// 20 rem wide, padded 0.5 rem by 1 rem, corners radius step 4, whatever the theme's radius and
// spacing.
void toast_box_style(zazi::StyleRefinement& s, const Theme& theme);
// A 1 px border (its colour is the caller's), the theme's panel over shadow level 3.
void toast_surface_style(zazi::StyleRefinement& s, const Theme& theme);

struct Toast : OverlayWrapper<headless::Toast, headless::ToastStateCell> {
  xstd::SharedString message;
  std::optional<zazi::Svg> close_icon;

  static zazi::Entity<Toast> create(zazi::App& app, zazi::Entity<headless::Toast> toast, xstd::SharedString message,
                                    std::optional<zazi::Svg> close_icon = std::nullopt);
  zazi::AnyElement render(zazi::Window& window, zazi::Context<Toast>& cx);
};

inline const headless::ToastStateCell& toast_state(const Toast& toast) { return toast.state; }

}  // namespace radix_themes

XSTD_TYPE_NAME(radix_themes::Toast, "radix_themes::components::xtoaster::toast::toast::Toast");
