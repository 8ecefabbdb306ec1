#pragma once
// The driver's floor for a first frame (floor_window.cpp): prints "frame <stamp ms> <open to frame ms>
// <cpu ms>" as the bare window does, once its one frame was presented, then quits
// (quit_after_frame) or waits until killed.
int run_floor_window(int width, int height, bool quit_after_frame);
