/*
 * Checks the key type, SlotMap and SecondaryMap through their public interface, with many keys
 * spelled out as {index, version} so that the exact numbering is pinned down. Both halves of a key
 * count: a fresh slot is issued with version 1, and freeing and refilling it yields the same index
 * with version 3, which is what makes the old key stale. SecondaryMap is driven with keys from a
 * SlotMap or with handmade ones, as nothing links it to the map that issued them. Tests that store
 * the counting type also balance its constructions against its destructions.
 */
#include "xstd/slot_map.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace demo {
XSTD_SLOT_KEY(ItemId);
XSTD_SLOT_KEY(OtherId);
}  // namespace demo

namespace {

using demo::ItemId;
using xstd::SecondaryMap;
using xstd::SlotMap;

// Counts live instances so that a lost or doubled destruction shows.
struct Tracked {
  static inline int live = 0;
  int value;
  explicit Tracked(int v) : value(v) { ++live; }
  Tracked(const Tracked& o) : value(o.value) { ++live; }
  // A moved-from object is still destroyed later, so the object built from it has to be counted as
  // well.
  Tracked(Tracked&& o) noexcept : value(o.value) { ++live; }
  ~Tracked() { --live; }
  // Spelled out because the declared move constructor would delete the implicit one. Assignment
  // starts and ends no lifetime, so the count stays.
  Tracked& operator=(const Tracked&) = default;
};

// The counter is static and outlives a test, so it is reset before each one. TearDown runs after
// the test body has returned and its local maps are gone, hence anything but 0 means a leaked or
// doubly destroyed value.
class SlotMapTest : public ::testing::Test {
 protected:
  void SetUp() override { Tracked::live = 0; }
  void TearDown() override { EXPECT_EQ(Tracked::live, 0); }
};

TEST(SlotKey, PacksVersionAboveIndex) {
  ItemId key{5, 3};
  // Version 3 fills the upper 32 bits and index 5 the lower: 3 * 2^32 + 5.
  EXPECT_EQ(key.as_u64(), 0x0000000300000005ULL);
  EXPECT_EQ(ItemId::from_u64(0x0000000300000005ULL), key);
  // Large halves must not spill or sign-extend into each other. The extra parentheses around the
  // key are for the macro, which would split its arguments at the comma inside the braces.
  EXPECT_EQ(ItemId::from_u64(ItemId{0xffffffffu, 0xfffffffeu}.as_u64()), (ItemId{0xffffffffu, 0xfffffffeu}));
  EXPECT_TRUE(ItemId{}.is_null());
  EXPECT_TRUE((ItemId{0, 1}.is_null()));
  EXPECT_FALSE((ItemId{1, 1}.is_null()));
  // The index decides first. By the packed number the order would be reversed, as version 9 sits
  // in the upper half.
  EXPECT_LT((ItemId{1, 9}), (ItemId{2, 1}));
  EXPECT_LT((ItemId{1, 1}), (ItemId{1, 3}));
  EXPECT_NE((ItemId{1, 1}), (ItemId{1, 3}));
  std::unordered_set<ItemId> set{ItemId{1, 1}, ItemId{1, 3}, ItemId{2, 1}};
  EXPECT_EQ(set.size(), 3u);
  EXPECT_TRUE(set.contains(ItemId{1, 3}));
}

TEST_F(SlotMapTest, InsertGivesOddVersionsAndResolves) {
  SlotMap<ItemId, std::string> map;
  ItemId a = map.insert("a");
  ItemId b = map.insert("b");
  EXPECT_EQ(a, (ItemId{1, 1}));  // index 0 is never issued
  EXPECT_EQ(b, (ItemId{2, 1}));
  EXPECT_EQ(map.size(), 2u);
  ASSERT_NE(map.get(a), nullptr);
  EXPECT_EQ(*map.get(a), "a");
  *map.get(b) += "!";
  const auto& cmap = map;
  EXPECT_EQ(*cmap.get(b), "b!");
  EXPECT_EQ(cmap[a], "a");
}

TEST_F(SlotMapTest, RemovedKeyIsStaleAndItsSlotIsReusedUnderANewVersion) {
  SlotMap<ItemId, Tracked> map;
  ItemId a = map.insert(Tracked(1));
  auto removed = map.remove(a);
  ASSERT_TRUE(removed.has_value());
  EXPECT_EQ(removed->value, 1);
  EXPECT_FALSE(map.contains(a));
  EXPECT_FALSE(map.remove(a).has_value());
  EXPECT_TRUE(map.empty());

  ItemId again = map.insert(Tracked(2));
  EXPECT_EQ(again, (ItemId{1, 3}));
  EXPECT_EQ(map.get(a), nullptr);  // the old key never finds the new occupant
  EXPECT_FALSE(map.remove(a).has_value());
  EXPECT_EQ(map.get(again)->value, 2);
}

TEST_F(SlotMapTest, KeysThatNeverNamedAValueResolveToNothing) {
  SlotMap<ItemId, int> map;
  ItemId live = map.insert(1);
  // In turn: two null keys, the live slot under versions 0, 2 and 3, the last being what a reuse
  // would issue, then an index one past the live slot and one far beyond it.
  const ItemId foreign[] = {ItemId{},     ItemId{0, 1}, ItemId{1, 0}, ItemId{1, 2},
                            ItemId{1, 3}, ItemId{2, 1}, ItemId{0xffffffffu, 1}};
  for (ItemId k : foreign) {
    EXPECT_FALSE(map.contains(k)) << k.index << "/" << k.version;
    EXPECT_EQ(map.get(k), nullptr);
  }
  EXPECT_TRUE(map.contains(live));
}

TEST_F(SlotMapTest, FreedSlotsAreReusedMostRecentlyFreedFirst) {
  SlotMap<ItemId, int> map;
  ItemId a = map.insert(1);
  map.insert(2);
  ItemId c = map.insert(3);
  // Index 1 is freed first and 3 last, so 3 goes out first, then 1; with both taken again the map
  // appends at 4.
  map.remove(a);
  map.remove(c);
  EXPECT_EQ(map.insert(4).index, c.index);
  EXPECT_EQ(map.insert(5).index, a.index);
  EXPECT_EQ(map.insert(6).index, 4u);
}

TEST_F(SlotMapTest, InsertWithKeySeesTheKeyItWillGet) {
  SlotMap<ItemId, ItemId> map;
  ItemId first = map.insert_with_key([](ItemId k) { return k; });
  EXPECT_EQ(*map.get(first), first);
  map.remove(first);
  ItemId reused = map.insert_with_key([](ItemId k) { return k; });
  EXPECT_EQ(*map.get(reused), reused);
  EXPECT_EQ(reused.version, 3u);
}

TEST_F(SlotMapTest, ThrowingConstructorLeavesTheMapUnchanged) {
  SlotMap<ItemId, Tracked> map;
  auto boom = [](ItemId) -> Tracked { throw std::runtime_error("boom"); };
  EXPECT_THROW(map.insert_with_key(boom), std::runtime_error);  // append path
  EXPECT_TRUE(map.empty());
  ItemId a = map.insert(Tracked(1));
  ItemId b = map.insert(Tracked(2));
  // Frees 1, then 2, so 2 heads the free list. A throw on the reuse path must leave it there: the
  // next inserts get 2, 1 and then 3, which also shows that the failed append used up no index.
  map.remove(a);
  map.remove(b);
  EXPECT_THROW(map.insert_with_key(boom), std::runtime_error);  // reuse path
  EXPECT_TRUE(map.empty());
  EXPECT_EQ(map.insert(Tracked(3)).index, b.index);  // the free list is intact
  EXPECT_EQ(map.insert(Tracked(4)).index, a.index);
  EXPECT_EQ(map.insert(Tracked(5)).index, 3u);
}

TEST_F(SlotMapTest, IteratesLiveEntriesInSlotOrderWithTheirKeys) {
  SlotMap<ItemId, Tracked> map;
  std::vector<ItemId> keys;
  for (int i = 0; i < 5; ++i) keys.push_back(map.insert(Tracked(i)));
  map.remove(keys[1]);
  map.remove(keys[3]);
  // The binding copies the entry, yet the write reaches the map, because the entry refers to the
  // stored value; the address check below relies on the same.
  for (auto [key, value] : map) value.value *= 10;
  std::vector<std::pair<ItemId, int>> seen;
  const auto& cmap = map;
  for (auto [key, value] : cmap) seen.emplace_back(key, value.value);
  EXPECT_THAT(seen, ::testing::ElementsAre(std::pair(keys[0], 0), std::pair(keys[2], 20), std::pair(keys[4], 40)));
  for (auto [key, value] : cmap) EXPECT_EQ(cmap.get(key), &value);

  SlotMap<ItemId, Tracked> empty;
  EXPECT_EQ(empty.begin(), empty.end());
}

TEST_F(SlotMapTest, ClearDropsValuesAndStalesEveryKey) {
  SlotMap<ItemId, Tracked> map;
  ItemId a = map.insert(Tracked(1));
  ItemId b = map.insert(Tracked(2));
  // Slot 1 is already vacant when clear() runs and must not have its version advanced a second
  // time: both slots come back at version 3, lowest index first.
  map.remove(a);
  map.clear();
  EXPECT_EQ(Tracked::live, 0);
  EXPECT_TRUE(map.empty());
  EXPECT_FALSE(map.contains(b));
  ItemId c = map.insert(Tracked(3));
  ItemId d = map.insert(Tracked(4));
  EXPECT_EQ(c, (ItemId{1, 3}));
  EXPECT_EQ(d, (ItemId{2, 3}));
  EXPECT_FALSE(map.contains(b));
  EXPECT_EQ(map.insert(Tracked(5)).index, 3u);
}

TEST_F(SlotMapTest, DrainHandsOutEveryValueAndFreesAsRemoveWould) {
  SlotMap<ItemId, Tracked> map;
  ItemId a = map.insert(Tracked(1));
  ItemId b = map.insert(Tracked(2));
  ItemId c = map.insert(Tracked(3));
  ItemId d = map.insert(Tracked(4));
  map.remove(b);
  EXPECT_EQ(map.next_index(), b.index);
  // Values leave in slot order 1, 3, 4 as if removed one by one, so 4 becomes the newest free
  // slot, ahead of 3, 1 and the earlier freed 2. Fresh index 5 comes only after those four.
  auto drained = map.drain();
  ASSERT_EQ(drained.size(), 3u);
  EXPECT_EQ(drained[0].first, a);
  EXPECT_EQ(drained[2].first, d);
  EXPECT_EQ(drained[1].second.value, 3);
  EXPECT_TRUE(map.empty());
  EXPECT_FALSE(map.contains(c));
  drained.clear();
  EXPECT_EQ(Tracked::live, 0);
  // Freed last-to-first: d, c, a, then the slot that was free before.
  EXPECT_EQ(map.next_index(), d.index);
  std::vector<std::uint32_t> order;
  for (int i = 0; i < 5; ++i) order.push_back(map.insert(Tracked(i)).index);
  EXPECT_THAT(order, ::testing::ElementsAre(d.index, c.index, a.index, b.index, 5u));
  EXPECT_EQ(map.next_index(), 6u);
}

TEST_F(SlotMapTest, RetainRemovesRejectedEntries) {
  SlotMap<ItemId, int> map;
  std::vector<ItemId> keys;
  for (int i = 0; i < 6; ++i) keys.push_back(map.insert(i));
  map.retain([](ItemId, int& v) { return v % 2 == 0; });
  EXPECT_EQ(map.size(), 3u);
  EXPECT_TRUE(map.contains(keys[4]));
  EXPECT_FALSE(map.contains(keys[5]));
}

TEST_F(SlotMapTest, GrowthKeepsValuesAndCountsExactly) {
  SlotMap<ItemId, Tracked> map;
  std::vector<ItemId> keys;
  for (int i = 0; i < 1000; ++i) keys.push_back(map.insert(Tracked(i)));
  for (int i = 0; i < 1000; i += 3) map.remove(keys[i]);
  // The temporaries passed to insert() are gone by now, so exactly the stored values are counted:
  // 1000 less the 334 multiples of 3 from 0 to 999.
  EXPECT_EQ(static_cast<int>(map.size()), Tracked::live);
  for (int i = 0; i < 1000; ++i) {
    const Tracked* v = map.get(keys[i]);
    if (i % 3 == 0) {
      EXPECT_EQ(v, nullptr);
    } else {
      ASSERT_NE(v, nullptr);
      EXPECT_EQ(v->value, i);
    }
  }
}

TEST_F(SlotMapTest, CopiesAreIndependentAndMovesEmptyTheSource) {
  SlotMap<ItemId, Tracked> map;
  ItemId a = map.insert(Tracked(1));
  ItemId b = map.insert(Tracked(2));
  map.remove(a);
  SlotMap<ItemId, Tracked> copy = map;
  copy.get(b)->value = 20;
  EXPECT_EQ(map.get(b)->value, 2);
  EXPECT_EQ(copy.insert(Tracked(3)).index, a.index);  // the free list was copied too

  SlotMap<ItemId, Tracked> moved = std::move(map);
  EXPECT_EQ(moved.get(b)->value, 2);
  EXPECT_TRUE(map.empty());  // NOLINT(bugprone-use-after-move)
  // The moved-from map restarts its numbering, so `fresh` equals the old key `a`, and that key
  // would resolve in `map` again.
  ItemId fresh = map.insert(Tracked(4));
  EXPECT_EQ(fresh, (ItemId{1, 1}));
  copy = moved;
  EXPECT_EQ(copy.size(), 1u);
}

TEST_F(SlotMapTest, HoldsMoveOnlyValues) {
  SlotMap<ItemId, std::unique_ptr<int>> map;
  ItemId a = map.insert(std::make_unique<int>(5));
  std::unique_ptr<int> out = std::move(*map.remove(a));
  EXPECT_EQ(*out, 5);
}

TEST(SlotMapDeathTest, IndexingWithAStaleKeyIsFatal) {
  SlotMap<ItemId, int> map;
  ItemId a = map.insert(1);
  map.remove(a);
  EXPECT_DEATH(map[a], "invalid SlotMap key used");
}

TEST(SecondaryMapDeathTest, IndexingWithAKeyOfAnotherVersionIsFatal) {
  SecondaryMap<ItemId, int> map;
  map.insert(ItemId{1, 1}, 5);
  const auto& cmap = map;
  EXPECT_EQ(cmap[(ItemId{1, 1})], 5);
  EXPECT_DEATH(map[(ItemId{1, 3})], "invalid SecondaryMap key used");
  EXPECT_DEATH(cmap[(ItemId{7, 1})], "invalid SecondaryMap key used");
}

TEST(SecondaryMap, StoresBySlotAndVersion) {
  SlotMap<ItemId, int> primary;
  SecondaryMap<ItemId, std::string> names;
  ItemId a = primary.insert(1);
  ItemId b = primary.insert(2);
  EXPECT_FALSE(names.insert(b, "b").has_value());
  EXPECT_EQ(names.size(), 1u);
  EXPECT_FALSE(names.contains(a));
  EXPECT_EQ(*names.get(b), "b");
  EXPECT_EQ(names.insert(b, "b2"), std::optional<std::string>("b"));
  EXPECT_EQ(names[b], "b2");
  EXPECT_EQ(names.size(), 1u);
}

TEST(SecondaryMap, AValueOfAnOlderVersionNeverAnswersTheNewKey) {
  SlotMap<ItemId, int> primary;
  SecondaryMap<ItemId, std::string> names;
  ItemId a = primary.insert(1);
  // Removing from `primary` does not touch `names`: the old string stays in its slot until an
  // insert replaces it, and that insert reports nothing, unlike one under the same key.
  names.insert(a, "old");
  primary.remove(a);
  ItemId reused = primary.insert(2);
  ASSERT_EQ(reused.index, a.index);
  EXPECT_FALSE(names.contains(reused));
  EXPECT_EQ(names.get(reused), nullptr);
  EXPECT_FALSE(names.remove(reused).has_value());

  EXPECT_FALSE(names.insert(reused, "new").has_value());  // replaces the old-version value
  EXPECT_EQ(names.size(), 1u);
  EXPECT_FALSE(names.contains(a));
  EXPECT_EQ(*names.get(reused), "new");
}

TEST(SecondaryMap, InsertUnlessNewerKeepsTheNewerVersionAndHandsBackTheLeftover) {
  struct Case {
    const char* name;
    std::uint32_t stored;  // 0: the slot is empty
    std::uint32_t given;
    const char* kept;
    std::optional<std::string> leftover;
  };
  // Versions are compared across the 32-bit wrap: modulo 2^32, 1 lies 4 past 0xfffffffd and so
  // counts as newer. Whichever string loses is returned, even one stored under an older version,
  // for which plain insert() reports nothing.
  const Case cases[] = {
      {"empty slot", 0, 3, "given", std::nullopt},
      {"same version", 3, 3, "given", "stored"},
      {"newer key", 3, 5, "given", "stored"},
      {"older key", 5, 3, "stored", "given"},
      {"newer across the wrap", 0xfffffffdu, 1, "given", "stored"},
      {"older across the wrap", 1, 0xfffffffdu, "stored", "given"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SecondaryMap<ItemId, std::string> map;
    if (c.stored != 0) map.insert(ItemId{2, c.stored}, "stored");
    EXPECT_EQ(map.insert_unless_newer(ItemId{2, c.given}, "given"), c.leftover);
    EXPECT_EQ(map.size(), 1u);
    std::uint32_t live = std::string(c.kept) == "given" ? c.given : c.stored;
    ASSERT_NE(map.get(ItemId{2, live}), nullptr);
    EXPECT_EQ(*map.get(ItemId{2, live}), c.kept);
  }
}

TEST(SecondaryMap, RemoveIterateAndClear) {
  SecondaryMap<ItemId, int> map;
  // Iteration follows the index, 1 before 4, not the order of these inserts.
  map.insert(ItemId{4, 1}, 40);
  map.insert(ItemId{1, 3}, 10);
  map.insert(ItemId{2, 1}, 20);
  EXPECT_EQ(map.remove(ItemId{2, 3}), std::nullopt);
  EXPECT_EQ(map.remove(ItemId{2, 1}), std::optional<int>(20));
  EXPECT_EQ(map.remove(ItemId{9, 1}), std::nullopt);
  std::vector<std::pair<ItemId, int>> seen;
  for (auto [key, value] : map) seen.emplace_back(key, value);
  EXPECT_THAT(seen, ::testing::ElementsAre(std::pair(ItemId{1, 3}, 10), std::pair(ItemId{4, 1}, 40)));
  for (auto [key, value] : map) value += 1;
  EXPECT_EQ(*map.get(ItemId{4, 1}), 41);
  map.clear();
  EXPECT_TRUE(map.empty());
  EXPECT_FALSE(map.contains(ItemId{4, 1}));
  const auto& cmap = map;
  EXPECT_EQ(cmap.begin(), cmap.end());
}

}  // namespace
