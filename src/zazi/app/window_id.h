#pragma once
// Window ids and the table that issues them. Ids use the entity count table's versioned scheme:
// index 0 is never issued, live versions are odd, a freed slot heads the free list and is reused
// with the next odd version, so a stale window handle never reaches a newer window in its slot.
// The table sits behind a lock because it is held through a thread-safe shared pointer; every
// operation takes it exclusively and never calls out while holding it.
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
  WindowIdTable();
  WindowId reserve();               // fatal when 2^32 - 2 ids are live
  bool release(WindowId id);        // false (and no change) for a stale id
  bool contains(WindowId id);
  std::vector<WindowId> release_all();  // frees every live id, lowest index first
  std::uint32_t live_count();
  std::uint32_t free_head();
  std::size_t slot_count();

 private:
  struct Slot {
    std::uint32_t version = 0;
    std::uint32_t next_free = 0;
  };
  bool release_locked(WindowId id);
  std::shared_mutex lock_;
  std::vector<Slot> slots_;
  std::uint32_t free_head_ = 1;
  std::uint32_t live_ = 0;
};

// The windows by id: a secondary map whose slots remember the version they were filled under.
template <class W>
class WindowSlots {
 public:
  WindowSlots() { slots_.emplace_back(); }
  void insert(WindowId id, W window) {
    if (slots_.size() <= id.index) slots_.resize(id.index + 1);
    Slot& s = slots_[id.index];
    if (!s.window) ++occupied_;
    s.version = id.version;
    s.window.emplace(std::move(window));
  }
  W* get(WindowId id) {
    if (id.index == 0 || id.index >= slots_.size()) return nullptr;
    Slot& s = slots_[id.index];
    return s.window && s.version == id.version ? &*s.window : nullptr;
  }
  std::optional<W> remove(WindowId id) {
    W* w = get(id);
    if (!w) return std::nullopt;
    std::optional<W> out(std::move(*w));
    slots_[id.index].window.reset();
    --occupied_;
    return out;
  }
  std::vector<W> take_all() {
    std::vector<W> out;
    for (Slot& s : slots_) {
      if (s.window) {
        out.push_back(std::move(*s.window));
        s.window.reset();
      }
    }
    occupied_ = 0;
    return out;
  }
  std::size_t len() const noexcept { return occupied_; }
  template <class F>
  void for_each(F&& f) {
    for (std::uint32_t i = 1; i < slots_.size(); ++i) {
      if (slots_[i].window) f(WindowId{i, slots_[i].version}, *slots_[i].window);
    }
  }

 private:
  struct Slot {
    std::uint32_t version = 0;
    std::optional<W> window;
  };
  std::vector<Slot> slots_;
  std::size_t occupied_ = 0;
};

}  // namespace zazi
