/*
 * Issues, checks and frees window ids in a slot map, with one shared mutex around every operation.
 */
#include "zazi/app/window_id.h"

#include "xstd/fatal.h"

namespace zazi {

WindowId WindowIdTable::reserve() {
  std::unique_lock guard(lock_);
  // Checked under the same lock as the insert, so no other thread can take the last id in between:
  // with 2^32 - 2 live, size + 1 is 0xFFFFFFFF.
  if (ids_.size() + 1 == 0xFFFFFFFFu) xstd::fatal("window id table is full");
  return ids_.insert(Reserved{});
}

bool WindowIdTable::release(WindowId id) {
  std::unique_lock guard(lock_);
  return ids_.remove(id).has_value();
}

bool WindowIdTable::contains(WindowId id) {
  std::shared_lock guard(lock_);
  return ids_.contains(id);
}

std::vector<WindowId> WindowIdTable::release_all() {
  std::unique_lock guard(lock_);
  std::vector<WindowId> freed;
  for (auto& [id, reserved] : ids_.drain()) freed.push_back(id);
  return freed;
}

std::uint32_t WindowIdTable::live_count() {
  std::shared_lock guard(lock_);
  return static_cast<std::uint32_t>(ids_.size());
}

std::uint32_t WindowIdTable::free_head() {
  std::shared_lock guard(lock_);
  return ids_.next_index();
}

}  // namespace zazi
