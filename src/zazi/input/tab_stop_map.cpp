#include "zazi/input/tab_stop_map.h"

#include <algorithm>

#include "xstd/fatal.h"

namespace zazi {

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
  TabStopEntry entry;
  entry.group_path.assign(group_path_.begin(), group_path_.end());
  entry.group_path.push_back(handle.tab_index());
  entry.insertion_index = history_.size() - 1;
  entry.tab_stop = handle.tab_stop();
  order_.insert(entry);
  entries_by_focus_.insert_or_assign(handle.id(), std::move(entry));
}

void TabStopMap::begin_group(std::int64_t tab_index) {
  history_.emplace_back(TabStopOpenGroup{tab_index});
  group_path_.push_back(tab_index);
}

void TabStopMap::end_group() {
  history_.emplace_back(TabStopCloseGroup{});
  if (!group_path_.empty()) group_path_.pop_back();
}

void TabStopMap::replay(const TabStopMap& source, std::size_t start, std::size_t end) {
  if (start > end || end > source.history_.size()) xstd::fatal("tab stop replay range outside the source history");
  for (std::size_t i = start; i < end; ++i) {
    const TabStopRecord& record = source.history_[i];
    if (const auto* handle = std::get_if<FocusHandle>(&record)) {
      insert(*handle);
    } else if (const auto* open = std::get_if<TabStopOpenGroup>(&record)) {
      begin_group(open->tab_index);
    } else {
      end_group();
    }
  }
}

void TabStopMap::clear() {
  group_path_.clear();
  history_.clear();
  entries_by_focus_.clear();
  order_.clear();
}

const TabStopEntry* TabStopMap::entry_for(FocusId id) const {
  auto it = entries_by_focus_.find(id);
  return it == entries_by_focus_.end() ? nullptr : &it->second;
}

const TabStopEntry* TabStopMap::after(const TabStopEntry& entry) const {
  auto it = order_.lower_bound(entry);
  if (it == order_.end()) return nullptr;
  for (++it; it != order_.end(); ++it) {
    if (it->tab_stop) return &*it;
  }
  return nullptr;
}

const TabStopEntry* TabStopMap::before(const TabStopEntry& entry) const {
  auto it = order_.lower_bound(entry);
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

std::optional<FocusHandle> TabStopMap::next(std::optional<FocusId> focused) const {
  const TabStopEntry* found = nullptr;
  if (focused) {
    if (const TabStopEntry* current = entry_for(*focused)) found = after(*current);
  }
  if (!found) {
    if (order_.empty()) return std::nullopt;
    const TabStopEntry& first = *order_.begin();
    found = first.tab_stop ? &first : after(first);
    if (!found) return std::nullopt;
  }
  return handle_at(*found);
}

std::optional<FocusHandle> TabStopMap::prev(std::optional<FocusId> focused) const {
  const TabStopEntry* found = nullptr;
  if (focused) {
    if (const TabStopEntry* current = entry_for(*focused)) found = before(*current);
  }
  if (!found) {
    if (order_.empty()) return std::nullopt;
    const TabStopEntry& last = *order_.rbegin();
    found = last.tab_stop ? &last : before(last);
    if (!found) return std::nullopt;
  }
  return handle_at(*found);
}

}  // namespace zazi
