#pragma once
// Giving the heap's free memory back to the system, every thread's heap included. glibc gives the
// free top of a thread's heap back only from a free in that heap that finds the top above the trim
// threshold, and malloc_trim never trims it: with the threshold raised (the software renderer keeps
// a frame's worth of heap that way), each worker that once held megabytes keeps them resident. A
// thread that notes itself holds a small block of its heap; giving back frees those blocks with the
// threshold lowered for the moment, and each such free trims its heap's top.
#include <cstddef>

namespace xstd {

// The free heap top that stays when memory is freed (M_TRIM_THRESHOLD), for every heap.
void keep_heap_free_top(std::size_t bytes);
// From a thread whose heap grows and goes idle (a pool's worker), between its tasks: cheap once
// noted, until the next give_back_free_heap. Nothing while the threshold is the allocator's own,
// which trims thread heaps as they free. Once a thread called it, its end notes its heap again (what
// it freed as it ended goes back at the next give-back).
void note_thread_heap();
// From a thread that runs once and ends (a driver's start), at its start: its end notes its heap and
// asks for a give-back. Not for a pool's workers, whose ends come and go with their work.
void give_back_at_thread_end();
// Every heap's free memory back to the system: the tops of the noted threads' heaps, then what
// malloc_trim gives back. Only while nothing that needs the kept top runs (a window at rest).
void give_back_free_heap();
// Threads noted since the last give-back (for tests).
std::size_t noted_thread_heaps();
// From any thread: the next rest gives back, whatever the free bytes it finds (a worker's long
// task freed its heap's top, which only a give-back trims). Taken by the rest that gives back.
void ask_give_back();
bool take_give_back_asked();

}  // namespace xstd
