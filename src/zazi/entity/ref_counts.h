#pragma once
// The shared count table of all entity handles. Handles clone, release and upgrade on any thread:
// clone and upgrade hold the lock shared; release decrements under the shared lock and takes it
// exclusively only when a count falls to zero (to append the id to the dropped list); reservation
// and the drain of dropped ids take it exclusively. Count slots are freed only by the drain.
#include <atomic>
#include <cstdint>
#include <shared_mutex>
#include <vector>

#include "xstd/slot_map.h"
#include "zazi/entity/entity_id.h"

namespace zazi {

class EntityRefCounts {
 public:
  EntityRefCounts() = default;
  EntityRefCounts(const EntityRefCounts&) = delete;
  EntityRefCounts& operator=(const EntityRefCounts&) = delete;

  // Handle operations (any thread). Misuse is fatal: "model should be cleaned up at most one time".
  void increment(EntityId id);
  void decrement(EntityId id);
  bool try_increment(EntityId id);  // upgrade: fails once the count reached zero or the slot was freed

  // Store operations (main thread).
  EntityId reserve();  // new id with count 1
  std::vector<EntityId> take_dropped_locked();  // caller holds `lock` exclusively
  void free_slot_locked(EntityId id);           // caller holds `lock` exclusively; fatal when absent

  // Introspection for tests and the drain.
  std::uint64_t count(EntityId id);  // 0 when absent
  std::uint32_t live_count();
  std::size_t dropped_len();

  std::shared_mutex lock;

 private:
  // A count that the slot map may move while it grows, which only happens under the exclusive
  // lock, when no other thread touches a count.
  struct Count {
    std::atomic<std::uint64_t> n;
    explicit Count(std::uint64_t v) : n(v) {}
    Count(Count&& o) noexcept : n(o.n.load(std::memory_order_relaxed)) {}
  };
  Count* find(EntityId id) { return slots_.get(id); }

  xstd::SlotMap<EntityId, Count> slots_;
  std::vector<EntityId> dropped_;
};

}  // namespace zazi
