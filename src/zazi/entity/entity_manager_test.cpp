/*
 * Checks entity handles and their store together: count balance, queued removal, slot reuse,
 * access tracking and the fatal messages for misuse. Most cases store a note, drop or lease its
 * handle, and then compare the count table with what the store still contains. Dropping the last
 * handle only queues an id, so tests that need a free slot call take_dropped before they go on.
 * The death tests build their own store inside the dying statement.
 */
#include "zazi/entity/entity_manager.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "zazi/entity/entity.h"

namespace zazi_test {
struct Note {
  int n = 0;
};
struct Other {};
}  // namespace zazi_test
// These registered names, not the C++ paths, are what the debug strings and fatal messages below
// must show.
XSTD_TYPE_NAME(zazi_test::Note, "zazi_test::entity::Note");
XSTD_TYPE_NAME(zazi_test::Other, "zazi_test::entity::Other");

namespace zazi {
namespace {

using zazi_test::Note;
using zazi_test::Other;

// The reservation supplies the only unit of count and the returned handle owns it, so dropping
// that handle is enough to queue the entity.
Entity<Note> store_note(EntityManager& store, int n) {
  Entity<Note> e = store.reserve<Note>();
  store.insert(e.entity_id(), make_box<Note>(Note{n}));
  return e;
}

TEST(EntityIdTest, DebugFormsUseIndexAndVersion) {
  EXPECT_EQ(debug_string(EntityId{5, 1}), "EntityId(5v1)");
  EntityManager store;
  auto e1 = store.reserve<Note>();
  auto e2 = store.reserve<Note>();
  auto e3 = store.reserve<Note>();
  EXPECT_EQ(e3.entity_id(), (EntityId{3, 1}));
  // Version 1 sits in the high half and index 3 in the low half: 1 * 4294967296 + 3 = 4294967299.
  EXPECT_EQ(debug_string(static_cast<const AnyEntity&>(e3)), "AnyEntity { entity_id: 4294967299 }");
  EXPECT_EQ(debug_string(e3), "Entity { entity_id: 4294967299, type_name: \"zazi_test::entity::Note\" }");
}

TEST(EntityHandleTest, CloneAndReleaseKeepTheCountBalanced) {
  EntityManager store;
  auto e = store_note(store, 1);
  auto& counts = *store.ref_counts();
  EXPECT_EQ(counts.count(e.entity_id()), 1u);
  {
    Entity<Note> copy = e;
    EXPECT_EQ(counts.count(e.entity_id()), 2u);
    // The move nulls copy, so two handles leave the scope but only one of them gives back a unit,
    // and the count falls from 2 to 1.
    Entity<Note> moved = std::move(copy);
    EXPECT_EQ(counts.count(e.entity_id()), 2u);
  }
  EXPECT_EQ(counts.count(e.entity_id()), 1u);
  EXPECT_EQ(counts.dropped_len(), 0u);
}

TEST(EntityHandleTest, LastReleaseQueuesOnceAndValueStaysUntilDrain) {
  EntityManager store;
  auto e = store_note(store, 7);
  EntityId id = e.entity_id();
  WeakEntity<Note> weak = e.downgrade();
  { Entity<Note> gone = std::move(e); }
  // The handle in the block above took over e's only unit, so its end brought the count to zero
  // and queued the id. The value itself is still in its slot.
  EXPECT_EQ(store.ref_counts()->dropped_len(), 1u);
  EXPECT_TRUE(store.contains(id));
  EXPECT_FALSE(weak.upgrade().has_value()) << "a zero count never rises again";
  auto dropped = store.take_dropped();
  ASSERT_EQ(dropped.size(), 1u);
  EXPECT_EQ(dropped[0].first, id);
  EXPECT_EQ(dropped[0].second->downcast<Note>()->n, 7);
  EXPECT_FALSE(store.contains(id));
  EXPECT_FALSE(weak.upgrade().has_value());
  EXPECT_TRUE(store.take_dropped().empty());
}

TEST(EntityHandleTest, ReusedSlotGetsNewOddVersionAndOldWeakHandleFails) {
  EntityManager store;
  auto first = store_note(store, 1);
  EntityId old = first.entity_id();
  WeakEntity<Note> weak = first.downgrade();
  // Assigning a null handle releases the sole unit; the drain that follows is what makes the slot
  // available again.
  first = Entity<Note>();
  store.take_dropped();
  auto second = store_note(store, 2);
  EXPECT_EQ(second.entity_id().index, old.index);
  // Versions are odd while live, so a reused slot goes from 1 to 3. The index is the same, and the
  // version alone tells the old weak handle apart.
  EXPECT_EQ(second.entity_id().version, old.version + 2);
  EXPECT_FALSE(weak.upgrade().has_value());
}

TEST(EntityHandleTest, HandlesOutliveTheStoreSilently) {
  std::optional<Entity<Note>> kept;
  std::optional<WeakEntity<Note>> weak;
  {
    // The store and its count table die at the end of this block, which leaves both outer handles
    // with an expired table pointer.
    EntityManager store;
    kept = store_note(store, 3);
    weak = kept->downgrade();
  }
  Entity<Note> copy = *kept;  // no count table: copies without counting
  EXPECT_EQ(copy.entity_id(), kept->entity_id());
  EXPECT_FALSE(weak->upgrade().has_value());
  kept.reset();  // silent
}

TEST(EntityHandleTest, DowncastMismatchReturnsHandleUnchanged) {
  EntityManager store;
  AnyEntity any = store_note(store, 1);
  EntityId id = any.entity_id();
  // On a mismatch downcast returns before it moves anything, so any is still a valid handle
  // despite the std::move.
  EXPECT_FALSE(std::move(any).downcast<Other>().has_value());
  EXPECT_EQ(any.entity_id(), id);
  auto typed = std::move(any).downcast<Note>();
  ASSERT_TRUE(typed.has_value());
  EXPECT_EQ(typed->entity_id(), id);
  // The successful downcast moved the unit from any into typed without adding one.
  EXPECT_EQ(store.ref_counts()->count(id), 1u);
}

TEST(EntityHandleTest, ConcurrentCloneAndReleaseAcrossThreads) {
  EntityManager store;
  auto e = store_note(store, 1);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // Each thread owns a counted handle for its whole run, so the count cannot reach zero and each
    // upgrade must succeed.
    threads.emplace_back([h = Entity<Note>(e), w = e.downgrade()] {
      for (int i = 0; i < 2000; ++i) {
        Entity<Note> c = h;
        auto u = w.upgrade();
        ASSERT_TRUE(u.has_value());
      }
    });
  }
  // The threads' captured handles are gone once they are joined, which leaves e as the only owner.
  for (auto& t : threads) t.join();
  EXPECT_EQ(store.ref_counts()->count(e.entity_id()), 1u);
  EXPECT_EQ(store.ref_counts()->dropped_len(), 0u);
}

using EntityHandleDeathTest = ::testing::Test;

TEST(EntityHandleDeathTest, ReleasingTwiceIsFatal) {
  // Both handles stand for one unit: clearing forged takes the count from 1 to 0, and clearing e
  // then finds nothing left to give back.
  EXPECT_DEATH(
      {
        EntityManager store;
        auto e = store_note(store, 1);
        // A second handle for the same unit of count, as a double release would produce.
        AnyEntity forged(e.entity_id(), e.entity_type(), store.ref_counts());
        forged = AnyEntity();
        e = Entity<Note>();
      },
      "model should be cleaned up at most one time");
  // Here the slot is freed before the surplus release, so the release arrives with an id whose
  // version is out of date.
  EXPECT_DEATH(
      {
        EntityManager store;
        auto e = store_note(store, 1);
        AnyEntity forged(e.entity_id(), e.entity_type(), store.ref_counts());
        e = Entity<Note>();
        store.take_dropped();  // slot freed
        forged = AnyEntity();
      },
      "model should be cleaned up at most one time");
}

TEST(EntityManagerTest, ReadsLeasesAndInsertsRecordAccess) {
  EntityManager store;
  auto a = store_note(store, 1);
  auto b = store_note(store, 2);
  // store_note's inserts have already recorded both ids, so the set is emptied to observe the read
  // and the lease alone.
  store.clear_accessed_entities();
  EXPECT_EQ(store.read<Note>(a).n, 1);
  EXPECT_EQ(store.accessed_entities(), EntityIdSet{a.entity_id()});
  auto box = store.lease<Note>(b);
  EXPECT_FALSE(store.contains(b.entity_id()));
  store.insert(b.entity_id(), std::move(box));
  EXPECT_EQ(store.accessed_entities(), (EntityIdSet{a.entity_id(), b.entity_id()}));
  // Nothing is queued yet, so this drain leaves the accessed set as it is. The next one frees a
  // and also erases its id from the set.
  store.take_dropped();
  a = Entity<Note>();
  store.take_dropped();
  EXPECT_EQ(store.accessed_entities(), EntityIdSet{b.entity_id()});
}

TEST(EntityManagerTest, ReservedButNeverInsertedYieldsNothingOnDrain) {
  EntityManager store;
  {
    auto r = store.reserve<Note>();
  }
  // The count is zero, but the id keeps its slot until the drain. No box was ever inserted, so the
  // drain frees the slot and returns an empty list.
  EXPECT_EQ(store.ref_counts()->live_count(), 1u);
  EXPECT_TRUE(store.take_dropped().empty());
  EXPECT_EQ(store.ref_counts()->live_count(), 0u);
}

TEST(EntityManagerTest, TwoDropsComeBackInDropOrder) {
  EntityManager store;
  auto a = store_note(store, 1);
  auto b = store_note(store, 2);
  EntityId ia = a.entity_id(), ib = b.entity_id();
  // Dropped in the reverse of creation order, so a result sorted by slot index would fail the
  // checks.
  b = Entity<Note>();
  a = Entity<Note>();
  auto dropped = store.take_dropped();
  ASSERT_EQ(dropped.size(), 2u);
  EXPECT_EQ(dropped[0].first, ib);
  EXPECT_EQ(dropped[1].first, ia);
}

TEST(EntityManagerTest, InsertWithOlderVersionKeepsTheStoredValue) {
  EntityManager store;
  auto a = store_note(store, 1);
  EntityId old = a.entity_id();
  a = Entity<Note>();
  store.take_dropped();
  auto b = store_note(store, 2);
  // old has version 1, while b reuses the same slot with version 3, so the box holding 99 is
  // discarded.
  store.insert(old, make_box<Note>(Note{99}));
  EXPECT_EQ(store.read<Note>(b).n, 2);
}

TEST(EntityManagerDeathTest, MisuseNamesTheType) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing; each creates its own
    // store.
    void (*run)();
    const char* message;
  };
  const Case cases[] = {
      {"read while leased",
       [] {
         EntityManager store;
         auto a = store_note(store, 1);
         auto box = store.lease<Note>(a);
         store.read<Note>(a);
       },
       "cannot read zazi_test::entity::Note while it is already being updated"},
      {"lease twice",
       [] {
         EntityManager store;
         auto a = store_note(store, 1);
         auto box = store.lease<Note>(a);
         store.lease<Note>(a);
       },
       "cannot lease zazi_test::entity::Note while it is already being updated"},
      {"read a reserved id",
       [] {
         EntityManager store;
         auto a = store.reserve<Note>();
         store.read<Note>(a);
       },
       "cannot read zazi_test::entity::Note while it is already being updated"},
      {"read with the wrong type",
       [] {
         EntityManager store;
         auto a = store_note(store, 1);
         // A box is found, but its type does not match, so read fails and names the requested
         // type, not the stored one.
         store.read<Other>(a);
       },
       "cannot read zazi_test::entity::Other while it is already being updated"},
      {"read a freed id",
       [] {
         EntityManager store;
         auto a = store_note(store, 1);
         // Has the id but no count table, so it owns no unit: dropping a still brings the count to
         // zero and the slot can be freed.
         AnyEntity stale(a.entity_id(), a.entity_type(), {});
         a = Entity<Note>();
         store.take_dropped();
         store.read<Note>(stale);
       },
       "cannot read zazi_test::entity::Note while it is already being updated"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_DEATH(c.run(), c.message);
  }
}

}  // namespace
}  // namespace zazi
