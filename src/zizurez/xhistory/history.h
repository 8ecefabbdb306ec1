#pragma once
// History: undo and redo stacks of recorded edits. Edits pushed less than the group interval after
// the previous push share a group, and undo and redo move whole groups between the stacks. It reads
// no clock: every push is told its instant (the owner's monotonic clock, a fake one in tests).
//
//   History<TextInputHistoryItem> h = history_new<TextInputHistoryItem>(now);
//   history_push(h, item, now);
//   if (auto group = history_undo_group(h)) { /* replay it */ history_undo_step(h); }
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <optional>
#include <vector>

namespace zizurez {

using HistoryInstant = std::chrono::steady_clock::time_point;
inline constexpr std::chrono::seconds kHistoryGroupInterval{1};
inline constexpr std::size_t kHistoryMaxUndo = 1000;

// Item: a value with a `std::size_t group_id` that the push sets.
template <class Item>
struct History {
  std::vector<Item> undo_stack;  // newest last
  std::vector<Item> redo_stack;  // newest last
  HistoryInstant last_push_at;
  // Pushes closer together than this share a group; none: every push starts one.
  std::optional<std::chrono::nanoseconds> group_interval = kHistoryGroupInterval;
  std::size_t group_id = 0;
  std::size_t max_undo = kHistoryMaxUndo;
  // Set while undo or redo replays items: the replayed edits are not recorded again.
  bool replaying = false;
};

template <class Item>
History<Item> history_new(HistoryInstant now) {
  History<Item> h;
  h.last_push_at = now;
  return h;
}

// A push exactly one interval after the previous one stays in its group (the comparison is strict),
// and the interval runs from the previous push, so a steady run of edits is one group however long.
// A push is a new edit: what was undone before it can no longer be redone (its ranges are of a
// text that is gone).
template <class Item>
void history_push(History<Item>& h, Item item, HistoryInstant now) {
  h.redo_stack.clear();
  if (!h.group_interval || now - h.last_push_at > *h.group_interval) ++h.group_id;
  h.last_push_at = now;
  if (!h.undo_stack.empty() && h.undo_stack.size() >= h.max_undo) h.undo_stack.erase(h.undo_stack.begin());
  item.group_id = h.group_id;
  h.undo_stack.push_back(std::move(item));
}

namespace history_detail {
// The top group of a stack, top first, without taking it.
template <class Item>
std::optional<std::vector<Item>> top_group(const std::vector<Item>& stack) {
  if (stack.empty()) return std::nullopt;
  std::vector<Item> group;
  std::size_t id = stack.back().group_id;
  for (auto it = stack.rbegin(); it != stack.rend() && it->group_id == id; ++it) group.push_back(*it);
  return group;
}
// Takes the top group off `from` and lays it on `to` in edit order (its newest on top).
template <class Item>
std::optional<std::vector<Item>> move_top_group(std::vector<Item>& from, std::vector<Item>& to, bool newest_first) {
  auto group = top_group(from);
  if (!group) return std::nullopt;
  from.resize(from.size() - group->size());
  // `group` is newest first: the newest goes on top, so push the oldest first.
  for (auto it = group->rbegin(); it != group->rend(); ++it) to.push_back(*it);
  if (!newest_first) std::reverse(group->begin(), group->end());
  return group;
}
}  // namespace history_detail

// The group an undo would replay, newest edit first (the order undo applies them); nothing moves.
template <class Item>
std::optional<std::vector<Item>> history_undo_group(const History<Item>& h) {
  return history_detail::top_group(h.undo_stack);
}
// The group a redo would replay, oldest edit first; nothing moves.
template <class Item>
std::optional<std::vector<Item>> history_redo_group(const History<Item>& h) {
  auto group = history_detail::top_group(h.redo_stack);
  if (group) std::reverse(group->begin(), group->end());
  return group;
}
// Moves the newest group to the redo stack and answers it newest first; none when empty.
template <class Item>
std::optional<std::vector<Item>> history_undo_step(History<Item>& h) {
  return history_detail::move_top_group(h.undo_stack, h.redo_stack, true);
}
// Moves the newest undone group back to the undo stack and answers it oldest first.
template <class Item>
std::optional<std::vector<Item>> history_redo_step(History<Item>& h) {
  return history_detail::move_top_group(h.redo_stack, h.undo_stack, false);
}

}  // namespace zizurez
