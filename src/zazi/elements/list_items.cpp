/*
 * Keeps item heights and the Fenwick tree over them in step. A single new size goes through
 * set_size, which adds just the difference to the tree, while splice rebuilds it through reset
 * because shifted indexes invalidate the partial sums. Height lookups read only the tree, so a
 * height changed without updating it would go unseen.
 */
#include "zazi/elements/list_items.h"

#include <bit>
#include <iterator>

namespace zazi {

void ListItems::reset(std::vector<ListItem> items) {
  items_ = std::move(items);
  tree_.assign(items_.size() + 1, 0.0);
  measured_ = 0;
  with_focus_handle_ = 0;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    measured_ += items_[i].measured();
    with_focus_handle_ += items_[i].focus_handle.has_value();
    tree_[i + 1] += item_height(items_[i]);
    // Parents have higher indexes, so each node is complete when visited and one pass builds the
    // tree.
    std::size_t parent = (i + 1) + ((i + 1) & (~(i + 1) + 1));
    if (parent < tree_.size()) tree_[parent] += tree_[i + 1];
  }
}

double ListItems::prefix(std::size_t n) const {
  double sum = 0.0;
  // Clearing the lowest set bit steps to the preceding range: n = 6 adds tree_[6] (items 4 and 5),
  // then tree_[4] (items 0 to 3).
  for (; n > 0; n &= n - 1) sum += tree_[n];
  return sum;
}

void ListItems::add(std::size_t index, double delta) {
  for (std::size_t i = index + 1; i < tree_.size(); i += i & (~i + 1)) tree_[i] += delta;
}

std::pair<std::size_t, geometry::Pixels> ListItems::item_at_height(geometry::Pixels height) const {
  // The largest prefix whose sum is ≤ height: that many items lie wholly at or above the height.
  const double h = height.value;
  std::size_t pos = 0;
  double before = 0.0;
  const std::size_t n = items_.size();
  for (std::size_t step = n ? std::bit_floor(n) : 0; step > 0; step >>= 1) {
    // Heights 10, 20, 30 with h = 30: step 2 is taken (sum 30), step 1 refused (60), giving {2,
    // 30}.
    if (pos + step <= n && before + tree_[pos + step] <= h) {
      pos += step;
      before += tree_[pos];
    }
  }
  // Zero-height items at the boundary are passed over too; that matches "ends exactly there".
  return {pos, geometry::Pixels(static_cast<float>(before))};
}

void ListItems::set_size(std::size_t index, geometry::Size<geometry::Pixels> size) {
  ListItem& item = items_[index];
  // Taken before the size is overwritten: remeasuring 20 as 35 adds 15.
  const double delta = static_cast<double>(size.height.value) - item_height(item);
  if (!item.measured()) ++measured_;
  item.size = size;
  if (delta != 0.0) add(index, delta);
}

void ListItems::set_focus_handle(std::size_t index, std::optional<FocusHandle> handle) {
  ListItem& item = items_[index];
  with_focus_handle_ -= item.focus_handle.has_value();
  with_focus_handle_ += handle.has_value();
  item.focus_handle = std::move(handle);
}

// Requires start <= end <= count(); items outside the range keep their size, record and handle.
void ListItems::splice(std::size_t start, std::size_t end, std::size_t count) {
  std::vector<ListItem> next;
  next.reserve(items_.size() - (end - start) + count);
  next.insert(next.end(), std::make_move_iterator(items_.begin()),
              std::make_move_iterator(items_.begin() + static_cast<std::ptrdiff_t>(start)));
  next.resize(next.size() + count);
  next.insert(next.end(), std::make_move_iterator(items_.begin() + static_cast<std::ptrdiff_t>(end)),
              std::make_move_iterator(items_.end()));
  reset(std::move(next));
}

void ListItems::mark_all_unmeasured() {
  for (auto& item : items_) item.size.reset();
  tree_.assign(items_.size() + 1, 0.0);
  measured_ = 0;
}

}  // namespace zazi
