/*
 * Keeps a history of focus handles and group marks and derives from it the order in which tab
 * moves the focus. Writers only append to the history and mark the derived order stale when a
 * handle was added; the next lookup rebuilds it in one pass and a sort. next and prev then find
 * the focused entry, step to the nearest tab stop and wrap around at the ends. Entry pointers
 * refer into that order and hold only until it is rebuilt or cleared.
 */
#include "zazi/input/tab_stop_map.h"

#include <algorithm>

#include "xstd/fatal.h"

namespace zazi {

namespace {

// A record's step on the path of open groups it is read under: an opened group goes on, a closed
// one comes off. The handle, when the record is one.
const FocusHandle* step_group_path(const TabStopRecord& record, xstd::SmallVector<std::int64_t, 6>& path) {
  if (const auto* handle = std::get_if<FocusHandle>(&record)) return handle;
  if (const auto* open = std::get_if<TabStopOpenGroup>(&record)) {
    path.push_back(open->tab_index);
  } else if (!path.empty()) {
    // A close mark with no open group is ignored, so surplus closes do no more than leave the path
    // empty.
    path.pop_back();
  }
  return nullptr;
}

}  // namespace

// Compares paths element by element, then puts the shorter first, then the earlier insertion.
// Paths {1, 0}, {1} and {0} sort as {0}, {1}, {1, 0}. Insertion indices are unique within a map,
// so no two of its entries tie, and a binary search for an entry lands on that entry.
bool tab_stop_entry_less(const TabStopEntry& a, const TabStopEntry& b) noexcept {
  std::size_t n = std::min(a.group_path.size(), b.group_path.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (a.group_path[i] != b.group_path[i]) return a.group_path[i] < b.group_path[i];
  }
  if (a.group_path.size() != b.group_path.size()) return a.group_path.size() < b.group_path.size();
  return a.insertion_index < b.insertion_index;
}

void TabStopMap::insert(const FocusHandle& handle) {
  history_.emplace_back(handle);
  indexed_ = false;
}

// Leaves the index valid: a mark changes nothing for handles already recorded and matters only
// once another handle follows.
void TabStopMap::begin_group(std::int64_t tab_index) {
  history_.emplace_back(TabStopOpenGroup{tab_index});
  group_path_.push_back(tab_index);
}

void TabStopMap::end_group() {
  history_.emplace_back(TabStopCloseGroup{});
  if (!group_path_.empty()) group_path_.pop_back();
}

// Appends the records from start up to but not including end. The marks also run through this
// map's own open groups, so group_path_ ends as if the same calls had been made here: replaying an
// opened group 2 without its close leaves 2 open.
void TabStopMap::replay(const TabStopMap& source, std::size_t start, std::size_t end) {
  if (start > end || end > source.history_.size()) xstd::fatal("tab stop replay range outside the source history");
  history_.insert(history_.end(), source.history_.begin() + static_cast<std::ptrdiff_t>(start),
                  source.history_.begin() + static_cast<std::ptrdiff_t>(end));
  for (std::size_t i = start; i < end; ++i) {
    if (step_group_path(source.history_[i], group_path_)) indexed_ = false;
  }
}

void TabStopMap::clear() {
  group_path_.clear();
  history_.clear();
  entries_by_focus_.clear();
  order_.clear();
  // An empty history and an empty order agree, so there is nothing to rebuild.
  indexed_ = true;
}

// Although const, this rewrites the cached order. Handle, open group 2, handle, with tab indices 0
// and 1, gives the paths {0} and {2, 1} with insertion indices 0 and 2.
void TabStopMap::index() const {
  if (indexed_) return;
  order_.clear();
  entries_by_focus_.clear();
  // The records walked again with the group path each handle was inserted under.
  xstd::SmallVector<std::int64_t, 6> path;
  for (std::size_t i = 0; i < history_.size(); ++i) {
    const FocusHandle* handle = step_group_path(history_[i], path);
    if (!handle) continue;
    TabStopEntry& entry = order_.emplace_back();
    entry.group_path.assign(path.begin(), path.end());
    entry.group_path.push_back(handle->tab_index());
    // The position counts marks as well as handles, so it leads straight back to the record in
    // history_.
    entry.insertion_index = i;
    entry.tab_stop = handle->tab_stop();
  }
  // Sorting has to come before the map is filled, because the map stores positions in the sorted
  // order.
  std::sort(order_.begin(), order_.end(), tab_stop_entry_less);
  // An id inserted more than once is known by its latest entry.
  for (std::size_t at = 0; at < order_.size(); ++at) {
    const FocusId id = std::get<FocusHandle>(history_[order_[at].insertion_index]).id();
    auto [it, added] = entries_by_focus_.try_emplace(id, at);
    if (!added && order_[it->second].insertion_index < order_[at].insertion_index) it->second = at;
  }
  indexed_ = true;
}

const TabStopEntry* TabStopMap::entry_for(FocusId id) const {
  index();
  auto it = entries_by_focus_.find(id);
  return it == entries_by_focus_.end() ? nullptr : &order_[it->second];
}

// Expects an entry of the current order and does not rebuild it. The search lands on the entry
// itself, so the loop first moves past it. The entry need not be a tab stop, but those returned
// are.
const TabStopEntry* TabStopMap::after(const TabStopEntry& entry) const {
  auto it = std::lower_bound(order_.begin(), order_.end(), entry, tab_stop_entry_less);
  if (it == order_.end()) return nullptr;
  for (++it; it != order_.end(); ++it) {
    if (it->tab_stop) return &*it;
  }
  return nullptr;
}

const TabStopEntry* TabStopMap::before(const TabStopEntry& entry) const {
  auto it = std::lower_bound(order_.begin(), order_.end(), entry, tab_stop_entry_less);
  // Steps back before looking, so the starting entry is not returned.
  while (it != order_.begin()) {
    --it;
    if (it->tab_stop) return &*it;
  }
  return nullptr;
}

std::optional<FocusHandle> TabStopMap::handle_at(const TabStopEntry& entry) const {
  if (const auto* handle = std::get_if<FocusHandle>(&history_[entry.insertion_index])) return *handle;
  return std::nullopt;
}

// With no focus, an id that was not inserted, or no tab stop after the focused entry, the search
// restarts at the front. With a single tab stop that is focused, this returns the same handle
// again. The result is empty only when there is no tab stop at all.
std::optional<FocusHandle> TabStopMap::next(std::optional<FocusId> focused) const {
  index();
  const TabStopEntry* found = nullptr;
  if (focused) {
    if (const TabStopEntry* current = entry_for(*focused)) found = after(*current);
  }
  if (!found) {
    if (order_.empty()) return std::nullopt;
    const TabStopEntry& first = order_.front();
    // The front entry may not be a tab stop, in which case the first one after it is taken.
    found = first.tab_stop ? &first : after(first);
    if (!found) return std::nullopt;
  }
  return handle_at(*found);
}

// Mirrors next: it walks backwards and restarts from the last entry, so moving back from the first
// tab stop leads to the last.
std::optional<FocusHandle> TabStopMap::prev(std::optional<FocusId> focused) const {
  index();
  const TabStopEntry* found = nullptr;
  if (focused) {
    if (const TabStopEntry* current = entry_for(*focused)) found = before(*current);
  }
  if (!found) {
    if (order_.empty()) return std::nullopt;
    const TabStopEntry& last = order_.back();
    found = last.tab_stop ? &last : before(last);
    if (!found) return std::nullopt;
  }
  return handle_at(*found);
}

}  // namespace zazi
