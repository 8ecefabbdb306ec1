#pragma once
// The shared count table of all entity handles. Handles clone, release and upgrade on any thread:
// clone and upgrade hold the lock shared; release decrements under the shared lock and takes it
// exclusively only when a count falls to zero (to append the id to the dropped list); reservation
// and the drain of dropped ids take it exclusively. Count slots are freed only by the drain.
#include <atomic>
#include <cstdint>
#include <deque>
#include <shared_mutex>
#include <vector>

#include "zazi/entity/entity_id.h"

namespace zazi {

class EntityRefCounts {
 public:
  EntityRefCounts();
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
  struct Slot {
    std::atomic<std::uint64_t> count{0};
    std::uint32_t version = 0;
    std::uint32_t next_free = 0;
  };
  Slot* find(EntityId id);  // index in range and version equal

  std::deque<Slot> slots_;  // index 0 is a placeholder that never matches
  std::uint32_t free_head_;  // == slots_.size() when no slot is free
  std::uint32_t live_ = 0;
  std::vector<EntityId> dropped_;
};

}  // namespace zazi
