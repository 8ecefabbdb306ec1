/*
 * Hands out counted focus handles from a slot map kept in an App global, and frees ids once
 * nothing holds them. A handle is made with its count already taken, copying adds one, and
 * dropping subtracts one without removing the slot. Slots go away only in release_dropped, which
 * the App-level sweep calls. Counts are atomics changed under the shared lock, while inserting,
 * removing and writing tab data need the exclusive one.
 */
#include "zazi/input/focus.h"

#include <mutex>
#include <vector>

#include "xstd/fatal.h"
#include "xstd/str.h"
#include "xstd/type_name.h"
#include "zazi/app/app.h"

namespace zazi {

struct FocusMapGlobal {
  std::shared_ptr<FocusMap> map = std::make_shared<FocusMap>();
};

}  // namespace zazi

XSTD_TYPE_NAME(zazi::FocusMapGlobal, "zazi::focus::FocusMapGlobal");

namespace zazi {

namespace {

[[noreturn]] void fatal_missing_slot(const char* what) {
  xstd::fatal(xstd::str(what, " a focus handle whose id is no longer in the focus map"));
}

// Adds one to a live count; false when it is already zero (the id is being released).
bool try_increment(std::atomic<std::uint64_t>& count) noexcept {
  std::uint64_t n = count.load(std::memory_order_relaxed);
  // Zero is final: a plain fetch_add could revive an id that the sweep is about to free. A failed
  // exchange reloads n, so the zero test is repeated on the fresh value.
  while (n != 0) {
    if (count.compare_exchange_weak(n, n + 1, std::memory_order_acq_rel, std::memory_order_relaxed)) return true;
  }
  return false;
}

}  // namespace

std::string debug_string(FocusId id) { return xstd::str("FocusId(", id.index, "v", id.version, ")"); }

FocusHandle FocusMap::new_handle() {
  FocusId id;
  {
    std::unique_lock lock(lock_);
    // The slot starts at count 1, which the handle built below adopts; that constructor does not
    // count.
    id = slots_.insert(FocusRef(1, 0, false));
  }
  return FocusHandle(id, shared_from_this(), 0, false);
}

std::optional<FocusHandle> FocusMap::handle_for_id(FocusId id) {
  std::shared_lock lock(lock_);
  FocusRef* ref = slots_.get(id);
  if (!ref || !try_increment(ref->ref_count)) return std::nullopt;
  // The temporary is destroyed while the lock is still held. Moving it into the optional empties
  // its map pointer, so its release returns before locking the same mutex again.
  return FocusHandle(id, shared_from_this(), ref->tab_index, ref->tab_stop);
}

void FocusMap::release_dropped(const std::function<void(FocusId)>& on_freed) {
  std::vector<FocusId> freed;
  {
    std::unique_lock lock(lock_);
    for (auto [id, ref] : slots_) {
      if (ref.ref_count.load(std::memory_order_acquire) == 0) freed.push_back(id);
    }
    // The exclusive lock spans both loops, so no lookup can take a handle between the zero test
    // and the removal.
    for (FocusId id : freed) slots_.remove(id);
  }
  if (on_freed) {
    for (FocusId id : freed) on_freed(id);
  }
}

std::optional<std::uint64_t> FocusMap::ref_count(FocusId id) const {
  std::shared_lock lock(lock_);
  const FocusRef* ref = slots_.get(id);
  if (!ref) return std::nullopt;
  return ref->ref_count.load(std::memory_order_acquire);
}

std::size_t FocusMap::size() const {
  std::shared_lock lock(lock_);
  return slots_.size();
}

FocusHandle::FocusHandle(const FocusHandle& o) : id_(o.id_), map_(o.map_) {
  if (!map_) return;
  std::shared_lock lock(map_->lock_);
  FocusRef* ref = map_->slots_.get(id_);
  if (!ref || !try_increment(ref->ref_count)) fatal_missing_slot("cloned");
  // Tab data comes from the map rather than from o, whose own copy may be older.
  tab_index_ = ref->tab_index;
  tab_stop_ = ref->tab_stop;
}

FocusHandle& FocusHandle::operator=(const FocusHandle& o) {
  // The temporary takes its count before the old one is given back, so assigning between two
  // handles of one id cannot touch zero.
  if (this != &o) *this = FocusHandle(o);
  return *this;
}

FocusHandle::FocusHandle(FocusHandle&& o) noexcept
    : id_(o.id_), map_(std::move(o.map_)), tab_index_(o.tab_index_), tab_stop_(o.tab_stop_) {}

FocusHandle& FocusHandle::operator=(FocusHandle&& o) noexcept {
  if (this != &o) {
    // Must run first, since release finds the slot through the old id_.
    release();
    id_ = o.id_;
    map_ = std::move(o.map_);
    tab_index_ = o.tab_index_;
    tab_stop_ = o.tab_stop_;
  }
  return *this;
}

FocusHandle::~FocusHandle() { release(); }

void FocusHandle::release() noexcept {
  if (!map_) return;
  {
    std::shared_lock lock(map_->lock_);
    FocusRef* ref = map_->slots_.get(id_);
    if (!ref) fatal_missing_slot("released");
    ref->ref_count.fetch_sub(1, std::memory_order_seq_cst);
  }
  // The lock is gone by now: this may drop the last reference and destroy the map together with
  // its mutex.
  map_.reset();
}

FocusHandle& FocusHandle::set_tab_index(std::int64_t index) {
  tab_index_ = index;
  if (map_) {
    // Exclusive, because clones read this plain integer under the shared lock.
    std::unique_lock lock(map_->lock_);
    if (FocusRef* ref = map_->slots_.get(id_)) ref->tab_index = index;
  }
  return *this;
}

FocusHandle& FocusHandle::set_tab_stop(bool stop) {
  tab_stop_ = stop;
  if (map_) {
    std::unique_lock lock(map_->lock_);
    if (FocusRef* ref = map_->slots_.get(id_)) ref->tab_stop = stop;
  }
  return *this;
}

const std::shared_ptr<FocusMap>& app_focus_map(App& app) {
  if (!app.has_global<FocusMapGlobal>()) app.set_global(FocusMapGlobal{});
  return app.global<FocusMapGlobal>().map;
}

FocusHandle new_focus_handle(App& app) { return app_focus_map(app)->new_handle(); }

std::optional<FocusHandle> focus_handle_for_id(App& app, FocusId id) { return app_focus_map(app)->handle_for_id(id); }

void release_dropped_focus_handles(App& app, const std::function<void(FocusId)>& blur) {
  // Nothing to sweep before anything asked for the map.
  if (!app.has_global<FocusMapGlobal>()) return;
  app.global<FocusMapGlobal>().map->release_dropped(blur);
}

bool focus_event_gained(const WindowFocusEvent& e, FocusId id) noexcept {
  bool was_elsewhere = e.previous_focus_path.empty() || e.previous_focus_path.back() != id;
  return was_elsewhere && !e.current_focus_path.empty() && e.current_focus_path.back() == id;
}

bool focus_event_lost(const WindowFocusEvent& e, FocusId id) noexcept {
  bool is_elsewhere = e.current_focus_path.empty() || e.current_focus_path.back() != id;
  return !e.previous_focus_path.empty() && e.previous_focus_path.back() == id && is_elsewhere;
}

}  // namespace zazi
