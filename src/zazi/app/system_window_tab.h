#pragma once
// SystemWindowTabController: the App's record of the windows a system groups as tabs of one frame,
// and the system's answer whether it shows a tab bar. Windows join a group when they open (if
// their platform window reports one), leave it when they close, and the platform's tab
// callbacks split, merge and cycle the groups. On X11 no window reports tabs and the tab bar
// answer is no, so the record stays empty. Every operation below reaches the controller through
// `global_mut`, so each notifies the controller's observers once per flush.
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "xstd/type_name.h"
#include "zazi/platform/platform_window.h"

namespace zazi {

class App;

class SystemWindowTabController {
 public:
  // Never holds an empty group.
  const std::map<std::uint64_t, std::vector<WindowTab>>& tab_groups() const noexcept { return tab_groups_; }
  std::optional<bool> platform_tabs_flag() const noexcept { return platform_tabs_flag_; }

  const std::vector<WindowTab>* group_of(WindowId window) const;
  // The opening window joins the group whose tabs are exactly the other tabs it reports (in any
  // order); otherwise the whole list becomes a new group. A list without its own tab is ignored.
  void add(WindowId window, std::vector<WindowTab> reported);
  // The removed tab, if the window had one; an emptied group goes.
  std::optional<WindowTab> remove(WindowId window);
  void move_to_new_group(WindowId window);
  void merge_all(WindowId window);
  // The tab after (or before) the window's own in its group, wrapping around.
  std::optional<WindowTab> neighbour(WindowId window, bool next) const;
  void stamp(WindowId window, Instant now);
  void set_platform_tabs_flag(bool value) { platform_tabs_flag_ = value; }

 private:
  std::uint64_t next_group_number() const;

  std::map<std::uint64_t, std::vector<WindowTab>> tab_groups_;
  std::optional<bool> platform_tabs_flag_;
};

std::optional<std::vector<WindowTab>> tab_group_of_window(App& app, WindowId window);
void add_window_to_tab_group(App& app, WindowId window, std::vector<WindowTab> reported);
// Then flushes the App's effects.
void remove_window_tab(App& app, WindowId window);
void move_tab_to_new_group(App& app, WindowId window);
// The window's group first, then every other group in order, without tabs equal to one of the
// first group's; all of it becomes group 0. Nothing when the window is in no group.
void merge_all_tab_groups(App& app, WindowId window);
// Queue activating the neighbouring tab's window; a window released by then is logged.
void select_next_tab(App& app, WindowId window);
void select_previous_tab(App& app, WindowId window);
// The platform window's current answer whether it shows a tab bar.
void refresh_tab_flag(App& app, bool tab_bar_visible);
// Every tab of the window gets this activation time.
void stamp_window_tabs(App& app, WindowId window, Instant now);

}  // namespace zazi

XSTD_TYPE_NAME(zazi::SystemWindowTabController,
               "zazi::app::system_window_tab::system_window_tab_controller::SystemWindowTabController");
