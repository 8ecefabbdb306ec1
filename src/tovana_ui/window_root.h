#pragma once
// The kit's window root: the framework's WindowRoot over a window's root view, its inner container
// given the application's UI font and the radix gray step 12 as the base text colour on every
// frame, so all of the window (popper content included) inherits them and a change of appearance
// shows at the next frame.
//
//   WindowBuilder::for_root<WindowRoot>([](Window& w, App& app) {
//     return AnyView::from(kit_window_root(AnyView::from(chat), "IBM Plex Sans", w, app));
//   });
#include "xstd/shared_string.h"
#include "zazi/elements/window_root.h"

namespace tovana_ui {

inline constexpr std::string_view kUiFontFamily = "IBM Plex Sans";

zazi::Entity<zazi::WindowRoot> kit_window_root(zazi::AnyView view, xstd::SharedString font_family, zazi::Window& window,
                                               zazi::App& app);

// The render callback kit_window_root installs, over the captured family.
zazi::Div window_root_style(const xstd::SharedString& font_family, zazi::Div root, zazi::Window& window, zazi::App& app);

}  // namespace tovana_ui
