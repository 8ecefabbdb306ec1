#include "xstd/chunked_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using xstd::ChunkedStore;

// No default constructor, and counts how many were built by any means: a store that builds a
// chunk ahead of its items does not compile, or shows in the count.
struct Item {
  static inline int built = 0;
  static inline int live = 0;
  int value;
  explicit Item(int v) : value(v) { ++built, ++live; }
  Item(const Item& o) : value(o.value) { ++built, ++live; }
  Item(Item&& o) noexcept : value(o.value) { ++built, ++live; }
  Item& operator=(const Item&) = delete;
  Item& operator=(Item&&) = delete;
  ~Item() { --live; }
};

constexpr std::size_t kChunk = 4;
using Store = ChunkedStore<Item, kChunk>;

void fill(Store& store, int from, int to) {
  for (int i = from; i < to; ++i) store.emplace(i);
}

std::vector<int> values(const Store& store) {
  std::vector<int> out;
  for (std::size_t i = 0; i < store.size(); ++i) out.push_back(store[i].value);
  return out;
}

TEST(ChunkedStoreTest, ItemsStayWhereTheyWereBuiltAsTheStoreGrows) {
  Store store;
  std::vector<const Item*> where;
  for (int i = 0; i < 3 * static_cast<int>(kChunk) + 1; ++i) where.push_back(&store.emplace(i));
  for (std::size_t i = 0; i < where.size(); ++i) {
    EXPECT_EQ(&store[i], where[i]) << i;
    EXPECT_EQ(store[i].value, static_cast<int>(i));
  }
  EXPECT_EQ(store.back().value, 3 * static_cast<int>(kChunk));
}

TEST(ChunkedStoreTest, EachItemIsBuiltOnce) {
  Item::built = 0;
  Store store;
  fill(store, 0, 2 * kChunk + 1);
  EXPECT_EQ(Item::built, static_cast<int>(2 * kChunk + 1));
  Item moved(7);
  store.push(std::move(moved));
  const Item copied(8);
  store.push(copied);
  EXPECT_EQ(Item::built, static_cast<int>(2 * kChunk + 1) + 4);
}

// A fork shares the full chunks of its prefix and copies the rest once, into a chunk that its own
// pushes fill without moving those copies (a reader of the fork may hold them); the store it came
// from stays as it was.
TEST(ChunkedStoreTest, AForkSharesFullChunksAndGrowsOnItsOwn) {
  for (std::size_t n : {std::size_t{0}, std::size_t{1}, kChunk - 1, kChunk, kChunk + 1, 2 * kChunk + 3}) {
    Store store;
    fill(store, 0, 3 * kChunk + 2);
    std::vector<const Item*> before;
    for (std::size_t i = 0; i < store.size(); ++i) before.push_back(&store[i]);
    Item::built = 0;
    Store fork = store.fork(n);
    const std::size_t shared = n / kChunk * kChunk;
    EXPECT_EQ(Item::built, static_cast<int>(n - shared)) << n;
    ASSERT_EQ(fork.size(), n);
    std::vector<const Item*> copies;
    for (std::size_t i = 0; i < n; ++i) {
      EXPECT_EQ(fork[i].value, static_cast<int>(i)) << n;
      EXPECT_EQ(&fork[i] == &store[i], i < shared) << n << " item " << i;
      copies.push_back(&fork[i]);
    }
    fill(fork, 100, 100 + static_cast<int>(2 * kChunk));
    for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(&fork[i], copies[i]) << n << " item " << i;
    EXPECT_EQ(fork[n].value, 100) << n;
    EXPECT_EQ(fork.size(), n + 2 * kChunk) << n;
    for (std::size_t i = 0; i < store.size(); ++i) {
      EXPECT_EQ(&store[i], before[i]) << n;
      EXPECT_EQ(store[i].value, static_cast<int>(i)) << n;
    }
  }
}

TEST(ChunkedStoreTest, TruncateDropsTheEndAndTheStoreGrowsAgainFromThere) {
  struct Case {
    std::size_t size, truncate_to;
  };
  const Case cases[] = {
      {10, 10}, {10, 12}, {10, 9}, {10, 8}, {10, 4}, {10, 3}, {10, 0}, {8, 4}, {0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " to " + std::to_string(c.truncate_to));
    {
      Store store;
      fill(store, 0, static_cast<int>(c.size));
      const Item* first = store.empty() ? nullptr : &store[0];
      store.truncate(c.truncate_to);
      const std::size_t kept = std::min(c.size, c.truncate_to);
      ASSERT_EQ(store.size(), kept);
      EXPECT_EQ(Item::live, static_cast<int>(kept));
      if (kept > 0) {
        EXPECT_EQ(&store[0], first);
      }
      fill(store, 100, 100 + static_cast<int>(kChunk) + 1);
      std::vector<int> want;
      for (std::size_t i = 0; i < kept; ++i) want.push_back(static_cast<int>(i));
      for (int i = 100; i < 100 + static_cast<int>(kChunk) + 1; ++i) want.push_back(i);
      EXPECT_EQ(values(store), want);
    }
    EXPECT_EQ(Item::live, 0);
  }
}

