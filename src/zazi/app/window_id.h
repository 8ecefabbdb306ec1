#pragma once
// Window ids and the table that issues them: the keys of a slot map (index 0 is never issued, live
// versions are odd, a freed slot heads the free list and is reused with the next odd version), so
// a stale window handle never reaches a newer window in its slot.
// The table sits behind a lock because it is held through a thread-safe shared pointer; changes
// take it exclusively, queries shared, and nothing calls out while holding it.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <utility>
#include <vector>

#include "xstd/slot_map.h"
#include "zazi/entity/type_id.h"

namespace zazi {

XSTD_SLOT_KEY(WindowId);

// A window's id and the type of its root view.
struct AnyWindowHandle {
  WindowId id;
  TypeId root_type;
  friend bool operator==(const AnyWindowHandle&, const AnyWindowHandle&) = default;
};

class WindowIdTable {
 public:
  WindowId reserve();               // fatal when 2^32 - 2 ids are live
  bool release(WindowId id);        // false (and no change) for a stale id
  bool contains(WindowId id);
  std::vector<WindowId> release_all();  // frees every live id, lowest index first
  std::uint32_t live_count();
  std::uint32_t free_head();  // the index the next reserve issues

 private:
  struct Reserved {};
  std::shared_mutex lock_;
  xstd::SlotMap<WindowId, Reserved> ids_;
};

// The windows by id: a secondary map of the id table's keys, so a value stored under an older
// version of a slot never answers a newer id.
template <class W>
class WindowSlots {
 public:
  void insert(WindowId id, W window) { slots_.insert(id, std::move(window)); }
  W* get(WindowId id) { return slots_.get(id); }
  std::optional<W> remove(WindowId id) { return slots_.remove(id); }
  std::vector<W> take_all() {
    std::vector<W> out;
    out.reserve(slots_.size());
    for (auto [id, window] : slots_) out.push_back(std::move(window));
    slots_.clear();
    return out;
  }
  std::size_t len() const noexcept { return slots_.size(); }
  template <class F>
  void for_each(F&& f) {
    for (auto [id, window] : slots_) f(id, window);
  }

 private:
  xstd::SecondaryMap<WindowId, W> slots_;
};

}  // namespace zazi
