#include "zazi/app/window_id.h"

#include "xstd/fatal.h"

namespace zazi {

WindowIdTable::WindowIdTable() { slots_.push_back(Slot{0, 0}); }

WindowId WindowIdTable::reserve() {
  std::unique_lock guard(lock_);
  std::uint32_t live = live_ + 1;
  if (live == 0xFFFFFFFFu) xstd::fatal("window id table is full");
  WindowId id;
  if (free_head_ < slots_.size()) {
    std::uint32_t index = free_head_;
    Slot& slot = slots_[index];
    free_head_ = slot.next_free;
    slot.version |= 1u;
    id = WindowId{index, slot.version};
  } else {
    auto index = static_cast<std::uint32_t>(slots_.size());
    slots_.push_back(Slot{1, 0});
    free_head_ = static_cast<std::uint32_t>(slots_.size());
    id = WindowId{index, 1};
  }
  live_ = live;
  return id;
}

bool WindowIdTable::release_locked(WindowId id) {
  if (id.index == 0 || id.index >= slots_.size()) return false;
  Slot& slot = slots_[id.index];
  if (slot.version != id.version || (slot.version & 1u) == 0) return false;
  slot.next_free = free_head_;
  free_head_ = id.index;
  --live_;
  slot.version += 1;
  return true;
}

bool WindowIdTable::release(WindowId id) {
  std::unique_lock guard(lock_);
  return release_locked(id);
}

bool WindowIdTable::contains(WindowId id) {
  std::shared_lock guard(lock_);
  return id.index != 0 && id.index < slots_.size() && slots_[id.index].version == id.version &&
         (id.version & 1u) != 0;
}

std::vector<WindowId> WindowIdTable::release_all() {
  std::unique_lock guard(lock_);
  std::vector<WindowId> freed;
  for (std::uint32_t i = 1; i < slots_.size(); ++i) {
    WindowId id{i, slots_[i].version};
    if (release_locked(id)) freed.push_back(id);
  }
  return freed;
}

std::uint32_t WindowIdTable::live_count() {
  std::shared_lock guard(lock_);
  return live_;
}

std::uint32_t WindowIdTable::free_head() {
  std::shared_lock guard(lock_);
  return free_head_;
}

std::size_t WindowIdTable::slot_count() {
  std::shared_lock guard(lock_);
  return slots_.size();
}

}  // namespace zazi
