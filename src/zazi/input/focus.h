#pragma once
// Focus handles: counted names of focusable elements. The App keeps one FocusMap (an App global)
// that counts the live handles of every FocusId under a reader-writer lock, so handles may be
// cloned and dropped on any thread; the App's flush sweeps out ids whose count reached zero and
// the windows focused on them lose their focus then (release_dropped_focus_handles).
//
//   FocusHandle h = new_focus_handle(app);        // count 1, tab index 0, not a tab stop
//   FocusHandle copy = h;                         // count 2; tab data read from the map
//   h.set_tab_index(10).set_tab_stop(true);       // seen by every later clone
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>

#include "xstd/slot_map.h"
#include "xstd/small_vector.h"

namespace zazi {

class App;

XSTD_SLOT_KEY(FocusId);
// FocusId(3v1)
std::string debug_string(FocusId id);

struct FocusRef {
  std::atomic<std::uint64_t> ref_count{0};
  std::int64_t tab_index = 0;
  bool tab_stop = false;

  FocusRef(std::uint64_t count, std::int64_t index, bool stop) : ref_count(count), tab_index(index), tab_stop(stop) {}
  // The slot map moves values only while the write lock is held.
  FocusRef(FocusRef&& o) noexcept
      : ref_count(o.ref_count.load(std::memory_order_relaxed)), tab_index(o.tab_index), tab_stop(o.tab_stop) {}
};

class FocusHandle;

class FocusMap : public std::enable_shared_from_this<FocusMap> {
 public:
  FocusHandle new_handle();
  // A new counted handle for a live id; none when its slot is gone, reused or at count zero.
  std::optional<FocusHandle> handle_for_id(FocusId id);
  // Frees every slot whose count is zero and then calls `on_freed` with each freed id, outside the
  // lock (so the callback may create and drop handles).
  void release_dropped(const std::function<void(FocusId)>& on_freed);

  // For tests and diagnostics: the count of a slot, none when the slot is gone.
  std::optional<std::uint64_t> ref_count(FocusId id) const;
  std::size_t size() const;

 private:
  friend class FocusHandle;
  mutable std::shared_mutex lock_;
  xstd::SlotMap<FocusId, FocusRef> slots_;
};

class FocusHandle {
 public:
  // Clones count one more handle; cloning a handle whose slot is gone is fatal.
  FocusHandle(const FocusHandle& o);
  FocusHandle& operator=(const FocusHandle& o);
  FocusHandle(FocusHandle&& o) noexcept;
  FocusHandle& operator=(FocusHandle&& o) noexcept;
  // Gives back this handle's count; a slot that is already gone is fatal (a double release).
  ~FocusHandle();

  FocusId id() const noexcept { return id_; }
  std::int64_t tab_index() const noexcept { return tab_index_; }
  bool tab_stop() const noexcept { return tab_stop_; }
  // Stores the value here and in the map entry, so later clones of the id see it.
  FocusHandle& set_tab_index(std::int64_t index);
  FocusHandle& set_tab_stop(bool stop);
  const std::shared_ptr<FocusMap>& map() const noexcept { return map_; }

  friend bool operator==(const FocusHandle& a, const FocusHandle& b) noexcept { return a.id_ == b.id_; }

 private:
  friend class FocusMap;
  FocusHandle(FocusId id, std::shared_ptr<FocusMap> map, std::int64_t tab_index, bool tab_stop) noexcept
      : id_(id), map_(std::move(map)), tab_index_(tab_index), tab_stop_(tab_stop) {}
  void release() noexcept;

  FocusId id_;
  std::shared_ptr<FocusMap> map_;  // empty in a moved-from handle
  std::int64_t tab_index_ = 0;
  bool tab_stop_ = false;
};

// The App's focus map (created on first use).
const std::shared_ptr<FocusMap>& app_focus_map(App& app);
FocusHandle new_focus_handle(App& app);
std::optional<FocusHandle> focus_handle_for_id(App& app, FocusId id);
// The flush's sweep: frees the dropped ids and calls `blur` for each, so that windows focused on
// one lose their focus.
void release_dropped_focus_handles(App& app, const std::function<void(FocusId)>& blur);

// The focus ids from the dispatch tree's root down to the focused element's node, nodes without
// one skipped.
using FocusPath = xstd::SmallVector<FocusId, 8>;

struct WindowFocusEvent {
  FocusPath previous_focus_path;
  FocusPath current_focus_path;
};
// Only the innermost id of each path counts: focus moving to a descendant is lost for the parent.
bool focus_event_gained(const WindowFocusEvent& event, FocusId id) noexcept;
bool focus_event_lost(const WindowFocusEvent& event, FocusId id) noexcept;

}  // namespace zazi
