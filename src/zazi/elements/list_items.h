#pragma once
// The items of a variable-height list: per item its measured size (or none), with height sums kept
// in a Fenwick tree so that the height before an item and the item at a height are found in
// O(log n), and a measured size is stored in O(log n).
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "geometry/geometry.h"
#include "zazi/input/focus.h"

namespace zazi {

struct ListItemRecord;

struct ListItem {
  std::optional<geometry::Size<geometry::Pixels>> size;  // none while unmeasured
  // Where the item's work lies in the frame last drawn, when it may be moved (List::reuse_items).
  std::shared_ptr<ListItemRecord> record;
  // The item's element tracks this handle; while it holds the focus the item is laid out even
  // off screen, so keys still reach it.
  std::optional<FocusHandle> focus_handle;
  bool measured() const { return size.has_value(); }
};

class ListItems {
 public:
  ListItems() = default;
  explicit ListItems(std::size_t count) { reset(std::vector<ListItem>(count)); }

  std::size_t count() const { return items_.size(); }
  std::size_t measured_count() const { return measured_; }
  bool has_focus_handles() const { return with_focus_handle_ > 0; }
  const ListItem& operator[](std::size_t i) const { return items_[i]; }
  geometry::Pixels total_height() const { return geometry::Pixels(static_cast<float>(prefix(items_.size()))); }
  // Summed height of the items before `index` (unmeasured items count 0).
  geometry::Pixels height_before(std::size_t index) const {
    return geometry::Pixels(static_cast<float>(prefix(index)));
  }
  // The item that contains `height` (an item ending exactly there is passed over), with the height
  // before it; past the last item gives the count and the total height.
  std::pair<std::size_t, geometry::Pixels> item_at_height(geometry::Pixels height) const;

  void set_size(std::size_t index, geometry::Size<geometry::Pixels> size);
  void set_focus_handle(std::size_t index, std::optional<FocusHandle> handle);
  void set_record(std::size_t index, std::shared_ptr<ListItemRecord> record) { items_[index].record = std::move(record); }
  // Replaces start..end with `count` unmeasured items without focus handles.
  void splice(std::size_t start, std::size_t end, std::size_t count);
  // Every item unmeasured; focus handles stay.
  void mark_all_unmeasured();

 private:
  void reset(std::vector<ListItem> items);
  double prefix(std::size_t n) const;
  void add(std::size_t index, double delta);
  static double item_height(const ListItem& item) { return item.size ? item.size->height.value : 0.0; }

  std::vector<ListItem> items_;
  std::vector<double> tree_;  // 1-based Fenwick tree of heights
  std::size_t measured_ = 0;
  std::size_t with_focus_handle_ = 0;
};

}  // namespace zazi
