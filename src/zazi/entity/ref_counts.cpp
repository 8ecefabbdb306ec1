#include "zazi/entity/ref_counts.h"

#include <mutex>

#include "xstd/fatal.h"
#include "xstd/str.h"

namespace zazi {

namespace {
constexpr const char* kCleanedUpTwice = "model should be cleaned up at most one time";
constexpr const char* kCountAssertion =
    "assertion failed: prev_count != 0: model should be cleaned up at most one time";
}  // namespace

EntityRefCounts::EntityRefCounts() {
  slots_.emplace_back();
  free_head_ = 1;
}

EntityRefCounts::Slot* EntityRefCounts::find(EntityId id) {
  if (id.index >= slots_.size()) return nullptr;
  Slot& slot = slots_[id.index];
  if (slot.version != id.version || id.index == 0) return nullptr;
  return &slot;
}

void EntityRefCounts::increment(EntityId id) {
  std::shared_lock guard(lock);
  Slot* slot = find(id);
  if (!slot) xstd::fatal(kCleanedUpTwice);
  if (slot->count.fetch_add(1, std::memory_order_seq_cst) == 0) xstd::fatal(kCountAssertion);
}

void EntityRefCounts::decrement(EntityId id) {
  std::uint64_t prev;
  {
    std::shared_lock guard(lock);
    Slot* slot = find(id);
    if (!slot) xstd::fatal(kCleanedUpTwice);
    prev = slot->count.fetch_sub(1, std::memory_order_seq_cst);
  }
  if (prev == 0) xstd::fatal(kCountAssertion);
  if (prev == 1) {
    // Only this release saw the 1 -> 0 transition, and a zero count never rises again, so the id
    // is appended exactly once.
    std::unique_lock guard(lock);
    dropped_.push_back(id);
  }
}

bool EntityRefCounts::try_increment(EntityId id) {
  std::shared_lock guard(lock);
  Slot* slot = find(id);
  if (!slot) return false;
  std::uint64_t c = slot->count.load(std::memory_order_seq_cst);
  while (c != 0) {
    if (slot->count.compare_exchange_weak(c, c + 1, std::memory_order_seq_cst)) return true;
  }
  return false;
}

EntityId EntityRefCounts::reserve() {
  std::unique_lock guard(lock);
  if (live_ + 1 == 0xFFFFFFFFu) xstd::fatal("entity count table is full");
  EntityId id;
  if (free_head_ < slots_.size()) {
    std::uint32_t index = free_head_;
    Slot& slot = slots_[index];
    free_head_ = slot.next_free;
    slot.version |= 1u;
    slot.count.store(1, std::memory_order_seq_cst);
    id = EntityId{index, slot.version};
  } else {
    std::uint32_t index = static_cast<std::uint32_t>(slots_.size());
    Slot& slot = slots_.emplace_back();
    slot.version = 1;
    slot.count.store(1, std::memory_order_seq_cst);
    id = EntityId{index, 1};
    free_head_ = static_cast<std::uint32_t>(slots_.size());
  }
  ++live_;
  return id;
}

std::vector<EntityId> EntityRefCounts::take_dropped_locked() {
  std::vector<EntityId> out;
  out.swap(dropped_);
  return out;
}

void EntityRefCounts::free_slot_locked(EntityId id) {
  Slot* slot = find(id);
  if (!slot) xstd::fatal("called `Option::unwrap()` on a `None` value at zazi/entity/entity_manager:117");
  slot->version += 1;
  slot->count.store(0, std::memory_order_relaxed);
  slot->next_free = free_head_;
  free_head_ = id.index;
  --live_;
}

std::uint64_t EntityRefCounts::count(EntityId id) {
  std::shared_lock guard(lock);
  Slot* slot = find(id);
  return slot ? slot->count.load() : 0;
}

std::uint32_t EntityRefCounts::live_count() {
  std::shared_lock guard(lock);
  return live_;
}

std::size_t EntityRefCounts::dropped_len() {
  std::shared_lock guard(lock);
  return dropped_.size();
}

}  // namespace zazi
