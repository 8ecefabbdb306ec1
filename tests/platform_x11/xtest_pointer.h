#pragma once
// The pointer (and keys) of the X server moved and pressed with XTest, as a user would, in coordinates of a
// window (positions outside it included). Only xtest_pointer.cpp sees Xlib.
#include <cstdint>
#include <initializer_list>

#include "zazi/platform/platform.h"

namespace x11test {

// False when the server has no XTest.
bool xtest_available(zazi::Platform& platform);
void xtest_move(zazi::Platform& platform, std::uint64_t raw_window, int x, int y);
void xtest_left_button(zazi::Platform& platform, bool down);
// Button 1 left, 2 middle, 3 right.
void xtest_button(zazi::Platform& platform, unsigned button, bool down);
// Presses and releases the key that types this X keysym (for instance 0xff1b, Escape).
void xtest_key(zazi::Platform& platform, unsigned long keysym);
// Presses and releases the keys of an X keysym name in order ("Control_L", "c"), released in the
// reverse order: a chord as a user types it.
void xtest_chord(zazi::Platform& platform, std::initializer_list<const char*> keysyms);

}  // namespace x11test
