#include "xstd/mapped_allocator.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

namespace {

using xstd::MappedAllocator;

// Whether every page of [at, at + bytes) is mapped in this process.
bool mapped(const void* at, std::size_t bytes) {
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(at) & ~(page - 1);
  const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(at) + bytes;
  std::vector<unsigned char> resident((end - start + page - 1) / page);
  return ::mincore(reinterpret_cast<void*>(start), end - start, resident.data()) == 0 || errno != ENOMEM;
}

// A buffer of kMappedFrom bytes or more is a mapping of its own while held and gone once freed;
// a smaller one comes from the heap. Either keeps what was written into it.
TEST(MappedAllocator, ALargeBufferIsMappedWhileHeldAndUnmappedOnceFreed) {
  struct Case {
    std::size_t count;
    bool own_mapping;
  };
  for (Case c : {Case{100, false}, Case{xstd::kMappedFrom / 4 - 1, false}, Case{xstd::kMappedFrom / 4, true},
                 Case{(std::size_t{8} << 20) / 4 + 3, true}}) {
    SCOPED_TRACE(c.count);
    MappedAllocator<std::uint32_t> alloc;
    const std::size_t before = xstd::mapped_bytes();
    std::uint32_t* p = alloc.allocate(c.count);
    for (std::size_t i = 0; i < c.count; ++i) p[i] = static_cast<std::uint32_t>(i * 2654435761u);
    std::size_t off = 0;
    for (std::size_t i = 0; i < c.count; ++i) off += p[i] != static_cast<std::uint32_t>(i * 2654435761u);
    EXPECT_EQ(off, 0u);
    EXPECT_EQ(xstd::mapped_bytes() - before, c.own_mapping ? c.count * 4 : 0);
    alloc.deallocate(p, c.count);
    EXPECT_EQ(xstd::mapped_bytes(), before);
    if (c.own_mapping) {
      EXPECT_FALSE(mapped(p, c.count * 4));
    }
  }
}

// A vector that grows past the bound moves into mappings, keeps its bytes, and holds only the
// mapping of its present capacity; what it outgrew is unmapped.
TEST(MappedAllocator, AGrowingVectorHoldsOnlyItsPresentMapping) {
  const std::size_t before = xstd::mapped_bytes();
  std::vector<const char*> outgrown;
  {
    std::vector<char, MappedAllocator<char>> v;
    for (std::size_t i = 0; i < (std::size_t{6} << 20); ++i) {
      if (v.size() == v.capacity() && v.capacity() >= xstd::kMappedFrom) outgrown.push_back(v.data());
      v.push_back(static_cast<char>(i % 251));
    }
    EXPECT_EQ(xstd::mapped_bytes() - before, v.capacity());
    std::size_t off = 0;
    for (std::size_t i = 0; i < v.size(); ++i) off += v[i] != static_cast<char>(i % 251);
    EXPECT_EQ(off, 0u);
    ASSERT_GE(outgrown.size(), 3u);
    for (const char* p : outgrown) EXPECT_FALSE(mapped(p, xstd::kMappedFrom));
  }
  EXPECT_EQ(xstd::mapped_bytes(), before);
}

}  // namespace
