#pragma once
// The bare zazi window program of the benchmarks that start real processes: one window with one
// box on the X11 platform. It prints "frame <stamp ms> <open to frame ms> <cpu ms>" on its standard
// output once its first frame was presented, then quits (quit_after_frame) or idles until killed.
int run_bare_window(int width, int height, bool quit_after_frame);
