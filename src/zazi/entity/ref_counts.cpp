/*
 * Counts the live handles of each entity id and records the ids whose count has fallen to zero. An
 * id starts at one in reserve, and clones, releases and upgrades then change its atomic count
 * under the shared lock, so its slot can neither move nor vanish meanwhile. The release that takes
 * the count from one to zero puts the id on a list, which the holder of the exclusive lock
 * collects.
 */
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

void EntityRefCounts::increment(EntityId id) {
  std::shared_lock guard(lock);
  Count* count = find(id);
  if (!count) xstd::fatal(kCleanedUpTwice);
  // fetch_add returns the old value, and a clone must start from a live handle, so an old value of
  // 0 is fatal.
  if (count->n.fetch_add(1, std::memory_order_seq_cst) == 0) xstd::fatal(kCountAssertion);
}

void EntityRefCounts::decrement(EntityId id) {
  std::uint64_t prev;
  {
    // This guard has to end with the block: taking the lock exclusively below while the same
    // thread still holds it shared would deadlock.
    std::shared_lock guard(lock);
    Count* count = find(id);
    if (!count) xstd::fatal(kCleanedUpTwice);
    prev = count->n.fetch_sub(1, std::memory_order_seq_cst);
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
  Count* count = find(id);
  if (!count) return false;
  std::uint64_t c = count->n.load(std::memory_order_seq_cst);
  while (c != 0) {
    // A failed exchange reloads c, so the loop retries with the current value and stops at zero. A
    // plain add could raise 0 to 1 for an id already dropped.
    if (count->n.compare_exchange_weak(c, c + 1, std::memory_order_seq_cst)) return true;
  }
  return false;
}

EntityId EntityRefCounts::reserve() {
  std::unique_lock guard(lock);
  if (slots_.size() + 1 == 0xFFFFFFFFu) xstd::fatal("entity count table is full");
  return slots_.insert(Count(1));
}

std::vector<EntityId> EntityRefCounts::take_dropped_locked() {
  std::vector<EntityId> out;
  // The swap leaves the member empty, so an id is handed out in one batch only.
  out.swap(dropped_);
  return out;
}

void EntityRefCounts::free_slot_locked(EntityId id) {
  if (!slots_.remove(id)) xstd::fatal("called `Option::unwrap()` on a `None` value at zazi/entity/entity_manager:117");
}

std::uint64_t EntityRefCounts::count(EntityId id) {
  std::shared_lock guard(lock);
  Count* count = find(id);
  return count ? count->n.load() : 0;
}

std::uint32_t EntityRefCounts::live_count() {
  std::shared_lock guard(lock);
  return static_cast<std::uint32_t>(slots_.size());
}

std::size_t EntityRefCounts::dropped_len() {
  std::shared_lock guard(lock);
  return dropped_.size();
}

}  // namespace zazi
