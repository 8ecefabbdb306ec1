/*
 * Keeps groups of window tabs in a map from group number to an ordered list, and picks the tab
 * next to a given one. The free functions fetch the controller from the App and pass the call on,
 * so the App holds the one shared record. Selecting a tab takes a longer path: the neighbour is
 * looked up at once, but its window is activated in a deferred step through the window layer, and
 * a failure there is logged.
 */
#include "zazi/app/system_window_tab.h"

#include <algorithm>
#include <source_location>

#include "xlog/log.h"
#include "xstd/fatal.h"
#include "zazi/app/app.h"

namespace zazi {

namespace {

bool holds(const std::vector<WindowTab>& tabs, WindowId window) {
  return std::any_of(tabs.begin(), tabs.end(), [&](const WindowTab& t) { return t.id == window; });
}

// Sorting makes two lists comparable whatever their order. Duplicates stay, so {2, 2} does not
// match {2}.
std::vector<std::uint64_t> sorted_ids(const std::vector<WindowTab>& tabs, std::optional<WindowId> leave_out) {
  std::vector<std::uint64_t> ids;
  for (const WindowTab& t : tabs) {
    if (leave_out && t.id == *leave_out) continue;
    ids.push_back(t.id.as_u64());
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

void select_tab(App& app, WindowId window, bool next, std::source_location at) {
  auto tab = app.global_mut<SystemWindowTabController>().neighbour(window, next);
  if (!tab) return;
  // The handle is captured by value because the groups may have changed by the time this runs.
  app.defer([handle = tab->handle, at](App& app) {
    WindowLayer* layer = app.window_layer();
    // Starts out as the failure, so an App without a window layer ends in the same log call as a
    // failed activation.
    tl::expected<void, Error> done = tl::unexpected(Error("window is released"));
    if (layer) done = layer->activate_window(app, handle);
    if (!done) xlog::log_error_at_location(at.file_name(), at.line(), done.error().debug_text());
  });
}

}  // namespace

// Groups are searched in rising number and the first match wins. The pointer reaches into the map,
// so it must not be kept across a change to the groups.
const std::vector<WindowTab>* SystemWindowTabController::group_of(WindowId window) const {
  for (const auto& [number, tabs] : tab_groups_) {
    if (holds(tabs, window)) return &tabs;
  }
  return nullptr;
}

std::uint64_t SystemWindowTabController::next_group_number() const {
  // One above the highest number in use, so gaps stay unfilled: groups 0 and 2 give 3, while 0
  // alone gives 1.
  return tab_groups_.empty() ? 0 : tab_groups_.rbegin()->first + 1;
}

void SystemWindowTabController::add(WindowId window, std::vector<WindowTab> reported) {
  auto own = std::find_if(reported.begin(), reported.end(), [&](const WindowTab& t) { return t.id == window; });
  if (own == reported.end()) return;
  // If window 3 reports {2, 3, 1}, this is {1, 2}, which matches a group of 1 and 2. A window
  // reporting only itself gives an empty list, which matches no group.
  std::vector<std::uint64_t> others = sorted_ids(reported, window);
  for (auto& [number, tabs] : tab_groups_) {
    if (sorted_ids(tabs, std::nullopt) == others) {
      // Only the window's own tab is taken from the report; the tabs already in the group keep
      // their stored values.
      tabs.push_back(*own);
      return;
    }
  }
  tab_groups_.emplace(next_group_number(), std::move(reported));
}

std::optional<WindowTab> SystemWindowTabController::remove(WindowId window) {
  for (auto it = tab_groups_.begin(); it != tab_groups_.end(); ++it) {
    auto& tabs = it->second;
    auto tab = std::find_if(tabs.begin(), tabs.end(), [&](const WindowTab& t) { return t.id == window; });
    if (tab == tabs.end()) continue;
    WindowTab removed = std::move(*tab);
    tabs.erase(tab);
    // Erasing invalidates `it`, which is fine only because the function returns before the loop
    // advances.
    if (tabs.empty()) tab_groups_.erase(it);
    return removed;
  }
  return std::nullopt;
}

void SystemWindowTabController::move_to_new_group(WindowId window) {
  // Removal comes before numbering, so a group emptied here no longer counts towards the highest
  // number.
  std::optional<WindowTab> tab = remove(window);
  if (tab) tab_groups_.emplace(next_group_number(), std::vector<WindowTab>{std::move(*tab)});
}

void SystemWindowTabController::merge_all(WindowId window) {
  const std::vector<WindowTab>* first = group_of(window);
  if (!first) return;
  // A copy, since the clear() below destroys the list `first` points to.
  std::vector<WindowTab> merged = *first;
  const std::size_t own = merged.size();
  for (const auto& [number, tabs] : tab_groups_) {
    if (&tabs == first) continue;
    for (const WindowTab& t : tabs) {
      // The search stops at `own`, the first group's size, so tabs appended from other groups are
      // not compared with each other. begin() is taken afresh for each tab because push_back may
      // reallocate.
      if (std::find(merged.begin(), merged.begin() + own, t) == merged.begin() + own) merged.push_back(t);
    }
  }
  tab_groups_.clear();
  tab_groups_.emplace(0, std::move(merged));
}

std::optional<WindowTab> SystemWindowTabController::neighbour(WindowId window, bool next) const {
  const std::vector<WindowTab>* tabs = group_of(window);
  if (!tabs) return std::nullopt;
  auto own = std::find_if(tabs->begin(), tabs->end(), [&](const WindowTab& t) { return t.id == window; });
  if (own == tabs->end()) xstd::fatal("window is not in its own tab group");
  std::size_t ix = static_cast<std::size_t>(own - tabs->begin());
  std::size_t n = tabs->size();
  // Adding n before subtracting keeps the unsigned index from wrapping below zero: with n = 3 and
  // ix = 0, previous is (0 + 3 - 1) % 3 = 2. A lone tab is its own neighbour.
  return (*tabs)[next ? (ix + 1) % n : (ix + n - 1) % n];
}

void SystemWindowTabController::stamp(WindowId window, Instant now) {
  // No early exit, because a window can have tabs in several groups.
  for (auto& [number, tabs] : tab_groups_) {
    for (WindowTab& t : tabs) {
      if (t.id == window) t.stamp = now;
    }
  }
}

std::optional<std::vector<WindowTab>> tab_group_of_window(App& app, WindowId window) {
  const std::vector<WindowTab>* tabs = app.global_mut<SystemWindowTabController>().group_of(window);
  if (!tabs) return std::nullopt;
  // Returned as a copy, so the caller may change the groups while holding it.
  return *tabs;
}

void add_window_to_tab_group(App& app, WindowId window, std::vector<WindowTab> reported) {
  app.global_mut<SystemWindowTabController>().add(window, std::move(reported));
}

void remove_window_tab(App& app, WindowId window) {
  app.global_mut<SystemWindowTabController>().remove(window);
  app.flush_effects();
}

void move_tab_to_new_group(App& app, WindowId window) {
  app.global_mut<SystemWindowTabController>().move_to_new_group(window);
}

void merge_all_tab_groups(App& app, WindowId window) { app.global_mut<SystemWindowTabController>().merge_all(window); }

// The location is taken here, not in select_tab, so the log line tells which direction was asked
// for.
void select_next_tab(App& app, WindowId window) { select_tab(app, window, true, std::source_location::current()); }

void select_previous_tab(App& app, WindowId window) {
  select_tab(app, window, false, std::source_location::current());
}

void refresh_tab_flag(App& app, bool tab_bar_visible) {
  app.global_mut<SystemWindowTabController>().set_platform_tabs_flag(tab_bar_visible);
}

void stamp_window_tabs(App& app, WindowId window, Instant now) {
  app.global_mut<SystemWindowTabController>().stamp(window, now);
}

}  // namespace zazi
