/*
 * Maps and unmaps the private anonymous pages behind MappedAllocator's large buffers and keeps a
 * process-wide count of their bytes.
 */
#include "xstd/mapped_allocator.h"

#include <sys/mman.h>

#include <atomic>

namespace xstd {

namespace {
// Relaxed order is enough for this counter, as no other data is published through it.
std::atomic<std::size_t> g_mapped{0};
}  // namespace

std::size_t mapped_bytes() noexcept { return g_mapped.load(std::memory_order_relaxed); }

namespace detail {

void* map_pages(std::size_t bytes) {
  void* at = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  // Throwing before the add keeps failed requests out of the count.
  if (at == MAP_FAILED) throw std::bad_alloc();
  g_mapped.fetch_add(bytes, std::memory_order_relaxed);
  return at;
}

void unmap_pages(void* at, std::size_t bytes) noexcept {
  ::munmap(at, bytes);
  g_mapped.fetch_sub(bytes, std::memory_order_relaxed);
}

}  // namespace detail

}  // namespace xstd
