/*
 * Runs arenas with chunks of a few bytes, so that boundaries, growth and reuse show after a
 * handful of allocations, then checks the per-thread arena. Values that log their destruction show
 * when and in what order a clear ends them, and chunk counts show when memory is added or given
 * back. The death tests cover stale boxes, values too large for a chunk, a zero chunk size and
 * nested allocation.
 */
#include "zazi/arena/arena.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "xlog/log.h"

namespace zazi {
namespace {

using ::testing::ElementsAre;

// Logs its id when destroyed. The lambdas return it as a temporary expression that is built
// directly in the arena, so no extra copy adds to the log.
struct Tracked {
  std::vector<int>* log;
  int id;
  ~Tracked() { log->push_back(id); }
};

// Has alignment 1, so N bytes take exactly N bytes of a chunk with no padding.
template <std::size_t N>
struct Bytes {
  std::array<std::uint8_t, N> b{};
};

struct alignas(8) Aligned8 {
  std::uint64_t v = 0;
};

TEST(ArenaTest, ValuesAreDestroyedAtTheClearInAllocationOrderOnce) {
  std::vector<int> log;
  Arena arena(1024);
  {
    auto a = arena.alloc<Tracked>([&] { return Tracked{&log, 1}; });
    auto b = arena.alloc<Tracked>([&] { return Tracked{&log, 2}; });
  }
  EXPECT_TRUE(log.empty()) << "dropping a box never destroys its value";
  arena.clear();
  EXPECT_THAT(log, ElementsAre(1, 2));
  // The returned box is dropped at once, but the value lives on until the clear.
  arena.alloc<Tracked>([&] { return Tracked{&log, 3}; });
  arena.clear();
  // The second clear finds no values registered, so 3 is logged once.
  arena.clear();
  EXPECT_THAT(log, ElementsAre(1, 2, 3));
}

TEST(ArenaTest, ValuesUseTheirOwnAlignment) {
  Arena arena(256);
  // One byte leaves the offset unaligned, so the next value is placed correctly only if it is
  // padded.
  arena.alloc<std::uint8_t>([] { return std::uint8_t{1}; });
  auto box = arena.alloc<Aligned8>([] { return Aligned8{}; });
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(&box.get()) % 8, 0u);
  auto one = arena.alloc<std::uint8_t>([] { return std::uint8_t{2}; });
  auto next = arena.alloc<std::uint8_t>([] { return std::uint8_t{3}; });
  EXPECT_EQ(&next.get() - &one.get(), 1) << "byte-aligned values are packed";
}

TEST(ArenaTest, ChunkBoundaryAndGrowth) {
  Arena arena(64);
  arena.alloc<Bytes<64>>([] { return Bytes<64>{}; });
  EXPECT_EQ(arena.chunk_count(), 1u) << "a value that ends exactly at the chunk end fits";
  arena.alloc<Bytes<1>>([] { return Bytes<1>{}; });
  EXPECT_EQ(arena.chunk_count(), 2u);
  // The second chunk has 63 bytes left after the single byte, one too few, so a third is added.
  arena.alloc<Bytes<64>>([] { return Bytes<64>{}; });
  EXPECT_EQ(arena.chunk_count(), 3u);
  EXPECT_EQ(arena.capacity(), 3u * 64u);
  arena.clear();
  EXPECT_EQ(arena.current_chunk(), 0u);
  EXPECT_EQ(arena.capacity(), 3u * 64u) << "chunks are kept after the clear";
  arena.alloc<Bytes<64>>([] { return Bytes<64>{}; });
  arena.alloc<Bytes<64>>([] { return Bytes<64>{}; });
  EXPECT_EQ(arena.chunk_count(), 3u) << "an existing chunk is reused";
}

// A full chunk plus one byte needs two chunks of 1024kb, hence 2048kb. The second round fits the
// chunks kept by the clear and logs nothing, as does the first chunk made by the constructor.
TEST(ArenaTest, GrowthIsTracedOnlyWhenAChunkIsAdded) {
  std::vector<std::string> lines;
  xlog::init("zazi::arena=trace", "never");
  xlog::set_sink([&](std::string_view line) { lines.emplace_back(line); });
  {
    Arena arena(kElementArenaChunkSize);
    arena.alloc<Bytes<kElementArenaChunkSize>>([] { return Bytes<kElementArenaChunkSize>{}; });
    arena.alloc<std::uint8_t>([] { return std::uint8_t{}; });
    arena.clear();
    arena.alloc<Bytes<kElementArenaChunkSize>>([] { return Bytes<kElementArenaChunkSize>{}; });
    arena.alloc<std::uint8_t>([] { return std::uint8_t{}; });
  }
  // The sink refers to the local vector, so it is detached before that goes away.
  xlog::set_sink(nullptr);
  xlog::init("error", "never");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_THAT(lines[0], ::testing::HasSubstr("TRACE - increased element arena capacity to 2048kb"));
}

TEST(ArenaTest, BoxesOfTheClearedGenerationAreInvalidEvenWhenTheMemoryIsReused) {
  Arena arena(64);
  auto old = arena.alloc<int>([] { return 1; });
  EXPECT_TRUE(old.is_valid());
  arena.clear();
  // Takes the same place at the start of the chunk as the old value, so only the flag tells the
  // two boxes apart.
  auto fresh = arena.alloc<int>([] { return 2; });
  EXPECT_FALSE(old.is_valid());
  EXPECT_TRUE(fresh.is_valid());
  EXPECT_EQ(fresh.get(), 2);
}

// Chunks that one large generation added go back once the generations after it stay short of
// them for a few clears in a row; those a later generation reaches stay.
TEST(ArenaTest, ChunksUnreachedForAFewClearsGoBack) {
  struct Case {
    const char* what;
    std::vector<int> later;  // ints each later generation allocates
    std::size_t chunks;      // the chunks left
  };
  // 60 ints fill three chunks and 12 places of a fourth, and 20 ints reach two. A generation of 60
  // restarts the count: five short clears after it keep all four chunks, while the eighth leaves
  // one.
  const Case cases[] = {
      {"all short", std::vector<int>(kArenaUnreachedClears, 1), 1},
      {"one clear fewer", std::vector<int>(kArenaUnreachedClears - 1, 1), 4},
      {"a later generation reaching two chunks", {1, 1, 20, 1, 1, 1, 1, 1}, 2},
      {"one reaching them all again", {1, 1, 1, 60, 1, 1, 1, 1, 1}, 4},
      {"then all short", {1, 1, 1, 60, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 1},
  };
  for (const Case& c : cases) {
    Arena arena(64);  // 16 ints a chunk
    for (int i = 0; i < 60; ++i) arena.alloc<int>([i] { return i; });
    ASSERT_EQ(arena.chunk_count(), 4u) << c.what;
    // This generation reached all four chunks, so its clear does not count as a short one.
    arena.clear();
    for (int n : c.later) {
      for (int i = 0; i < n; ++i) arena.alloc<int>([i] { return i; });
      arena.clear();
    }
    EXPECT_EQ(arena.chunk_count(), c.chunks) << c.what;
    // What is left still serves a large generation.
    std::vector<ArenaBox<int>> boxes;
    // Chunks are added again as needed; values in earlier chunks do not move, so all the boxes
    // stay usable.
    for (int i = 0; i < 60; ++i) boxes.push_back(arena.alloc<int>([i] { return i; }));
    EXPECT_EQ(boxes.back().get(), 59) << c.what;
  }
}

TEST(ArenaTest, ElementArenaIsPerThread) {
  auto box = arena_alloc<int>([] { return 5; });
  std::size_t other_len = 0;
  std::thread([&] {
    arena_alloc<int>([] { return 6; });
    // Read inside the thread, because element_arena() gives the arena of the calling thread.
    other_len = element_arena().borrow()->len();
  }).join();
  EXPECT_EQ(other_len, 1u);
  EXPECT_EQ(element_arena().borrow()->capacity(), kElementArenaChunkSize);
  EXPECT_EQ(box.get(), 5);
  element_arena_clear();
  EXPECT_FALSE(box.is_valid());
}

TEST(ArenaDeathTest, AccessAfterClearPrintsABacktraceAndStops) {
  // With standard output closed the report cannot be written, yet the fatal message must still
  // appear.
  EXPECT_DEATH(
      {
        ::close(1);
        Arena arena(64);
        auto box = arena.alloc<int>([] { return 1; });
        arena.clear();
        (void)box.get();
      },
      "attempted to dereference an ArenaRef after its Arena was cleared");
  EXPECT_DEATH(
      {
        ::dup2(2, 1);  // the report goes to standard output; join it to what the test reads
        Arena arena(64);
        auto box = arena.alloc<int>([] { return 1; });
        arena.clear();
        (void)*box;
      },
      "Invalid access detected. Stacktrace:\n.*attempted to dereference an ArenaRef after its Arena was cleared");
}

// The 17 bytes fit neither the first chunk nor the one added after it, which ends the search.
TEST(ArenaDeathTest, ValueLargerThanAChunkIsFatal) {
  EXPECT_DEATH(
      {
        Arena arena(16);
        arena.alloc<Bytes<17>>([] { return Bytes<17>{}; });
      },
      "Arena chunk_size of 16 is too small to allocate 17 bytes");
  EXPECT_DEATH(Arena(0), "");
}

TEST(ArenaDeathTest, AllocatingFromAConstructorIsAReentrantBorrow) {
  // The outer call holds the exclusive borrow while its constructor function runs, so the inner
  // call on the same thread finds the arena borrowed.
  EXPECT_DEATH(arena_alloc<int>([] { return arena_alloc<int>([] { return 1; }).get(); }), "already borrowed");
}

}  // namespace
}  // namespace zazi
