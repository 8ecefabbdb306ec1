#pragma once
// The toaster of a window's notices: the kit's notice hook (kit_init installs it for the themed
// components) shows each notice of that window there as kit_toaster_show_text does. A window
// without one has its notices logged at error level. Setting it again replaces it; it ends with
// the toaster.
//
//   kit_set_window_toaster(app, window.handle(), toaster);
#include <string>

#include "tovana_ui/components/toast.h"

namespace tovana_ui {

void kit_set_window_toaster(zazi::App& app, zazi::AnyWindowHandle window, const zazi::Entity<KitToaster>& toaster);
void kit_show_window_notice(zazi::Window& window, zazi::App& app, std::string text);

}  // namespace tovana_ui