TEST(ChunkedStoreTest, StretchesCoverTheFirstItemsInOrderSplitAtChunks) {
  struct Case {
    std::size_t count;
    std::vector<std::size_t> stretches;
  };
  const Case cases[] = {
      {0, {}}, {1, {1}}, {3, {3}}, {4, {4}}, {5, {4, 1}}, {9, {4, 4, 1}}, {10, {4, 4, 2}}, {50, {4, 4, 2}},
  };
  Store store;
  fill(store, 0, 10);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    std::vector<std::size_t> sizes;
    std::vector<int> seen;
    store.for_each_stretch(c.count, [&](std::span<const Item> s) {
      sizes.push_back(s.size());
      for (const Item& item : s) seen.push_back(item.value);
    });
    EXPECT_EQ(sizes, c.stretches);
    std::vector<int> want;
    for (int i = 0; i < static_cast<int>(std::min<std::size_t>(c.count, 10)); ++i) want.push_back(i);
    EXPECT_EQ(seen, want);
  }
}

// Chunks filled elsewhere become the store as they are: no item built again, a later push goes
// on in the last chunk without moving its items, and a chunk short of a full one before the last
// one is refused.
TEST(ChunkedStoreTest, FromChunksTakesTheChunksAsTheyAre) {
  auto chunk = [](int from, int to) {
    auto c = std::make_shared<std::vector<Item>>();
    c->reserve(kChunk);
    for (int i = from; i < to; ++i) c->emplace_back(i);
    return c;
  };
  {
    std::vector<std::shared_ptr<std::vector<Item>>> chunks{chunk(0, 4), chunk(4, 8), chunk(8, 10)};
    const int built = Item::built;
    Store store = Store::from_chunks(std::move(chunks));
    EXPECT_EQ(Item::built, built);
    EXPECT_EQ(values(store), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    const Item* at8 = &store[8];
    fill(store, 10, 13);
    EXPECT_EQ(&store[8], at8);
    EXPECT_EQ(values(store), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  }
  {
    std::vector<std::shared_ptr<std::vector<Item>>> chunks{chunk(0, 4), chunk(4, 4)};
    Store store = Store::from_chunks(std::move(chunks));
    fill(store, 4, 6);
    EXPECT_EQ(values(store), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  }
  EXPECT_EQ(Store::from_chunks({}).size(), 0u);
  EXPECT_EQ(Item::live, 0);
  EXPECT_DEATH(Store::from_chunks({chunk(0, 3), chunk(3, 4)}), "chunk of the wrong size");
  EXPECT_DEATH(Store::from_chunks({chunk(0, 5)}), "chunk of the wrong size");
}

// Blocks of four chunk pointers (after the first two, of one and two), so that a few dozen items
// cross block edges: chunks 0 | 1 2 | 3 4 5 6 | 7 8 9 10 | ...
using BlockStore = ChunkedStore<Item, kChunk, 4>;

std::vector<int> values(const BlockStore& store) {
  std::vector<int> out;
  for (std::size_t i = 0; i < store.size(); ++i) out.push_back(store[i].value);
  return out;
}

std::vector<int> run(int from, int to) {
  std::vector<int> out;
  for (int i = from; i < to; ++i) out.push_back(i);
  return out;
}

std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Prefixes at chunk and block edges: empty, one short of a chunk, a chunk, one past, the end of the
// first blocks of chunks, one short and one past it, and many blocks.
constexpr std::size_t kEdges[] = {0, kChunk - 1, kChunk, kChunk + 1, 3 * kChunk, 3 * kChunk + 1, 7 * kChunk - 1,
                                  7 * kChunk, 7 * kChunk + 1, 11 * kChunk, 41 * kChunk + 2, 200, 203};
constexpr int kFilled = 203;

// A fork reads back its prefix, and what is appended after it to either store, or dropped from the
// other by a truncate, never shows in the other: a truncate of a store whose blocks and chunks a fork
// shares leaves the fork's items whole and where they were.
TEST(ChunkedStoreTest, ForksAtChunkAndBlockEdgesGrowAndShrinkApart) {
  for (const std::size_t n : kEdges) {
    SCOPED_TRACE(n);
    const int ni = static_cast<int>(n);
    {
      BlockStore store;
      for (int i = 0; i < kFilled; ++i) store.emplace(i);
      BlockStore fork = store.fork(n);
      EXPECT_EQ(values(fork), run(0, ni));
      for (int i = 0; i < 30; ++i) fork.emplace(1000 + i), store.emplace(2000 + i);
      EXPECT_EQ(values(fork), run(0, ni) + run(1000, 1030));
      EXPECT_EQ(values(store), run(0, kFilled) + run(2000, 2030));
      // A fork of the fork, shorter and longer than the prefix it shares with the first store.
      const std::vector<int> forked = values(fork);
      for (const std::size_t m : {n / 2, n + 9}) {
        EXPECT_EQ(values(fork.fork(m)), std::vector<int>(forked.begin(), forked.begin() + static_cast<std::ptrdiff_t>(m)));
      }
    }
    for (const std::size_t t : kEdges) {
      SCOPED_TRACE(t);
      const int ti = static_cast<int>(t);
      BlockStore store;
      for (int i = 0; i < kFilled; ++i) store.emplace(i);
      BlockStore fork = store.fork(n);
      std::vector<const Item*> where;
      for (std::size_t i = 0; i < n; ++i) where.push_back(&fork[i]);
      store.truncate(t);
      for (int i = 0; i < 9; ++i) store.emplace(3000 + i);
      EXPECT_EQ(values(store), run(0, ti) + run(3000, 3009));
      EXPECT_EQ(values(fork), run(0, ni));
      for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(&fork[i], where[i]) << i;
      // And the other way round: the fork cut back leaves the store as it is.
      fork.truncate(t);
      for (int i = 0; i < 9; ++i) fork.emplace(4000 + i);
      EXPECT_EQ(values(fork), run(0, std::min(ni, ti)) + run(4000, 4009));
      EXPECT_EQ(values(store), run(0, ti) + run(3000, 3009));
    }
  }
  EXPECT_EQ(Item::live, 0);
}

// A fork shares the blocks of full chunks whole: the chunks it takes a share of one by one are
// those of one block at most, however long the prefix.
TEST(ChunkedStoreTest, AForksCostDoesNotGrowWithThePrefix) {
  using Big = ChunkedStore<int, 2>;
  for (const std::size_t chunks : {std::size_t{1}, std::size_t{30}, std::size_t{31}, std::size_t{64},
                                   std::size_t{1000}, std::size_t{20000}}) {
    SCOPED_TRACE(chunks);
    Big store;
    for (std::size_t i = 0; i < 2 * chunks + 1; ++i) store.emplace(static_cast<int>(i));
    const Big fork = store.fork(store.size());
    std::size_t taken = 0;
    for (std::size_t c = 0; c < chunks; ++c) taken += store.chunk_use_count(c) > 1;
    EXPECT_LT(taken, Big::kBlock);
    for (std::size_t i = 0; i < store.size(); i += 97) ASSERT_EQ(&fork[i], &store[i]);
  }
}

// A worker appends to a fork and to the store it came from, each past many block edges, while
// other threads read the prefixes they were handed of both.
TEST(ChunkedStoreTest, ReadersOfAForkAndItsStoreAreUndisturbedByTheirWriters) {
  using Ints = ChunkedStore<int, 1, 4>;
  constexpr int kPrefix = 300, kForked = 200, kItems = 1 << 15;
  Ints store;
  for (int i = 0; i < kPrefix; ++i) store.emplace(i);
  Ints fork = store.fork(kForked);
  std::atomic<bool> done{false};
  std::atomic<long> wrong{0};
  auto read = [&](const Ints& s, int prefix) {
    return std::thread([&, prefix] {
      while (!done.load(std::memory_order_acquire)) {
        for (int i = 0; i < prefix; ++i)
          if (s[static_cast<std::size_t>(i)] != i) wrong.fetch_add(1);
      }
    });
  };
  std::thread a = read(store, kPrefix), b = read(fork, kForked);
  std::thread fork_writer([&] {
    for (int i = kForked; i < kItems; ++i) fork.emplace(-i);
  });
  for (int i = kPrefix; i < kItems; ++i) store.emplace(i);
  fork_writer.join();
  done.store(true, std::memory_order_release);
  a.join();
  b.join();
  EXPECT_EQ(wrong.load(), 0);
  for (int i = 0; i < kItems; i += 331) {
    EXPECT_EQ(store[static_cast<std::size_t>(i)], i);
    EXPECT_EQ(fork[static_cast<std::size_t>(i)], i < kForked ? i : -i);
  }
}

// A list shown on one thread reads its prefix of the store while a worker appends a longer text's
// items to it: the reader must never see the chunks' index move or an item it holds change.
TEST(ChunkedStoreTest, AReaderOfAPrefixIsUndisturbedByAWriterOnAnotherThread) {
  ChunkedStore<int, 1> store;
  constexpr int kPrefix = 64;
  constexpr int kItems = 1 << 17;
  for (int i = 0; i < kPrefix; ++i) store.emplace(i);
  std::atomic<bool> done{false};
  std::atomic<long> wrong{0};
  std::thread reader([&] {
    while (!done.load(std::memory_order_acquire)) {
      for (int i = 0; i < kPrefix; ++i)
        if (store[static_cast<std::size_t>(i)] != i) wrong.fetch_add(1);
      if (store.size() < static_cast<std::size_t>(kPrefix)) wrong.fetch_add(1);
    }
  });
  for (int i = kPrefix; i < kItems; ++i) store.emplace(i);
  done.store(true, std::memory_order_release);
  reader.join();
  EXPECT_EQ(wrong.load(), 0);
  ASSERT_EQ(store.size(), static_cast<std::size_t>(kItems));
  for (int i = 0; i < kItems; i += 997) EXPECT_EQ(store[static_cast<std::size_t>(i)], i);
}

}  // namespace
