#pragma once
// One frame's tab order. Focusable elements add their handles while they paint, elements may open
// nested groups around their children, and traversal asks for the handle after or before the
// focused one. Entries sort by their group path (the tab indices of the open groups, then the
// handle's own), a shorter path first, then by paint order; entries that are not tab stops are
// kept (traversal may start from one) but never returned. Every frame records its stops and few
// frames are ever traversed: the order is only built from the records at the first question.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <variant>
#include <vector>

#include "xstd/small_vector.h"
#include "zazi/input/focus.h"

namespace zazi {

struct TabStopOpenGroup {
  std::int64_t tab_index = 0;
};
struct TabStopCloseGroup {};
using TabStopRecord = std::variant<FocusHandle, TabStopOpenGroup, TabStopCloseGroup>;

struct TabStopEntry {
  xstd::SmallVector<std::int64_t, 7> group_path;
  std::size_t insertion_index = 0;  // the position of its record in the history
  bool tab_stop = false;
};
// Group paths element by element, a prefix first; equal paths by insertion index.
bool tab_stop_entry_less(const TabStopEntry& a, const TabStopEntry& b) noexcept;

class TabStopMap {
 public:
  void insert(const FocusHandle& handle);
  void begin_group(std::int64_t tab_index);
  // With no group open only the record is kept.
  void end_group();
  // Applies records [start, end) of another map's history in order (a reused view's span); a span
  // past that history's end is fatal.
  void replay(const TabStopMap& source, std::size_t start, std::size_t end);
  // Drops every record (and so its handle) and keeps nothing.
  void clear();

  // The tab stop after / before the focused entry, wrapping around; from the first / last tab stop
  // when nothing is focused or the focused id is not in this map. None only without tab stops.
  std::optional<FocusHandle> next(std::optional<FocusId> focused) const;
  std::optional<FocusHandle> prev(std::optional<FocusId> focused) const;

  const std::vector<TabStopRecord>& history() const noexcept { return history_; }
  std::span<const std::int64_t> group_path() const noexcept { return {group_path_.data(), group_path_.size()}; }
  const TabStopEntry* entry_for(FocusId id) const;

 private:
  // Builds the order and the ids' entries from the records when a record came since.
  void index() const;
  std::optional<FocusHandle> handle_at(const TabStopEntry& entry) const;
  const TabStopEntry* after(const TabStopEntry& entry) const;
  const TabStopEntry* before(const TabStopEntry& entry) const;

  xstd::SmallVector<std::int64_t, 6> group_path_;
  std::vector<TabStopRecord> history_;
  // Built from history_ by index(): every entry sorted, and each id's latest entry's place in it.
  mutable std::vector<TabStopEntry> order_;
  mutable std::unordered_map<FocusId, std::size_t> entries_by_focus_;
  mutable bool indexed_ = true;
};

}  // namespace zazi
