#pragma once
// Benchmarks' clock: frames are drawn on the renderers' threads while the next is built.

namespace zazi {

// Waits until every renderer of the process drew what it was handed and the driver finished
// drawing it (an offscreen frame is otherwise left to the driver's rasteriser when drawn).
void finish_all_renderers();

}  // namespace zazi
