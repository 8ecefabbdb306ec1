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

// A fork holds the first n items, built once each where it copies them; it and the store it came
// from then grow apart, neither seeing the other's items.
TEST(ChunkedStoreTest, AForkAndItsStoreGrowApart) {
  for (const std::size_t n : {std::size_t{0}, std::size_t{1}, kChunk - 1, kChunk, kChunk + 1, 2 * kChunk + 3, std::size_t{20}}) {
    SCOPED_TRACE(n);
    {
      Store store;
      fill(store, 0, 11);
      const int built = Item::built;
      Store fork = store.fork(n);
      const std::size_t kept = std::min<std::size_t>(n, 11);
      ASSERT_EQ(fork.size(), kept);
      EXPECT_EQ(Item::built - built, static_cast<int>(kept % kChunk))
          << "only the items past the last full chunk are copied";
      if (kept >= kChunk) {
        EXPECT_EQ(&fork[0], &store[0]) << "full chunks are shared";
      }
      fill(fork, 100, 106);
      fill(store, 200, 203);
      std::vector<int> want_fork, want_store;
      for (std::size_t i = 0; i < kept; ++i) want_fork.push_back(static_cast<int>(i));
      for (int i = 100; i < 106; ++i) want_fork.push_back(i);
      for (int i = 0; i < 11; ++i) want_store.push_back(i);
      for (int i = 200; i < 203; ++i) want_store.push_back(i);
      EXPECT_EQ(values(fork), want_fork);
      EXPECT_EQ(values(store), want_store);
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
