/*
 * Allocates by bumping an offset through equal chunks, and ends a whole generation of values at
 * once. A request that does not fit the current chunk moves on to the next, which is added if
 * there is none. Clearing invalidates the generation's boxes, runs the destructors, rewinds the
 * chunks and then decides whether unreached ones are freed.
 */
#include "zazi/arena/arena.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "xlog/log.h"
#include "xstd/fatal.h"
#include "xstd/str.h"

namespace zazi {

void arena_invalid_access(std::source_location location) {
  std::string trace = xstd::capture_backtrace();
  std::string text = "Invalid access detected. Stacktrace:\n" + trace + "\n";
  std::fwrite(text.data(), 1, text.size(), stdout);
  // Flushed before the fatal stop, which may not write out buffered output.
  std::fflush(stdout);
  xstd::fatal(xstd::str("attempted to dereference an ArenaRef after its Arena was cleared at ", location.file_name(),
                        ":", static_cast<std::uint32_t>(location.line()), ":",
                        static_cast<std::uint32_t>(location.column())));
}

Arena::Arena(std::size_t chunk_size) : chunk_size_(chunk_size) {
  if (chunk_size == 0) xstd::fatal("Arena chunk_size must be greater than 0");
  chunks_.push_back(new_chunk(chunk_size));
  validity_ = ValidityRef(new ArenaValidity{});
}

Arena::~Arena() {
  // The destructors must run while their storage still exists, so this comes before the chunks are
  // freed.
  clear();
  for (Chunk& c : chunks_) std::free(c.start);
}

Arena::Chunk Arena::new_chunk(std::size_t size) {
  auto* start = static_cast<std::byte*>(std::malloc(size));
  if (!start) throw std::bad_alloc();
  return Chunk{start, start + size, start};
}

void* Arena::chunk_alloc(Chunk& chunk, std::size_t align, std::size_t size) {
  if (align == 0 || (align & (align - 1)) != 0) xstd::fatal("Arena alignment must be a power of two");
  auto offset = reinterpret_cast<std::uintptr_t>(chunk.offset);
  // Rounds up to the alignment: offset 13 with alignment 8 gives (13 + 7) & ~7 = 16. The mask
  // works only for powers of two.
  std::uintptr_t aligned = (offset + align - 1) & ~(std::uintptr_t(align) - 1);
  auto end = reinterpret_cast<std::uintptr_t>(chunk.end);
  // Comparing the room left with the size avoids the overflow that aligned + size could have; the
  // first test keeps the subtraction from wrapping.
  if (aligned > end || end - aligned < size) return nullptr;
  chunk.offset = reinterpret_cast<std::byte*>(aligned + size);
  return reinterpret_cast<void*>(aligned);
}

// Space left at the end of the abandoned chunk stays unused until the next clear. All chunks have
// the same size, so a value that does not fit an untouched one is fatal rather than tried further.
void* Arena::reserve(std::size_t size, std::size_t align) {
  if (void* p = chunk_alloc(chunks_[current_], align, size)) return p;
  ++current_;
  if (current_ == chunks_.size()) {
    chunks_.push_back(new_chunk(chunk_size_));
    XLOG_TRACE("zazi::arena::arena",
               xstd::str("increased element arena capacity to ", capacity() / 1024, "kb"));
  }
  if (void* p = chunk_alloc(chunks_[current_], align, size)) return p;
  xstd::fatal(xstd::str("Arena chunk_size of ", chunk_size_, " is too small to allocate ", size, " bytes"));
}

void Arena::clear() {
  if (ArenaValidity* flag = validity_.get()) flag->valid = false;
  // A new flag object, not the old one reset: old boxes share the old flag and must stay invalid
  // when their memory is reused.
  validity_ = ValidityRef(new ArenaValidity{});
  std::vector<Entry> entries;
  entries.swap(entries_);
  for (const Entry& e : entries) e.drop(e.value);
  entries.clear();
  entries_.swap(entries);  // keep the storage for the next frame
  // Chunks past the current one were not used in this generation, so their offsets are already at
  // the start.
  for (std::size_t i = 0; i <= current_ && i < chunks_.size(); ++i) chunks_[i].offset = chunks_[i].start;
  // A generation far larger than the rest (a frame of a long reply's blocks) keeps its chunks only
  // while later ones come near it: chunks none of the last few generations reached go back.
  const std::size_t reached = std::min(current_ + 1, chunks_.size());
  current_ = 0;
  if (reached == chunks_.size()) {
    most_reached_ = reached;
    clears_short_ = 0;
    return;
  }
  // The first short clear of a run starts the maximum afresh. With four chunks and generations
  // reaching 1, 1, 2, 1, 1, 1, 1, 1, the eighth clear keeps two.
  most_reached_ = clears_short_ == 0 ? reached : std::max(most_reached_, reached);
  if (++clears_short_ < kArenaUnreachedClears) return;
  for (std::size_t i = most_reached_; i < chunks_.size(); ++i) std::free(chunks_[i].start);
  // At least one chunk is always reached, so the chunk that current_ now points at survives.
  chunks_.resize(most_reached_);
  clears_short_ = 0;
}

xstd::RefCell<Arena>& element_arena() {
  thread_local xstd::RefCell<Arena> arena(kElementArenaChunkSize);
  return arena;
}

void element_arena_clear() { element_arena().borrow_mut()->clear(); }

}  // namespace zazi
