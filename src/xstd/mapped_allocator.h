#pragma once
// An allocator for buffers that grow to megabytes and then go (a receive buffer that a slow reader
// let grow): those of kMappedFrom bytes or more get pages of their own, unmapped when freed, so they
// go back to the system at once. From the heap they would stay with the thread that made them: a
// thread's heap keeps its free top up to the trim threshold, which a software renderer raises far
// above such buffers. Smaller ones come from the heap as usual.
#include <cstddef>
#include <limits>
#include <memory>
#include <new>

namespace xstd {

inline constexpr std::size_t kMappedFrom = std::size_t{256} << 10;

// Bytes in such mappings now, over the process (for tests and measurements).
std::size_t mapped_bytes() noexcept;

namespace detail {
void* map_pages(std::size_t bytes);
void unmap_pages(void* at, std::size_t bytes) noexcept;
}  // namespace detail

template <class T>
struct MappedAllocator {
  using value_type = T;

  MappedAllocator() noexcept = default;
  template <class U>
  MappedAllocator(const MappedAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
    if (n * sizeof(T) >= kMappedFrom) return static_cast<T*>(detail::map_pages(n * sizeof(T)));
    return std::allocator<T>().allocate(n);
  }
  void deallocate(T* p, std::size_t n) noexcept {
    if (n * sizeof(T) >= kMappedFrom) {
      detail::unmap_pages(p, n * sizeof(T));
    } else {
      std::allocator<T>().deallocate(p, n);
    }
  }

  template <class U>
  friend bool operator==(const MappedAllocator&, const MappedAllocator<U>&) noexcept {
    return true;
  }
};

}  // namespace xstd
