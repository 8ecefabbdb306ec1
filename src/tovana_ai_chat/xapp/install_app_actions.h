#pragma once
// The application actions as they act on windows, installed once at start-up after xapp_init:
// Quit quits; About shows the release's message in the active window (one "OK" answer, not
// awaited); Close Window closes the active window; and the program quits when its last window has
// closed. Each listener acts in the bubble phase only; About and Close Window do nothing without
// an active window. The window parts need the window layer, installed before this.
#include <optional>

#include "zazi/app/app.h"
#include "zazi/app/window_id.h"

namespace tovana_ai_chat {

void install_app_actions(zazi::App& app);

// The App's window that is active on the desktop, if one is.
std::optional<zazi::AnyWindowHandle> active_window(zazi::App& app);

}  // namespace tovana_ai_chat
