#pragma once
// The server's pointer driven through XTest, as a user's mouse would (only this file's source sees
// Xlib, whose names clash with the framework's).
#include "zazi/platform/platform.h"

namespace x11test {

// Moves the pointer to a point of the root window.
void pointer_move(zazi::Platform& platform, int root_x, int root_y);
// Presses or releases the left button where the pointer is.
void pointer_button(zazi::Platform& platform, bool down);

}  // namespace x11test
